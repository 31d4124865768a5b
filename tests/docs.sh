#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the documents say of a, checked against the program, its C library
# and its install: README.md, doc/a.1, doc/README-static.md and
# bench/README.md.
# - Every console example of the README and a(1) is run, a line starting
#   "$ " being a command and the lines after it what it prints (standard
#   output and standard error together), with the program as build/a and as
#   a on PATH.
# - The output they quote ("the four bytes `0.12`", "the text 0.12",
#   "writes 0.12", "exactly `0.12`") and every byte list (`30 2e 31 32`,
#   0x30 0x2e 0x31 0x32) is what a writes. In README.md, a(1) and
#   doc/README-static.md any other number of the output's form (0.xx) must
#   be the value, "the number 0.124" or "nearest to 0.124", which with two
#   decimals gives the output.
# - Every exit status they name ("status N", and a(1)'s EXIT STATUS entries)
#   is the one a gives in the case that its sentence, or its entry, describes:
#   the bytes written, not written, or a ended by SIGPIPE, as bash and dash
#   report it.
# - Each error text that a(1)'s DIAGNOSTICS pairs with an errno's name is
#   the C library's, as the libc probe gives it in English: glibc's entries
#   where the build is glibc's, and where it is musl's, musl's texts, which
#   the page says are glibc's but for those it names.
# - Every installed path that README.md and doc/README-static.md name is
#   one that this build's install writes; one it lacks is allowed only
#   where the document says it is the static build's, and never in the
#   static build.
# - The only rounding README.md and a(1) may claim is to nearest.
# - README.md's Startup section leaves the figures to bench/README.md,
#   whose list of targets is the one bench/startup judges by.
# - The stack limits the builds state their programs need: the README gives
#   both, the static binary's README the static build's.
# Each check lists the phrases it knows where it reads them; a claim that
# none of them classifies, or a document that cannot be read, fails.
# Usage: docs.sh SOURCE_DIR PROGRAM LIBC_PROBE CMAKE BUILD_DIR BINDIR MANDIR LINKAGE DEFAULT_KIB STATIC_KIB
#   LIBC_PROBE is tests/libc_probe.cpp built against PROGRAM's C library;
#   BUILD_DIR is the build of PROGRAM, which CMAKE installs into a scratch
#   prefix, and BINDIR and MANDIR its CMAKE_INSTALL_BINDIR and
#   CMAKE_INSTALL_MANDIR; LINKAGE is dynamic, or static for the static
#   build; DEFAULT_KIB and STATIC_KIB are the stack limits the two builds
#   state.
set -uo pipefail
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/lib.sh"

