# The game run with --ads: a settings file shapes the simulated ad network,
# --seed decides its fill draws, and a bad file stops the run at once with
# exit 2 and one line naming the file and the fault.
#   cmake -DGAME=... -DASSETS=... -DDATA_DIR=... -DDIR=tests/ads/settings -P ads_settings_cli.cmake

# Runs the game headless with the arguments after the first two; the exit code
# must be `expected`, and the error output must hold `text` unless it is empty.
function(run_game expected text)
  file(REMOVE_RECURSE ${DATA_DIR})
  file(MAKE_DIRECTORY ${DATA_DIR})
  execute_process(
    COMMAND ${GAME} --headless --data-dir ${DATA_DIR} --assets ${ASSETS} ${ARGN}
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "solvane ${ARGN}: exit ${result}, expected ${expected}\n${errors}")
  endif()
  if(NOT text STREQUAL "")
    string(FIND "${errors}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "solvane ${ARGN}: no '${text}' in the error output:\n${errors}")
    endif()
  endif()
endfunction()

run_game(0 "" --ads ${DIR}/file_settings.json --script ${DIR}/file_settings.play)
# With half_fill.json the first fill draw of seed 2 fills and that of seed 3 does not.
run_game(0 "" --ads ${DIR}/half_fill.json --seed 2 --script ${DIR}/seed_fills.play)
run_game(1 "" --ads ${DIR}/half_fill.json --seed 3 --script ${DIR}/seed_fills.play)
run_game(2 "\"interstitial\".\"fill\": unknown setting (in ${DIR}/bad_key.json)" --ads ${DIR}/bad_key.json
         --frames 1)
run_game(2 "${DIR}/missing.json: cannot be read" --ads ${DIR}/missing.json --frames 1)
