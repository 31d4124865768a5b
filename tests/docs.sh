#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the documents say of a, checked against the program, its C library
# and its install: README.md, doc/a.1, doc/README-static.md and
# bench/README.md. It reads each fact from a form that says what it is, and
# never a sentence: the prose around those forms is free, and a claim made
# in prose alone is left to whoever reviews it. The forms:
# - A console example (a ```console block of the README, an .EX block of
#   a(1)'s EXAMPLES) runs as shown: a line starting "$ " is a command, the
#   lines after it what it prints, standard output and standard error
#   together, with the program as build/a and as a on PATH.
# - A code span (in a(1), bold text) that holds nothing but a decimal
#   number, digits around one full stop or comma, is a's output, and must
#   be it byte for byte: `0.12`. The value a formats is written in prose.
# - A code span that holds nothing but hexadecimal pairs, `30 2e 31 32`,
#   and anywhere a run of them as 0x30 0x2e 0x31 0x32, is the bytes a
#   writes, all of them.
# - In README.md and doc/README-static.md, a path under a prefix (PREFIX/,
#   ~/.local/, $HOME/.local/, /usr/local/, /usr/) in a code span or a
#   command block, and a code span that begins bin/ or share/, names what
#   the install puts there. The dynamic build lacks only the static
#   build's documentation directory, which the static build's run checks.
# - a(1)'s EXIT STATUS: each .TP entry's tag is a status. Below 128 its
#   text gives, in bold, a command that ends so: "a " and its redirections,
#   which bash and dash run. Above it, the status is how bash and dash
#   report a ended by the signal the text names in bold; SIGPIPE is the one
#   that can end it, and is brought about through a pipe whose reader has
#   gone. The tags, in order, are the statuses a gives: written, not
#   written, ended by SIGPIPE.
# - a(1)'s DIAGNOSTICS: each .TP entry's tag is .BR "TEXT" " (NAME)", the
#   GNU C library's text for the errno NAME, or " (NAME, musl)" where
#   musl's differs; the libc probe gives the text of the build's C library.
# - README.md's Startup section holds no figure, and bench/README.md's
#   Targets list is what bench/startup --targets prints.
# A document in which a form comes out empty, where it must hold one, was
# read wrong or has lost the fact, and fails. A table that copies a fact
# with a home of its own, as the stack limits, is not read here:
# lib/regenerate writes it from its home, and the lint test generated
# holds it there.
# Usage: docs.sh SOURCE_DIR PROGRAM LIBC_PROBE CMAKE BUILD_DIR BINDIR MANDIR DOCDIR LINKAGE
#   LIBC_PROBE is tests/libc_probe.cpp built against PROGRAM's C library;
#   BUILD_DIR is the build of PROGRAM, which CMAKE installs into a scratch
#   prefix, and BINDIR, MANDIR and DOCDIR its CMAKE_INSTALL_BINDIR,
#   CMAKE_INSTALL_MANDIR and CMAKE_INSTALL_DOCDIR; LINKAGE is dynamic, or
#   static for the static build.
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

