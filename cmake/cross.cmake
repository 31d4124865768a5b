# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The cross presets' toolchain, for the Debian architecture that A_ARCH
# names: its line of architectures.txt gives the emulator, and Debian's
# dpkg-architecture the GNU triplet, so the compiler is TRIPLET-g++ from
# Debian's g++-TRIPLET. CMakeLists.txt includes it once before project(),
# with a_arch_only set, so that an A_ARCH it does not know stops the
# configure before CMake looks for a compiler, with this one message.
# The table is read by its one reader, lib/tree.sh's architectures, which
# checks each line's form and gives the fields, one line each, as the
# scripts have them.
execute_process(COMMAND bash -c ". \"$1/lib/tree.sh\" && architectures \"$1\"" bash ${CMAKE_CURRENT_LIST_DIR}/..
  OUTPUT_VARIABLE table ERROR_VARIABLE why RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR table STREQUAL "")
  message(FATAL_ERROR "cmake/architectures.txt cannot be read: ${why}")
endif()
string(REGEX REPLACE "\n$" "" table "${table}")
string(REPLACE "\n" ";" lines "${table}")
set(known "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 arch)
  list(GET fields 2 line_emulator)
  list(APPEND known ${arch})
  if(arch STREQUAL "$ENV{A_ARCH}")
    set(emulator ${line_emulator})
  endif()
endforeach()
string(REPLACE ";" " " known "${known}")
if("$ENV{A_ARCH}" STREQUAL "")
  message(FATAL_ERROR "The cross presets build for the architecture that A_ARCH names, one of: ${known}")
endif()
if(NOT DEFINED emulator)
  message(FATAL_ERROR "A_ARCH=$ENV{A_ARCH} is not in cmake/architectures.txt; known: ${known}")
endif()
if(a_arch_only)
  return()
endif()

find_program(DPKG_ARCHITECTURE dpkg-architecture)
if(NOT DPKG_ARCHITECTURE)
  message(FATAL_ERROR "The cross presets ask dpkg-architecture for the GNU triplet (Debian: dpkg-dev)")
endif()
# It warns on standard error that the triplet is not this compiler's, which
# is the point.
execute_process(COMMAND ${DPKG_ARCHITECTURE} -a$ENV{A_ARCH} -qDEB_HOST_GNU_TYPE
  OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${DPKG_ARCHITECTURE} -a$ENV{A_ARCH} -qDEB_HOST_GNU_CPU
  OUTPUT_VARIABLE cpu OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_CXX_COMPILER ${triplet}-g++)
if(NOT emulator STREQUAL "-")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator} -L /usr/${triplet})
endif()