[ $# -eq 10 ] || framework_failure "usage: docs.sh SOURCE_DIR PROGRAM LIBC_PROBE CMAKE BUILD_DIR BINDIR MANDIR LINKAGE DEFAULT_KIB STATIC_KIB"
source=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
probe=$3
cmake=$4
build=$5
bindir=$6
mandir=$7
linkage=$8
default_kib=$9
static_kib=${10}
[[ $linkage == @(dynamic|static) ]] || framework_failure "LINKAGE $linkage: dynamic or static"
readme=$source/README.md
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
awk '/^```console$/ { print "=== example"; inside = 1; next }
    inside && /^```$/ { inside = 0; next }
    inside' "$readme" | split_examples "$scratch/examples" || framework_failure "cannot read the README's examples"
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

# The documents as text, one unit a line: SECTION, KIND, TAG and TEXT, split
# by tabs. A unit of kind prose is a paragraph, a heading, a list item or a
# table row, its lines joined; one of kind block is a line of a fenced
# block. TAG is the tag of a(1)'s .TP entry that a paragraph belongs to.
# The page's examples, which are run above, are left out.
read_markdown() {
    awk '
        function flush() { if (text != "") print section "\tprose\t\t" text; text = "" }
        { gsub(/\t/, " ") }
        comment { if (/-->/) comment = 0; next }
        /^<!--/ { if (!/-->/) comment = 1; next }
        /^```/ { flush(); fenced = !fenced; next }
        fenced { print section "\tblock\t\t" $0; next }
        /^#+ / { flush(); section = $0; sub(/^#+ /, "", section) }
        /^[[:space:]]*$/ { flush(); next }
        /^- |^\|/ { flush() }
        { line = $0; sub(/^ +/, "", line); text = text (text == "" ? "" : " ") line }
        /^#+ |^\|/ { flush() }
        END { flush(); if (fenced || comment) { print "an unclosed block or comment" > "/dev/stderr"; exit 1 } }' "$1"
}
read_page() {
    awk '
        function unescape(s) {
            gsub(/\\f[BIPR]/, "", s); gsub(/\\\(aq/, "\047", s); gsub(/\\\(dq/, "\"", s)
            gsub(/\\-/, "-", s); gsub(/\\~/, " ", s); gsub(/\\\|/, "", s); gsub(/\\&/, "", s)
            return s
        }
        # The arguments of the request on this line, quotes honoured, joined
        # by SEPARATOR: a space for one font, none for alternating fonts.
        function arguments(separator,   line, i, c, out, arg, quoted, started) {
            line = $0; sub(/^\.[A-Za-z]+ */, "", line)
            for (i = 1; i <= length(line); i++) {
                c = substr(line, i, 1)
                if (quoted) { if (c == "\"") quoted = 0; else arg = arg c; continue }
                if (c == "\"") { quoted = 1; started = 1; continue }
                if (c == " ") {
                    if (started) { out = out (out == "" ? "" : separator) arg; arg = ""; started = 0 }
                    continue
                }
                arg = arg c; started = 1
            }
            if (started) out = out (out == "" ? "" : separator) arg
            return unescape(out)
        }
        function add(s) {
            if (want_tag) { tag = s; want_tag = 0 } else text = text (text == "" ? "" : " ") s
        }
        function flush() { if (text != "") print section "\tprose\t" tag "\t" text; text = "" }
        { gsub(/\t/, " ") }
        /^\.\\"/ { next }
        /^\.EX$/ { flush(); example = 1; next }
        /^\.EE$/ { example = 0; next }
        example { next }
        /^\.TH / { next }
        /^\.SH / { flush(); tag = ""; section = arguments(" "); next }
        /^\.(PP|P|LP)$/ { flush(); tag = ""; next }
        /^\.TP$/ { flush(); tag = ""; want_tag = 1; next }
        /^\.(RS|RE)$/ { flush(); next }
        /^\.(B|I) / { add(arguments(" ")); next }
        /^\.(BR|RB|IR|RI|BI|IB) / { add(arguments("")); next }
        /^\./ { print "a request this reader does not know: " $0 > "/dev/stderr"; unknown = 1; next }
        { add(unescape($0)) }
        END { flush(); if (example || unknown) exit 1 }' "$1"
}
# The units again, with each prose unit split into its sentences.
sentences() {
    awk -F '\t' '
        $2 != "prose" { print; next }
        {
            n = split($4, parts, /[.!?] +/)
            for (i = 1; i <= n; i++) print $1 "\t" $2 "\t" $3 "\t" parts[i]
        }' "$1"
}
# The file that holds DOCUMENT's units or sentences.
units() { echo "$scratch/read/${1//\//_}.units"; }
sentences_of() { echo "$scratch/read/${1//\//_}.sentences"; }
for document in "${documents[@]}"; do
    reader=read_markdown
    [ "$document" != doc/a.1 ] || reader=read_page
    "$reader" "$source/$document" >"$(units "$document")" || framework_failure "cannot read $document"
    [ -s "$(units "$document")" ] || framework_failure "$document reads as empty"
    sentences "$(units "$document")" >"$(sentences_of "$document")" || framework_failure "cannot split $document"
done

"$program" </dev/null >"$scratch/value" 2>&1
od -An -tx1 "$scratch/value" | xargs >"$scratch/bytes"

# The output as the documents quote it. A byte list is read first, so that
# its digits count as nothing else; then the phrases that quote the output;
# then the value, the number that a formats. Where CATCH_ALL is 1 any
# number left that looks like either is a claim that nothing classifies.
# Writes KIND, VALUE and the words quoted, split by tabs.
output_claims() {
    awk -F '\t' -v catch_all="$2" '
        function emit(kind, value, words) { sub(/[.,;:]+$/, "", words); print kind "\t" value "\t" words }
        # The quoted or bare token that begins S.
        function token(s) {
            if (substr(s, 1, 1) == "`") { s = substr(s, 2); sub(/`.*/, "", s); return s }
            sub(/ .*/, "", s); sub(/[.,;:)]+$/, "", s)
            return s
        }
        function cut() { words = substr(s, RSTART, RLENGTH); s = substr(s, 1, RSTART - 1) "#" substr(s, RSTART + RLENGTH) }
        $2 != "prose" { next }
        {
            s = $3 == "" ? $4 : $3 " " $4
            while (match(s, /0x[0-9a-f][0-9a-f]( 0x[0-9a-f][0-9a-f])+|`[0-9a-f][0-9a-f]( [0-9a-f][0-9a-f])+`/)) {
                cut(); list = words; gsub(/0x|`/, "", list); emit("bytes", list, words)
            }
            while (match(s, /([Tt]he four bytes|[Tt]he text|output is|writes|prints|exactly) (`[0-9][^`]*`|[0-9][^ ]*)/)) {
                cut(); rest = words; sub(/^([Tt]he four bytes|[Tt]he text|output is|writes|prints|exactly) /, "", rest)
                emit("text", token(rest), words)
            }
            while (match(s, /([Tt]he number|nearest to) (`[0-9][^`]*`|[0-9][^ ]*)/)) {
                cut(); rest = words; sub(/^([Tt]he number|nearest to) /, "", rest)
                emit("value", token(rest), words)
            }
            while (catch_all && match(s, /(^|[^0-9.,])`?0[.,][0-9]+/)) {
                cut(); sub(/^[^0-9`]/, "", words); emit("unclassified", words, $4)
            }
        }' "$1"
}
is_the_output() {
    printf '%s' "$1" >"$scratch/claim/text"
    compare "$scratch/value" "$scratch/claim/text"
}
are_the_bytes() {
    printf '%s\n' "$1" >"$scratch/claim/bytes"
    compare "$scratch/bytes" "$scratch/claim/bytes"
}
# The value with two decimals, in the C locale's notation, is what a must
# write.
formats_as_the_output() {
    LC_ALL=C awk -v value="$1" 'BEGIN { printf "%.2f", value }' >"$scratch/claim/formatted"
    compare "$scratch/value" "$scratch/claim/formatted"
}
unclassified() {
    printf '        "%s" is neither the output nor the value in a phrase this test knows: %s\n' "$1" "$2"
    return 1
}
# Every document quotes the output; README.md and a(1) give its bytes too.
# A document that yields none was read wrong, or has lost the statement.
states() {
    awk -F '\t' -v kind="$2" '$1 == kind { found = 1 } END { exit !found }' "$1" ||
        { echo "        found no claim of kind $2"; return 1; }
}
for document in "${documents[@]}"; do
    catch_all=1
    [ "$document" != bench/README.md ] || catch_all=0 # its figures are ratios
    claims=$scratch/claim/${document//\//_}
    output_claims "$(sentences_of "$document")" "$catch_all" >"$claims"
    check "$document quotes a's output" states "$claims" text
    case $document in README.md | doc/a.1) check "$document gives a's output as bytes" states "$claims" bytes ;; esac
    while IFS=$'\t' read -r kind value words <&3; do
        case $kind in
        text) check "$document: '$words' is a's output" is_the_output "$value" ;;
        bytes) check "$document: '$words' are the bytes a writes" are_the_bytes "$value" ;;
        value) check "$document: '$words' with two decimals is a's output" formats_as_the_output "$value" ;;
        *) check "$document: '$value'" unclassified "$value" "$words" ;;
        esac
    done 3<"$claims"
