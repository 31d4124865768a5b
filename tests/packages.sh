#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Every Debian package that a message names, "(Debian: PACKAGE)" in a test,
# a benchmark, the build, a CI script or a release's tool, must be one that
# the documents' install lines name, which is what CI installs, or one that
# every Debian system has (Essential: yes). So a hint cannot send a user
# after a package that the documents and CI leave out.
# Usage: packages.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

cd "$1" || framework_failure "cd $1"
listed=$(listed_packages) || framework_failure "the install lines cannot be read"
places=(a CMakeLists.txt cmake tests bench .ci release)
hints=$(grep -rhoE '\(Debian: [a-z0-9][a-z0-9.+-]*' "${places[@]}" | sed 's/.*: //' | sort -u)
[ -n "$hints" ] || framework_failure "no (Debian: PACKAGE) hint found in ${places[*]}"

while IFS= read -r package; do
    if [[ " $listed " == *" $package "* ]]; then
        pass "$package: in the install lines"
    elif [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null)" = yes ]; then
        pass "$package: essential"
    else
        fail "$package: named in $(grep -rlF "(Debian: $package" "${places[@]}" | paste -sd ' '), but in no install line of README.md or HACKING.md"
    fi
done <<<"$hints"
finish
