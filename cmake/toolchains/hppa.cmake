# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's hppa: g++-hppa-linux-gnu builds, qemu-user runs the result against the
# cross toolchain's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR parisc)
set(CMAKE_CXX_COMPILER hppa-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-hppa -L /usr/hppa-linux-gnu)
