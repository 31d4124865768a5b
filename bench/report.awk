# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The arithmetic of bench/startup: reads a file of raw measurements, checks
# it, and prints the table, the notes and the verdicts. All of it is here,
# in one awk process, so that what is judged is what was measured, and a
# set of hand-worked figures (tests/bench_startup.sh) tests it without a
# build.
#
# Input: bench/startup's tables on standard input, one row a line,
#   command|NAME|KIND|LABEL           in the order of the output's rows
#   target|NAME|RELATION|LIMIT|TEXT   RELATION "at most" or "less than"
# and in the environment, figures, the file of raw measurements, and me,
# the name its complaints begin with. The file, a line each, "KEY VALUE...":
#   machine TEXT           what the run measured on, the output's first line
#   os ID VERSION_ID       from os-release: it picks the targets on /bin/true
#   counter MODE           how instructions were counted: hardware or single-step
#   runs N                 the starts of a command that spawn timed in a round
#   instructions NAME N... the command's instruction count, a run of icount each
#   peak NAME KIB...       its peak memory in KiB, a run of icount each
#   wall NAME US...        the microseconds of its N starts, a round each
# Lines that begin with # are comments. NAME is any command of the table,
# the floor at least, which every row is measured against; a command given
# has all three lines. A target is judged when every command it compares is
# given, and otherwise said not to be. Anything else stops it, with status
# 1 and nothing on standard output.

