#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# A release's container image with two faults planted, for .ci/oci check to
# reject: the image index gives the first two images of the table each
# other's platform, and the last image's layer holds one file more than its
# tarball, a shell. Every digest, size and diff_id is made to match again,
# so that only the check meant for each fault can see it. Copies the
# release's image, its source tarball and its static tarballs, doctors the
# copy, and runs the check on it.
# Usage: tests/known-bad/oci_image.sh RELEASE_DIR NAME
#   RELEASE_DIR holds NAME-oci.tar, NAME.tar.gz and the static tarballs,
#   as .ci/dist leaves them
# shellcheck disable=SC2016 # the dollars in single quotes are jq's
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/lib.sh
. "$tree/tests/lib.sh"
# shellcheck source=tests/tree.sh
. "$tree/tests/tree.sh"

[ $# -eq 2 ] || framework_failure "usage: $0 RELEASE_DIR NAME"
release_dir=$1 release=$2
make_scratch
mkdir "$scratch/release" "$scratch/layout"
cp "$release_dir/$release-oci.tar" "$release_dir/$release.tar.gz" "$release_dir/$release"-*-linux-static.tar.gz "$scratch/release/" ||
    framework_failure "$release_dir holds no $release-oci.tar, $release.tar.gz and static tarballs"
layout=$scratch/layout
tar -xf "$scratch/release/$release-oci.tar" -C "$layout"
blob() { echo "$layout/blobs/sha256/${1#sha256:}"; }

# FILE: moved into the blobs under its digest, which is printed.
store() {
    local digest
    digest=$(sha256sum <"$1" | cut -d' ' -f1)
    mv "$1" "$layout/blobs/sha256/$digest"
    echo "sha256:$digest"
}
# FILE FILTER ARGS...: FILE rewritten by jq's FILTER, given ARGS, compact.
rewrite() {
    jq -c "${@:3}" "$2" "$1" | tr -d '\n' >"$scratch/rewritten"
    mv "$scratch/rewritten" "$1"
}

index=$(jq -r '.manifests[0].digest' "$layout/index.json")
cp "$(blob "$index")" "$scratch/index.json"
platforms=$(architectures "$tree" | awk '$4 == "static" { print $5 }')
first=$(sed -n 1p <<<"$platforms") second=$(sed -n 2p <<<"$platforms") last=$(tail -n 1 <<<"$platforms")
[ "$(wc -l <<<"$platforms")" -ge 3 ] || framework_failure "the table has fewer than three static builds"
platform_of='"\(.os)/\(.architecture)" + (if .variant then "/\(.variant)" else "" end)'
# PLATFORM: its entry's place in the index.
entry() {
    local found
    found=$(jq -r --arg p "$1" ".manifests | map(.platform | $platform_of) | index(\$p)" "$scratch/index.json")
    [ "$found" != null ] || framework_failure "the index lists no $1"
    echo "$found"
}

# The last image: a shell added to its layer, and its config, its manifest
# and the index's entry made to match.
entry=$(entry "$last")
manifest=$(jq -r ".manifests[$entry].digest" "$scratch/index.json")
cp "$(blob "$manifest")" "$scratch/manifest.json"
cp "$(blob "$(jq -r .config.digest "$scratch/manifest.json")")" "$scratch/config.json"
gzip -dc <"$(blob "$(jq -r '.layers[0].digest' "$scratch/manifest.json")")" >"$scratch/layer.tar"
mkdir -p "$scratch/shell/usr/local/bin"
printf '#!/bin/sh\n' >"$scratch/shell/usr/local/bin/sh"
tar --owner=0 --group=0 --numeric-owner --mode=755 -C "$scratch/shell" -rf "$scratch/layer.tar" usr/local/bin/sh
diff_id=sha256:$(sha256sum <"$scratch/layer.tar" | cut -d' ' -f1)
gzip -n -9 <"$scratch/layer.tar" >"$scratch/layer.tar.gz"
layer_size=$(stat -c %s "$scratch/layer.tar.gz")
layer=$(store "$scratch/layer.tar.gz")
rewrite "$scratch/config.json" '.rootfs.diff_ids = [$d]' --arg d "$diff_id"
config_size=$(stat -c %s "$scratch/config.json")
config=$(store "$scratch/config.json")
rewrite "$scratch/manifest.json" '.layers[0].digest = $l | .layers[0].size = $ls | .config.digest = $c | .config.size = $cs' \
    --arg l "$layer" --argjson ls "$layer_size" --arg c "$config" --argjson cs "$config_size"
manifest_size=$(stat -c %s "$scratch/manifest.json")
manifest=$(store "$scratch/manifest.json")
rewrite "$scratch/index.json" ".manifests[$entry].digest = \$m | .manifests[$entry].size = \$s" \
    --arg m "$manifest" --argjson s "$manifest_size"

# The first two: each other's platform.
i=$(entry "$first") j=$(entry "$second")
rewrite "$scratch/index.json" ".manifests[$i].platform as \$p | .manifests[$i].platform = .manifests[$j].platform | .manifests[$j].platform = \$p"

index_size=$(stat -c %s "$scratch/index.json")
index=$(store "$scratch/index.json")
rewrite "$layout/index.json" '.manifests[0].digest = $i | .manifests[0].size = $s' --arg i "$index" --argjson s "$index_size"
tar --sort=name --owner=0 --group=0 --numeric-owner -C "$layout" -cf "$scratch/release/$release-oci.tar" oci-layout index.json blobs
"$tree/.ci/oci" check "$scratch/release" "$release"
