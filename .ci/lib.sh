# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the CI scripts and the release's tools (release/) share beyond the
# harness, sourced by each: how to install the packages that are missing,
# the flags Debian builds its packages with, and the faults of a download
# that the README's checks must stop at. The harness they report through,
# and what CI and the tests both read from the tree (the version, the
# documents' command blocks and install lines, the architectures, a copy
# of the tree), are lib/check.sh's and lib/tree.sh's, which this sources.
# shellcheck shell=bash

# shellcheck source=lib/check.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/tree.sh"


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

# CI's install step: what the documents tell people to install, and what
# the cross builds of the architectures in cmake/architectures.txt need,
# whose names dpkg-architecture gives, which comes first, with the reader
# of the documents' install lines (lib/markdown). .ci/run runs it, and
# .ci/fresh-debian on a minimal root, to prove that it is enough.
ci_install_listed() {
    local listed wanted
    ci_install dpkg-dev python3-markdown-it || return 1
    listed=$(listed_packages) || return 1
    read -ra wanted <<<"$listed"
    ci_install "${wanted[@]}"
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

# The faults of a download that the README's checks must stop at, as
# .ci/distcheck and .ci/fresh-debian plant them in what a user downloaded:
#   longer-sums    SHA256SUMS lists one file more, which sha256sum's
#                  --ignore-missing passes, so only the signature fails it
#   another-key    the keys file holds another key alone
#   swapped        the file swapped under SHA256SUMS for one that unpacks
#                  as well, the same files compressed otherwise, so that
#                  only the checks can stop it
#   resummed       the same, with SHA256SUMS changed to match, under the
#                  old signature: the sums pass, only the signature fails
#   unsigned       SHA256SUMS.asc is missing
#   no-key         the keys file is empty
#   comments-only  the keys file holds its comments alone, as it stands
#                  before a key is added
# The first are the download's own; every block that unpacks a file must
# stop at those of the files and the signature.
# shellcheck disable=SC2034 # read by the scripts that source this
download_faults=(longer-sums another-key swapped resummed unsigned no-key comments-only)
# shellcheck disable=SC2034 # read by the scripts that source this
unpack_faults=(swapped resummed unsigned)

# DIR FILE FAULT OTHER_KEYS: FAULT planted in DIR, which holds FILE,
# SHA256SUMS, SHA256SUMS.asc and the keys file as signing-key.asc, as a
# user downloads them; OTHER_KEYS is a keys file of another key. good
# plants none.
plant_download_fault() {
    local dir=$1 file=$2 fault=$3 sum
    case $fault in
    good) ;;
    longer-sums) printf '%064d  a-not-downloaded.tar.gz\n' 0 >>"$dir/SHA256SUMS" ;;
    another-key) cp "$4" "$dir/signing-key.asc" ;;
    swapped | resummed)
        gzip -dc <"$dir/$file" | gzip -n -1 >"$dir/$file.swapped"
        tar -tzf "$dir/$file.swapped" >/dev/null
        if cmp -s "$dir/$file.swapped" "$dir/$file"; then
            echo "compressed again, $file has the same bytes"
            return 1
        fi
        mv "$dir/$file.swapped" "$dir/$file"
        if [ "$fault" = resummed ]; then
            sum=$(cd "$dir" && sha256sum "$file")
            awk -v file="$file" -v sum="$sum" '$2 == file { $0 = sum; found = 1 } { print } END { exit !found }' \
                "$dir/SHA256SUMS" >"$dir/SHA256SUMS.new"
            mv "$dir/SHA256SUMS.new" "$dir/SHA256SUMS"
            (cd "$dir" && sha256sum --quiet -c --ignore-missing SHA256SUMS)
        fi
        ;;
    unsigned) rm "$dir/SHA256SUMS.asc" ;;
    no-key) : >"$dir/signing-key.asc" ;;
    comments-only)
        awk '/^-----BEGIN PGP/ { inside = 1 } !inside { print } /^-----END PGP/ { inside = 0 }' \
            "$dir/signing-key.asc" >"$dir/signing-key.asc.new"
        mv "$dir/signing-key.asc.new" "$dir/signing-key.asc"
        grep -q '^#' "$dir/signing-key.asc" || { echo "the keys file has no comment lines"; return 1; }
        if grep -q -- '-----' "$dir/signing-key.asc"; then echo "a key is left in the keys file"; return 1; fi
        ;;
    *) echo "no such fault: $fault"; return 1 ;;
    esac
}

# FAULT FILE OUTPUT: OUTPUT, what a block printed that stopped at FAULT of
# the download of FILE, says why, as the README says gpg, gpgv or
# sha256sum then fails, and not something else, such as a command that is
# not there; a keys file without a key is never taken for a signature no
# key made.
download_fault_said() {
    local why
    case $1 in
    longer-sums | resummed) why='BAD signature' ;;
    another-key) why='No public key' ;;
    swapped) why="$2: FAILED" ;;
    unsigned) why="can't open 'SHA256SUMS.asc'" ;;
    no-key | comments-only) why='no valid OpenPGP data found' ;;
    *) echo "no such fault: $1"; return 1 ;;
    esac
    grep -Fq -- "$why" "$3" || { echo "it did not say: $why"; return 1; }
    case $1 in
    no-key | comments-only)
        if grep -Fq 'No public key' "$3"; then echo "it went on to gpgv, which took the release for unsigned"; return 1; fi
        ;;
    esac
}
