#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Reads a built binary, its object and the hardening probe with readelf, and
# checks that each hardening property the build promises is really there,
# as far as the target's toolchain gives it: what differs by machine is the
# last field of the target's line of cmake/architectures.txt, whose header
# says why. Where this machine runs the binary itself, it also reads
# the running process: a mark in the file proves nothing if start-up does
# not act on it, so the pages RELRO covers must be read-only, the stack not
# executable and the load address random, as the process has them.
# Usage: hardening.sh KEY=VALUE... BINARY, with every key below given once:
#   arch=NAME            the Debian architecture the binary is built for
#   object=PATH          a's compiled object
#   probe=PATH           tests/hardening_probe.cpp compiled with a's flags
#   probe_unclashed=PATH the same with -fno-stack-clash-protection after them
#   probe_flags=PATH     the same compiled with the build type's flags alone
#   probe_max=PATH       the same compiled with the highest _FORTIFY_SOURCE
#   build_type=NAME      the build type (CMake's configuration)
#   linkage=KIND         dynamic, against the platform's C library, or static,
#                        a static PIE that needs no loader and no library
#   pointer_size=N       the target's pointer size in bytes: ELF64 for 8
#   start_file=PATH      the target C library's start file (glibc's Scrt1.o,
#                        musl's rcrt1.o), whose ELF machine the binary must
#                        share
#   live_maps=PATH|none  tests/live_maps.cpp built for this machine, which
#                        gives the process's maps as it exits; none for a
#                        build whose process this machine cannot read (a
#                        cross build's runs inside an emulator)
# A binary as a release ships it comes stripped and without its objects:
# with object=none, and the probes and pointer_size none too, only what the
# binary itself shows is checked, and the rest is said to be skipped.
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

declare -A option
keys=(arch object probe probe_unclashed probe_flags probe_max build_type linkage pointer_size start_file live_maps)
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
[[ ${option[linkage]} == @(dynamic|static) ]] || framework_failure "linkage=${option[linkage]}: dynamic or static"
shipped=false
if [ "${option[object]}" = none ]; then
    shipped=true
    for key in probe probe_unclashed probe_flags probe_max pointer_size; do
        [ "${option[$key]}" = none ] || framework_failure "object=none, but $key=${option[$key]}: a shipped binary has no objects"
    done
fi

# What this architecture's toolchain gives, or lacks: a word of its line's
# last field, each of which the header of cmake/architectures.txt explains.
line=$(architectures "$(dirname "$0")/.." | awk -v arch="${option[arch]}" '$1 == arch') ||
    framework_failure "cmake/architectures.txt cannot be read"
[ -n "$line" ] || framework_failure "arch=${option[arch]}: no line of cmake/architectures.txt names it"
read -r _ _ _ _ _ words <<<"$line"
declare -A said
libc=libc.so.6
IFS=, read -ra list <<<"$words"
for word in "${list[@]}"; do
    case $word in
    -) ;;
    libc.so.*) libc=$word ;;
    *) said[$word]=1 ;;
    esac
done
differs() { [ -n "${said[$1]+set}" ]; }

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
read_elf binary_notes -nW "$binary"
read_elf start_header -hW "${option[start_file]}"
if ! $shipped; then
    read_elf symbols -sW "$binary"
    read_elf object_symbols -sW "${option[object]}"
    read_elf object_notes -nW "${option[object]}"
    read_elf probe_symbols -sW "${option[probe]}"
    read_elf probe_flags_symbols -sW "${option[probe_flags]}"
    read_elf probe_max_symbols -sW "${option[probe_max]}"
    read_elf probe_code -x .text "${option[probe]}"
    read_elf probe_unclashed_code -x .text "${option[probe_unclashed]}"
    for table in symbols object_symbols probe_symbols probe_flags_symbols probe_max_symbols; do
        symbol_rows "$table"
    done
fi

