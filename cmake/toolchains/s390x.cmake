# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's s390x: g++-s390x-linux-gnu builds, qemu-user runs the result against the
# cross toolchain's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
# Debian ships musl for s390x too (musl-dev:s390x): .ci/cross builds and tests the
# static a for it as well, with the cross-static preset.
set(A_CROSS_STATIC ON)
