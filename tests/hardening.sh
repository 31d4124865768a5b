#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Reads a built binary, its object and the hardening probe with readelf, and
# checks that each hardening property the build promises is really there,
# and that the binary holds nothing that could make its output depend on
# what it is given.
# Usage: hardening.sh KEY=VALUE... BINARY, with every key below given once:
#   object=PATH         a's compiled object
#   probe=PATH          tests/hardening_probe.cpp compiled with a's flags
#   probe_max=PATH      the same compiled with the highest _FORTIFY_SOURCE
#   build_type=NAME     the build type (CMake's configuration)
#   linkage=KIND        dynamic, against the platform's C library, or static,
#                       a static PIE that needs no loader and no library
#   pointer_size=N      the target's pointer size in bytes: ELF64 for 8
#   start_file=PATH     the target C library's start file (glibc's Scrt1.o,
#                       musl's rcrt1.o), whose ELF machine the binary must
#                       share
#   weak_settled=0|1    the linker settles undefined weak references
#                       (-z nodynamic-undefined-weak), so none may be left
# shellcheck disable=SC2317 # the checks are called through check (tests/lib.sh)
set -uo pipefail
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/lib.sh"

declare -A option
keys=(object probe probe_max build_type linkage pointer_size start_file weak_settled)
while [ $# -gt 1 ]; do
    key=${1%%=*}
    [[ $1 == *=* && " ${keys[*]} " == *" $key "* ]] || framework_failure "unknown option '$1'; the keys are ${keys[*]}"
    [ -z "${option[$key]+set}" ] || framework_failure "$key= given twice"
    option[$key]=${1#*=}
    shift
done
[ $# -eq 1 ] || framework_failure "no binary given"
binary=$1
for key in "${keys[@]}"; do
    [ -n "${option[$key]:-}" ] || framework_failure "no $key= given"
done
[[ ${option[weak_settled]} == [01] ]] || framework_failure "weak_settled=${option[weak_settled]}: 0 or 1"
[[ ${option[linkage]} == @(dynamic|static) ]] || framework_failure "linkage=${option[linkage]}: dynamic or static"

# readelf's words are matched below, so they must be its own: LANGUAGE would
# pick a translation even with LC_ALL set.
unset LANGUAGE
export LC_ALL=C

make_scratch
# NAME OPTIONS... FILE: readelf's answer, in $scratch/NAME. Notes alone may
# be empty: only x86 objects carry any here.
read_elf() {
    local name=$1
    shift
    readelf "$@" >"$scratch/$name" 2>"$scratch/$name.err" || framework_failure "readelf $*: $(<"$scratch/$name.err")"
    [ -s "$scratch/$name" ] || [ "$1" = -nW ] || framework_failure "readelf $* printed nothing"
}
# readelf -s's rows as "BIND TYPE NDX NAME NAME@VERSION", whatever columns a
# machine adds after the visibility (PowerPC64's [<localentry>: 8], say).
symbol_rows() {
    awk '$1 ~ /^[0-9]+:$/ {
        i = 7
        if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
        if (i + 1 > NF) next
        full = $(i + 1); name = full; sub(/@.*/, "", name)
        print $5, $4, $i, name, full
    }' "$scratch/$1" >"$scratch/$1.rows"
}
read_elf header -hW "$binary"
read_elf segments -lW "$binary"
read_elf dynamic -dW "$binary"
read_elf relocations -rW "$binary"
read_elf symbols -sW "$binary"
read_elf object_symbols -sW "${option[object]}"
read_elf object_notes -nW "${option[object]}"
read_elf binary_notes -nW "$binary"
read_elf start_header -hW "${option[start_file]}"
read_elf probe_symbols -sW "${option[probe]}"
read_elf probe_max_symbols -sW "${option[probe_max]}"
for table in symbols object_symbols probe_symbols probe_max_symbols; do
    symbol_rows "$table"
done

level_of() {
    local level
    level=$(awk '$4 ~ /^a_fortify_level_[0-9]+$/ { sub(/^a_fortify_level_/, "", $4); print $4 }' "$scratch/$1.rows")
    [ -n "$level" ] || framework_failure "$2 names no a_fortify_level_N"
    echo "$level"
}
fortify_level=$(level_of probe_symbols "${option[probe]}")
fortify_max=$(level_of probe_max_symbols "${option[probe_max]}")

field() { sed -n "s/^ *$1: *//p" "$scratch/$2"; }
machine=$(field Machine header)
class=$(field Class header)

# alpha's C library has a soname of its own.
libc=libc.so.6
[ "$machine" = Alpha ] && libc=libc.so.6.1

skip() {
    printf 'skipped %s: %s\n' "$1" "$2"
}
# The names a symbol table lists as undefined, without their versions.
undefined() { awk '$3 == "UND" { print $4 }' "$scratch/$1.rows" | sort -u; }
calls() { undefined "$1" | grep -Eqx "$2"; }

# x32 is x86-64's machine in 32-bit ELF: the class follows the pointers.
class_fits() {
    local want=ELF32
    [ "${option[pointer_size]}" = 8 ] && want=ELF64
    [ "$class" = "$want" ] || { echo "        class $class, pointers of ${option[pointer_size]} bytes"; return 1; }
}
machine_fits() {
    local start
    start=$(field Machine start_header)
    [ "$machine" = "$start" ] || { echo "        machine $machine, the C library's $start"; return 1; }
}
is_dyn() { grep -Eq '^ *Type: +DYN ' "$scratch/header"; }
has_pie_flag() { grep -Eq '\(FLAGS_1\) +Flags:.* PIE' "$scratch/dynamic"; }
has_relro() { grep -Eq '^ *GNU_RELRO ' "$scratch/segments"; }
binds_now() { grep -Eq '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' "$scratch/dynamic"; }
# The flags column of GNU_STACK must read RW, not RWE.
stack_not_executable() { grep -Eq '^ *GNU_STACK( +0x[0-9a-f]+){5} +RW +' "$scratch/segments"; }
# The C library, and on some processors the dynamic loader itself, which
# exports the stack protector's canary there (__stack_chk_guard).
needs_libc_alone() {
    local needed interpreter extra
    needed=$(sed -n 's/.*(NEEDED) *Shared library: \[\(.*\)\]/\1/p' "$scratch/dynamic")
    interpreter=$(sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p' "$scratch/segments")
    extra=$(grep -Fvx -e "$libc" -e "${interpreter##*/}" <<<"$needed" || true)
    if grep -Fqx "$libc" <<<"$needed" && [ -z "$extra" ]; then
        return 0
    fi
    printf '        NEEDED: %s(interpreter %s)\n' "$(tr '\n' ' ' <<<"$needed")" "$interpreter"
    return 1
}
# A static PIE names no loader and no library: the kernel maps it, and it
# relocates itself.
no_interpreter() { ! grep -q 'Requesting program interpreter' "$scratch/segments"; }
needs_nothing() {
    ! grep -q '(NEEDED)' "$scratch/dynamic" || { grep '(NEEDED)' "$scratch/dynamic"; return 1; }
}
# main's buffer is protected under any level of the stack protector; the
# probe, only under -fstack-protector-strong or more. 32-bit x86 and PowerPC
# call the protector's hidden __stack_chk_fail_local.
object_protected() { calls object_symbols '__stack_chk_fail(_local)?'; }
probe_protected() { calls probe_symbols '__stack_chk_fail(_local)?'; }
fortified_fully() {
    [ "$fortify_level" -eq "$fortify_max" ] || { echo "        level $fortify_level; the toolchain gives $fortify_max"; return 1; }
}
uses_checked_printf() {
    undefined symbols | grep -Eqx '__v?printf_chk' || { echo "        a calls printf unchecked"; return 1; }
}
# A weak reference that names no version is one that no library was found to
# define at link time: the loader would look it up at every start, and fail.
no_unversioned_weak() {
    local left
    left=$(awk '$1 == "WEAK" && $3 == "UND" && $5 !~ /@/ { print $4 }' "$scratch/symbols.rows" | sort -u)
    [ -z "$left" ] || { echo "        weak and undefined: $(tr '\n' ' ' <<<"$left")"; return 1; }
}
# What a's own code calls is called through the GOT, never a PLT slot; the
# start files, which are not compiled here, may keep theirs, and so may the
# stack protector's call, which is the compiler's, and which clang makes
# through the PLT whatever the flag.
no_plt_slots_for_a() {
    local slots own
    slots=$(awk '$3 ~ /_J(U)?MP_SLOT$/ { sub(/@.*/, "", $5); print $5 }' "$scratch/relocations" | sort -u)
    own=$(comm -12 <(undefined object_symbols | grep -Evx '__stack_chk_fail(_local)?') <(printf '%s\n' "$slots"))
    [ -z "$own" ] || { echo "        called through the PLT: $(tr '\n' ' ' <<<"$own")"; return 1; }
}
# The compiler marks an object built with -fcf-protection. The linker keeps the
# mark only if every object linked in has it, the C library's start files
# included: where they lack it, the binary has none.
object_has_cet() { grep -Eq 'x86 feature: IBT, SHSTK' "$scratch/object_notes"; }
# Nothing that reads input, the environment or the locale, or that changes
# the rounding, is in the binary: not imported, not linked in.
reads_nothing() {
    local found
    found=$(awk '$2 == "FUNC" || $3 == "UND" { print $4 }' "$scratch/symbols.rows" |
        sort -u | awk '/^((secure_)?getenv|setlocale|newlocale|uselocale|(__)?read(_chk)?|getc(har)?|(_IO_)?f?getc|fgets(_unlocked)?|__fgets_chk|fread(_unlocked)?|__fread_chk|getline|getdelim|.*scanf|fesetround)$/')
    [ -z "$found" ] || { echo "        $(tr '\n' ' ' <<<"$found")"; return 1; }
}
# The text is formatted at run time: the format is stored, the result is not.
formats_at_run_time() {
    grep -aFq '%.2f' "$binary" || { echo "        no %.2f in the binary"; return 1; }
    ! grep -aFq "$a_output" "$binary" || { echo "        the binary holds the text $a_output"; return 1; }
}

check "ELF class $class for pointers of ${option[pointer_size]} bytes" class_fits
check "machine $machine, the target C library's" machine_fits
check "ELF type DYN (position-independent executable)" is_dyn
check "PIE flag in FLAGS_1" has_pie_flag
check "GNU_RELRO segment" has_relro
check "BIND_NOW (full RELRO)" binds_now
check "GNU_STACK not executable" stack_not_executable
if [ "${option[linkage]}" = static ]; then
    check "static: no program interpreter (PT_INTERP)" no_interpreter
    check "static: no NEEDED library" needs_nothing
else
    check "$libc the only NEEDED library, with at most the program's interpreter" needs_libc_alone
fi
# g++ has no stack protector for these processors: CMakeLists.txt finds that
# the flag only draws a warning and leaves it out.
case $machine in
HPPA | Alpha) skip "stack protector" "by design: g++ has none for $machine" ;;
*)
    check "stack protector on main (a's object calls __stack_chk_fail)" object_protected
    check "-fstack-protector-strong (the probe's int array and scalar are protected)" probe_protected
    ;;
esac
if [ "${option[weak_settled]}" = 1 ]; then
    check "no undefined weak reference left for the loader (-z nodynamic-undefined-weak)" no_unversioned_weak
else
    skip "undefined weak references" "the linker does not take -z nodynamic-undefined-weak"
fi

# The optimised build types fortify whatever the flags, at the highest level
# the toolchain gives; in any other the flags choose.
case ${option[build_type]} in
Release | RelWithDebInfo | MinSizeRel) fortify_required=true ;;
*) fortify_required=false ;;
esac
if [ "$fortify_max" -eq 0 ]; then
    skip "_FORTIFY_SOURCE" "by design: this C library has none"
