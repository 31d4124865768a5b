#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# A release's container image with one fault planted, for release/oci check to
# reject; FAULT names it, and oci_fault.FAULT.expect beside this the checks
# that must fail on it:
#   annotations        no image's manifest carries the release's
#                      annotations, though its config keeps the labels
#   index-annotations  the image index carries none
#   diff-ids           each config names its layer by the digest of the
#                      gzipped blob rather than of the tar in it, which
#                      podman runs all the same
#   directory          each layer holds an empty /tmp besides the tarball's
#                      tree: a directory, which a file too many
#                      (oci_image.sh) does not stand for
# Each is planted everywhere it fits, and everything else that names what
# it changes is made to match again, so that only the check meant for the
# fault can see it. Copies the release's image, its source tarball and its
# static tarballs, doctors the copy, and runs the check on it.
# Usage: tests/known-bad/oci_fault.sh RELEASE_DIR NAME FAULT
#   RELEASE_DIR holds NAME-oci.tar, NAME.tar.gz and the static tarballs,
#   as release/dist leaves them
# shellcheck disable=SC2016 # the dollars in single quotes are jq's
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=lib/check.sh
. "$tree/lib/check.sh"
# shellcheck source=lib/tree.sh
. "$tree/lib/tree.sh"

[ $# -eq 3 ] || framework_failure "usage: $0 RELEASE_DIR NAME FAULT"
fault=$3
case $fault in
annotations | index-annotations | diff-ids | directory) ;;
*) framework_failure "no fault $fault to plant" ;;
esac
make_scratch
# shellcheck source=tests/known-bad/oci_layout.sh
. "$tree/tests/known-bad/oci_layout.sh"
open_release "$1" "$2"

# FILE FILTER ARGS...: FILE rewritten as rewrite does, which must change
# it: a fault that could not be planted proves nothing.
plant() {
    cp "$1" "$scratch/unplanted"
    rewrite "$@"
    ! cmp -s "$scratch/unplanted" "$1" || framework_failure "${1##*/} holds nothing for '$2' to change"
}

if [ "$fault" = index-annotations ]; then
    plant "$scratch/index.json" 'del(.annotations)'
else
    # An empty /tmp as a system has it, for the directory fault.
    mkdir "$scratch/root"
    mkdir -m 1777 "$scratch/root/tmp"
    while read -r platform; do
        entry=$(entry "$platform")
        open_image "$entry"
        case $fault in
        annotations) plant "$scratch/manifest.json" 'del(.annotations)' ;;
        diff-ids)
            plant "$scratch/config.json" '.rootfs.diff_ids = [$layer]' \
                --arg layer "$(jq -r '.layers[0].digest' "$scratch/manifest.json")"
            ;;
        directory)
            # Owned by root, with the time of the layer's own entries, so
            # that nothing but its being there tells.
            open_layer
            tar -tf "$scratch/layer.tar" >"$scratch/listed"
            ! grep -qx tmp/ "$scratch/listed" || framework_failure "the layer of $platform holds a tmp/ already"
            echo tmp/ >>"$scratch/listed"
            tar --owner=0 --group=0 --numeric-owner --format=gnu --mtime="$(jq -r .created "$scratch/config.json")" \
                -C "$scratch/root" -rf "$scratch/layer.tar" tmp
            tar -tf "$scratch/layer.tar" >"$scratch/relisted"
            cmp -s "$scratch/listed" "$scratch/relisted" || framework_failure "the layer of $platform did not gain tmp/ alone"
            close_layer
            ;;
        esac
        close_image "$entry"
    done <<<"$platforms"
fi
close_release
"$tree/release/oci" check "$scratch/release" "$release"
