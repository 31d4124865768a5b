#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# bench/startup's arithmetic and verdicts (bench/report.awk), on canned raw
# measurements whose results are worked out by hand below: it must print
# each case's table, notes and verdicts byte for byte, and refuse figures
# it cannot read. Each target is judged on both sides of its limit: met at
# the limit of an "at most", MISSED just above it; MISSED at the limit of a
# "less than", met just below it. No tool runs and nothing is timed, so it
# needs no build.
# Usage: bench_startup.sh SOURCE_DIR
# shellcheck disable=SC2317 # the checks are called through check (lib/check.sh)
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

startup=$1/bench/startup
make_scratch

# The peers' labels, which the tables below give as @printf@, @awk@ and
# @busybox@: each formats the number that a formats, to as many decimals as
# a's output has, as cmake/facts.cmake states the two.
a_peer_format
# Standard input, with each @PEER@ there that peer's label.
fill() {
    printf_label="printf $a_format $a_value" awk_label="awk 'BEGIN{printf \"$a_format\", $a_value}'" \
        busybox_label="busybox printf $a_format $a_value" awk '
        BEGIN { split("printf awk busybox", peers, " ") }
        {
            for (i = 1; i in peers; i++) {
                token = "@" peers[i] "@"
                while ((at = index($0, token)) > 0)
                    $0 = substr($0, 1, at - 1) ENVIRON[peers[i] "_label"] substr($0, at + length(token))
            }
            print
        }'
}

# Every case starts a command 10 times in a round, so a command's wall µs
# is its time in a round over 10, and its wall ÷ floor the median of its
# time over the floor's, round by round. Each case gives the floor, which
# every row is measured against, and the commands that its targets
# compare; a target whose commands it leaves out is listed as not judged.

# At the limits of the dynamic build's targets, Debian 12 (true_lazy alone
# of the two on /bin/true), single-stepped, 3 rounds. a runs 101000 /
# 100000 = 1.01 × /bin/true's instructions, at its limit: met; 101000 /
# 101000 = 1 × printf's: MISSED. Wall ÷ floor, rounds 5000 4000 6000: a
# 6000 4800 5400 gives 1.2 1.2 0.9, median 1.2, where the ratio of the
# medians would be 5400 / 5000 = 1.08. a's peak, 1400 and 1402, is 1401;
# awk's counts, five of them unsorted, have a median of 202020 and a
# spread worth a note.
cat >"$scratch/limits.figures" <<'EOF'
machine a canned machine
os debian 12
counter single-step
runs 10
instructions floor 50000 50000
peak floor 1000 1000
wall floor 5000 4000 6000
instructions a 101000 101000
peak a 1400 1402
wall a 6000 4800 5400
instructions true 100000 100000
peak true 1010 1010
wall true 5100 4100 6100
instructions printf 101000 101000
peak printf 1500 1500
wall printf 7000 6000 8000
instructions awk 202040 202000 202030 202010 202020
peak awk 2000 2000
wall awk 2000 1900 3400
EOF
fill >"$scratch/limits.expected" <<'EOF'
machine: a canned machine
environment: empty for every command (so the C locale), standard output /dev/null
instructions: from exec to exit, by single-stepping under ptrace (icount), exact where two runs agree, with address-space randomisation off
peak memory: VmHWM at exit, read by icount, median of its runs
wall time: 3 rounds of 10 runs of each command, started by posix_spawn

| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |
| `empty main (the floor)` | 50000 | 1.000 | 0 | 500 | 1.000 | 1000 | 0 |
| `a` | 101000 | 2.020 | 51000 | 540 | 1.200 | 1401 | 401 |
| `/bin/true` | 100000 | 2.000 | 50000 | 510 | 1.020 | 1010 | 10 |
| `@printf@` | 101000 | 2.020 | 51000 | 700 | 1.400 | 1500 | 500 |
| `@awk@` | 202020 | 4.040 | 152020 | 200 | 0.475 | 2000 | 1000 |

notes:
  @awk@ counts differently from run to run (202000-202040 in 5 runs): the median is shown
  peak KiB over the runs of each command: floor 1000-1000, a 1400-1402, true 1010-1010, printf 1500-1500, awk 2000-2000
  a above the floor: 51000 instructions, 401 KiB of peak memory, 1.200 × its wall time