elif $fortify_required; then
    check "_FORTIFY_SOURCE at level $fortify_max, the highest this toolchain gives, as ${option[build_type]} requires" fortified_fully
elif [ "$fortify_level" -eq 0 ]; then
    printf 'off     _FORTIFY_SOURCE: the flags of build type %s turn it off\n' "${option[build_type]}"
else
    printf 'note    _FORTIFY_SOURCE at level %s, as the flags of build type %s ask\n' "$fortify_level" "${option[build_type]}"
fi
if [ "$fortify_level" -gt 0 ]; then
    if calls probe_symbols '__v?printf_chk'; then
        check "checked printf (__printf_chk or __vprintf_chk), as the probe gets from these flags" uses_checked_printf
    else
        skip "checked printf" "these flags and this C library give printf no checked form (clang before glibc 2.40)"
    fi
fi

# The compilers honour -fno-plt on these machines, and CMakeLists.txt gives
# it wherever it is taken; elsewhere g++ takes it without a word and makes
# PLT slots all the same.
case $machine in
"Advanced Micro Devices X86-64" | "Intel 80386" | AArch64 | "MIPS R3000")
    check "no call of a's own through a PLT slot (-fno-plt)" no_plt_slots_for_a
    ;;
*) skip "PLT slots" "by design: g++ ignores -fno-plt on $machine" ;;
esac

case $machine in
"Advanced Micro Devices X86-64" | "Intel 80386")
    check "CET instrumentation (IBT and SHSTK marked on the object)" object_has_cet
    if grep -Eq 'x86 feature: .*IBT' "$scratch/binary_notes"; then
        printf 'note    the linked binary is marked for IBT and SHSTK too\n'
    else
        printf 'note    the linked binary carries no CET marking: the C library'\''s start files lack it\n'
    fi
    ;;
*) skip "CET instrumentation" "CET is x86's" ;;
esac

check "reads nothing: no getenv, setlocale, read, scanf, fesetround or their kin in the binary" reads_nothing
check "formats at run time: the binary holds %.2f, and no $a_output" formats_at_run_time
finish
