#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# A release's container image with two faults planted, for release/oci check to
# reject: the image index gives the first two images of the table each
# other's platform, and the last image's layer holds one file more than its
# tarball, a shell. Every digest, size and diff_id is made to match again,
# so that only the check meant for each fault can see it. Copies the
# release's image, its source tarball and its static tarballs, doctors the
# copy, and runs the check on it.
# Usage: tests/known-bad/oci_image.sh RELEASE_DIR NAME
#   RELEASE_DIR holds NAME-oci.tar, NAME.tar.gz and the static tarballs,
#   as release/dist leaves them
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=lib/check.sh
. "$tree/lib/check.sh"
# shellcheck source=lib/tree.sh
. "$tree/lib/tree.sh"

[ $# -eq 2 ] || framework_failure "usage: $0 RELEASE_DIR NAME"
make_scratch
# shellcheck source=tests/known-bad/oci_layout.sh
. "$tree/tests/known-bad/oci_layout.sh"
open_release "$1" "$2"
first=$(sed -n 1p <<<"$platforms") second=$(sed -n 2p <<<"$platforms") last=$(tail -n 1 <<<"$platforms")
[ "$(wc -l <<<"$platforms")" -ge 3 ] || framework_failure "the table has fewer than three static builds"

# The last image: a shell added to its layer, and its config, its manifest
# and the index's entry made to match.
entry=$(entry "$last")
open_image "$entry"
open_layer
mkdir -p "$scratch/shell/usr/local/bin"
printf '#!/bin/sh\n' >"$scratch/shell/usr/local/bin/sh"
tar --owner=0 --group=0 --numeric-owner --mode=755 -C "$scratch/shell" -rf "$scratch/layer.tar" usr/local/bin/sh
close_layer
close_image "$entry"

# The first two: each other's platform.
i=$(entry "$first") j=$(entry "$second")
rewrite "$scratch/index.json" ".manifests[$i].platform as \$p | .manifests[$i].platform = .manifests[$j].platform | .manifests[$j].platform = \$p"

close_release
"$tree/release/oci" check "$scratch/release" "$release"
