# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's arm64: g++-aarch64-linux-gnu builds, qemu-user runs the result against the
# cross toolchain's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
# Debian ships musl for arm64 too (musl-dev:arm64): .ci/cross builds and tests the
# static a for it as well, with the cross-static preset.
set(A_CROSS_STATIC ON)
