# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# What the scripts that doctor a release's image share: a copy of the
# release to doctor, and the blobs stored again under their new digests,
# with every digest, size and diff_id that names a changed one made to
# match, so that release/oci check sees the fault planted and nothing else.
# Sourced after lib/check.sh and lib/tree.sh, with tree set to the
# source tree:
#
#   open_release RELEASE_DIR NAME
#                       copies NAME's image, source tarball and static
#                       tarballs from RELEASE_DIR into $scratch/release,
#                       unpacks the image into $layout, and its image
#                       index into $scratch/index.json; platforms is the
#                       table's static platforms, one a line
#   entry PLATFORM      prints the place of its image in the index
#   open_image N        the manifest of the index's Nth image into
#                       $scratch/manifest.json, its config into
#                       $scratch/config.json
#   open_layer          the image's layer, uncompressed, into
#                       $scratch/layer.tar
#   close_layer         stores it, compressed as release/oci compresses it,
#                       in the manifest and as the config's diff_id
#   close_image N       stores the config and the manifest, in the index
#   close_release       stores the index, in index.json, and packs the
#                       layout as $scratch/release/NAME-oci.tar
#   rewrite FILE FILTER ARGS...
#                       FILE rewritten by jq's FILTER, given ARGS, compact
# shellcheck shell=bash
# shellcheck disable=SC2016 # the dollars in single quotes are jq's
# shellcheck disable=SC2154 # scratch and tree are the caller's

open_release() {
    release=$2
    mkdir "$scratch/release" "$scratch/layout"
    cp "$1/$release-oci.tar" "$1/$release.tar.gz" "$1/$release"-*-linux-static.tar.gz "$scratch/release/" ||
        framework_failure "$1 holds no $release-oci.tar, $release.tar.gz and static tarballs"
    layout=$scratch/layout
    tar -xf "$scratch/release/$release-oci.tar" -C "$layout" || framework_failure "$release-oci.tar does not unpack"
    cp "$(blob "$(jq -r '.manifests[0].digest' "$layout/index.json")")" "$scratch/index.json" ||
        framework_failure "$release-oci.tar's index.json names no image index that it holds"
    platforms=$(architectures "$tree" | awk '$4 == "static" { print $5 }')
    [ -n "$platforms" ] || framework_failure "the table names no static build"
}

blob() { echo "$layout/blobs/sha256/${1#sha256:}"; }

# FILE: moved into the blobs under its digest, which is printed.
store() {
    local digest
    digest=$(sha256sum <"$1" | cut -d' ' -f1)
    mv "$1" "$layout/blobs/sha256/$digest"
    echo "sha256:$digest"
}

rewrite() {
    jq -c "${@:3}" "$2" "$1" | tr -d '\n' >"$scratch/rewritten"
    mv "$scratch/rewritten" "$1"
}

platform_of='"\(.os)/\(.architecture)" + (if .variant then "/\(.variant)" else "" end)'
# To stderr, for it is called in $(...), which would swallow the reason.
entry() {
    local found
    found=$(jq -r --arg p "$1" ".manifests | map(.platform | $platform_of) | index(\$p)" "$scratch/index.json")
    [ "$found" != null ] || framework_failure "the index lists no $1" >&2
    echo "$found"
}

open_image() {
    cp "$(blob "$(jq -r ".manifests[$1].digest" "$scratch/index.json")")" "$scratch/manifest.json"
    cp "$(blob "$(jq -r .config.digest "$scratch/manifest.json")")" "$scratch/config.json"
}

open_layer() {
    gzip -dc <"$(blob "$(jq -r '.layers[0].digest' "$scratch/manifest.json")")" >"$scratch/layer.tar"
}

close_layer() {
    local diff_id layer size
    diff_id=sha256:$(sha256sum <"$scratch/layer.tar" | cut -d' ' -f1)
    gzip -n -9 <"$scratch/layer.tar" >"$scratch/layer.tar.gz"
    rm "$scratch/layer.tar"
    size=$(stat -c %s "$scratch/layer.tar.gz")
    layer=$(store "$scratch/layer.tar.gz")
    rewrite "$scratch/config.json" '.rootfs.diff_ids = [$d]' --arg d "$diff_id"
    rewrite "$scratch/manifest.json" '.layers[0].digest = $l | .layers[0].size = $s' --arg l "$layer" --argjson s "$size"
}

close_image() {
    local config size manifest
    size=$(stat -c %s "$scratch/config.json")
    config=$(store "$scratch/config.json")
    rewrite "$scratch/manifest.json" '.config.digest = $c | .config.size = $s' --arg c "$config" --argjson s "$size"
    size=$(stat -c %s "$scratch/manifest.json")
    manifest=$(store "$scratch/manifest.json")
    rewrite "$scratch/index.json" ".manifests[$1].digest = \$m | .manifests[$1].size = \$s" --arg m "$manifest" --argjson s "$size"
}

close_release() {
    local index size
    size=$(stat -c %s "$scratch/index.json")
    index=$(store "$scratch/index.json")
    rewrite "$layout/index.json" '.manifests[0].digest = $i | .manifests[0].size = $s' --arg i "$index" --argjson s "$size"
    tar --sort=name --owner=0 --group=0 --numeric-owner -C "$layout" -cf "$scratch/release/$release-oci.tar" oci-layout index.json blobs
}
