# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's alpha: g++-alpha-linux-gnu builds, qemu-user runs the result against the
# cross toolchain's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR alpha)
set(CMAKE_CXX_COMPILER alpha-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-alpha -L /usr/alpha-linux-gnu)
