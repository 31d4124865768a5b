# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The cross preset's toolchain: the file in toolchains/ that A_ARCH names,
# so that each architecture is declared there and nowhere else.
# CMakeLists.txt includes it once before project(), with a_arch_only set, so
# that an A_ARCH it does not know stops the configure before CMake looks for
# a compiler, with this one message.
file(GLOB known RELATIVE ${CMAKE_CURRENT_LIST_DIR}/toolchains ${CMAKE_CURRENT_LIST_DIR}/toolchains/*.cmake)
string(REPLACE ".cmake" "" known "${known}")
string(REPLACE ";" " " known "${known}")
if("$ENV{A_ARCH}" STREQUAL "")
  message(FATAL_ERROR "The cross preset builds for the architecture that A_ARCH names, one of: ${known}")
endif()
set(toolchain ${CMAKE_CURRENT_LIST_DIR}/toolchains/$ENV{A_ARCH}.cmake)
if(NOT EXISTS ${toolchain})
  message(FATAL_ERROR "A_ARCH=$ENV{A_ARCH}: there is no cmake/toolchains/$ENV{A_ARCH}.cmake; known: ${known}")
endif()
if(NOT a_arch_only)
  include(${toolchain})
endif()