level_of() {
    local level
    level=$(awk '$4 ~ /^a_fortify_level_[0-9]+$/ { sub(/^a_fortify_level_/, "", $4); print $4 }' "$scratch/$1.rows")
    [ -n "$level" ] || framework_failure "$2 names no a_fortify_level_N"
    echo "$level"
}
if ! $shipped; then
    fortify_level=$(level_of probe_symbols "${option[probe]}")
    fortify_flags=$(level_of probe_flags_symbols "${option[probe_flags]}")
    fortify_max=$(level_of probe_max_symbols "${option[probe_max]}")
fi

field() { sed -n "s/^ *$1: *//p" "$scratch/$2"; }
machine=$(field Machine header)
class=$(field Class header)

# The names a symbol table lists as undefined, without their versions.
undefined() { awk '$3 == "UND" { print $4 }' "$scratch/$1.rows" | sort -u; }
calls() { undefined "$1" | grep -Eqx "$2"; }

# x32 is x86-64's machine in 32-bit ELF: the class follows the pointers,
# and the C library's.
class_of_start_fits() {
    local start
    start=$(field Class start_header)
    [ "$class" = "$start" ] || { echo "        class $class, the C library's $start"; return 1; }
}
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
no_relro() { ! grep -Eq '^ *GNU_RELRO ' "$scratch/segments" || { grep GNU_RELRO "$scratch/segments"; return 1; }; }
# PT_GNU_RELRO's start and size, in hexadecimal, without 0x.
relro_range() { awk '$1 == "GNU_RELRO" { sub(/^0x/, "", $3); sub(/^0x/, "", $6); print $3, $6 }' "$scratch/segments"; }
# The slots the loader writes an import's address into, full RELRO or not.
imports_in_relro() {
    local range start size slot slots=0 outside=()
    range=$(relro_range)
    [ -n "$range" ] || { echo "        no GNU_RELRO"; return 1; }
    read -r start size <<<"$range"
    while read -r slot; do
        ((16#$slot >= 16#$start && 16#$slot < 16#$start + 16#$size)) || outside+=("$slot")
        slots=$((slots + 1))
    done < <(awk '$3 ~ /(GLOB_DAT|_J(U)?MP_SLOT)$/ { print $1 }' "$scratch/relocations")
    [ "$slots" -gt 0 ] || { echo "        no import's slot found among the relocations"; return 1; }
    [ ${#outside[@]} -eq 0 ] || { echo "        import slots outside GNU_RELRO: ${outside[*]}"; return 1; }
}
clash_protected() {
    ! cmp -s "$scratch/probe_code" "$scratch/probe_unclashed_code" ||
        { echo "        the probe's code is the same with and without -fstack-clash-protection"; return 1; }
}
# The flags column of GNU_STACK must read RW, not RWE.
stack_not_executable() { grep -Eq '^ *GNU_STACK( +0x[0-9a-f]+){5} +RW +' "$scratch/segments"; }
# The C library, and where the line says loader-needed the dynamic loader
# itself.
needs_libc_alone() {
    local needed interpreter allowed=(-e "$libc") extra
    needed=$(sed -n 's/.*(NEEDED) *Shared library: \[\(.*\)\]/\1/p' "$scratch/dynamic")
    interpreter=$(sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p' "$scratch/segments")
    if differs loader-needed; then
        allowed+=(-e "${interpreter##*/}")
    fi
    extra=$(grep -Fvx "${allowed[@]}" <<<"$needed" || true)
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
fortified_as_the_flags_ask() {
    [ "$fortify_level" -eq "$fortify_flags" ] || { echo "        level $fortify_level; the flags alone give $fortify_flags"; return 1; }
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
check "ELF class $class, the target C library's" class_of_start_fits
if ! $shipped; then
    check "ELF class $class for pointers of ${option[pointer_size]} bytes" class_fits
fi
check "machine $machine, the target C library's" machine_fits
check "ELF type DYN (position-independent executable)" is_dyn
check "PIE flag in FLAGS_1" has_pie_flag
check "GNU_STACK not executable" stack_not_executable
if [ "${option[linkage]}" = static ]; then
    check "static: no program interpreter (PT_INTERP)" no_interpreter
    check "static: no NEEDED library" needs_nothing
    # musl's start-up relocates a static PIE and never makes RELRO read-only,
    # so the build must not carry a protection the process would not have.
    check "static: no GNU_RELRO segment, which musl's start-up would leave writable" no_relro
    skipped "BIND_NOW" "by design: a static PIE has no imports to bind"
else
    if differs loader-needed; then
        check "$libc the only NEEDED library, with at most the program's interpreter" needs_libc_alone
    else
        check "$libc the only NEEDED library" needs_libc_alone
    fi
    check "GNU_RELRO segment" has_relro
    check "BIND_NOW (full RELRO)" binds_now
    if differs imports-outside-relro; then
        skipped "import slots in GNU_RELRO" "by design: ${option[arch]}'s loader binds imports in a table outside it"
    else
        check "every import's slot inside GNU_RELRO, so bound at start-up (BIND_NOW) and then read-only" imports_in_relro
    fi
fi
# What only the objects, the probes and the symbols show.
if $shipped; then
    skipped "the stack protector, stack clash protection, weak references, _FORTIFY_SOURCE, PLT slots and CET" \
        "a shipped binary comes without its objects and its symbols"
else
    # Which architecture it is, not what CMake's checks of the flags found,
    # decides: a check that wrongly said no must not turn any of these into a
    # skip.
    if differs no-stack-protector; then
        skipped "stack protector" "by design: g++ has none for ${option[arch]}"
    else
        check "stack protector on main (a's object calls __stack_chk_fail)" object_protected
        check "-fstack-protector-strong (the probe's int array and scalar are protected)" probe_protected
    fi
    if differs no-stack-clash-protection; then
        skipped "stack clash protection" "by design: g++ probes no static frame on ${option[arch]}"
    else
        check "stack clash protection (the probe's 256 KiB frame is probed: its code differs without it)" clash_protected
    fi
    if differs nodynamic-undefined-weak; then
        check "no undefined weak reference left for the loader (-z nodynamic-undefined-weak)" no_unversioned_weak
    else
        skipped "undefined weak references" "by design: GNU ld ignores -z nodynamic-undefined-weak on ${option[arch]}"
    fi

    # The optimised build types fortify whatever the flags, at the highest level
    # the toolchain gives; in any other the flags choose.
    case ${option[build_type]} in
    Release | RelWithDebInfo | MinSizeRel) fortify_required=true ;;
    *) fortify_required=false ;;
    esac
    if [ "$fortify_max" -eq 0 ]; then
        skipped "_FORTIFY_SOURCE" "by design: this C library has none"
    elif $fortify_required; then
        check "_FORTIFY_SOURCE at level $fortify_max, the highest this toolchain gives, as ${option[build_type]} requires" fortified_fully
    else
        # A packager's hardening=-fortify must not be overridden.
        check "_FORTIFY_SOURCE at level $fortify_flags, as the flags of build type ${option[build_type]} alone give" fortified_as_the_flags_ask
    fi
    if [ "$fortify_level" -gt 0 ]; then
        if calls probe_symbols '__v?printf_chk'; then
            check "checked printf (__printf_chk or __vprintf_chk), as the probe gets from these flags" uses_checked_printf
        else
            skipped "checked printf" "these flags and this C library give printf no checked form (clang before glibc 2.40)"
        fi
    fi

    # CMakeLists.txt gives -fno-plt wherever the compiler takes it.
    if differs no-plt; then
        check "no call of a's own through a PLT slot (-fno-plt)" no_plt_slots_for_a
    else
        skipped "PLT slots" "by design: g++ ignores -fno-plt on ${option[arch]}"
    fi

    if differs cet; then
        check "CET instrumentation (IBT and SHSTK marked on the object)" object_has_cet
        if grep -Eq 'x86 feature: .*IBT' "$scratch/binary_notes"; then
            printf 'note    the linked binary is marked for IBT and SHSTK too\n'
        else
            printf 'note    the linked binary carries no CET marking: the C library'\''s start files lack it\n'
        fi
    else
        skipped "CET instrumentation" "CET is x86's"
    fi
fi

# What the running process has, read as it exits: what its start-up made
# of the marks above.
# NAME: where the kernel mapped the binary in the maps file NAME, in
# hexadecimal: what it added to the addresses of the file's segments, from
# the start of its mapping at offset 0 and the first segment's address (0
# in a PIE).
load_base() {
    local path range perms offset name first
    path=$(realpath "$binary")
    first=$(awk '$1 == "LOAD" { sub(/^0x/, "", $3); print $3; exit }' "$scratch/segments")
    while read -r range perms offset _ _ name; do
        if [ "$name" = "$path" ] && [ "$offset" = 00000000 ]; then
            printf '%x\n' $((16#${range%-*} - 16#$first / $(getconf PAGESIZE) * $(getconf PAGESIZE)))
            return 0
        fi
    done <"$scratch/$1"
    echo "        $path is not mapped at offset 0 in $1" >&2
    return 1
}
# glibc's loader makes read-only the whole pages from RELRO's start to its
# end, once it has relocated them: each must lie in a mapping that is not
# writable.
relro_in_force() {
    local base start size page first last covered range perms rest
    base=$(load_base maps)
    read -r start size <<<"$(relro_range)"
    page=$(getconf PAGESIZE)
    first=$(((16#$base + 16#$start) / page * page))
    last=$(((16#$base + 16#$start + 16#$size) / page * page))
    ((first < last)) || { echo "        GNU_RELRO covers no whole page: nothing is protected"; return 1; }
    covered=$first
    while read -r range perms rest; do
        ((16#${range%-*} <= covered && covered < 16#${range#*-})) || continue
        [ "${perms:1:1}" = - ] || { echo "        $range $perms holds RELRO pages, and is writable"; return 1; }
        covered=$((16#${range#*-}))
        ((covered < last)) || return 0
    done <"$scratch/maps"
    printf '        the RELRO pages from %x on are not mapped\n' "$covered"
    return 1
}
stack_not_executable_live() {
    local range perms rest found=0
    while read -r range perms rest; do
        [ "${rest##* }" = "[stack]" ] || continue
        found=1
        [ "${perms:2:1}" = - ] || { echo "        [stack] is mapped $perms"; return 1; }
    done <"$scratch/maps"
    [ "$found" = 1 ] || { echo "        no [stack] among the mappings"; return 1; }
}
loaded_at_random() {
    local one two
    one=$(load_base maps) && two=$(load_base maps_again) || return 1
    [ "$one" != "$two" ] || { echo "        loaded at $one both times"; return 1; }
}
if [ "${option[live_maps]}" = none ]; then
    skipped "the running process" "by design: live_maps=none, as for a cross build, whose a runs inside an emulator's process, or a shipped binary, checked as a file"
else
    for run in maps maps_again; do
        "${option[live_maps]}" "$binary" >"$scratch/$run" 2>"$scratch/$run.err" ||
            framework_failure "cannot read the running process: $(<"$scratch/$run.err")"
    done
    if has_relro; then
        check "running: the pages GNU_RELRO covers are read-only once start-up is done" relro_in_force
    fi
    check "running: the stack is not executable" stack_not_executable_live
    # The process's personality, in hexadecimal; ADDR_NO_RANDOMIZE is 0x0040000.
    if [ "$(cat /proc/sys/kernel/randomize_va_space)" = 0 ] || (((16#$(cat /proc/self/personality) & 0x40000) != 0)); then
        skipped "running: a random load address" "by design: address randomisation is off here"
    else
        check "running: loaded at a random address (two runs, two addresses)" loaded_at_random
    fi
fi

finish
