# A session played in a window with --record (and its own ad settings),
# replayed headless from the recorded script alone: the replay must pass and leave the same store (byte for
# byte) and the same analytics events (names and times); the recording must
# hold every kind of input the session fed; and a replay that goes another way
# (the purchase's click taken out) must fail.
#   cmake -DGAME=... -DASSETS=... -DDIR=tests/frontend/record -DWORK_DIR=... -P record_replay.cmake
# The window needs a display: $DISPLAY, else xvfb-run; SOLVANE_ALLOW_NO_DISPLAY=1
# turns a machine with neither into a skip.
file(REMOVE_RECURSE ${WORK_DIR})
set(played ${WORK_DIR}/played)
set(replayed ${WORK_DIR}/replayed)
set(diverged ${WORK_DIR}/diverged)
file(MAKE_DIRECTORY ${played} ${replayed} ${diverged})
set(recording ${WORK_DIR}/session.play)

set(window_prefix "")
if("$ENV{DISPLAY}" STREQUAL "")
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    set(window_prefix ${XVFB_RUN} -a -s "-screen 0 1280x720x24")
  elseif("$ENV{SOLVANE_ALLOW_NO_DISPLAY}" STREQUAL "1")
    message("record/replay skipped (SOLVANE_ALLOW_NO_DISPLAY=1): no DISPLAY and no xvfb-run")
    return()
  else()
    message(FATAL_ERROR "no DISPLAY and no xvfb-run for the recorded window (install xvfb)")
  endif()
endif()

function(run what expect_exit)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors TIMEOUT 120)
  if(NOT result STREQUAL "${expect_exit}")
    message(FATAL_ERROR "${what}: exit '${result}', expected ${expect_exit}:\n${errors}")
  endif()
  set(run_errors "${errors}" PARENT_SCOPE)
endfunction()

run("the store's setup" 0 ${GAME} --headless --data-dir ${played} --assets ${ASSETS} --script ${DIR}/setup.play)
# No rewarded ad fills and the interstitial's answer comes late: the replay,
# which has no --ads, must take the answers from the recording.
run("the recorded window session" 0 ${window_prefix} ${GAME} --data-dir ${played} --assets ${ASSETS}
    --ads ${DIR}/ads.json --script ${DIR}/session.play --record ${recording})

# Every kind of input the session fed is in the recording.
file(READ ${recording} script)
foreach(line "recorded-session " "set-pref Coins int 9" "key-down W" "key-up W" "key-down LeftShift"
             "stick 0.5 -0.25" "right-stick 0.3 0" "pad-button a down" "mouse-button right down"
             "mouse-delta 40 -12" "head 30 10" "mouse-button left down" "pointer " "ad-answer interstitial 1.25 fill" "ad-answer rewarded 0.5 nofill"
             "ad-close" "next-frame " "expect-pref AutumnDemo3enabled 1" "expect-pref Coins 4"
             "expect-sent-events 7 item_bought_AutumnDemo3")
  string(FIND "${script}" "\n${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the recording has no line '${line}':\n${script}")
  endif()
endforeach()

run("the headless replay" 0 ${GAME} --headless --data-dir ${replayed} --assets ${ASSETS} --script ${recording})
file(READ ${played}/prefs.json played_store)
file(READ ${replayed}/prefs.json replayed_store)
if(NOT played_store STREQUAL replayed_store)
  message(FATAL_ERROR "the replay's store differs:\n${played_store}\n---\n${replayed_store}")
endif()
# The played data directory has the setup's events too; the session's are the ones of its session id.
file(STRINGS ${replayed}/analytics_events.jsonl replayed_events)
list(GET replayed_events 0 first)
string(REGEX MATCH "\"session\":\"[^\"]*\"" session "${first}")
file(STRINGS ${played}/analytics_events.jsonl played_events REGEX "${session}")
if(NOT played_events STREQUAL replayed_events)
  message(FATAL_ERROR "the replay's events differ:\n${played_events}\n---\n${replayed_events}")
endif()

# The purchase's click taken out: the replay goes another way and fails.
string(FIND "${script}" "\nmouse-button left down" click)
string(SUBSTRING "${script}" 0 ${click} before)
math(EXPR after_at "${click} + 23")
string(SUBSTRING "${script}" ${after_at} -1 after)
file(WRITE ${WORK_DIR}/diverged.play "${before}${after}")
run("a replay without the purchase's click" 1 ${GAME} --headless --data-dir ${diverged} --assets ${ASSETS}
    --script ${WORK_DIR}/diverged.play)
string(FIND "${run_errors}" "script ${WORK_DIR}/diverged.play:" named)
if(named EQUAL -1)
  message(FATAL_ERROR "the diverging replay failed without naming its line:\n${run_errors}")
endif()
