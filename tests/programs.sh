#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Every program that the scripts of .ci/, release/ and tests/, and
# bench/startup, run must come from a Debian package that CI installs: one
# that the documents' install lines name (listed_packages), one that those
# depend on, or one that every minimal root has (debootstrap's minbase: the
# archive's packages of priority required, apt, and what they depend on).
# So CI passes on a fresh minimal Debian only because its own lists say
# what to install, never because a stocked machine happens to have it.
#
# What a script runs is read by a parser, shfmt's, not by patterns: each
# simple command whose first word is a literal name, including those in $(),
# in pipelines and in functions. A wrapper's own command counts as well:
# check, check_logged and step (after the check's name), env, command,
# exec, nice, nohup, timeout, xargs, faketime, setarch, taskset, unshare,
# stdbuf and run_errexit. Left out, by design: a name that a variable holds
# ("$reuse", "${apt[@]}"), a path (a program of the tree or of the build),
# the shell's builtins and keywords, the functions the scripts define, and
# what runs inside a string (bash -c, or the fresh roots' commands, which
# the documents' blocks give and install for themselves). A program that
# starts another of its own accord names it in the table below.
# Each program is looked up on Debian's PATH, then dpkg -S names its
# package, through symbolic links (the alternatives) and /usr's merge. A
# program that is not installed fails, since no list installs it, unless
# some listed packages are not installed here either (the lint preset needs
# only HACKING's check-packages line, and trixie has no g++-11): then it is
# skipped, naming them, and .ci/run, which installs every list first,
# decides.
# Usage: programs.sh [--strict | --list] SOURCE_DIR [FILE...]
#   FILE...: the scripts to read, all of those above unless given
#   --strict: a program not installed here fails, whatever else is not, as
#   a fixture that proves the reader needs wherever it runs
#   --list: no check; the programs alone, "PROGRAM<TAB>run by FILE..." (or
#   "started by PROGRAM") a line, for .ci/fresh-debian to look each up in
#   a root that CI's own install step made, where no simulation is needed
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

strict=false
list=false
case ${1:-} in
--strict) strict=true && shift ;;
--list) list=true && shift ;;
esac
cd "$1" || framework_failure "cd $1"
shift
for tool in shfmt jq dpkg-query; do
    command -v "$tool" >/dev/null || lacking "$tool is not installed (Debian: ${tool/dpkg-query/dpkg})"
done
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    for file in .ci/* release/* tests/*.sh tests/known-bad/*.sh bench/startup; do
        # Beside the scripts, the tests' CMakeLists.txt.
        [ -f "$file" ] && [ "${file##*/}" != CMakeLists.txt ] && files+=("$file")
    done
