# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# Debian's x32: g++-x86-64-linux-gnux32 builds; only a kernel with x32 support runs the result.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnux32-g++)
# No emulator: qemu-user has no x32 mode, so the kernel itself must run it.