targets:
  a runs at most 1.01 × the instructions of /bin/true on Debian 12, whose /bin/true binds its imports lazily: 1.0100 ×, met
  a runs less than 1 × the instructions of every dynamically linked peer: 1.000 × printf's, 0.500 × awk's, MISSED
  the static a takes at most 0.5 × the floor's wall time: not judged, no figures of static_a
  the static a takes at most 1.10 × its own floor's wall time: not judged, no figures of static_a, static_floor
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: not judged, no figures of static_a, busybox
EOF

# Just past them, Debian 12, the hardware counter (whose counts move, and
# get no note), 3 rounds. a's counts, unsorted, have a median of 101010:
# 1.0101 × /bin/true's, MISSED, and 101010 / 101111 = 0.999 × printf's, met.
cat >"$scratch/past.figures" <<'EOF'
machine another canned machine
os debian 12
counter hardware
runs 10
instructions floor 50000 50000 50000 50000 50000
peak floor 1000 1000 1000 1000 1000
wall floor 2500 2000 2000
instructions a 101012 101010 101008 101010 101011
peak a 1400 1400 1400 1400 1400
wall a 3000 2400 2600
instructions true 100000 100000 100000 100000 100000
peak true 1010 1010 1010 1010 1010
wall true 2600 2100 2100
instructions printf 101111 101111 101111 101111 101111
peak printf 1500 1500 1500 1500 1500
wall printf 1102 1004 1201
instructions awk 202002 202002 202002 202002 202002
peak awk 2000 2000 2000 2000 2000
wall awk 4000 4000 4000
EOF
fill >"$scratch/past.expected" <<'EOF'
machine: another canned machine
environment: empty for every command (so the C locale), standard output /dev/null
instructions: from exec to exit, by the processor's counter of user-space instructions (icount --hardware), median of 5 runs, with address-space randomisation off
peak memory: VmHWM at exit, read by icount, median of its runs
wall time: 3 rounds of 10 runs of each command, started by posix_spawn

| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |
| `empty main (the floor)` | 50000 | 1.000 | 0 | 200 | 1.000 | 1000 | 0 |
| `a` | 101010 | 2.020 | 51010 | 260 | 1.200 | 1400 | 400 |
| `/bin/true` | 100000 | 2.000 | 50000 | 210 | 1.050 | 1010 | 10 |
| `@printf@` | 101111 | 2.022 | 51111 | 110 | 0.502 | 1500 | 500 |
| `@awk@` | 202002 | 4.040 | 152002 | 400 | 2.000 | 2000 | 1000 |

notes:
  peak KiB over the runs of each command: floor 1000-1000, a 1400-1400, true 1010-1010, printf 1500-1500, awk 2000-2000
  a above the floor: 51010 instructions, 400 KiB of peak memory, 1.200 × its wall time

targets:
  a runs at most 1.01 × the instructions of /bin/true on Debian 12, whose /bin/true binds its imports lazily: 1.0101 ×, MISSED
  a runs less than 1 × the instructions of every dynamically linked peer: 0.999 × printf's, 0.500 × awk's, met
  the static a takes at most 0.5 × the floor's wall time: not judged, no figures of static_a
  the static a takes at most 1.10 × its own floor's wall time: not judged, no figures of static_a, static_floor
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: not judged, no figures of static_a, busybox
EOF

# Debian 13 (true_eager alone), 4 rounds, so every median of the rounds is
# the mean of the middle two: the floor's 700 900 800 600 µs give 750; a's
# ratios, 1.1 1 1.05 1.1, give 1.075. The floor's peak, 1180 and 1181, is
# 1180.5. a runs as many instructions as /bin/true, at that limit, 1: met;
# 94000 / 94100 = 0.999 × printf's, but 1 × awk's, whose verdict is MISSED.
cat >"$scratch/even.figures" <<'EOF'
machine a canned machine with Debian 13
os debian 13
counter single-step
runs 10
instructions floor 90000 90000
peak floor 1180 1181
wall floor 7000 9000 8000 6000
instructions a 94000 94000
peak a 1640 1640
wall a 7700 9000 8400 6600
instructions true 94000 94000
peak true 1190 1190
wall true 7000 9000 8000 6000
instructions printf 94100 94100
peak printf 1700 1700
wall printf 8400 9900 8800 7200
instructions awk 94000 94000
peak awk 2100 2100
wall awk 14000 18000 16000 12000
EOF
fill >"$scratch/even.expected" <<'EOF'
machine: a canned machine with Debian 13
environment: empty for every command (so the C locale), standard output /dev/null
instructions: from exec to exit, by single-stepping under ptrace (icount), exact where two runs agree, with address-space randomisation off
peak memory: VmHWM at exit, read by icount, median of its runs
wall time: 4 rounds of 10 runs of each command, started by posix_spawn

| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |
| `empty main (the floor)` | 90000 | 1.000 | 0 | 750 | 1.000 | 1180.5 | 0 |
| `a` | 94000 | 1.044 | 4000 | 805 | 1.075 | 1640 | 459.5 |
| `/bin/true` | 94000 | 1.044 | 4000 | 750 | 1.000 | 1190 | 9.5 |
| `@printf@` | 94100 | 1.046 | 4100 | 860 | 1.150 | 1700 | 519.5 |
| `@awk@` | 94000 | 1.044 | 4000 | 1500 | 2.000 | 2100 | 919.5 |

notes:
  peak KiB over the runs of each command: floor 1180-1181, a 1640-1640, true 1190-1190, printf 1700-1700, awk 2100-2100
  a above the floor: 4000 instructions, 459.5 KiB of peak memory, 1.075 × its wall time

targets:
  a runs at most 1 × the instructions of /bin/true on Debian 13, whose /bin/true binds all of them at startup, as a does: 1.0000 ×, met
  a runs less than 1 × the instructions of every dynamically linked peer: 0.999 × printf's, 1.000 × awk's, MISSED
  the static a takes at most 0.5 × the floor's wall time: not judged, no figures of static_a
  the static a takes at most 1.10 × its own floor's wall time: not judged, no figures of static_a, static_floor
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: not judged, no figures of static_a, busybox
EOF

# Another system, where both targets on /bin/true are judged, 2 rounds, and
# no peer, so that theirs is not. a runs 100001 / 100000 = 1.00001 ×
# /bin/true's instructions: within 1.01, met, and just above 1, MISSED,
# though both show as 1.0000.
cat >"$scratch/elsewhere.figures" <<'EOF'
machine a canned machine elsewhere
os fedora 41
counter single-step
runs 10
instructions floor 90000 90000
peak floor 1200 1200
wall floor 8000 6000
instructions a 100001 100001
peak a 1600 1600
wall a 8800 6000
instructions true 100000 100000
peak true 1210 1210
wall true 8000 6000
EOF
fill >"$scratch/elsewhere.expected" <<'EOF'
machine: a canned machine elsewhere
environment: empty for every command (so the C locale), standard output /dev/null
instructions: from exec to exit, by single-stepping under ptrace (icount), exact where two runs agree, with address-space randomisation off
peak memory: VmHWM at exit, read by icount, median of its runs
wall time: 2 rounds of 10 runs of each command, started by posix_spawn

| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |
| `empty main (the floor)` | 90000 | 1.000 | 0 | 700 | 1.000 | 1200 | 0 |
| `a` | 100001 | 1.111 | 10001 | 740 | 1.050 | 1600 | 400 |
| `/bin/true` | 100000 | 1.111 | 10000 | 700 | 1.000 | 1210 | 10 |

notes:
  peak KiB over the runs of each command: floor 1200-1200, a 1600-1600, true 1210-1210
  a above the floor: 10001 instructions, 400 KiB of peak memory, 1.050 × its wall time

targets:
  a runs at most 1.01 × the instructions of /bin/true on Debian 12, whose /bin/true binds its imports lazily: 1.0000 ×, met
  a runs at most 1 × the instructions of /bin/true on Debian 13, whose /bin/true binds all of them at startup, as a does: 1.0000 ×, MISSED
  a runs less than 1 × the instructions of every dynamically linked peer: not judged, no figures of printf, awk
  the static a takes at most 0.5 × the floor's wall time: not judged, no figures of static_a
  the static a takes at most 1.10 × its own floor's wall time: not judged, no figures of static_a, static_floor
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: not judged, no figures of static_a, printf, awk, busybox
EOF

