# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The a authors
#
# a_known_bad(NAME NAME {EXPECT FILE | FAULT FAULT} [ONE_FAULT] [WORD WORD]
#             [LABELS LABEL...] COMMAND COMMAND...)
#
# A check proves something only if it can fail. A known-bad fixture holds
# the faults a check exists to catch, and its .expect file names them, one
# a line (# begins a comment), as the check's failure lines name them, or
# FAULT names the one it holds:
# after WORD, FAILED for the shell checks (lib/check.sh), [  FAILED  ] for
# GoogleTest's. For each, a test rejects:NAME: FAULT runs COMMAND..., the
# check on the fixture, and passes only where a failure line names FAULT
# and the check then exits 1: a pass, a skip (77) or a set-up failure (99)
# rejected nothing. sh writes the status once the check has ended, so that
# no fault in the check's own reporting can forge it. With ONE_FAULT the
# fixture holds one fault, which the check reports in each of the lines
# (once for each platform, say), in their order: one test, rejects:NAME.

# TEST PATTERN LABELS COMMAND...: the test, passing where the output ends with
# a match of PATTERN, then the status line.
function(a_known_bad_test test pattern labels)
  add_test(NAME ${test} COMMAND sh -c "\"$@\" </dev/null; echo \"exit status $?\"" sh ${ARGN})
  set_tests_properties(${test} PROPERTIES
    PASS_REGULAR_EXPRESSION "(^|\n)${pattern}.*\nexit status 1\n$" LABELS "${labels}")
endfunction()

function(a_known_bad)
  cmake_parse_arguments(PARSE_ARGV 0 known "ONE_FAULT" "NAME;EXPECT;FAULT;WORD;LABELS" "COMMAND")
  if(NOT known_WORD)
    set(known_WORD FAILED)
  endif()
  if(known_EXPECT)
    file(STRINGS ${known_EXPECT} faults REGEX "^[^#]")
  else()
    set(faults "${known_FAULT}")
  endif()
  if(NOT faults)
    message(FATAL_ERROR "rejects:${known_NAME} names no fault: a rejection of nothing in particular proves nothing")
  endif()
  set(special "([][+.*?()^$|\\{}])")
  string(REGEX REPLACE "${special}" "\\\\\\1" word "${known_WORD}")
  set(joined "")
  foreach(fault IN LISTS faults)
    string(REGEX REPLACE "${special}" "\\\\\\1" escaped "${fault}")
    set(line "${word} +${escaped}")
    if(known_ONE_FAULT)
      if(NOT joined STREQUAL "")
        string(APPEND joined ".*\n")
      endif()
      string(APPEND joined "${line}")
    else()
      a_known_bad_test("rejects:${known_NAME}: ${fault}" "${line}" "${known_LABELS}" ${known_COMMAND})
    endif()
  endforeach()
  if(known_ONE_FAULT)
    a_known_bad_test(rejects:${known_NAME} "${joined}" "${known_LABELS}" ${known_COMMAND})
  endif()
endfunction()
