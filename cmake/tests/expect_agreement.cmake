cmake_minimum_required(VERSION 3.25)
# Generates the agreement check for one header and compiles it against Windows'
# headers: passes when the compile fails with a message matching MESSAGE, or, with
# MESSAGE empty, when it succeeds.
#   HEADER  the header; OUT the file to generate; CXX the compiler; FLAGS its
#   options, separated by "|"
include(${CMAKE_CURRENT_LIST_DIR}/../standin_agreement.cmake)
brenna_standin_agreement(${OUT} ${HEADER})
string(REPLACE "|" ";" flags "${FLAGS}")
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(MESSAGE STREQUAL "")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the agreement check refused ${HEADER}:\n${out}${err}")
  endif()
elseif(rc EQUAL 0)
  message(FATAL_ERROR "the agreement check passed ${HEADER}; it should have refused with: ${MESSAGE}")
elseif(NOT "${out}${err}" MATCHES "${MESSAGE}")
  message(FATAL_ERROR "the agreement check refused ${HEADER} for another reason than '${MESSAGE}':\n${out}${err}")
endif()
