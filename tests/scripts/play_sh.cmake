# scripts/play.sh builds the game only and, with no display, says so in one
# line before it runs the headless demo. The build and the game are stand-ins
# here that note what they were asked: the script itself is what is tested.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P play_sh.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/scripts ${WORK_DIR}/build/frontend)
file(COPY ${SOURCE_DIR}/scripts/play.sh DESTINATION ${WORK_DIR}/scripts)
file(WRITE ${WORK_DIR}/scripts/build.sh
  "#!/bin/sh\necho \"target=\${SOLVANE_BUILD_TARGET:-all} jobs=\${SOLVANE_JOBS:-all}\" > \"${WORK_DIR}/built\"\n")
file(WRITE ${WORK_DIR}/build/frontend/solvane "#!/bin/sh\necho \"$@\" > \"${WORK_DIR}/ran\"\n")
file(CHMOD ${WORK_DIR}/scripts/build.sh ${WORK_DIR}/build/frontend/solvane
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SOLVANE_BUILD_DIR
          --unset=SOLVANE_JOBS ${WORK_DIR}/scripts/play.sh
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "play.sh failed (exit ${result}): ${errors}")
endif()
file(READ ${WORK_DIR}/built built)
if(NOT built MATCHES "^target=solvane jobs=[0-9]+\n$")
  message(FATAL_ERROR "play.sh built '${built}', not the game alone with a set number of jobs")
endif()
file(READ ${WORK_DIR}/ran ran)
if(NOT ran STREQUAL "--headless --frames 600\n")
  message(FATAL_ERROR "play.sh ran the game with '${ran}'")
endif()
if(NOT errors MATCHES "^[^\n]*no display[^\n]*For a window[^\n]*\n$")
  message(FATAL_ERROR "play.sh did not say in one line that there is no display and how to get a window: '${errors}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
