# Runs one play script headless in a data directory emptied first.
# cmake -DGAME=... -DSCRIPT=... -DDATA_DIR=... -DASSETS=... -P run_play.cmake
file(REMOVE_RECURSE ${DATA_DIR})
file(MAKE_DIRECTORY ${DATA_DIR})
execute_process(
  COMMAND ${GAME} --headless --data-dir ${DATA_DIR} --assets ${ASSETS} --seed 1 --script ${SCRIPT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed (exit ${result})")
endif()
