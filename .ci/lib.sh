# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the CI scripts and the release's tools (release/) share beyond the
# harness, sourced by each: the project's version, how to install the
# packages that are missing, and the flags Debian builds its packages with.
# The harness they report through, and what CI and the tests both read
# from the tree (the documents' command blocks and install lines, the
# architectures, a copy of the tree), are tests/lib.sh's and
# tests/tree.sh's, which this sources.
# shellcheck shell=bash

# shellcheck source=tests/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/lib.sh"
# shellcheck source=tests/tree.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/tree.sh"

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

# DEB_VARIABLE=VALUE...: sets CPPFLAGS, CXXFLAGS and LDFLAGS to what
# dpkg-buildflags gives a Debian package under those options alone, none of
# the caller's left in force, and fails if it gives none.
debian_flags() {
    local exports
    unset CPPFLAGS CXXFLAGS LDFLAGS
    exports=$(env -u DEB_BUILD_OPTIONS -u DEB_BUILD_MAINT_OPTIONS "$@" dpkg-buildflags --export=sh) || return 1
    grep -q '^export CXXFLAGS=' <<<"$exports" || { echo "dpkg-buildflags gave no CXXFLAGS: $exports"; return 1; }
    eval "$exports"
}
