# Runs one play script headless in a data directory emptied first.
#   cmake -DGAME=... -DSCRIPT=... -DDATA_DIR=... -DASSETS=... [-DEXPECT_FAIL=ON] [-DSIZE=WxH] -P run_play.cmake
# With EXPECT_FAIL the script must fail and say where ("script FILE:LINE: ...").
# SIZE is the screen the UI lays out for (--size).
file(REMOVE_RECURSE ${DATA_DIR})
file(MAKE_DIRECTORY ${DATA_DIR})
set(size_args "")
if(SIZE)
  set(size_args --size ${SIZE})
endif()
execute_process(
  COMMAND ${GAME} --headless --data-dir ${DATA_DIR} --assets ${ASSETS} --seed 1 ${size_args} --script ${SCRIPT}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
message("${errors}")
if(EXPECT_FAIL)
  if(result EQUAL 0)
    message(FATAL_ERROR "play script ${SCRIPT} passed but must fail")
  endif()
  string(FIND "${errors}" "script ${SCRIPT}:" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "play script ${SCRIPT} failed without naming its line")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed (exit ${result})")
endif()
