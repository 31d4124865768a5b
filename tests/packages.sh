#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Every Debian package that a message names, "(Debian: PACKAGE)" in a test,
# a benchmark, the build or a CI script, must be one that the documents'
# install lines name, which is what CI installs, or one that every Debian
# system has (Essential: yes). So a hint cannot send a user after a package
# that the documents and CI leave out.
# Usage: packages.sh SOURCE_DIR
set -uo pipefail

source=$1
# shellcheck source=.ci/lib.sh
. "$source/.ci/lib.sh"
cd "$source" || exit 1

listed=" $(ci_packages) "
failed=0
while IFS= read -r package; do
    if [[ $listed == *" $package "* ]]; then
        printf 'ok      %s: in the install lines\n' "$package"
    elif [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null)" = yes ]; then
        printf 'ok      %s: essential\n' "$package"
    else
        printf 'FAILED  %s: named in %s, but in no install line of README.md or HACKING.md\n' "$package" \
            "$(grep -rlF "(Debian: $package" a CMakeLists.txt tests bench .ci | tr '\n' ' ')"
        failed=1
    fi
done < <(grep -rhoE '\(Debian: [a-z0-9][a-z0-9.+-]*' a CMakeLists.txt tests bench .ci | sed 's/.*: //' | sort -u)
exit "$failed"
