# A start on a machine without a sound device says so once, in the game's own
# words, and the sound libraries print nothing of their own on the terminal.
# With a sound device there is nothing to say, and nothing is.
#   cmake -DGAME=... -DASSETS=... -DWORK_DIR=... -P quiet_audio.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# The hidden window of a screenshot run opens the sound device as a window does.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_AUDIODRIVER
          ${GAME} --headless --frames 3 --assets ${ASSETS} --data-dir ${WORK_DIR}/data
          --screenshot ${WORK_DIR}/frame.png
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE errors)
message("${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the game failed (exit ${result})")
endif()
string(FIND "${out}${errors}" "ALSA lib" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the sound library wrote its own lines to the terminal")
endif()
string(REGEX MATCHALL "playing silently" silent "${errors}")
list(LENGTH silent count)
if(count GREATER 1)
  message(FATAL_ERROR "the missing sound device was reported ${count} times")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
