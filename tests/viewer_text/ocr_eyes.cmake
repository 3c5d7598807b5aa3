# Takes the stereo screenshots of screens.play at one screen size and reads
# each eye of each with tesseract (read_eyes.py): every text of NAME.txt must
# be read in both eyes of NAME.png, for each NAME of SCREENS.
#   cmake -DGAME=... -DASSETS=... -DPYTHON=... -DDIR=... -DWORK_DIR=... -DSIZE=WxH
#         "-DSCREENS=rating;hub;item;settings;calendar" -P ocr_eyes.cmake
find_program(TESSERACT tesseract)
if(NOT TESSERACT)
  message(FATAL_ERROR "tesseract is not installed (scripts/setup-deps.sh installs it)")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data)
execute_process(
  COMMAND ${GAME} --headless --data-dir ${WORK_DIR}/data --assets ${ASSETS} --seed 1 --size ${SIZE}
          --script ${DIR}/screens.play --screenshot ${WORK_DIR}/last.png
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the screenshots were not taken (exit ${result}):\n${output}")
endif()
set(failed "")
foreach(name IN LISTS SCREENS)
  execute_process(
    COMMAND ${PYTHON} ${DIR}/read_eyes.py ${WORK_DIR}/${name}.png ${DIR}/${name}.txt ${WORK_DIR}
    RESULT_VARIABLE read
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said)
  message("${said}")
  if(NOT read EQUAL 0)
    list(APPEND failed ${name})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "not readable in each eye: ${failed} (what was read: ${WORK_DIR}/*.txt)")
endif()
