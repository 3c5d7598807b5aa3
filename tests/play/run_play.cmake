# Runs one play script headless in a data directory emptied first.
#   cmake -DGAME=... -DSCRIPT=... -DDATA_DIR=... -DASSETS=... [-DEXPECT_FAIL=ON] [-DSIZE=WxH] -P run_play.cmake
# SIZE is the screen the UI lays out for (--size).
# A script may give more options for the game in a comment line:
#   # run-with: --frames 30
# With EXPECT_FAIL the script must fail in the way its comment lines say, so
# that a crash or a failure for another reason does not pass for it:
#   # must-fail-at: 12: wait nan      the output names line 12 ("script FILE:12: wait nan"); one or more
#   # must-fail-with: not a number    the output holds this text (any number of these)
#   # must-exit: 2                    the exit code: 1 (the default) for a failed script, 2 for one refused
#                                     before it runs
file(REMOVE_RECURSE ${DATA_DIR})
file(MAKE_DIRECTORY ${DATA_DIR})

file(STRINGS ${SCRIPT} comments REGEX "^# (run-with|must-fail-at|must-fail-with|must-exit): ")
set(extra_args)
set(fail_at)
set(fail_with)
set(must_exit 1)
foreach(line IN LISTS comments)
  if(line MATCHES "^# run-with: (.*)$")
    separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND extra_args ${words})
  elseif(line MATCHES "^# must-fail-at: (.*)$")
    list(APPEND fail_at "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# must-fail-with: (.*)$")
    list(APPEND fail_with "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# must-exit: ([0-9]+)$")
    set(must_exit ${CMAKE_MATCH_1})
  endif()
endforeach()

if(SIZE)
  list(APPEND extra_args --size ${SIZE})
endif()

execute_process(
  COMMAND ${GAME} --headless --data-dir ${DATA_DIR} --assets ${ASSETS} --seed 1 --script ${SCRIPT} ${extra_args}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
message("${errors}")
if(EXPECT_FAIL)
  if(NOT fail_at)
    message(FATAL_ERROR "must-fail script ${SCRIPT} names no line: add a '# must-fail-at: LINE: TEXT' comment")
  endif()
  if(result EQUAL 0)
    message(FATAL_ERROR "play script ${SCRIPT} passed but must fail")
  endif()
  if(NOT result STREQUAL "${must_exit}")
    message(FATAL_ERROR "play script ${SCRIPT} ended with '${result}', not with exit code ${must_exit}")
  endif()
  foreach(at IN LISTS fail_at)
    string(FIND "${errors}" "script ${SCRIPT}:${at}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "play script ${SCRIPT} failed, but not at line ${at}")
    endif()
  endforeach()
  foreach(text IN LISTS fail_with)
    string(FIND "${errors}" "${text}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "play script ${SCRIPT} failed, but without saying \"${text}\"")
    endif()
  endforeach()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed (exit ${result})")
endif()