BEGIN { FS = "|" }
$1 == "command" {
    commands[++ncommands] = $2
    kind[$2] = $3
    label[$2] = $4
}
$1 == "target" {
    relation[$2] = $3
    limit[$2] = $4
    text[$2] = $5
    gsub(/`/, "", text[$2])
}

# What is wrong, after the file's name and the line's number.
function unreadable(what) {
    printf "%s: %s%s: %s\n", ENVIRON["me"], file, (number ? ", line " number : ""), what > "/dev/stderr"
    exit 1
}
function whole(value) { return value ~ /^[1-9][0-9]*$/ }

function read_figures(    line, status, words, n, key, rest, id, name, i, value) {
    number = 0
    while ((status = (getline line < file)) > 0) {
        number++
        n = split(line, words, " ")
        key = words[1]
        if (n == 0 || key ~ /^#/) continue
        rest = line
        sub(/^[ \t]*[^ \t]+[ \t]*/, "", rest)
        sub(/[ \t]+$/, "", rest)
        if (key == "machine" || key == "os") {
            id = key
        } else if (key == "counter") {
            if (rest != "hardware" && rest != "single-step")
                unreadable("counter is hardware or single-step, not '" rest "'")
            id = key
        } else if (key == "runs") {
            if (!whole(rest)) unreadable("runs is a positive whole number, not '" rest "'")
            id = key
        } else if (key == "instructions" || key == "peak" || key == "wall") {
            name = words[2]
            if (name == "" || !(name in kind)) unreadable("no command '" name "' in bench/startup's table")
            if (n < 3) unreadable(key " " name " gives no figure")
            rest = ""
            for (i = 3; i <= n; i++) {
                if (!whole(words[i])) unreadable(key " " name ": '" words[i] "' is not a positive whole number")
                rest = rest (i > 3 ? " " : "") words[i]
            }
            id = key " " name
            given[name] = 1
        } else {
            unreadable("no such figure as '" key "'")
        }
        if (rest == "") unreadable(key " gives nothing")
        if (id in figure) unreadable("a second line of " id)
        figure[id] = rest
    }
    if (status < 0) {
        number = 0
        unreadable("cannot read it")
    }
    close(file)
    number = 0
    if (!("machine" in figure)) unreadable("no machine line")
    if (!("os" in figure)) unreadable("no os line")
    if (!("counter" in figure)) unreadable("no counter line")
    if (!("runs" in figure)) unreadable("no runs line")
    if (!("floor" in given)) unreadable("no figures of the floor, which every row is measured against")
    rounds = split(figure["wall floor"], floor_walls, " ")
    nnames = 0
    for (i = 1; i <= ncommands; i++) {
        name = commands[i]
        if (!(name in given)) continue
        if (!(("instructions " name) in figure)) unreadable("no instructions line for " name)
        if (!(("peak " name) in figure)) unreadable("no peak line for " name)
        if (!(("wall " name) in figure)) unreadable("no wall line for " name)
        n = split(figure["wall " name], words, " ")
        if (n != rounds)
            unreadable(name " has " n " wall times and floor " rounds ", where every command has one a round")
        names[++nnames] = name
    }
}

# Of the numbers in the list, the middle one, or the mean of the middle
# two, to 15 digits. Exact, so that a figure is judged as it was measured.
function median(list,    v, n, i, j, x) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) {
        x = v[i] + 0
        for (j = i - 1; j >= 1 && v[j] + 0 > x; j--) v[j + 1] = v[j]
        v[j + 1] = x
    }
    return sprintf("%.15g", (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
}
# Precise enough that a count one below another's is a ratio below 1.
function ratio(x, b) { return sprintf("%.12g", x / b) + 0 }
function difference(x, y) { return sprintf("%.15g", x - y) }
# The lowest and the highest of the list, as LOW-HIGH.
function spread(list,    v, n, i, low, high) {
    n = split(list, v, " ")
    low = high = v[1]
    for (i = 2; i <= n; i++) {
        if (v[i] + 0 < low + 0) low = v[i]
        if (v[i] + 0 > high + 0) high = v[i]
    }
    return low "-" high
}
# The median over the rounds of the time per start of NAME.
function wall_us(name,    v, n, i, list) {
    n = split(figure["wall " name], v, " ")
    for (i = 1; i <= n; i++) list = list " " sprintf("%.12g", v[i] / figure["runs"])
    return median(list) + 0
}
# The median over the rounds of NAME's time over OTHER's in the same round.
function wall_ratio(name, other,    v, w, n, i, list) {
    n = split(figure["wall " name], v, " ")
    split(figure["wall " other], w, " ")
    for (i = 1; i <= n; i++) list = list " " ratio(v[i], w[i])
    return median(list) + 0
}

# "met" when every value of the list is within the target's limit.
function verdict(target, list,    v, n, i) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++)
        if (relation[target] == "less than" ? !(v[i] + 0 < limit[target] + 0) : !(v[i] + 0 <= limit[target] + 0))
            return "MISSED"
    return "met"
}
function report(target, figures, list) { printf "  %s: %s, %s\n", text[target], figures, verdict(target, list) }
# Whether every command in the list was measured; if not, says so for the
# target.
function judged(target, list,    v, n, i, lacking) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++)
        if (!(v[i] in given)) lacking = lacking (lacking == "" ? "" : ", ") v[i]
    if (lacking == "") return 1
    printf "  %s: not judged, no figures of %s\n", text[target], lacking
    return 0
}

function judge(target,    r, list, shown, i, peer, of_instructions, of_wall, floor) {
    if (target ~ /^true_/) {
        if (!judged(target, "a true")) return
        r = ratio(instructions["a"], instructions["true"])
        report(target, sprintf("%.4f ×", r), r)
    } else if (target == "dynamic_peers") {
        if (!judged(target, "a " dynamic_peers)) return
        split(dynamic_peers, peer, " ")
        for (i = 1; i in peer; i++) {
            r = ratio(instructions["a"], instructions[peer[i]])
            list = list " " r
            shown = shown (i > 1 ? ", " : "") sprintf("%.3f × %s's", r, peer[i])
        }
        report(target, shown, list)
    } else if (target == "static_floor" || target == "static_own_floor") {
        floor = target == "static_floor" ? "floor" : "static_floor"
        if (!judged(target, "static_a " floor)) return
        r = wall_ratio("static_a", floor)
        report(target, sprintf("%.3f ×", r), r)
    } else if (target == "static_peers") {
        if (!judged(target, "static_a " peers)) return
        split(peers, peer, " ")
        for (i = 1; i in peer; i++) {
            of_instructions = ratio(instructions["static_a"], instructions[peer[i]])
            of_wall = wall_ratio("static_a", peer[i])
            report(target, sprintf("%s: %s against %s instructions, %.3f × the wall time", label[peer[i]],
                instructions["static_a"], instructions[peer[i]], of_wall), of_instructions " " of_wall)
        }
    }
}

END {
    file = ENVIRON["figures"]
    read_figures()
    for (i = 1; i <= ncommands; i++) {
        name = commands[i]
        if (kind[name] ~ /peer$/) peers = peers (peers == "" ? "" : " ") name
        if (kind[name] == "dynamic peer") dynamic_peers = dynamic_peers (dynamic_peers == "" ? "" : " ") name
    }
    for (i = 1; i <= nnames; i++) {
        name = names[i]
        instructions[name] = median(figure["instructions " name])
        peak[name] = median(figure["peak " name])
    }

    if (figure["counter"] == "hardware")
        counter = sprintf("the processor's counter of user-space instructions (icount --hardware), median of %d runs",
            split(figure["instructions floor"], v, " "))
    else
        counter = "single-stepping under ptrace (icount), exact where two runs agree"
    printf "machine: %s\n", figure["machine"]
    printf "environment: empty for every command (so the C locale), standard output /dev/null\n"
    printf "instructions: from exec to exit, by %s, with address-space randomisation off\n", counter
    printf "peak memory: VmHWM at exit, read by icount, median of its runs\n"
    printf "wall time: %d rounds of %d runs of each command, started by posix_spawn\n\n", rounds, figure["runs"]
    printf "| command | instructions | instr. ÷ floor | instr. − floor | wall µs | wall ÷ floor | peak KiB | peak − floor |\n"
    printf "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n"
    for (i = 1; i <= nnames; i++) {
        name = names[i]
        printf "| `%s` | %s | %.3f | %s | %.0f | %.3f | %s | %s |\n", label[name], instructions[name],
            ratio(instructions[name], instructions["floor"]), difference(instructions[name], instructions["floor"]),
            wall_us(name), wall_ratio(name, "floor"), peak[name], difference(peak[name], peak["floor"])
    }

    printf "\nnotes:\n"
    # Single-stepped, a command counts the same on every run unless it does
    # different work, and is then counted more often; the counter itself
    # moves by a few from run to run.
    for (i = 1; i <= nnames; i++) {
        name = names[i]
        range = spread(figure["instructions " name])
        split(range, ends, "-")
        if (figure["counter"] == "single-step" && ends[1] != ends[2])
            printf "  %s counts differently from run to run (%s in %d runs): the median is shown\n", label[name],
                range, split(figure["instructions " name], v, " ")
    }
    printf "  peak KiB over the runs of each command: "
    for (i = 1; i <= nnames; i++) printf "%s%s %s", (i > 1 ? ", " : ""), names[i], spread(figure["peak " names[i]])
    printf "\n"
    if ("a" in given)
        printf "  a above the floor: %s instructions, %s KiB of peak memory, %.3f × its wall time\n",
            difference(instructions["a"], instructions["floor"]), difference(peak["a"], peak["floor"]),
            wall_ratio("a", "floor")
    if ("static_a" in given && "static_floor" in given)
        printf "  the static a above its floor: %s instructions, %s KiB of peak memory\n",
            difference(instructions["static_a"], instructions["static_floor"]),
            difference(peak["static_a"], peak["static_floor"])

    # Debian 12's loader costs a a little more than /bin/true; Debian 13's no
    # more. Elsewhere both targets are judged.
    printf "\ntargets:\n"
    if (figure["os"] !~ /^debian 1[3-9]/) judge("true_lazy")
    if (figure["os"] != "debian 12") judge("true_eager")
    judge("dynamic_peers")
    judge("static_floor")
    judge("static_own_floor")
    judge("static_peers")
}
