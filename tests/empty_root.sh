#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Runs a static build of a in a root directory that holds nothing but the
# binary: no loader, no library, no /dev, no locale data. As root it uses
# chroot; otherwise a user namespace of its own (unshare -r), where the
# kernel allows one.
# Usage: empty_root.sh PROGRAM LIBC_PROBE
#   LIBC_PROBE is tests/libc_probe.cpp built against the same C library,
#   which gives the reason a full device must be reported with.
set -uo pipefail
# shellcheck source=lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
# shellcheck source=lib/tree.sh
. "$(dirname "$0")/../lib/tree.sh"

program=$1
probe=$2
make_scratch
mkdir "$scratch/root"
cp "$program" "$scratch/root/a" || framework_failure "cp $program"
write_a_output "$scratch/value"
reason=$(env -i "$probe" message ENOSPC) || framework_failure "$probe message ENOSPC"
write_a_diagnostic "$scratch/no-space" "$reason"

# An ordinary user's PATH on Debian lacks /usr/sbin, where chroot is.
chroot=$(PATH=$PATH:/usr/sbin:/sbin command -v chroot) || lacking "chroot is not installed (Debian: coreutils)"
if [ "$(id -u)" -eq 0 ]; then
    enter=("$chroot" "$scratch/root")
elif unshare -r true 2>/dev/null; then
    enter=("$(command -v unshare)" -r "$chroot" "$scratch/root")
else
    lacking "an empty root needs root, or user namespaces (unshare -r), to chroot into"
fi
listing=$(cd "$scratch/root" && find . | LC_ALL=C sort | paste -sd ' ')
[ "$listing" = ". ./a" ] || framework_failure "the root holds more than a: $listing"

writes_the_value() {
    env -i "${enter[@]}" /a >"$scratch/out" 2>"$scratch/err" </dev/null
    compare "$scratch/value" "$scratch/out"
    compare /dev/null "$scratch/err"
}
reports_a_full_device() {
    local status=0
    env -i "${enter[@]}" /a >/dev/full 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || { echo "        status $status"; return 1; }
    compare "$scratch/no-space" "$scratch/err"
}
check "in a root that holds only a, it writes $a_output" writes_the_value
check "in a root that holds only a, a full device is reported" reports_a_full_device
finish
