#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the documents tell a maintainer to type works: read from their code
# spans and fenced blocks by form, never from their sentences.
# - A test name: a span of a black-box case's form (Suite/Suite.Test/row,
#   Suite.Test, with memcheck: before it or not), or a single word that
#   names a script tests/WORD.sh. ctest lists it as it is written, and
#   ctest -R '^NAME$' selects that one test. A rejects:NAME names the tests
#   of a known-bad fixture's faults, each rejects:NAME: FAULT, or the one
#   test of its one fault. A span of a case's form with
#   * or ? in it is a pattern, and must match some test. Names in capitals
#   (SUITE, CHECK) stand for any.
# - A preset: a command of either document, split as below, that begins
#   cmake or ctest and gives --preset NAME names one that CMakePresets.json
#   has, of the kind the command takes.
# - A command: a span or a block's line, split at &&, || and |, that begins
#   (after any VAR=VALUE words and bash) with ctest, build/, .ci/,
#   release/, tests/ or bench/. A ctest command selects at least one
#   test, with options that ctest --help lists (one with a NAME in capitals
#   is a form, and left alone); an a_test command lists at least one
#   case, and every path it names exists; another under build/ runs a
#   program that the build made; a script exists, and its words fit
#   a "Usage:" line of its own (a script that has none takes no arguments),
#   by place: where the usage has a placeholder, the command gives a value
#   or that placeholder, never another one, which would be out of order.
#   A single word is a reference: the file or glob exists.
# build/ is the default preset's directory, and stands for BUILD_DIR here,
# as --preset NAME does for ctest, and build-ci and build-release for CI's
# steps and a made release's checks: its tests, those of a lint build that
# built everything, are the list, and names that only another build has
# (memcheck: aside) are not known here.
# Usage: commands.sh SOURCE_DIR BUILD_DIR [CTEST]
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

