# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's m68k: g++-m68k-linux-gnu builds, qemu-user runs the result against the
# cross toolchain's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR m68k)
set(CMAKE_CXX_COMPILER m68k-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-m68k -L /usr/m68k-linux-gnu)
