cmake_minimum_required(VERSION 3.25)
# Runs the export check with the given arguments and passes only when the check
# fails with a message matching MESSAGE.
#   CHECK    the check script; ARGS its -D arguments, separated by "|"
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${CMAKE_COMMAND} ${args} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the export check passed; it should have refused with: ${MESSAGE}")
endif()
# CMake wraps long messages: compared with every run of white space made one space.
string(REGEX REPLACE "[ \t\n]+" " " text "${out}${err}")
if(NOT text MATCHES "${MESSAGE}")
  message(FATAL_ERROR "the export check failed for another reason than '${MESSAGE}':\n${out}${err}")
endif()
