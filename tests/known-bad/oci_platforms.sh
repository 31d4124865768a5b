#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# A release's container image made from a table that gives armel's and
# armhf's static builds each other's platform, linux/arm/v7 and
# linux/arm/v5, as a maintainer might in editing cmake/architectures.txt,
# for release/oci check to reject. The image is otherwise sound: each platform
# holds the tarball that the table gives it, so that the layer, its bin/a
# and the emulator all agree with the table, and only what each binary is
# built for can tell. A throwaway clone of the tree's HEAD is given that
# table, committed as the maintainer would, and its release/oci makes the image
# from copies of the release's static tarballs, beside a source tarball of
# that commit, as release/dist would archive it; then that clone's release/oci
# checks it.
# Usage: tests/known-bad/oci_platforms.sh RELEASE_DIR NAME
#   RELEASE_DIR holds the static tarballs, as release/dist leaves them
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=lib/check.sh
. "$tree/lib/check.sh"
# shellcheck source=lib/tree.sh
. "$tree/lib/tree.sh"

[ $# -eq 2 ] || framework_failure "usage: $0 RELEASE_DIR NAME"
release_dir=$1 release=$2
make_scratch
mkdir "$scratch/release"
cp "$release_dir/$release"-*-linux-static.tar.gz "$scratch/release/" ||
    framework_failure "$release_dir holds no static tarballs of $release"
git clone -q "$tree" "$scratch/tree" || framework_failure "cannot clone $tree: it is no git checkout"

# The two ARM lines' platforms swapped, the rest of the table as it is.
table=$scratch/tree/cmake/architectures.txt
awk '!/^#/ && $5 == "linux/arm/v5" { sub("linux/arm/v5", "linux/arm/v7"); print; next }
    !/^#/ && $5 == "linux/arm/v7" { sub("linux/arm/v7", "linux/arm/v5"); print; next }
    { print }' "$table" >"$scratch/table"
mv "$scratch/table" "$table"
architectures "$scratch/tree" | awk '$1 == "armel" || $1 == "armhf" { print $1, $5 }' >"$scratch/swapped"
printf 'armel linux/arm/v7\narmhf linux/arm/v5\n' >"$scratch/swapped.expected"
cmp -s "$scratch/swapped.expected" "$scratch/swapped" ||
    framework_failure "the table has no static armel on linux/arm/v5 and armhf on linux/arm/v7 to swap"
git -C "$scratch/tree" -c user.name=fixture -c user.email=fixture@a.invalid commit -q -a \
    -m "architectures: armel and armhf given each other's platform" || framework_failure "cannot commit the table"
git -C "$scratch/tree" -c tar.umask=0022 archive --format=tar --prefix="$release/" HEAD |
    gzip -n -9 >"$scratch/release/$release.tar.gz"

"$scratch/tree/release/oci" make "$scratch/release" "$release" || framework_failure "the clone's release/oci cannot make the image"
"$scratch/tree/release/oci" check "$scratch/release" "$release"
