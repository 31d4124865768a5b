# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# The cross presets' toolchain, for the Debian architecture that A_ARCH
# names: its line of architectures.txt gives the emulator, and Debian's
# dpkg-architecture the GNU triplet, so the compiler is TRIPLET-g++ from
# Debian's g++-TRIPLET. CMakeLists.txt includes it once before project(),
# with a_arch_only set, so that an A_ARCH it does not know stops the
# configure before CMake looks for a compiler, with this one message.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/architectures.txt lines REGEX "^[^#]")
set(known "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([a-z0-9]+) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+)$" fields "${line}")
  if(NOT fields)
    message(FATAL_ERROR "cmake/architectures.txt: not a line of six fields: ${line}")
  endif()
  list(APPEND known ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_1 STREQUAL "$ENV{A_ARCH}")
    set(emulator ${CMAKE_MATCH_3})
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
