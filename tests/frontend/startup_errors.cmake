# Runs the game with command lines that cannot start a run: each must end at
# once with exit code 2 and one error line that says why.
#   cmake -DGAME=... -DASSETS=... -DWORK_DIR=... -P startup_errors.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data ${WORK_DIR}/gone-scene/scenes ${WORK_DIR}/empty-list/scenes)
file(WRITE ${WORK_DIR}/a-file "")
file(WRITE ${WORK_DIR}/gone-scene/scenes/build.json "{\"scenes\": [\"Gone\"]}")
file(WRITE ${WORK_DIR}/empty-list/scenes/build.json "{\"scenes\": []}")

# name | the options | a text of the error line
set(cases
  "scene not in the build list|--scene Nowhere|No scene 'Nowhere' in the build list"
  "no assets folder|--assets ${WORK_DIR}/no-such-folder|The assets folder '${WORK_DIR}/no-such-folder' does not exist"
  "data directory under a file|--data-dir ${WORK_DIR}/a-file/sub|could not be created"
  "data directory not writable|--data-dir /proc|The data directory '/proc' cannot be written"
  "screenshot in no folder|--screenshot ${WORK_DIR}/no-such-folder/shot.png|cannot be written: its folder does not exist"
  "screenshot onto a folder|--screenshot ${WORK_DIR}/data|cannot be written: it is a folder"
  "first scene file missing, no --frames|--assets ${WORK_DIR}/gone-scene|scenes/Gone.json: cannot open the file"
  "empty build list|--assets ${WORK_DIR}/empty-list|No first scene: the build list is empty")

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 option_text)
  list(GET fields 2 want)
  separate_arguments(options UNIX_COMMAND "${option_text}")
  # Without a limit a run that cannot start would run on; the time-out shows it.
  execute_process(
    COMMAND ${GAME} --headless --assets ${ASSETS} --data-dir ${WORK_DIR}/data ${options}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE errors
    TIMEOUT 30)
  string(REGEX MATCHALL "\\[error\\][^\n]*" error_lines "${errors}")
  list(LENGTH error_lines error_count)
  string(FIND "${errors}" "${want}" at)
  if(NOT result STREQUAL "2" OR at EQUAL -1 OR NOT error_count EQUAL 1)
    string(APPEND failed "\n  ${name} (${options}): exit '${result}', ${error_count} error lines, "
                         "expected exit 2 and one line with \"${want}\"; errors:\n${error_lines}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "startup failures not reported as such:${failed}")
endif()
