# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's sh4: g++-sh4-linux-gnu builds; nothing here runs the result.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR sh4)
set(CMAKE_CXX_COMPILER sh4-linux-gnu-g++)
# No emulator: qemu-sh4 crashes in the dynamic loader before main.