fi
[ ${#files[@]} -gt 0 ] || framework_failure "no script found"
make_scratch

# PROGRAM: what it starts by itself, which no script names.
started_by() {
    case $1 in
    gpg) echo gpg-agent ;; # to make, and to use, a secret key
    esac
}

# "FILE<TAB>WORD..." for each simple command, a word that is not a literal
# given as an empty field; and "FILE<TAB>function<TAB>NAME" for each
# function a script defines, or the libraries that every one may source.
# shfmt 3.6 cannot parse an associative array's subscript that holds a
# space (${figure[wall $name]}); where it fails, those spaces are joined
# with _ for reading alone, which changes no command word.
libraries=(lib/check.sh lib/tree.sh .ci/lib.sh)
for file in "${files[@]}" "${libraries[@]}"; do
    if ! shfmt --tojson <"$file" >"$scratch/ast.json" 2>"$scratch/shfmt.err"; then
        sed -E ':a; s/([A-Za-z0-9_]\[[^] "]*) ([^]"]*\])/\1_\2/; ta' "$file" | shfmt --tojson >"$scratch/ast.json" ||
            framework_failure "shfmt cannot parse $file: $(cat "$scratch/shfmt.err")"
    fi
    jq -r --arg file "$file" '
        def literal: if (.Parts | length) == 1 and (.Parts[0].Type == "Lit" or .Parts[0].Type == "SglQuoted")
            then .Parts[0].Value else "" end;
        (.. | objects | select(.Type? == "CallExpr") | select((.Args | length) > 0)
            | [$file] + [.Args[] | literal]),
        (.. | objects | select(.Type? == "FuncDecl") | [$file, "function", .Name.Value])
        | @tsv' "$scratch/ast.json" >>"$scratch/calls" || framework_failure "jq cannot read shfmt's tree of $file"
done
[ -s "$scratch/calls" ] || framework_failure "no command found in ${files[*]}"
# The libraries' commands count only where they are among the files read.
awk -F '\t' -v read=" ${files[*]} " '$2 == "function" || index(read, " " $1 " ")' "$scratch/calls" >"$scratch/calls.read"
mv "$scratch/calls.read" "$scratch/calls"

# The program each call runs, through its wrappers, "PROGRAM<TAB>FILE".
awk -F '\t' '
    $2 == "function" { next }
    {
        n = split($0, w, "\t"); i = 2
        while (i <= n) {
            p = w[i]
            if (p == "") break
            print p "\t" $1
            if (p == "check" || p == "check_logged" || p == "step") { i += 2; continue }
            if (p == "command") { if (w[i + 1] ~ /^-[vV]$/) break; i++; while (w[i] ~ /^-/) i++; continue }
            if (p == "env") { i++; while (w[i] ~ /^-/ || w[i] ~ /^[A-Za-z_][A-Za-z0-9_]*=/) { if (w[i] == "-u") i++; i++ } continue }
            if (p == "timeout" || p == "faketime" || p == "setarch" || p == "taskset") {
                i++; while (w[i] ~ /^-/) { if (w[i] ~ /^-[sk]$/) i++; i++ } i++; while (w[i] ~ /^-/) i++; continue
            }
            if (p == "xargs") { i++; while (w[i] ~ /^-/) { if (w[i] ~ /^-[adEILnPs]$/) i++; i++ } continue }
            if (p == "unshare") {
                i++; while (w[i] ~ /^-/) { if (w[i] ~ /^(--propagation|--setgroups|--map-user|--map-group|-R|--root|-w|--wd|-S|--setuid|-G|--setgid)$/) i++; i++ } continue
            }
            if (p ~ /^(exec|nice|nohup|stdbuf|run_errexit)$/) { i++; while (w[i] ~ /^-/) i++; continue }
            break
        }
    }' "$scratch/calls" | sort -u >"$scratch/runs"
awk -F '\t' '$2 == "function" { print $3 }' "$scratch/calls" | sort -u >"$scratch/functions"
compgen -b -k | sort -u >"$scratch/builtins"

# The programs by name, each with the files that run it.
awk -F '\t' '$1 !~ /\// { files[$1] = files[$1] (files[$1] == "" ? "" : " ") $2 }
    END { for (p in files) print p "\t" files[p] }' "$scratch/runs" | sort >"$scratch/named"
cut -f1 "$scratch/named" | grep -vxF -f "$scratch/functions" -f "$scratch/builtins" >"$scratch/programs"
[ -s "$scratch/programs" ] || framework_failure "no program found in ${files[*]}"
while IFS= read -r program; do
    for started in $(started_by "$program"); do
        grep -qxF "$started" "$scratch/programs" || printf '%s\tstarted by %s\n' "$started" "$program" >>"$scratch/named"
        echo "$started" >>"$scratch/programs"
    done
done < <(cat "$scratch/programs")
# PROGRAM: the files that run it, or the program that starts it.
how_run() {
    local files_of
    files_of=$(awk -F '\t' -v p="$1" '$1 == p { print $2; exit }' "$scratch/named")
    case $files_of in "started by "*) echo "$files_of" ;; *) echo "run by $files_of" ;; esac
}
if $list; then
    while IFS= read -r program; do
        printf '%s\t%s\n' "$program" "$(how_run "$program")"
    done < <(sort -u "$scratch/programs")
    exit 0
fi

# The packages named on standard input, one a line, and every installed
# package that they depend on (Pre-Depends and Depends: CI installs no
# Recommends), however deep, as apt chooses: a choice of alternatives is
# met by one that is named, or already in the root (the packages of the
# file PRESENT, if given), or else by its first alternative alone, as
# apt installs the first (gnupg for libgpgme11's "gnupg | gpg", which
# would bring gpg-agent, unless gpg is named); a virtual package by any
# installed package that provides it.
dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Pre-Depends}, ${Depends}\t${Provides}\n' >"$scratch/status" ||
    framework_failure "dpkg-query lists no package"
closure() {
    sed 's/:.*//' | awk -F '\t' '
    # A is a named or present package, or is provided by one.
    function met(a,   m, k, names) {
        if (a in present) return 1
        m = split(providers[a], names, " ")
        for (k = 1; k <= m; k++) if (names[k] in present) return 1
        return 0
    }
    FILENAME == ARGV[1] && $1 == "installed" {
        installed[$2] = 1; depends[$2] = $3
        m = split($4, provides, /, */)
        for (k = 1; k <= m; k++) { v = provides[k]; sub(/ .*/, "", v); if (v != "") providers[v] = providers[v] " " $2 }
        next
    }
    FILENAME == ARGV[2] && NF { present[$0] = 1 }
    FILENAME == "-" && NF { queue[++tail] = $0; present[$0] = 1 }
    END {
        for (head = 1; head <= tail; head++) {
            p = queue[head]
            if (p in seen) continue
            seen[p] = 1
            if (p in installed) print p
            else { m = split(providers[p], names, " "); for (k = 1; k <= m; k++) queue[++tail] = names[k]; continue }
            m = split(depends[p], choices, /, */)
            for (k = 1; k <= m; k++) {
                c = split(choices[k], alternatives, / *\| */)
                first = ""
                for (j = 1; j <= c; j++) {
                    a = alternatives[j]; sub(/ .*/, "", a); sub(/:.*/, "", a)
                    if (a == "") continue
                    if (first == "") first = a
                    if (met(a)) { first = ""; break }
                }
                if (first != "") queue[++tail] = first
            }
        }
    }' "$scratch/status" "${1:-/dev/null}" - | sort -u
}