done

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

# The statuses that the documents name, with the case the words around each
# describe: "status N" by its sentence, an EXIT STATUS entry by its text.
# Writes CASE, N and the words, split by tabs; CASE is success, failure,
# sigpipe, or why none is.
status_claims() {
    awk -F '\t' -v sentences="$1" '
        function classify(s,   l, found, kind) {
            l = tolower(s)
            if (l ~ /were written|writes the four bytes/) { kind = "success"; found++ }
            if (l ~ /cannot be written|could not be written|write error|write fails/) { kind = "failure"; found++ }
            if (l ~ /ended by that signal|ended by sigpipe|sigpipe ends|killed by sigpipe/) { kind = "sigpipe"; found++ }
            return found == 1 ? kind : found ? "ambiguous" : "unclassified"
        }
        FILENAME == sentences {
            s = $4
            while ($2 == "prose" && match(s, /[Ss]tatus `?[0-9]+/)) {
                n = substr(s, RSTART, RLENGTH); gsub(/[^0-9]/, "", n)
                print classify($4) "\t" n "\t" $4
                s = substr(s, RSTART + RLENGTH)
            }
            next
        }
        $1 == "EXIT STATUS" && $3 != "" {
            print ($3 ~ /^[0-9]+$/ ? classify($4) : "unclassified") "\t" $3 "\t" $3 ": " $4
        }' "$1" "$2"
}
# CASE N: N is the status a gives in that case.
gives_status() {
    local expected value
    case $1 in
    success) expected=("$success") ;;
    failure) expected=("$failure") ;;
    sigpipe) expected=("${sigpipe[@]}") ;;
    *)
        echo "        the words name no case this test knows ($1): written, not written, or ended by SIGPIPE"
        return 1
        ;;
    esac
    for value in "${expected[@]}"; do
        [ "$value" = "$2" ] || { echo "        stated $2, where a gives ${expected[*]}"; return 1; }
    done
}
for document in README.md doc/a.1 doc/README-static.md; do
    status_claims "$(sentences_of "$document")" "$(units "$document")" >"$scratch/claim/statuses" ||
        framework_failure "cannot read the statuses of $document"
    while IFS=$'\t' read -r kind number words <&3; do
        [ ${#words} -le 90 ] || words="${words:0:87}..."
        check "$document: status $number, '$words'" gives_status "$kind" "$number"
    done 3<"$scratch/claim/statuses"
done

# The statuses that EXIT STATUS lists, in order, against those a gives when
# it writes and when it cannot.
listed_statuses() {
    sed -n '/^\.SH "EXIT STATUS"$/,/^\.SH /p' "$page" | awk 'previous == ".TP" && $1 == ".B" { print $2 } { previous = $0 }'
}
listed_statuses >"$scratch/listed"
printf '%s\n' "$success" "$failure" >"$scratch/given"
check "doc/a.1 lists the exit statuses a gives" compare "$scratch/given" "$scratch/listed"

# The rounding that README.md and a(1) claim, "round..." or "truncat...",
# with the words after it up to a stop or a comma.
roundings() {
    awk -F '\t' '$2 == "prose" {
        s = tolower($4)
        while (match(s, /(round|truncat)[a-z ]*/)) {
            words = substr(s, RSTART, RLENGTH); sub(/ +$/, "", words); print words
            s = substr(s, RSTART + RLENGTH)
        }
    }' "$1"
}
to_nearest() {
    case $1 in
    round*" to nearest"* | round*" to the nearest"*) ;;
    *) echo "        a rounds to nearest, and the documents may say nothing else"; return 1 ;;
    esac
}
for document in README.md doc/a.1; do
    while IFS= read -r words <&3; do
        check "$document: '$words' is rounding to nearest" to_nearest "$words"
    done 3< <(roundings "$(sentences_of "$document")")
done

# a(1)'s DIAGNOSTICS pairs each error text with its errno's name, as
# .BR "TEXT" " (NAME)", for the C library that the text before it names.
# Writes LIBRARY, NAME and TEXT, split by tabs; LIBRARY is unreadable where
# a line names an errno in another form, or a .TP entry names none, and
# unclassified where no library has been named.
diagnostics_claims() {
    sed -n '/^\.SH DIAGNOSTICS$/,/^\.SH /p' "$page" | awk '
        { tagged = previous == ".TP"; previous = $0 }
        /^\.\\"/ || /^\.SH / { next }
        /\(E[A-Z0-9]+\)/ {
            if ($0 !~ /^\.BR "[^"]+" " \(E[A-Z0-9]+\)[.,;:]?"$/) { print "unreadable\t-\t" $0; next }
            text = $0; sub(/^\.BR "/, "", text); sub(/" ".*/, "", text)
            name = $0; sub(/.*\(/, "", name); sub(/\).*/, "", name)
            print (library == "" ? "unclassified" : library) "\t" name "\t" text
            next
        }
        tagged { print "unreadable\t-\t" $0; next }
        /GNU C library/ { library = "glibc" }
        /musl/ { library = "musl" }'
}
diagnostics_claims >"$scratch/claim/diagnostics" || framework_failure "cannot read doc/a.1's DIAGNOSTICS"
libc=$(env -i "$probe" name) || framework_failure "$probe name failed"
case $libc in glibc | musl) ;; *) framework_failure "$probe names its C library '$libc'" ;; esac
# NAME TEXT: TEXT is the C library's text for NAME, in English.
is_the_libc_text() {
    env -i "$probe" message "$1" >"$scratch/claim/libc-text"
    printf '%s' "$2" >"$scratch/claim/page-text"
    compare "$scratch/claim/libc-text" "$scratch/claim/page-text"
}
unread_diagnostic() {
    case $1 in
    unreadable) echo '        a .TP entry, or a line naming an errno, that is not .BR "TEXT" " (NAME)"' ;;
    *) echo "        no C library is named before it" ;;
    esac
    return 1
}
names_once() {
    local repeated
    repeated=$(awk -F '\t' '$1 == "glibc" || $1 == "musl" { print $1 " " $2 }' "$scratch/claim/diagnostics" | sort | uniq -d)
    [ -z "$repeated" ] || { echo "        named twice: $repeated"; return 1; }
}
check "doc/a.1 names each errno once for each C library" names_once
check "doc/a.1 gives the GNU C library's texts" states "$scratch/claim/diagnostics" glibc
declare -A musl_text
while IFS=$'\t' read -r library name text <&3; do
    case $library in
    glibc) [ "$libc" != glibc ] || check "doc/a.1: '$text' is glibc's text for $name" is_the_libc_text "$name" "$text" ;;
    musl) musl_text[$name]=$text ;;
    *) check "doc/a.1: DIAGNOSTICS, '$text'" unread_diagnostic "$library" ;;
    esac
done 3<"$scratch/claim/diagnostics"
# musl's texts are glibc's but for those the page gives as musl's.
if [ "$libc" = glibc ] && ((${#musl_text[@]})); then
    echo "        doc/a.1: musl's texts are checked by a build against musl, as the static preset's"
elif [ "$libc" = musl ]; then
    while IFS=$'\t' read -r library name text <&3; do
        [ "$library" = glibc ] || continue
        check "doc/a.1: '${musl_text[$name]:-$text}' is musl's text for $name" \
            is_the_libc_text "$name" "${musl_text[$name]:-$text}"
        unset "musl_text[$name]"
    done 3<"$scratch/claim/diagnostics"
    for name in "${!musl_text[@]}"; do
        check "doc/a.1: '${musl_text[$name]}' is musl's text for $name" is_the_libc_text "$name" "${musl_text[$name]}"
    done
fi

# The installed paths that the documents name: under a prefix (PREFIX/,
# ~/.local/, $HOME/.local/, /usr/local/, /usr/), or bin/... and share/...
# alone, relative to one. A path is said to be the static build's where
# "static build" comes before it in its clause (to a semicolon or a colon).
# Writes the path below the prefix, whether it is said to be the static
# build's (1 or 0), and the words, split by tabs.
install_paths() {
    awk -F '\t' '
        function emit(path, before,   rel, i) {
            rel = path
            for (i = 1; i in prefixes; i++)
                if (index(path "/", prefixes[i]) == 1) { rel = substr(path "/", length(prefixes[i]) + 1); break }
            sub(/[.\/]+$/, "", rel)
            if (rel != "") print rel "\t" (index(tolower(before), "static build") > 0) "\t" path
        }
        BEGIN { split("PREFIX/ ~/.local/ $HOME/.local/ /usr/local/ /usr/", prefixes, " ") }
        {
            n = split($4, clauses, /[;:] /)
            for (k = 1; k <= n; k++) {
                s = clauses[k]
                while (match(s, /(PREFIX|~\/\.local|\$HOME\/\.local|\/usr\/local|\/usr)\/[A-Za-z0-9._\/-]*/)) {
                    emit(substr(s, RSTART, RLENGTH), substr(s, 1, RSTART - 1))
                    s = substr(s, 1, RSTART - 1) "#" substr(s, RSTART + RLENGTH)
                }
                while (match(s, /(^|[ `(])(bin|share)\/[A-Za-z0-9._\/-]*/)) {
                    start = RSTART + (substr(s, RSTART, 1) ~ /[ `(]/); end = RSTART + RLENGTH
                    emit(substr(s, start, end - start), substr(s, 1, start - 1))
                    s = substr(s, 1, start - 1) "#" substr(s, end)
                }
            }
        }' "$1"
}
# The documents name the default directories; a packager's build may put
# the files elsewhere, as its install test checks.
if [ "$bindir" != bin ] || [ "$mandir" != share/man ]; then
    skipped "the installed paths the documents name" \
        "this build installs to directories of its own, $bindir and $mandir, and the documents name the defaults"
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
    path_documents=(README.md doc/README-static.md)
    for document in "${path_documents[@]}"; do
        install_paths "$(sentences_of "$document")" >"$scratch/claim/paths-${document//\//_}"
    done
    # What a document says the static build installs, and this build lacks:
    # README.md's share/doc/a. A path this build lacks passes only at or below
    # one of these, and never in the static build. One that this build installs
    # too, as ~/.local/bin in the static build's section, allows nothing below it.
    cat "$scratch/claim/paths-"* | awk -F '\t' '$2 == 1 { print $1 }' | sort -u |
        grep -vxF -f "$scratch/installed" >"$scratch/claim/static-paths"
    for document in "${path_documents[@]}"; do
        paths=$scratch/claim/paths-${document//\//_}
        check "$document names installed paths" test -s "$paths"
        while IFS=$'\t' read -r path words <&3; do
            if [ "$linkage" = dynamic ] && ! grep -qxF "$path" "$scratch/installed"; then
                static_only=false
                while IFS= read -r declared; do
                    case $path in "$declared" | "$declared"/*) static_only=true ;; esac
                done <"$scratch/claim/static-paths"
                if $static_only; then
                    echo "        $document: $words, the static build's, is not this build's to install"
                    continue
                fi
            fi
            check "$document: $words is installed, as $path" installs "$path"
        done 3< <(awk -F '\t' '!seen[$1 "\t" $3]++ { print $1 "\t" $3 }' "$paths")
    done

fi

# The README gives the benchmark's results in words, and bench/README.md
# its figures, which change with every run: a figure in both would drift.
startup_in_words() {
    awk -F '\t' '$1 == "Startup" && $2 == "prose" { print $4 }' "$(units README.md)" >"$scratch/startup"
    [ -s "$scratch/startup" ] || { echo "        README.md has no Startup section"; return 1; }
    ! grep -oE '[0-9]([0-9,.]*[0-9])?' "$scratch/startup" | sed 's/^/        a figure: /' | grep .
}
check "README.md's Startup section states no figure, which is bench/README.md's to state" startup_in_words

# bench/README.md's list of targets is the list that bench/startup judges
# by; a long item may be wrapped.
targets_listed() {
    "$source/bench/startup" --targets >"$scratch/targets"
    [ -s "$scratch/targets" ] || { echo "        bench/startup --targets listed nothing"; return 1; }
    awk -F '\t' '$1 == "Targets" && $2 == "prose" && /\t- / { print $4 }' "$(units bench/README.md)" >"$scratch/listed-targets"
    # Lines of words, so shown as lines rather than as bytes.
    cmp -s "$scratch/targets" "$scratch/listed-targets" && return 0
    diff -u --label 'bench/startup --targets' --label bench/README.md "$scratch/targets" "$scratch/listed-targets" |
        sed 's/^/        /'
    return 1
}
check "bench/README.md lists the targets bench/startup --targets gives" targets_listed

# The figures may be broken across lines, as Markdown lets them be.
states() {
    tr -s ' \n' '  ' <"$source/$1" | grep -Fq "$2" || { echo "        $1 does not say '$2'"; return 1; }
}
check "README.md states the default build's stack limit, $default_kib KiB" \
    states README.md "the default build needs a stack limit of $default_kib KiB"
for document in README.md doc/README-static.md; do
    check "$document states the static build's stack limit, $static_kib KiB" \
        states "$document" "it needs a stack limit of $static_kib KiB"
done
finish
