#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Reads a built binary, and the object compiled for it, with readelf and
# checks that each hardening property the build promises is really there.
# Usage: hardening.sh [OPTION=VALUE...] BINARY
#   object=PATH          a's compiled object
#   fortify_object=PATH  tests/fortify_level.cpp compiled with a's flags: its
#                        symbol names the _FORTIFY_SOURCE level they give
#   fortify_required=1   a's build type adds _FORTIFY_SOURCE itself, so a
#                        level of 0 fails whatever the flags
#   compiler=ID          CMake's compiler id (GNU, Clang)
#   fortifies_clang=1    glibc's headers (2.40 and later) give clang a
#                        checked printf too
#   pointer_size=N       the target's pointer size in bytes: ELF64 for 8
#   start_file=PATH      the target C library's Scrt1.o, whose ELF machine
#                        the binary must share
#   weak_settled=1       the linker settles undefined weak references
#                        (-z nodynamic-undefined-weak), so none may be left
set -uo pipefail

declare -A option=([fortify_required]=0 [fortifies_clang]=0 [weak_settled]=0)
while [ $# -gt 1 ]; do
    option[${1%%=*}]=${1#*=}
    shift
done
binary=$1
for name in object fortify_object compiler pointer_size start_file; do
    [ -n "${option[$name]:-}" ] || { echo "hardening.sh: no $name= given" >&2; exit 2; }
done
passed=0
failed=0

# readelf's words are matched below, so they must be its own: LANGUAGE would
# pick a translation even with LC_ALL set.
unset LANGUAGE
export LC_ALL=C

header=$(readelf -hW "$binary") || exit 1
segments=$(readelf -lW "$binary") || exit 1
dynamic=$(readelf -dW "$binary") || exit 1
symbols=$(readelf --dyn-syms -W "$binary") || exit 1
object_notes=$(readelf -nW "${option[object]}") || exit 1
binary_notes=$(readelf -nW "$binary") || exit 1
start_header=$(readelf -hW "${option[start_file]}") || exit 1
fortify_symbols=$(readelf -sW "${option[fortify_object]}") || exit 1
fortify_level=$(sed -n 's/.* a_fortify_level_\([0-9]*\)$/\1/p' <<<"$fortify_symbols")
[ -n "$fortify_level" ] || { echo "hardening.sh: ${option[fortify_object]} names no a_fortify_level_N" >&2; exit 1; }

field() { sed -n "s/^ *$1: *//p"; }
machine=$(field Machine <<<"$header")
class=$(field Class <<<"$header")

# alpha's C library has a soname of its own.
libc=libc.so.6
[ "$machine" = Alpha ] && libc=libc.so.6.1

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

imports() { grep -Eq " UND $1@" <<<"$symbols"; }

# x32 is x86-64's machine in 32-bit ELF: the class follows the pointers.
class_fits() {
    local want=ELF32
    [ "${option[pointer_size]}" = 8 ] && want=ELF64
    [ "$class" = "$want" ] || { echo "        class $class, pointers of ${option[pointer_size]} bytes"; return 1; }
}
machine_fits() {
    local start
    start=$(field Machine <<<"$start_header")
    [ "$machine" = "$start" ] || { echo "        machine $machine, the C library's $start"; return 1; }
}
is_dyn() { grep -Eq '^ *Type: +DYN ' <<<"$header"; }
has_pie_flag() { grep -Eq '\(FLAGS_1\) +Flags:.* PIE' <<<"$dynamic"; }
has_relro() { grep -Eq '^ *GNU_RELRO ' <<<"$segments"; }
binds_now() { grep -Eq '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' <<<"$dynamic"; }
# The flags column of GNU_STACK must read RW, not RWE.
stack_not_executable() { grep -Eq '^ *GNU_STACK( +0x[0-9a-f]+){5} +RW +' <<<"$segments"; }
# The C library, and on some processors the dynamic loader itself, which
# exports the stack protector's canary there (__stack_chk_guard).
needs_libc_alone() {
    local needed interpreter extra
    needed=$(sed -n 's/.*(NEEDED) *Shared library: \[\(.*\)\]/\1/p' <<<"$dynamic")
    interpreter=$(sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p' <<<"$segments")
    extra=$(grep -Fvx -e "$libc" -e "${interpreter##*/}" <<<"$needed")
    if grep -Fqx "$libc" <<<"$needed" && [ -z "$extra" ]; then
        return 0
    fi
    printf '        NEEDED: %s(interpreter %s)\n' "$(tr '\n' ' ' <<<"$needed")" "$interpreter"
    return 1
}
# A function that holds an array (main's buffer) checks its canary on return
# and calls this when it was overwritten.
has_stack_protector() { imports __stack_chk_fail; }
fortified() { [ "$fortify_level" -ge 1 ]; }
# A weak reference that names no version is one that no library was found to
# define at link time: the loader would look it up at every start, and fail.
no_unversioned_weak() {
    local left
    left=$(awk '$5 == "WEAK" && $7 == "UND" && $8 !~ /@/ { print $8 }' <<<"$symbols")
    [ -z "$left" ] || { echo "        weak and undefined: $(tr '\n' ' ' <<<"$left")"; return 1; }
}
uses_checked_printf() { imports __printf_chk || imports __vprintf_chk; }
# The compiler marks an object built with -fcf-protection. The linker keeps the
# mark only if every object linked in has it, the C library's start files
# included: where they lack it, the binary has none.
object_has_cet() { grep -Eq 'x86 feature: IBT, SHSTK' <<<"$object_notes"; }

check "ELF class $class for pointers of ${option[pointer_size]} bytes" class_fits
check "machine $machine, the target C library's" machine_fits
check "ELF type DYN (position-independent executable)" is_dyn
check "PIE flag in FLAGS_1" has_pie_flag
check "GNU_RELRO segment" has_relro
check "BIND_NOW (full RELRO)" binds_now
check "GNU_STACK not executable" stack_not_executable
check "$libc the only NEEDED library, with at most the program's interpreter" needs_libc_alone
# g++ has no stack protector for these processors: CMakeLists.txt finds that
# the flag only draws a warning and leaves it out.
case $machine in
HPPA | Alpha) skip "stack protector" "by design: g++ has none for $machine" ;;
*) check "stack protector (imports __stack_chk_fail)" has_stack_protector ;;
esac
if [ "${option[weak_settled]}" = 1 ]; then
    check "no undefined weak reference left for the loader (-z nodynamic-undefined-weak)" no_unversioned_weak
fi
if [ "${option[fortify_required]}" = 1 ]; then
    check "_FORTIFY_SOURCE in force (level $fortify_level), as this build type requires" fortified
fi
if [ "${option[fortify_required]}" != 1 ] && ! fortified; then
    printf 'off     checked printf: these flags turn _FORTIFY_SOURCE off (level 0)\n'
elif [ "${option[compiler]}" = GNU ] || [ "${option[fortifies_clang]}" = 1 ]; then
    check "checked printf (__printf_chk or __vprintf_chk) from _FORTIFY_SOURCE" uses_checked_printf
else
    skip "checked printf" "glibc before 2.40 gives ${option[compiler]} no checked printf"
fi
case $machine in
"Advanced Micro Devices X86-64" | "Intel 80386")
    check "CET instrumentation (IBT and SHSTK marked on the object)" object_has_cet
    if grep -Eq 'x86 feature: .*IBT' <<<"$binary_notes"; then
        printf 'note    the linked binary is marked for IBT and SHSTK too\n'
    else
        printf 'note    the linked binary carries no CET marking: the C library'\''s start files lack it\n'
    fi
    ;;
*) skip "CET instrumentation" "CET is x86's" ;;
esac

printf '%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