usage="docs.sh SOURCE_DIR PROGRAM LIBC_PROBE CMAKE BUILD_DIR BINDIR MANDIR DOCDIR LINKAGE"
[ $# -eq 9 ] || framework_failure "usage: $usage"
source=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
probe=$3
cmake=$4
build=$5
bindir=$6
mandir=$7
docdir=$8
linkage=$9
[[ $linkage == @(dynamic|static) ]] || framework_failure "LINKAGE $linkage: dynamic or static"
markdown=$(cd "$(dirname "$0")/../lib" && pwd)/markdown
"$markdown" ready || { [ $? -ne 77 ] || lacking "lib/markdown needs python3-markdown-it (Debian: python3-markdown-it)"
    framework_failure "lib/markdown cannot run"; }
page=$source/doc/a.1
documents=(README.md doc/a.1 doc/README-static.md bench/README.md)
# a(1) says what these two report after SIGPIPE.
shells=(bash dash)
for shell in "${shells[@]}"; do
    command -v "$shell" >/dev/null || lacking "$shell is not installed (Debian: $shell)"
done
make_scratch
mkdir -p "$scratch/bin" "$scratch/work/build" "$scratch/examples" "$scratch/read" "$scratch/claim"
ln -s "$program" "$scratch/bin/a"
ln -s "$program" "$scratch/work/build/a"

"$program" </dev/null >"$scratch/output" 2>&1
od -An -tx1 "$scratch/output" | xargs >"$scratch/bytes"

# --- Reading the documents ---

# A document as records, one a line: SECTION, ENTRY, KIND and TEXT, split by
# tabs. KIND is prose (a paragraph, a heading, a list item, its marker
# written "- ", or a table row, its lines joined), fence (a code block's
# start, its info string the text), block (a line of a code block), span (a
# code span's text), or in a(1) tag (a .TP entry's tag line, as written).
# ENTRY is the number of a(1)'s .TP entry that the record belongs to, or
# empty. lib/markdown reads the Markdown.
read_markdown() {
    "$markdown" records "$1" | awk -F '\t' -v OFS='\t' '
        $3 == "item" { $4 = "- " $4 }
        $3 ~ /^(heading|item|row)$/ { $3 = "prose" }
        { print $2, "", $3, $4 }'
}
# In a(1), bold text stands for a code span: set by .B, by the bold
# arguments of .BR, .RB, .BI and .IB, or by \fB. The examples, which run
# below, are left out.
read_page() {
    awk '
        function unescape(s) {
            gsub(/\\f[BIPR]/, "", s); gsub(/\\\(aq/, "\047", s); gsub(/\\\(dq/, "\"", s)
            gsub(/\\-/, "-", s); gsub(/\\~/, " ", s); gsub(/\\\|/, "", s); gsub(/\\&/, "", s)
            return s
        }
        # Splits the arguments of the request on this line into args,
        # quotes honoured, and returns how many there are.
        function split_arguments(   line, i, c, n, arg, quoted, started) {
            line = $0; sub(/^\.[A-Za-z]+ */, "", line); n = 0
            for (i = 1; i <= length(line); i++) {
                c = substr(line, i, 1)
                if (quoted) { if (c == "\"") quoted = 0; else arg = arg c; continue }
                if (c == "\"") { quoted = 1; started = 1; continue }
                if (c == " ") { if (started) { args[++n] = arg; arg = ""; started = 0 } continue }
                arg = arg c; started = 1
            }
            if (started) args[++n] = arg
            return n
        }
        function emit(kind, s) { print section "\t" entry "\t" kind "\t" s }
        function add(s) { text = text (text == "" ? "" : " ") unescape(s) }
        # The \fB...\f runs of a line of text.
        function inline_bold(s,   start, end) {
            while ((start = index(s, "\\fB")) > 0) {
                s = substr(s, start + 3)
                end = index(s, "\\f")
                if (end == 0) { emit("span", unescape(s)); return }
                emit("span", unescape(substr(s, 1, end - 1)))
                s = substr(s, end + 2)
            }
        }
        function flush() { if (text != "") emit("prose", text); text = "" }
        { gsub(/\t/, " ") }
        /^\.\\"/ { next }
        /^\.EX$/ { flush(); example = 1; next }
        /^\.EE$/ { example = 0; next }
        example { next }
        /^\.TH / { next }
        /^\.S[HS] / { flush(); entry = ""; n = split_arguments(); section = args[1]; for (i = 2; i <= n; i++) section = section " " args[i]; next }
        /^\.(PP|P|LP)$/ { flush(); entry = ""; next }
        /^\.TP$/ { flush(); entries++; entry = entries; want_tag = 1; next }
        want_tag { emit("tag", $0); want_tag = 0 }
        /^\.(RS|RE)$/ { flush(); next }
        /^\.(B|I|BR|RB|IR|RI|BI|IB) / {
            request = substr($1, 2); n = split_arguments(); joined = ""
            for (i = 1; i <= n; i++) {
                font = length(request) == 1 ? request : substr(request, 2 - i % 2, 1)
                if (font == "B") emit("span", unescape(args[i]))
                joined = joined (length(request) == 1 && i > 1 ? " " : "") args[i]
            }
            add(joined); next
        }
        /^\./ { print "a request this reader does not know: " $0 > "/dev/stderr"; unknown = 1; next }
        { inline_bold($0); add($0) }
        END { flush(); if (example || unknown) exit 1 }' "$1"
}
# The file that holds DOCUMENT's records.
records() { echo "$scratch/read/${1//\//_}"; }
for document in "${documents[@]}"; do
    reader=read_markdown
    [ "$document" != doc/a.1 ] || reader=read_page
    "$reader" "$source/$document" >"$(records "$document")" || framework_failure "cannot read $document"
    [ -s "$(records "$document")" ] || framework_failure "$document reads as empty"
done
# DOCUMENT KIND: the text of the records of that kind, each once.
of_kind() { awk -F '\t' -v kind="$2" '$3 == kind && !seen[$4]++ { print $4 }' "$(records "$1")"; }

# --- Examples ---

# The manual page's text as a reader sees it in an example.
unroff() {
    sed -e 's/\\f[BIPR]//g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\-/-/g' -e 's/\\~/ /g' -e 's/\\&//g' \
        -e 's/\\e/\\/g'
}

# Splits the examples on standard input (one "=== example" line before
# each) into DIR/N.sh, the commands, and DIR/N.out, what they print.
split_examples() {
    awk -v dir="$1" '
        /^=== example$/ { n++; next }
        /^\$ / { print substr($0, 3) > (dir "/" n ".sh"); printf "" > (dir "/" n ".out"); next }
        n { print > (dir "/" n ".out") }'
}
awk -F '\t' '$3 == "fence" { inside = $4 == "console"; if (inside) print "=== example"; next }
    $3 == "block" { if (inside) print $4; next }
    { inside = 0 }' "$(records README.md)" | split_examples "$scratch/examples" ||
    framework_failure "cannot read the README's examples"
mkdir "$scratch/examples/page"
sed -n '/^\.SH EXAMPLES$/,/^\.SH /p' "$page" |
    awk '/^\.EX$/ { print "=== example"; inside = 1; next }
        /^\.EE$/ { inside = 0; next }
        inside' | unroff | split_examples "$scratch/examples/page" ||
    framework_failure "cannot read the manual page's examples"

# Runs the commands of an example as a reader would, in a shell in a
# directory that holds build/a, with a on PATH.
runs_as_shown() {
    (cd "$scratch/work" && PATH="$scratch/bin:$PATH" bash -o pipefail "$1.sh" </dev/null >"$1.actual" 2>&1) || true
    compare "$1.out" "$1.actual"
}
# Each document must yield its examples: none found means the reading broke.
for where in README.md doc/a.1; do
    dir=$scratch/examples
    [ "$where" = README.md ] || dir=$dir/page
    examples=("$dir"/*.sh)
    [ -f "${examples[0]}" ] || framework_failure "no console example found in $where"
    for example in "${examples[@]}"; do
        check "$where: $(head -n 1 "$example")" runs_as_shown "${example%.sh}"
    done
done

# --- The output and its bytes ---

is_the_output() {
    printf '%s' "$1" >"$scratch/claim/text"
    compare "$scratch/output" "$scratch/claim/text"
}
are_the_bytes() {
    printf '%s\n' "$1" | tr 'A-F' 'a-f' >"$scratch/claim/bytes"
    compare "$scratch/bytes" "$scratch/claim/bytes"
}
# Every document quotes the output; README.md and a(1) give its bytes too.
# A document that yields none was read wrong, or has lost the statement.
holds() {
    [ -s "$1" ] || { echo "        found none"; return 1; }
}
for document in "${documents[@]}"; do
    of_kind "$document" span | grep -E '^[0-9]*[.,][0-9]+$' >"$scratch/claim/numbers"
    { of_kind "$document" span | grep -E '^[0-9A-Fa-f]{2}( [0-9A-Fa-f]{2})+$'
      of_kind "$document" prose | grep -oE '0x[0-9A-Fa-f]{2}( 0x[0-9A-Fa-f]{2})+'; } >"$scratch/claim/lists"
    check "$document quotes a's output in a code span" holds "$scratch/claim/numbers"
    case $document in README.md | doc/a.1) check "$document gives a's output as bytes" holds "$scratch/claim/lists" ;; esac
    while IFS= read -r number <&3; do
        check "$document: a's output is \`$number\`" is_the_output "$number"
    done 3<"$scratch/claim/numbers"
    while IFS= read -r list <&3; do
        check "$document: the bytes a writes are \`$list\`" are_the_bytes "${list//0x/}"
    done 3<"$scratch/claim/lists"
done

# --- a(1)'s EXIT STATUS ---

# The exit statuses that a gives: when it writes, when it cannot, and, as
# each shell reports it, when SIGPIPE ends it. A FIFO opened both ways
# first, then for writing, and its reading end closed, is a pipe whose
# reader has gone before a starts, with no race; SIGPIPE is set to its
# default, since a shell cannot restore a signal that it was started with
# ignored.
success=0
"$program" </dev/null >/dev/null 2>&1 || success=$?
failure=0
"$program" </dev/null >/dev/full 2>/dev/null || failure=$?
mkfifo "$scratch/fifo" || framework_failure "mkfifo"
sigpipe=()
for shell in "${shells[@]}"; do
    # shellcheck disable=SC2016 # the script is the shell's, its arguments follow
    sigpipe+=("$(env --default-signal=PIPE "$shell" -c 'exec 3<>"$1" 4>"$1" 3<&-; "$2" >&4 2>/dev/null; echo $?' \
        sh "$scratch/fifo" "$program" </dev/null)")
done
# The shells' reports are numbers, or the measure itself failed.
measured() {
    local value
    for value in "$success" "$failure" "${sigpipe[@]}"; do
        [[ $value =~ ^[0-9]+$ ]] || { echo "        a status read as '$value'"; return 1; }
    done
}
check "a's exit statuses are measured: $success written, $failure not, ${sigpipe[*]} from bash and dash after SIGPIPE" measured

# The entries of a(1)'s SECTION: the number of each, its tag's text and the
# bold texts of the entry, tag included, split by tabs.
page_entries() {
    awk -F '\t' -v section="$1" '
        $1 != section || $2 == "" { next }
        $3 == "tag" { order[++n] = $2; tag[$2] = $4; next }
        $3 == "span" { spans[$2] = spans[$2] "\t" $4 }
        END { for (i = 1; i <= n; i++) print order[i] "\t" tag[order[i]] spans[order[i]] }' "$(records doc/a.1)"
}
page_entries "EXIT STATUS" >"$scratch/claim/statuses"
# N BOLD...: the entry for status N shows it, by a command or a signal.
gives_status() {
    local status=$1 bold shell measures=0 got
    shift
    [[ $status =~ ^[0-9]+$ ]] || { echo "        the tag is not a status"; return 1; }
    for bold in "$@"; do
        if ((status < 128)) && [[ $bold == "a "* ]]; then
            for shell in "${shells[@]}"; do
                got=0
                (cd "$scratch/work" && PATH="$scratch/bin:$PATH" "$shell" -c "$bold" </dev/null >/dev/null 2>&1) || got=$?
                measures=$((measures + 1))
                [ "$got" = "$status" ] || { echo "        $shell: '$bold' exits with status $got"; return 1; }
            done
        elif ((status > 128)) && [[ $bold =~ ^SIG[A-Z]+$ ]]; then
            [ "$bold" = SIGPIPE ] || { echo "        of the signals, only SIGPIPE is one this test brings about, not $bold"; return 1; }
            for got in "${sigpipe[@]}"; do
                measures=$((measures + 1))
                [ "$got" = "$status" ] || { echo "        ${shells[*]} report a ended by SIGPIPE as ${sigpipe[*]}"; return 1; }
            done
        fi
    done
    ((measures)) || {
        echo "        nothing in bold shows it: a command \"a ...\", or above 128 the signal"
        return 1
    }
}
while IFS=$'\t' read -r -a fields <&3; do
    status=${fields[1]#.B }
    check "doc/a.1: EXIT STATUS $status, as its entry shows" gives_status "$status" "${fields[@]:2}"
done 3<"$scratch/claim/statuses"
awk -F '\t' '{ sub(/^\.B /, "", $2); print $2 }' "$scratch/claim/statuses" >"$scratch/claim/listed"
printf '%s\n' "$success" "$failure" "${sigpipe[0]}" >"$scratch/claim/given"
check "doc/a.1's EXIT STATUS lists the statuses a gives, in order: written, not written, ended by SIGPIPE" \
    compare "$scratch/claim/given" "$scratch/claim/listed"

# --- a(1)'s DIAGNOSTICS ---

# Its entries as LIBRARY, NAME and TEXT, split by tabs; LIBRARY is glibc or
# musl, or unreadable for a tag of another form.
page_entries DIAGNOSTICS | awk -F '\t' '
    $2 ~ /^\.BR "[^"]+" " \(E[A-Z0-9]+(, musl)?\)"$/ {
        text = $2; sub(/^\.BR "/, "", text); sub(/" ".*/, "", text)
        name = $2; sub(/.*\(/, "", name); sub(/[,)].*/, "", name)
        print ($2 ~ /, musl\)"$/ ? "musl" : "glibc") "\t" name "\t" text
        next
    }
    { print "unreadable\t-\t" $2 }' >"$scratch/claim/diagnostics" || framework_failure "cannot read doc/a.1's DIAGNOSTICS"
libc=$(env -i "$probe" name) || framework_failure "$probe name failed"
case $libc in glibc | musl) ;; *) framework_failure "$probe names its C library '$libc'" ;; esac
# NAME TEXT: TEXT is the C library's text for NAME, in English.
is_the_libc_text() {
    env -i "$probe" message "$1" >"$scratch/claim/libc-text"
    printf '%s' "$2" >"$scratch/claim/page-text"
    compare "$scratch/claim/libc-text" "$scratch/claim/page-text"
}
unreadable() {
    echo '        a .TP entry whose tag is not .BR "TEXT" " (NAME)" or .BR "TEXT" " (NAME, musl)"'
    return 1
}
names_once() {
    local repeated
    repeated=$(awk -F '\t' '$1 != "unreadable" { print $1 " " $2 }' "$scratch/claim/diagnostics" | sort | uniq -d)
    [ -z "$repeated" ] || { echo "        named twice: $repeated"; return 1; }
}
check "doc/a.1 names each errno once for each C library" names_once
awk -F '\t' '$1 == "glibc"' "$scratch/claim/diagnostics" >"$scratch/claim/glibc"
check "doc/a.1 gives the GNU C library's texts" holds "$scratch/claim/glibc"
declare -A musl_text
while IFS=$'\t' read -r library name text <&3; do
    case $library in
    glibc) [ "$libc" != glibc ] || check "doc/a.1: $name is '$text' with glibc" is_the_libc_text "$name" "$text" ;;
    musl) musl_text[$name]=$text ;;
    *) check "doc/a.1: DIAGNOSTICS, $text" unreadable ;;
    esac