# At the limits of the static build's targets, without the dynamic a, 3
# rounds. The static a's rounds, 2000 2000 3300, against the floor's 5000
# 4000 6000 give 0.4 0.5 0.55, median 0.5, at that target's limit: met;
# against its own floor's 2000 1000 3000, 1 2 1.1, median 1.1, at that
# one's: met. Against the static a, awk's rounds 2000 1900 3400 give 1
# 1.053 0.971, median 1, and busybox runs the same 2000 instructions: both
# at "less than 1", MISSED. Its peak is 32 KiB above its own floor's, and
# 948 below the floor's.
cat >"$scratch/static_limits.figures" <<'EOF'
machine a canned machine
os debian 12
counter single-step
runs 10
instructions floor 50000 50000
peak floor 1000 1000
wall floor 5000 4000 6000
instructions static_floor 1000 1000
peak static_floor 20 20
wall static_floor 2000 1000 3000
instructions static_a 2000 2000
peak static_a 52 52
wall static_a 2000 2000 3300
instructions printf 101000 101000
peak printf 1500 1500
wall printf 7000 6000 8000
instructions awk 202020 202020
peak awk 2000 2000
wall awk 2000 1900 3400
instructions busybox 2000 2000
peak busybox 1300 1300
wall busybox 4000 4000 4000
EOF
fill >"$scratch/static_limits.expected" <<'EOF'
machine: a canned machine
environment: empty for every command (so the C locale), standard output /dev/null
instructions: from exec to exit, by single-stepping under ptrace (icount), exact where two runs agree, with address-space randomisation off
peak memory: VmHWM at exit, read by icount, median of its runs
wall time: 3 rounds of 10 runs of each command, started by posix_spawn

| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |
| `empty main (the floor)` | 50000 | 1.000 | 0 | 500 | 1.000 | 1000 | 0 |
| `empty main, static (the static floor)` | 1000 | 0.020 | -49000 | 200 | 0.400 | 20 | -980 |
| `a, static` | 2000 | 0.040 | -48000 | 200 | 0.500 | 52 | -948 |
| `@printf@` | 101000 | 2.020 | 51000 | 700 | 1.400 | 1500 | 500 |
| `@awk@` | 202020 | 4.040 | 152020 | 200 | 0.475 | 2000 | 1000 |
| `@busybox@` | 2000 | 0.040 | -48000 | 400 | 0.800 | 1300 | 300 |

notes:
  peak KiB over the runs of each command: floor 1000-1000, static_floor 20-20, static_a 52-52, printf 1500-1500, awk 2000-2000, busybox 1300-1300
  the static a above its floor: 1000 instructions, 32 KiB of peak memory

targets:
  a runs at most 1.01 × the instructions of /bin/true on Debian 12, whose /bin/true binds its imports lazily: not judged, no figures of a, true
  a runs less than 1 × the instructions of every dynamically linked peer: not judged, no figures of a
  the static a takes at most 0.5 × the floor's wall time: 0.500 ×, met
  the static a takes at most 1.10 × its own floor's wall time: 1.100 ×, met
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: @printf@: 2000 against 101000 instructions, 0.333 × the wall time, met
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: @awk@: 2000 against 202020 instructions, 1.000 × the wall time, MISSED
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: @busybox@: 2000 against 2000 instructions, 0.500 × the wall time, MISSED
EOF

# Just past them, the hardware counter, 3 rounds. The static a's rounds,
# 1101 1002 1200, against the floor's 2500 2000 2000 give 0.4404 0.501 0.6,
# median 0.501: MISSED; against its floor's 1000 1000 1000, 1.101 1.002
# 1.2, median 1.101: MISSED. Against printf's 1102 1004 1201, 0.999 0.998
# 0.999; with 1999 instructions to busybox's 2000: both just below 1, met.
cat >"$scratch/static_past.figures" <<'EOF'
machine another canned machine
os debian 12
counter hardware
runs 10
instructions floor 50000 50000 50000 50000 50000
peak floor 1000 1000 1000 1000 1000
wall floor 2500 2000 2000
instructions static_floor 1000 1000 1000 1000 1000
peak static_floor 20 20 20 20 20
wall static_floor 1000 1000 1000
instructions static_a 1999 1999 1999 1999 1999
peak static_a 52 52 52 52 52
wall static_a 1101 1002 1200
instructions printf 101111 101111 101111 101111 101111
peak printf 1500 1500 1500 1500 1500
wall printf 1102 1004 1201
instructions awk 202002 202002 202002 202002 202002
peak awk 2000 2000 2000 2000 2000
wall awk 4000 4000 4000
instructions busybox 2000 2000 2000 2000 2000
peak busybox 1300 1300 1300 1300 1300
wall busybox 2000 2000 2400
EOF
fill >"$scratch/static_past.expected" <<'EOF'
machine: another canned machine
environment: empty for every command (so the C locale), standard output /dev/null
instructions: from exec to exit, by the processor's counter of user-space instructions (icount --hardware), median of 5 runs, with address-space randomisation off
peak memory: VmHWM at exit, read by icount, median of its runs
wall time: 3 rounds of 10 runs of each command, started by posix_spawn

| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |
| `empty main (the floor)` | 50000 | 1.000 | 0 | 200 | 1.000 | 1000 | 0 |
| `empty main, static (the static floor)` | 1000 | 0.020 | -49000 | 100 | 0.500 | 20 | -980 |
| `a, static` | 1999 | 0.040 | -48001 | 110 | 0.501 | 52 | -948 |
| `@printf@` | 101111 | 2.022 | 51111 | 110 | 0.502 | 1500 | 500 |
| `@awk@` | 202002 | 4.040 | 152002 | 400 | 2.000 | 2000 | 1000 |
| `@busybox@` | 2000 | 0.040 | -48000 | 200 | 1.000 | 1300 | 300 |

notes:
  peak KiB over the runs of each command: floor 1000-1000, static_floor 20-20, static_a 52-52, printf 1500-1500, awk 2000-2000, busybox 1300-1300
  the static a above its floor: 999 instructions, 32 KiB of peak memory

targets:
  a runs at most 1.01 × the instructions of /bin/true on Debian 12, whose /bin/true binds its imports lazily: not judged, no figures of a, true
  a runs less than 1 × the instructions of every dynamically linked peer: not judged, no figures of a
  the static a takes at most 0.5 × the floor's wall time: 0.501 ×, MISSED
  the static a takes at most 1.10 × its own floor's wall time: 1.101 ×, MISSED
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: @printf@: 1999 against 101111 instructions, 0.999 × the wall time, met
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: @awk@: 1999 against 202002 instructions, 0.275 × the wall time, met
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: @busybox@: 1999 against 2000 instructions, 0.501 × the wall time, met
EOF

# The static a without its own floor: judged against the floor alone, 0.4
# 0.5 0.55 as at the limits, with no note of what it adds to its floor.
cat >"$scratch/static_alone.figures" <<'EOF'
machine a canned machine
os debian 12
counter single-step
runs 10
instructions floor 50000 50000
peak floor 1000 1000
wall floor 5000 4000 6000
instructions static_a 2000 2000
peak static_a 52 52
wall static_a 2000 2000 3300
EOF
fill >"$scratch/static_alone.expected" <<'EOF'
machine: a canned machine
environment: empty for every command (so the C locale), standard output /dev/null
instructions: from exec to exit, by single-stepping under ptrace (icount), exact where two runs agree, with address-space randomisation off
peak memory: VmHWM at exit, read by icount, median of its runs
wall time: 3 rounds of 10 runs of each command, started by posix_spawn

| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |
| `empty main (the floor)` | 50000 | 1.000 | 0 | 500 | 1.000 | 1000 | 0 |
| `a, static` | 2000 | 0.040 | -48000 | 200 | 0.500 | 52 | -948 |

notes:
  peak KiB over the runs of each command: floor 1000-1000, static_a 52-52

targets:
  a runs at most 1.01 × the instructions of /bin/true on Debian 12, whose /bin/true binds its imports lazily: not judged, no figures of a, true
  a runs less than 1 × the instructions of every dynamically linked peer: not judged, no figures of a, printf, awk
  the static a takes at most 0.5 × the floor's wall time: 0.500 ×, met
  the static a takes at most 1.10 × its own floor's wall time: not judged, no figures of static_floor
  the static a runs less than 1 × the instructions, and takes less than 1 × the wall time, of every peer: not judged, no figures of printf, awk, busybox
EOF

# Runs bench/startup --figures on FIGURES; its status goes to STATUS, its
# output to OUT and ERR.
run_on() { "$startup" --figures "$1" >"$3" 2>"$4" && echo 0 >"$2" || echo $? >"$2"; }

