# Every test of the suite is listed under a name a reader can follow: a
# parameterised test prints its parameter (PrintTo or a printable type), never
# the raw bytes gtest falls back on.
execute_process(COMMAND ${TESTS} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TESTS} --gtest_list_tests failed (${rc})")
endif()
string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" raw "${listing}")
if(raw)
  list(LENGTH raw count)
  list(JOIN raw "\n" lines)
  message(FATAL_ERROR "${count} test parameters print as raw bytes; give their type a PrintTo:\n${lines}")
endif()
