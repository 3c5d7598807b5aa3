# A run whose saves fail (a full disk, planted with SOLVANE_FILE_FAULT) says so:
# the purchase made in it is undone on screen, the run ends with exit 2 and a
# line that its progress could not be saved, and the next start shows nothing
# bought that was not stored. At both screen shapes.
# GAME is the test build of the game (the shipped one cannot plant faults:
# SHIPPED, run with the same fault, saves as usual).
#   cmake -DGAME=... -DSHIPPED=... -DASSETS=... -DDIR=... -DWORK_DIR=... -P save_failures.cmake
set(failed "")
foreach(size 1280x720 720x1280)
  set(data ${WORK_DIR}/${size})
  file(REMOVE_RECURSE ${data})
  file(MAKE_DIRECTORY ${data})
  set(run ${GAME} --headless --assets ${ASSETS} --data-dir ${data} --seed 1 --size ${size} --script)
  execute_process(COMMAND ${run} ${DIR}/setup.play RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT result EQUAL 0)
    string(APPEND failed "\n  ${size} setup: exit ${result}\n${errors}")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOLVANE_FILE_FAULT=create-temp:ENOSPC ${run}
                          ${DIR}/buy_on_a_full_disk.play
                  RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
  string(FIND "${errors}" "passed" passed)
  string(FIND "${errors}" "[error] The progress of this run could not be saved" said)
  if(NOT result EQUAL 2 OR passed EQUAL -1 OR said EQUAL -1)
    string(APPEND failed "\n  ${size} on a full disk: exit '${result}', expected 2 after the script passed, "
                         "with the line that the progress could not be saved\n${errors}")
  endif()
  execute_process(COMMAND ${run} ${DIR}/after.play RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT result EQUAL 0)
    string(APPEND failed "\n  ${size} the next start: exit ${result}\n${errors}")
  endif()
endforeach()
# The shipped game ignores the variable: its purchase is saved and it exits 0.
set(data ${WORK_DIR}/shipped)
file(REMOVE_RECURSE ${data})
file(MAKE_DIRECTORY ${data})
set(run ${SHIPPED} --headless --assets ${ASSETS} --data-dir ${data} --seed 1 --script)
execute_process(COMMAND ${run} ${DIR}/setup.play RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOLVANE_FILE_FAULT=create-temp:ENOSPC ${run}
                        ${DIR}/buy_on_a_full_disk.play RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
file(READ ${data}/prefs.json store)
string(FIND "${store}" "AutumnDemo3enabled" bought)
if(bought EQUAL -1)
  string(APPEND failed "\n  the shipped game took SOLVANE_FILE_FAULT: its purchase was not saved\n${errors}")
endif()
if(failed)
  message(FATAL_ERROR "failed saves not told as such:${failed}")
endif()