# CASE: bench/startup prints CASE.expected from CASE.figures, byte for byte,
# exits 0 and says nothing on standard error.
reports() {
    run_on "$scratch/$1.figures" "$scratch/$1.status" "$scratch/$1.out" "$scratch/$1.err"
    if [ "$(<"$scratch/$1.status")" != 0 ] || [ -s "$scratch/$1.err" ]; then
        echo "        exit status $(<"$scratch/$1.status"), and on standard error:"
        sed 's/^/        /' "$scratch/$1.err"
        return 1
    fi
    # Lines of a table, so shown as lines where they differ.
    cmp -s "$scratch/$1.expected" "$scratch/$1.out" && return 0
    diff -u --label expected --label "bench/startup --figures" "$scratch/$1.expected" "$scratch/$1.out" |
        sed 's/^/        /'
    return 1
}
check "at the limits: met at each 'at most', MISSED at each 'less than'; odd counts' medians" reports limits
check "just past the limits: MISSED past each 'at most', met just below each 'less than'" reports past
check "Debian 13: even counts' medians, halves included" reports even
check "another system: both targets on /bin/true, each on its side of a ratio just above 1; no peer" reports elsewhere
check "the static build at its limits, without the dynamic a" reports static_limits
check "the static build just past its limits" reports static_past
check "the static a without its own floor: judged against the floor alone" reports static_alone

# NAME SED MESSAGE: elsewhere.figures edited by the sed script SED, which
# bench/startup refuses with status 1 and nothing on standard output; on
# standard error, one line: its name, the edited file's, then MESSAGE.
lines=$(wc -l <"$scratch/elsewhere.figures") || framework_failure "cannot count the lines of a fixture"
[ "$lines" -gt 0 ] || framework_failure "an empty fixture"
appended=", line $((lines + 1))"
refuses() {
    local figures=$scratch/$1.figures
    sed "$2" "$scratch/elsewhere.figures" >"$figures"
    cmp -s "$figures" "$scratch/elsewhere.figures" && { echo "        the edit changed nothing"; return 1; }
    printf '%s: %s%s\n' "$startup" "$figures" "$3" >"$scratch/$1.expected"
    run_on "$figures" "$scratch/$1.status" "$scratch/$1.out" "$scratch/$1.err"
    [ "$(<"$scratch/$1.status")" = 1 ] || { echo "        exit status $(<"$scratch/$1.status")"; return 1; }
    [ ! -s "$scratch/$1.out" ] || { echo "        it printed:"; sed 's/^/        /' "$scratch/$1.out"; return 1; }
    compare "$scratch/$1.expected" "$scratch/$1.err"
}
check "refuses a figure it does not know" \
    refuses unknown_figure "\$a cycles floor 5" "$appended: no such figure as 'cycles'"
check "refuses a command its table lacks" \
    refuses unknown_command "\$a wall perl 100 100" "$appended: no command 'perl' in bench/startup's table"
check "refuses a figure that is not a positive whole number" \
    refuses fraction "\$a peak a 1600.5" "$appended: peak a: '1600.5' is not a positive whole number"
# The floor's instructions and wall times divide every row's: a 0 among
# them is refused as no measurement, never divided by.
instructions_line=$(grep -n '^instructions floor ' "$scratch/elsewhere.figures" | cut -d: -f1) ||
    framework_failure "no instructions of the floor in a fixture"
wall_line=$(grep -n '^wall floor ' "$scratch/elsewhere.figures" | cut -d: -f1) ||
    framework_failure "no wall times of the floor in a fixture"
check "refuses a floor of no instructions" \
    refuses zero_instructions 's/^instructions floor .*/instructions floor 0 0/' \
    ", line $instructions_line: instructions floor: '0' is not a positive whole number"
check "refuses a round in which the floor took no time" \
    refuses zero_wall 's/^wall floor .*/wall floor 8000 0/' ", line $wall_line: wall floor: '0' is not a positive whole number"
check "refuses a second line of one figure" \
    refuses twice "\$a peak a 1600" "$appended: a second line of peak a"
check "refuses figures without the os line" \
    refuses no_os '/^os /d' ": no os line"
check "refuses figures without the floor's" \
    refuses no_floor '/ floor /d' ": no figures of the floor, which every row is measured against"
check "refuses a command without its wall times" \
    refuses no_wall '/^wall true /d' ": no wall line for true"
check "refuses a command timed in fewer rounds than the floor" \
    refuses short_round 's/^wall a .*/wall a 8800/' \
    ": a has 1 wall times and floor 2, where every command has one a round"
finish