[ $# -eq 2 ] || [ $# -eq 3 ] || framework_failure "usage: commands.sh SOURCE_DIR BUILD_DIR [CTEST]"
ctest_command=${3:-$(command -v ctest)}
ctest() { "$ctest_command" "$@"; }
markdown=$(cd "$(dirname "$0")/../lib" && pwd)/markdown
source_dir=$(cd "$1" && pwd) || framework_failure "no source directory $1"
build=$(cd "$2" && pwd) || framework_failure "no build directory $2"
cd "$source_dir" || framework_failure "cd $source_dir"
make_scratch

"$markdown" ready || { [ $? -ne 77 ] || lacking "lib/markdown needs python3-markdown-it (Debian: python3-markdown-it)"
    framework_failure "lib/markdown cannot run"; }
# FILE: its code, a record a line, as lib/markdown reads it: "span TEXT"
# for each code span, one that a paragraph's lines break included, and
# "block TEXT" for each line of a code block.
code_of() {
    "$markdown" records "$1" | awk -F '\t' '$3 == "span" || $3 == "block" { print $3 " " $4 }'
}

ctest -N --test-dir "$build" >"$scratch/listing" 2>&1 || { cat "$scratch/listing"; framework_failure "ctest -N in $build"; }
sed -n 's/^ *Test *#[0-9]*: //p' "$scratch/listing" >"$scratch/tests"
[ -s "$scratch/tests" ] || framework_failure "ctest lists no test in $build"
# CI's steps and a made release's checks are tests of their own projects,
# .ci/ and release/, whose commands name them as build-ci and
# build-release: configured here, the release's on a stand-in for one,
# since listing its tests needs only its image's name.
mkdir "$scratch/release"
: >"$scratch/release/a-0-oci.tar"
if ! cmake -S .ci -B "$scratch/build-ci" >"$scratch/configure" 2>&1 ||
    ! cmake -S release -B "$scratch/build-release" -DA_RELEASE_DIR="$scratch/release" \
        -DA_RELEASE_KEYS=/dev/null -DA_RELEASE_SIGNER=FINGERPRINT >>"$scratch/configure" 2>&1; then
    cat "$scratch/configure"
    framework_failure "cannot configure .ci/ and release/ to list their tests"
fi
builds=("$build" "$scratch/build-ci" "$scratch/build-release")
for dir in "${builds[@]:1}"; do
    ctest -N --test-dir "$dir" | sed -n 's/^ *Test *#[0-9]*: //p' >>"$scratch/tests"
done
if grep -q '_NOT_BUILT$' "$scratch/tests" || [ ! -x "$build/tests/a_test" ]; then
    lacking "a_test, which this build has not built: build it first (cmake --build $build)"
fi
ctest --help >"$scratch/ctest-help" 2>&1 || framework_failure "ctest --help"

# NAME... stands for any, in capitals.
placeholder() { [[ $1 =~ (^|[/.:])[A-Z][A-Z0-9_]*($|[/.:]) ]]; }

# PATTERN: the -R pattern selects exactly one test; a fixture that the test
# requires (the German locale) is ctest's to add, and not counted.
selects_one() {
    local count total=0 dir
    for dir in "${builds[@]}"; do
        ctest -N --test-dir "$dir" -R "$1" -FA '.*' >"$scratch/selected" 2>&1 || { cat "$scratch/selected"; return 1; }
        count=$(sed -n 's/^Total Tests: //p' "$scratch/selected")
        total=$((total + ${count:-0}))
    done
    [ "$total" = 1 ] || { echo "        ctest -R '$1' selects $total tests"; return 1; }
}
# rejects:NAME: its fixture's faults are tests, rejects:NAME: FAULT, or
# its one fault is, rejects:NAME.
are_tests() {
    grep -Fxq -- "$1" "$scratch/tests" || grep -Fq -- "$1: " "$scratch/tests" ||
        { echo "        ctest -N lists no test $1 or $1: FAULT"; return 1; }
}
# NAME: ctest lists it, and -R '^NAME$' selects it alone.
is_a_test() {
    grep -Fxq -- "$1" "$scratch/tests" || { echo "        ctest -N lists no test named $1"; return 1; }
    selects_one "^$1\$"
}
# PATTERN: some test's name matches it, as a glob.
matches_a_test() {
    local name
    while IFS= read -r name; do
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        [[ $name == $1 ]] && return 0
    done <"$scratch/tests"
    echo "        no test's name matches $1"
    return 1
}

# The words of a command, split as the shell would quote them (never
# expanded): one a line into $scratch/words.
split_words() {
    xargs -r printf '%s\n' <<<"$1" >"$scratch/words" 2>&1 || { echo "        cannot split: $1"; return 1; }
}

# COMMAND: ctest with the preset's directory for this build, listing only,
# selects some test, and ctest knows every option it shows.
ctest_selects() {
    local words=() word count
    split_words "$1"
    mapfile -t words <"$scratch/words"
    local given=("${words[@]:1}") run=()
    while [ ${#given[@]} -gt 0 ]; do
        word=${given[0]}
        given=("${given[@]:1}")
        case $word in
        --preset)
            given=("${given[@]:1}")
            run+=(--test-dir "$build")
            continue
            ;;
        --preset=*) run+=(--test-dir "$build"); continue ;;
        --test-dir)
            case ${given[0]:-} in
            build-ci | build-release) run+=(--test-dir "$scratch/${given[0]}"); given=("${given[@]:1}"); continue ;;
            esac
            ;;
        -*)
            grep -Eq -- "(^|[ ,])${word%%=*}([ ,=<]|$)" "$scratch/ctest-help" ||
                { echo "        ctest --help lists no option $word"; return 1; }
            ;;
        esac
        run+=("$word")
    done
    ctest -N "${run[@]}" >"$scratch/selected" 2>&1 || { sed 's/^/        /' "$scratch/selected"; return 1; }
    count=$(sed -n 's/^Total Tests: //p' "$scratch/selected")
    [ "${count:-0}" -gt 0 ] || { echo "        it selects no test: ctest -N ${run[*]}"; return 1; }
}

# WORD: build/ is this build.
in_build() {
    case $1 in
    build/*) printf '%s\n' "$build/${1#build/}" ;;
    *=build/*) printf '%s\n' "${1%%=*}=$build/${1#*=build/}" ;;
    *) printf '%s\n' "$1" ;;
    esac
}

# COMMAND: a_test, given these words and asked only to list, lists some
# case; each path it names exists, and a wrapper is on PATH.
a_test_lists() {
    local words=() word args=() path
    split_words "$1"
    mapfile -t words <"$scratch/words"
    for word in "${words[@]:1}"; do
        word=$(in_build "$word")
        args+=("$word")
        path=${word#*=}
        case $word in
        -*=*/* | /* | */*) [ -e "$path" ] || { echo "        $1 names $path, which does not exist"; return 1; } ;;
        -*) ;;
        *) command -v "$word" >/dev/null || { echo "        $1 runs $word, which is not on PATH"; return 1; } ;;
        esac
    done
    "$build/tests/a_test" "${args[@]}" --gtest_list_tests >"$scratch/cases" 2>&1 ||
        { sed 's/^/        /' "$scratch/cases"; return 1; }
    grep -q '^  ' "$scratch/cases" || { echo "        it lists no case"; return 1; }
}

