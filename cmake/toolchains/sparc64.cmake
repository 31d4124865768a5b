# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's sparc64: g++-sparc64-linux-gnu builds, qemu-user runs the result against the
# cross toolchain's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR sparc64)
set(CMAKE_CXX_COMPILER sparc64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-sparc64 -L /usr/sparc64-linux-gnu)
