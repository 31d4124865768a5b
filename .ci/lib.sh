# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the CI scripts share, sourced by each: the project's version; how to
# install the packages that are missing; and how to run a step and report
# it. What CI and the tests both read from the tree (the documents' command
# blocks and install lines, a copy of the tree) is tests/lib.sh's.
# shellcheck shell=bash

# shellcheck source=tests/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/lib.sh"

# The project's version, from project() in CMakeLists.txt.
ci_version() {
    local version
    version=$(sed -n 's/^ *VERSION \([0-9][0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)
    [ -n "$version" ] || { echo "${0##*/}: no VERSION in CMakeLists.txt's project()" >&2; return 1; }
    echo "$version"
}

# Which of the named packages are not installed, one line. Checked by
# package, not by command: a command can be there without the data its
# package brings (localedef without the locales' sources, say). A name
# without an architecture means this machine's, or all; with other
# architectures added to dpkg, a package may be installed for several.
ci_missing() {
    local package want native missing=()
    native=$(dpkg --print-architecture)
    for package in "$@"; do
        want=$native
        [[ $package != *:* ]] || want=${package#*:}
        dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$package" 2>/dev/null |
            grep -Eqx "installed ($want|all)" || missing+=("$package")
    done
    echo "${missing[*]}"
}

# Installs those of the named packages that are missing. As root it updates
# apt's lists only when there is something to install, and waits for an apt
# or dpkg that is already running rather than failing on its lock. Anyone
# else is told what is missing and the commands that install it. A package
# of another architecture (musl-dev:arm64) needs that architecture known to
# dpkg first.
ci_install() {
    local missing package arch native add=()
    read -ra missing <<<"$(ci_missing "$@")"
    ((${#missing[@]})) || return 0
    native=$(dpkg --print-architecture)
    for package in "${missing[@]}"; do
        arch=${package#*:}
        if [ "$arch" = "$package" ] || [ "$arch" = "$native" ] || [[ " ${add[*]} " == *" $arch "* ]]; then
            continue
        fi
        dpkg --print-foreign-architectures | grep -qx "$arch" || add+=("$arch")
    done
    if [ "$(id -u)" -ne 0 ]; then
        local steps=()
        for arch in "${add[@]}"; do steps+=("dpkg --add-architecture $arch"); done
        steps+=("apt-get update" "apt-get install ${missing[*]}")
        echo "${0##*/}: missing ${missing[*]}; as root: $(printf '%s && ' "${steps[@]}" | sed 's/ && $//')" >&2
        return 1
    fi
    printf '\n=== install %s\n' "${missing[*]}"
    for arch in "${add[@]}"; do
        dpkg --add-architecture "$arch" || return 1
    done
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
    "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

ci_failed=()
ci_skipped=()
ci_status=0
ci_count=0

# Runs COMMAND... with errexit in force, whatever the caller's context (bash
# ignores errexit inside a function called from an && list or an if), and
# sets ci_status to how it ended.
ci_run() {
    local -
    set +e
    (
        set -e
        "$@"
    )
    ci_status=$?
}

# Runs a step with its output shown, and says how it ended: status 77 is a
# skip, any other failure is remembered for ci_summary. Call it as a command
# of its own, not in an && list or a condition, and read ci_status after it.
ci_step() {
    local step_name=$1 start=$SECONDS
    shift
    printf '\n=== %s: %s\n' "$step_name" "$*"
    ci_run "$@"
    ci_count=$((ci_count + 1))
    case $ci_status in
    0) printf '=== %s: passed in %d s\n' "$step_name" $((SECONDS - start)) ;;
    77)
        printf '=== %s: SKIPPED\n' "$step_name"
        ci_skipped+=("$step_name")
        ;;
    *)
        printf '=== %s: FAILED after %d s\n' "$step_name" $((SECONDS - start))
        ci_failed+=("$step_name")
        ;;
    esac
}

# The same with the output kept in a log under DIR, one line for the step,
# and the end of the log shown only when it fails.
ci_quiet_step() {
    local dir=$1 step_name=$2 start=$SECONDS log
    shift 2
    log=$(mktemp "$dir/step.XXXXXX")
    ci_run "$@" >"$log" 2>&1
    ci_count=$((ci_count + 1))
    if [ "$ci_status" -eq 0 ]; then
        printf 'ok      %s (%d s)\n' "$step_name" $((SECONDS - start))
    else
        printf 'FAILED  %s (%d s); the end of its output:\n' "$step_name" $((SECONDS - start))
        tail -n 40 "$log" | sed 's/^/        /'
        ci_failed+=("$step_name")
    fi
}

ci_join() { printf '%s; ' "$@" | sed 's/; $//'; }

# Names the steps that failed or were skipped, and fails if any failed; else
# says that all of them passed, counted in the noun given (steps, rows...).
ci_summary() {
    local noun=${1:-steps}
    if ((${#ci_skipped[@]})); then
        printf '\nSKIPPED: %s\n' "$(ci_join "${ci_skipped[@]}")"
    fi
    if ((${#ci_failed[@]})); then
        printf '\nFAILED: %s\n' "$(ci_join "${ci_failed[@]}")"
        return 1
    fi
    if ((${#ci_skipped[@]})); then
        printf '\nthe %d other %s passed, in %d s\n' $((ci_count - ${#ci_skipped[@]})) "$noun" "$SECONDS"
    else
        printf '\nall %d %s passed in %d s\n' "$ci_count" "$noun" "$SECONDS"
    fi
}
