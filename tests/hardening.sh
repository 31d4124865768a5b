#!/usr/bin/env bash
# Reads a built binary with readelf and checks that each hardening property
# the build promises is really there.
# Usage: hardening.sh BINARY COMPILER_ID
set -uo pipefail

binary=$1
compiler=$2
passed=0
failed=0

header=$(readelf -hW "$binary") || exit 1
segments=$(readelf -lW "$binary") || exit 1
dynamic=$(readelf -dW "$binary") || exit 1
symbols=$(readelf --dyn-syms -W "$binary") || exit 1

check() {
    local name=$1
    shift
    if "$@"; then
        printf 'ok      %s\n' "$name"
        passed=$((passed + 1))
    else
        printf 'FAILED  %s\n' "$name"
        failed=$((failed + 1))
    fi
}

skip() {
    printf 'skipped %s: %s\n' "$1" "$2"
}

is_dyn() { grep -Eq '^ *Type: +DYN ' <<<"$header"; }
has_pie_flag() { grep -Eq '\(FLAGS_1\) +Flags:.* PIE' <<<"$dynamic"; }
has_relro() { grep -Eq '^ *GNU_RELRO ' <<<"$segments"; }
binds_now() { grep -Eq '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' <<<"$dynamic"; }
# The flags column of GNU_STACK must read RW, not RWE.
stack_not_executable() { grep -Eq '^ *GNU_STACK( +0x[0-9a-f]+){5} +RW +' <<<"$segments"; }
needs_libc_alone() {
    local needed
    needed=$(sed -n 's/.*(NEEDED) *Shared library: \[\(.*\)\]/\1/p' <<<"$dynamic")
    [ "$needed" = libc.so.6 ] || { printf '        NEEDED: %s\n' "$(tr '\n' ' ' <<<"$needed")"; return 1; }
}
uses_checked_printf() { grep -Eq ' UND __printf_chk@' <<<"$symbols"; }

check "ELF type DYN (position-independent executable)" is_dyn
check "PIE flag in FLAGS_1" has_pie_flag
check "GNU_RELRO segment" has_relro
check "BIND_NOW (full RELRO)" binds_now
check "GNU_STACK not executable" stack_not_executable
check "libc.so.6 the only NEEDED library" needs_libc_alone
if [ "$compiler" = GNU ]; then
    check "checked printf (__printf_chk) from _FORTIFY_SOURCE" uses_checked_printf
else
    skip "checked printf (__printf_chk)" \
        "$compiler has no __va_arg_pack, so glibc's headers give it no checked printf"
fi

printf '%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