# SCRIPT: an extended regular expression for each form its "Usage:" lines
# give, one a line, matched against " WORD WORD..." of a command's words.
usage_forms() {
    awk '
        function form(grammar,    out, n, i, word, repeat, base) {
            sub(/, .*/, "", grammar)
            sub(/   *.*/, "", grammar)
            gsub(/\[/, " [ ", grammar)
            gsub(/\]/, " ] ", grammar)
            n = split(grammar, words, " ")
            out = ""
            for (i = 1; i <= n; i++) {
                word = words[i]
                if (word == "[") { out = out "("; continue }
                if (word == "]") { out = out ")?"; continue }
                repeat = sub(/\.\.\.$/, "", word)
                # A placeholder takes a value, or the same placeholder:
                # another in its place is an argument out of order.
                if (word ~ /^[A-Z][A-Z0-9_]*(=[A-Z][A-Z0-9_]*)?$/)
                    base = " (" word "|[^ A-Z-][^ ]*|[A-Z][^ A-Z][^ ]*)"
                else {
                    base = word
                    gsub(/[][\\.^$*+?(){}|]/, "\\\\&", base)
                    base = " " base
                }
                out = out (repeat ? "(" base ")+" : base)
            }
            print "^" out "$"
        }
        /^#? *[Uu]sage: / {
            line = $0
            sub(/^#? *[Uu]sage: +/, "", line)
            name = line
            sub(/ .*/, "", name)
            form(substr(line, length(name) + 1))
            continuing = 1
            next
        }
        continuing {
            line = $0
            sub(/^#? +/, "", line)
            if (substr(line, 1, length(name) + 1) == name " ") { form(substr(line, length(name) + 1)); next }
            continuing = 0
        }' "$1"
}

# COMMAND: the script exists, can be run as shown, and its words fit its
# usage.
script_takes() {
    local words=() script shape form
    split_words "$1"
    mapfile -t words <"$scratch/words"
    script=${words[0]}
    [ -f "$script" ] || { echo "        there is no script $script"; return 1; }
    $2 || [ -x "$script" ] || { echo "        $script is not executable"; return 1; }
    shape=$(printf ' %s' "${words[@]:1}")
    usage_forms "$script" >"$scratch/forms"
    if [ ! -s "$scratch/forms" ]; then
        [ ${#words[@]} -eq 1 ] && return 0
        echo "        $script has no Usage: line, and is shown with arguments:$shape"
        return 1
    fi
    while IFS= read -r form; do
        [[ $shape =~ $form ]] && return 0
    done <"$scratch/forms"
    echo "        its usage takes no such words:$shape; it says:"
    grep -E '^#? *[Uu]sage: ' "$script" | sed 's/^/        /'
    return 1
}

# COMMAND: each preset that it names with --preset is one of that kind in
# CMakePresets.json: a workflow's after --workflow, a build's after
# --build, a test's for ctest, a configure's else. A NAME in capitals is a
# form, and left alone.
preset_exists() {
    local words=() kind=configurePresets i name
    split_words "$1"
    mapfile -t words <"$scratch/words"
    [ "${words[0]}" != ctest ] || kind=testPresets
    for ((i = 1; i < ${#words[@]}; i++)); do
        case ${words[i]} in
        --workflow) kind=workflowPresets ;;
        --build) kind=buildPresets ;;
        esac
    done
    for ((i = 1; i < ${#words[@]}; i++)); do
        case ${words[i]} in
        --preset) name=${words[i + 1]:-} ;;
        --preset=*) name=${words[i]#--preset=} ;;
        *) continue ;;
        esac
        [[ ! $name =~ ^[A-Z][A-Z0-9_]*$ ]] || continue
        jq -e --arg kind "$kind" --arg name "$name" '.[$kind] // [] | map(.name) | index($name) != null' \
            CMakePresets.json >/dev/null || { echo "        CMakePresets.json has no preset $name in $kind"; return 1; }
    done
}

# COMMAND: its first word, under build/, is a program this build made.
built() {
    local program
    program=$(in_build "${1%% *}")
    if [ ! -f "$program" ] || [ ! -x "$program" ]; then
        echo "        the build has no program ${1%% *}"
        return 1
    fi
}

# REFERENCE: a file, directory or glob that exists.
exists() {
    compgen -G "$1" >/dev/null || { echo "        nothing is at $1"; return 1; }
}

command -v jq >/dev/null || lacking "jq, which reads CMakePresets.json, is not installed (Debian: jq)"
names=0
commands=0
presets=0
for document in HACKING.md README.md; do
    [ -r "$document" ] || framework_failure "no $document in $source_dir"
    code_of "$document" | awk '!seen[$0]++' >"$scratch/code" || framework_failure "cannot read $document"
    while read -r kind text; do
        # Test names, in spans.
        if [ "$kind" = span ] && ! placeholder "$text"; then
            name=${text#memcheck:}
            if [[ $name =~ ^[A-Z][A-Za-z0-9]*(/[A-Z][A-Za-z0-9]*)?\.[A-Z][A-Za-z0-9]*(/[A-Za-z0-9_]+)?$ ]] ||
                { [[ $name =~ ^[a-z][a-z0-9_]*$ ]] && [ -f "tests/$name.sh" ]; }; then
                names=$((names + 1))
                check "$document names the test $text" is_a_test "$name"
            elif [[ $name =~ ^rejects:[a-z_]+$ ]]; then
                names=$((names + 1))
                check "$document names the known-bad tests $text" are_tests "$name"
            elif [[ $name =~ ^[A-Z][A-Za-z0-9]*[/.][A-Za-z0-9_./]*[*?][A-Za-z0-9_./*?]*$ ]]; then
                names=$((names + 1))
                check "$document's pattern $text matches a test" matches_a_test "$name"
            fi
        fi
        # Commands, in the spans and blocks: the presets they name, in
        # both documents; the rest in HACKING's.
        while IFS= read -r command; do
            command=$(sed -E 's/^ +//; s/ +$//; s/^([A-Za-z_][A-Za-z0-9_]*=[^ ]* +)*//' <<<"$command")
            case $command in
            "cmake "*--preset* | "ctest "*--preset*)
                presets=$((presets + 1))
                check "$document: $command names presets that exist" preset_exists "$command"
                ;;
            esac
            [ "$document" = HACKING.md ] || continue
            by_bash=false
            if [[ $command == "bash "* ]]; then
                command=${command#bash }
                by_bash=true
            fi
            case $command in
            "ctest "*[A-Z][A-Z]*) [[ ! $command =~ (^|[^A-Za-z])[A-Z][A-Z0-9_]+([^A-Za-z]|$) ]] || continue ;;&
            ctest | "ctest "*) commands=$((commands + 1)); check "$document: $command selects a test" ctest_selects "$command" ;;
            build/tests/a_test*) commands=$((commands + 1)); check "$document: $command lists a case" a_test_lists "$command" ;;
            build/*/ | build/) ;;
            build/*) commands=$((commands + 1)); check "$document: $command runs a program of the build" built "$command" ;;
            .ci/*" "* | release/*" "* | tests/*" "* | bench/*" "*)
                commands=$((commands + 1))
                check "$document: $command fits its usage" script_takes "$command" "$by_bash"
                ;;
            .ci/* | release/* | tests/* | bench/*)
                commands=$((commands + 1))
                if $by_bash; then
                    check "$document: bash $command runs a script" script_takes "$command" true
                else
                    check "$document: $command exists" exists "$command"
                fi
                ;;
            esac
        done < <(sed -E 's/ *(&&|\|\||\||;) */\n/g' <<<"$text")
    done <"$scratch/code"
done
[ "$names" -gt 0 ] || fail "the documents name some test (none was found: is the reading of their spans broken?)"
[ "$commands" -gt 0 ] || fail "HACKING.md gives some command (none was found: is the reading of its spans broken?)"
[ "$presets" -gt 0 ] || fail "the documents name some preset (none was found: is the reading of their commands broken?)"
finish