# What every minimal root has, as debootstrap's minbase makes it: the
# packages of priority required in this machine's Debian, as its archive
# says (dpkg's own record keeps the priority a package had when it was
# installed, which may since have changed), apt, and what they depend on.
eval "$(apt-config shell lists Dir::State::lists/d)"
native=$(dpkg --print-architecture)
for index in "${lists:-/var/lib/apt/lists/}"*_binary-"$native"_Packages*; do
    [ -f "$index" ] || continue
    /usr/lib/apt/apt-helper cat-file "$index" || framework_failure "apt cannot read $index"
done | awk '/^Package: / { p = $2 } /^Priority: required$/ { print p }' >"$scratch/required"
[ -s "$scratch/required" ] || framework_failure "apt's lists name no package of priority required: run apt-get update"
{ cat "$scratch/required"; echo apt; } | closure >"$scratch/minimal"
# What CI installs on that root: the lists, and what they depend on.
listed=$(listed_packages) || framework_failure "the install lines cannot be read"
tr ' ' '\n' <<<"$listed" | closure "$scratch/minimal" >"$scratch/installed-by-ci"
grep -qxF dpkg-dev "$scratch/installed-by-ci" || framework_failure "the lists' packages are not installed here (no dpkg-dev): nothing to map to"
# The listed packages that are not installed here, by name, one line.
not_here=$(tr ' ' '\n' <<<"$listed" | sed 's/:.*//' | sort -u | grep -vxF -f <(awk -F '\t' '$1 == "installed" { print $2 }' "$scratch/status") | paste -sd ' ')

# Where Debian's PATH finds each program, and the paths dpkg may know it
# by: through symbolic links, and either side of /usr's merge; for a link
# that update-alternatives keeps, every choice it has, since the root has
# the link wherever one of them is installed, whichever this machine
# prefers (awk is gawk where that is installed, mawk in a minimal root).
# "PROGRAM<TAB>PATH" a line, in the order to try them.
while IFS= read -r program; do
    path=$(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin command -v "$program") || continue
    real=$(readlink -f "$path") || real=$path
    paths=("$path" "$real")
    link=$(readlink "$path") || link=
    case $link in
    /etc/alternatives/*) mapfile -t -O 2 paths < <(update-alternatives --list "${link#/etc/alternatives/}" 2>/dev/null) ;;
    esac
    for candidate in "${paths[@]}"; do
        printf '%s\t%s\n' "$program" "$candidate" "$program" "${candidate#/usr}" "$program" "/usr$candidate"
    done
done < <(sort -u "$scratch/programs") >"$scratch/candidates"
# One dpkg -S for them all: "PATH<TAB>PACKAGE" for each path it knows.
cut -f2 "$scratch/candidates" | sort -u | xargs -d '\n' dpkg -S 2>/dev/null |
    awk '!/^diversion by/ { i = index($0, ": "); p = substr($0, 1, i - 1); sub(/[,:].*/, "", p); print substr($0, i + 2) "\t" p }' \
    >"$scratch/owners" || true
[ -s "$scratch/owners" ] || framework_failure "dpkg -S names the package of no program"

# PACKAGE... FILE: the first of them that FILE lists.
first_in() {
    local file=${*: -1} package
    for package in "${@:1:$#-1}"; do
        if grep -qxF "$package" "$file"; then echo "$package" && return 0; fi
    done
    return 1
}
while IFS= read -r program; do
    files_of=$(how_run "$program")
    read -ra packages <<<"$(awk -F '\t' -v p="$program" 'FILENAME == ARGV[1] { owner[$1] = $2; next }
        $1 == p && ($2 in owner) && !seen[owner[$2]]++ { print owner[$2] }' "$scratch/owners" "$scratch/candidates" |
        paste -sd ' ')"
    if [ ${#packages[@]} -eq 0 ] && [ -n "$not_here" ] && ! $strict; then
        skipped "$program" "$files_of, not installed here, where these listed packages are not either: $not_here"
    elif [ ${#packages[@]} -eq 0 ]; then
        fail "$program: $files_of, and no Debian package installed here provides it"
    elif package=$(first_in "${packages[@]}" "$scratch/installed-by-ci"); then
        pass "$program: $package, installed by CI from the package lists"
    elif package=$(first_in "${packages[@]}" "$scratch/minimal"); then
        pass "$program: $package, in every minimal root"
    else
        fail "$program: $files_of, from $(printf '%s or ' "${packages[@]}" | sed 's/ or $//'), which no package list of README.md or HACKING.md installs"
    fi
done < <(sort -u "$scratch/programs")
finish