done 3<"$scratch/claim/diagnostics"
# musl's texts are glibc's but for those the page gives as musl's.
if [ "$libc" = glibc ] && ((${#musl_text[@]})); then
    echo "        doc/a.1: musl's texts are checked by a build against musl, as the static preset's"
elif [ "$libc" = musl ]; then
    while IFS=$'\t' read -r library name text <&3; do
        [ "$library" = glibc ] || continue
        check "doc/a.1: $name is '${musl_text[$name]:-$text}' with musl" \
            is_the_libc_text "$name" "${musl_text[$name]:-$text}"
        unset "musl_text[$name]"
    done 3<"$scratch/claim/diagnostics"
    for name in "${!musl_text[@]}"; do
        check "doc/a.1: $name is '${musl_text[$name]}' with musl" is_the_libc_text "$name" "${musl_text[$name]}"
    done
fi

# --- The installed paths ---

# DOCUMENT's paths, as the path below the prefix and the path as written,
# split by tabs.
install_paths() {
    awk -F '\t' '
        function emit(path,   rel, i) {
            rel = path
            for (i = 1; i in prefixes; i++)
                if (index(path "/", prefixes[i]) == 1) { rel = substr(path "/", length(prefixes[i]) + 1); break }
            sub(/[.\/]+$/, "", rel)
            if (rel != "" && !seen[rel "\t" path]++) print rel "\t" path
        }
        BEGIN { split("PREFIX/ ~/.local/ $HOME/.local/ /usr/local/ /usr/", prefixes, " ") }
        $3 == "span" || $3 == "block" {
            s = $4
            if ($3 == "span" && match(s, /^(bin|share)\/[A-Za-z0-9._\/-]*$/)) emit(s)
            while (match(s, /(^|[^A-Za-z0-9._\/~$-])(PREFIX|~\/\.local|\$HOME\/\.local|\/usr\/local|\/usr)\/[A-Za-z0-9._\/-]*/)) {
                # The character before a prefix is never one of its first.
                path = substr(s, RSTART, RLENGTH)
                if (substr(path, 1, 1) !~ /[P~$\/]/) path = substr(path, 2)
                emit(path)
                s = substr(s, RSTART + RLENGTH)
            }
        }' "$(records "$1")"
}
# The documents name the default directories; a packager's build may put
# the files elsewhere, as its install test checks.
if [ "$bindir" != bin ] || [ "$mandir" != share/man ] || [ "$docdir" != share/doc/a ]; then
    skipped "the installed paths the documents name" \
        "this build installs to directories of its own, $bindir, $mandir and $docdir, and the documents name the defaults"
else
    "$cmake" --install "$build" --prefix "$scratch/prefix" --component a >"$scratch/install.log" 2>&1 ||
        framework_failure "cmake --install $build failed: $(cat "$scratch/install.log")"
    (cd "$scratch/prefix" && find . -mindepth 1 | sed 's|^\./||' | sort) >"$scratch/installed"
    [ -s "$scratch/installed" ] || framework_failure "cmake --install $build installed nothing"
    installs() {
        grep -qxF "$1" "$scratch/installed" && return 0
        echo "        the install of $build holds no $1; it holds:"
        sed 's/^/          /' "$scratch/installed"
        return 1
    }
    for document in README.md doc/README-static.md; do
        install_paths "$document" >"$scratch/claim/paths"
        check "$document names installed paths" holds "$scratch/claim/paths"
        while IFS=$'\t' read -r path words <&3; do
            # Only the static build installs its documentation directory.
            if [ "$linkage" = dynamic ] && [[ $path == "$docdir" || $path == "$docdir"/* ]] &&
                ! grep -qxF "$path" "$scratch/installed"; then
                echo "        $document: $words is the static build's to install, and its run checks it"
                continue
            fi
            check "$document: $words is installed, as $path" installs "$path"
        done 3<"$scratch/claim/paths"
    done
fi

# --- The benchmark ---

# The README gives the benchmark's results in words, and bench/README.md
# its figures, which change with every run: a figure in both would drift.
startup_in_words() {
    awk -F '\t' '$1 == "Startup" && $3 == "prose" { print $4 }' "$(records README.md)" >"$scratch/startup"
    [ -s "$scratch/startup" ] || { echo "        README.md has no Startup section"; return 1; }
    ! grep -oE '[0-9]([0-9,.]*[0-9])?' "$scratch/startup" | sed 's/^/        a figure: /' | grep .
}
check "README.md's Startup section states no figure, which is bench/README.md's to state" startup_in_words

# bench/README.md's list of targets is the list that bench/startup judges
# by; a long item may be wrapped.
targets_listed() {
    "$source/bench/startup" --targets >"$scratch/targets"
    [ -s "$scratch/targets" ] || { echo "        bench/startup --targets listed nothing"; return 1; }
    awk -F '\t' '$1 == "Targets" && $3 == "prose" && $4 ~ /^- / { print $4 }' "$(records bench/README.md)" \
        >"$scratch/listed-targets"
    # Lines of words, so shown as lines rather than as bytes.
    cmp -s "$scratch/targets" "$scratch/listed-targets" && return 0
    diff -u --label 'bench/startup --targets' --label bench/README.md "$scratch/targets" "$scratch/listed-targets" |
        sed 's/^/        /'
    return 1
}
check "bench/README.md lists the targets bench/startup --targets gives" targets_listed
finish
