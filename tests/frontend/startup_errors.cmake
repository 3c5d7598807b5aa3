# Runs the game with command lines and files that cannot start a run: each
# must end at once with exit code 2, one error line that says why, and nothing
# written to the data directory but the log. A damaged preference store is
# the exception the store promises: it is set aside untouched and the game
# starts (exit 0); with another fault beside it, it is not even moved. Last,
# --help and --version print what they promise.
#   cmake -DGAME=... -DASSETS=... -DWORK_DIR=... -P startup_errors.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(w ${WORK_DIR})
file(MAKE_DIRECTORY ${w}/gone-scene/scenes ${w}/empty-list/scenes ${w}/cut-scene/scenes ${w}/cut-list/scenes
     ${w}/bad-names/scenes)
file(WRITE ${w}/a-file "")
file(WRITE ${w}/gone-scene/scenes/build.json "{\"scenes\": [\"Gone\"]}")
file(WRITE ${w}/empty-list/scenes/build.json "{\"scenes\": []}")
file(WRITE ${w}/cut-list/scenes/build.json "{\"scenes\": [\"Start\", ")
file(WRITE ${w}/bad-names/scenes/build.json "{\"scenes\": [7, \"../x\", null]}")
file(WRITE ${w}/late-header.play "wait 1\nrecorded-session 1 1280 720 0.016 \"2026-01-01 10:00:00\"\nquit\n")
file(WRITE ${w}/bad-header.play "recorded-session 1 1280 720 0.016 \"2026-02-30 10:00:00\"\nquit\n")
file(COPY ${ASSETS}/scenes/build.json DESTINATION ${w}/cut-scene/scenes)
file(READ ${ASSETS}/scenes/Start.json start_scene LIMIT 3000)
file(WRITE ${w}/cut-scene/scenes/Start.json "${start_scene}")
# A scene whose nodes nest one level deeper than a scene may (65), a folder where
# the scene file should be, and a pipe there (opening it would wait for ever).
set(deep_scene "{\"name\": \"Leaf\"}")
foreach(level RANGE 1 65)
  set(deep_scene "{\"name\": \"N${level}\", \"children\": [${deep_scene}]}")
endforeach()
foreach(kind deep-scene dir-scene)
  file(MAKE_DIRECTORY ${w}/${kind}/scenes)
  file(COPY ${ASSETS}/scenes/build.json DESTINATION ${w}/${kind}/scenes)
endforeach()
file(WRITE ${w}/deep-scene/scenes/Start.json "{\"nodes\": [${deep_scene}]}")
file(MAKE_DIRECTORY ${w}/dir-scene/scenes/Start.json)
file(WRITE ${w}/open-quote.play "wait 1\nclick \"Canvas/Menu\nquit\n")
string(ASCII 1 2 127 binary)
file(WRITE ${w}/binary.play "${binary}\n")
file(WRITE ${w}/negative-wait.play "wait -5\nquit\n")
file(WRITE ${w}/cut-ads.json "{\"seed\": 1,")
file(WRITE ${w}/negative-ads.json "{\"all\": {\"latency\": -1}}")
# Things that are not files where files are read: none may be waited on or read without end.
file(MAKE_DIRECTORY ${w}/fifo-scene/scenes)
file(COPY ${ASSETS}/scenes/build.json DESTINATION ${w}/fifo-scene/scenes)
execute_process(COMMAND mkfifo ${w}/fifo-scene/scenes/Start.json ${w}/fifo.play ${w}/fifo-ads.json)
file(CREATE_LINK loop-b ${w}/loop-a SYMBOLIC)
file(CREATE_LINK loop-a ${w}/loop-b SYMBOLIC)
string(REPEAT "a" 200 long_name)
string(REPEAT "/${long_name}" 25 long_path)
# A store cut off in the middle of its entries.
set(damaged_store "{\"format\": \"solvane-prefs\", \"version\": 1, \"entries\": {\"Coins\": {\"type\": \"int\", \"value\": 4")

# name | the options | exit code | a text of the error line | store planted in the data directory
set(cases
  "scene not in the build list|--scene Nowhere|2|No scene 'Nowhere' in the build list|none"
  "no assets folder|--assets ${w}/no-such-folder|2|The assets folder '${w}/no-such-folder' does not exist|none"
  "data directory under a file|--data-dir ${w}/a-file/sub|2|could not be created|none"
  "data directory not writable|--data-dir /proc|2|The data directory '/proc' cannot be written|none"
  "screenshot in no folder|--screenshot ${w}/no-such-folder/shot.png|2|cannot be written: its folder does not exist|none"
  "screenshot onto a folder|--screenshot ${w}|2|cannot be written: it is a folder|none"
  "first scene file missing, no --frames|--assets ${w}/gone-scene|2|scenes/Gone.json: cannot open the file|none"
  "empty build list|--assets ${w}/empty-list|2|No first scene: the build list is empty|none"
  "build list cut short|--assets ${w}/cut-list|2|The build list is damaged, no scene can start: scenes/build.json|none"
  "build list of bad names|--assets ${w}/bad-names|2|is not a valid scene name (and 2 more problems)|none"
  "unknown option|--frames 1 --bogus|2|unknown option '--bogus' (--help lists them)|none"
  "option with a slip|--sede 4|2|unknown option '--sede': did you mean --seed?|none"
  "option without its dashes|headless|2|unknown option 'headless': did you mean --headless?|none"
  "recording a headless run|--record ${w}/session.play|2|--record records a window session|none"
  "recorded header not first|--script ${w}/late-header.play|2|a recorded session's header must be the first command|none"
  "recorded header with a bad clock|--script ${w}/bad-header.play|2|is not a date-time YYYY-MM-DD HH:MM:SS|none"
  "seed not a number|--seed abc|2|--seed takes a number, not 'abc'|none"
  "negative seed|--seed -1|2|--seed takes a number, not '-1'|none"
  "frames not whole|--frames 2.5|2|--frames takes a number, not '2.5'|none"
  "negative frames|--frames -1|2|--frames takes a count of 0 or more|none"
  "negative step|--step -0.5|2|--step takes seconds from 0.001 to 1|none"
  "zero step|--step 0|2|--step takes seconds from 0.001 to 1|none"
  "step not finite|--step nan|2|--step takes seconds from 0.001 to 1|none"
  "step over a second|--step 2|2|--step takes seconds from 0.001 to 1|none"
  "size 0x0|--size 0x0|2|--size takes WIDTHxHEIGHT in pixels|none"
  "size without a height|--size 720|2|--size takes WIDTHxHEIGHT in pixels|none"
  "size too large to read|--size 99999999999x720|2|--size takes WIDTHxHEIGHT in pixels|none"
  "height too large to read|--size 720x99999999999999999999|2|not '720x99999999999999999999'|none"
  "size below the smallest|--size 159x720|2|each a whole number from 160 to 7680|none"
  "negative size|--size -720x1280|2|--size takes WIDTHxHEIGHT in pixels|none"
  "size of three numbers|--size 720x1280x2|2|--size takes WIDTHxHEIGHT in pixels|none"
  "size with a sign|--size 720x+1280|2|--size takes WIDTHxHEIGHT in pixels|none"
  "option without its value|--seed|2|--seed needs a value|none"
  "script missing|--script ${w}/no-such.play|2|script ${w}/no-such.play: cannot open the file|none"
  "script with an open quote|--script ${w}/open-quote.play|2|a quoted text is not closed|none"
  "script of binary bytes|--script ${w}/binary.play|2|unknown command|none"
  "script with a negative wait|--script ${w}/negative-wait.play|2|'-5' is not SECONDS|none"
  "ad settings missing|--ads ${w}/no-such.json|2|no-such.json: cannot be read|none"
  "ad settings cut short|--ads ${w}/cut-ads.json|2|cut-ads.json: is not valid JSON|none"
  "ad settings out of range|--ads ${w}/negative-ads.json|2|\"all\".\"latency\": expected seconds, 0 or more|none"
  "scene file cut short|--assets ${w}/cut-scene --frames 5|2|scenes/Start.json: not valid JSON|none"
  "scene file a FIFO|--assets ${w}/fifo-scene --frames 5|2|scenes/Start.json: not a regular file but a FIFO|none"
  "data directory through a link loop|--data-dir ${w}/loop-a/data|2|Too many levels of symbolic links|none"
  "data directory path too long|--data-dir ${w}${long_path}|2|File name too long|none"
  "script a device|--script /dev/zero|2|script /dev/zero: not a regular file but a device|none"
  "script a FIFO|--script ${w}/fifo.play|2|fifo.play: not a regular file but a FIFO|none"
  "ad settings a FIFO|--ads ${w}/fifo-ads.json|2|fifo-ads.json: cannot be read: not a regular file but a FIFO|none"
  "step too small to move game time|--step 1e-30|2|--step takes seconds from 0.001 to 1|none"
  "data directory held by a running game|--frames 3|2|is in use by another running game|locked"
  "store a FIFO|--frames 3|0|prefs.json\" is unusable (not a regular file but a FIFO)|fifo:prefs.json"
  "consent state a FIFO|--frames 3|0|is damaged (not a regular file but a FIFO)|fifo:consent_state.json"
  "viewer profile a FIFO|--frames 3|0|is damaged (not a regular file but a FIFO)|fifo:viewer_profile.json"
  "viewer profile a folder|--frames 3|0|is damaged (not a regular file but a folder)|folder:viewer_profile.json"
  "log a link to elsewhere|--frames 3|2|solvane.log' is a link or not a file|link:solvane.log"
  "log a FIFO|--frames 3|2|solvane.log' is a link or not a file|fifo-log:solvane.log"
  "scene nested too deep|--assets ${w}/deep-scene --frames 5|2|scenes/Start.json: nodes nest deeper than 64|none"
  "folder for a scene file|--assets ${w}/dir-scene --frames 5|2|scenes/Start.json: not a regular file but a folder|none"
  "damaged store and a refused script|--script ${w}/negative-wait.play|2|'-5' is not SECONDS|damaged"
  "damaged store|--frames 3|0|is unusable (not valid JSON|damaged")

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 option_text)
  list(GET fields 2 want_exit)
  list(GET fields 3 want)
  list(GET fields 4 store)
  separate_arguments(options UNIX_COMMAND "${option_text}")
  set(data ${w}/data)
  file(REMOVE_RECURSE ${data})
  file(MAKE_DIRECTORY ${data})
  set(holder "")
  set(planted "")
  if(store STREQUAL "damaged")
    file(WRITE ${data}/prefs.json "${damaged_store}")
  elseif(store STREQUAL "locked")
    # A second process holds the folder's lock, as a running game does (flock(1) takes the same lock).
    set(holder flock --nonblock ${data}/solvane.log)
  elseif(store STREQUAL "link:solvane.log")
    file(WRITE ${w}/log-target "")
    file(CREATE_LINK ${w}/log-target ${data}/solvane.log SYMBOLIC)
  elseif(store STREQUAL "fifo-log:solvane.log")
    execute_process(COMMAND mkfifo ${data}/solvane.log)
  elseif(store MATCHES "^(fifo|folder):(.*)$")
    set(planted ${CMAKE_MATCH_2})
    if(CMAKE_MATCH_1 STREQUAL "fifo")
      execute_process(COMMAND mkfifo ${data}/${planted})
    else()
      file(MAKE_DIRECTORY ${data}/${planted})
    endif()
  endif()
  # Without a limit a run that cannot start would run on; the time-out shows it.
  execute_process(
    COMMAND ${holder} ${GAME} --headless --assets ${ASSETS} --data-dir ${data} ${options}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE errors
    TIMEOUT 30)
  # An option the parser refuses is told as "solvane: ..." before the log exists.
  # (";" would split a line in two in the list of lines.)
  string(REPLACE ";" "," flat "${errors}")
  string(REGEX MATCHALL "(\\[error\\]|\nsolvane: |^solvane: )[^\n]*" error_lines "${flat}")
  list(LENGTH error_lines error_count)
  string(FIND "${errors}" "${want}" at)
  file(GLOB left RELATIVE ${data} ${data}/*)
  list(REMOVE_ITEM left solvane.log)
  set(wrong "")
  if(NOT result STREQUAL want_exit OR at EQUAL -1 OR NOT error_count EQUAL 1)
    set(wrong "exit '${result}', ${error_count} error lines, expected exit ${want_exit} and one line with \"${want}\"")
  elseif(planted)
    # Not a file: moved aside whole under a name of its own, and the game goes on without it.
    file(GLOB aside RELATIVE ${data} ${data}/${planted}.damaged*)
    list(LENGTH aside aside_count)
    execute_process(COMMAND test -p ${data}/${planted} RESULT_VARIABLE still_fifo)
    if(NOT aside_count EQUAL 1 OR IS_DIRECTORY ${data}/${planted} OR still_fifo EQUAL 0)
      set(wrong "${planted} was not set aside once: ${left}")
    endif()
  elseif(store STREQUAL "link:solvane.log" AND NOT EXISTS ${w}/log-target)
    set(wrong "the log's link was followed away")
  elseif(store STREQUAL "link:solvane.log" AND NOT "${left}" STREQUAL "")
    set(wrong "files written: ${left}")
  elseif(store STREQUAL "link:solvane.log")
    file(READ ${w}/log-target through_link)
    if(NOT through_link STREQUAL "")
      set(wrong "lines written through the log's link: ${through_link}")
    endif()
  elseif(want_exit STREQUAL "2")
    # Nothing written: a planted store is left as it was, and none is made.
    if(store STREQUAL "damaged")
      file(READ ${data}/prefs.json kept)
      if(NOT left STREQUAL "prefs.json" OR NOT kept STREQUAL damaged_store)
        set(wrong "the store was touched: ${left}")
      endif()
    elseif(left)
      set(wrong "files written: ${left}")
    endif()
  else()
    # The damaged store is set aside byte for byte, never overwritten.
    file(GLOB aside ${data}/prefs.json.damaged-*)
    set(kept "")
    if(aside)
      file(READ ${aside} kept)
    endif()
    if(NOT kept STREQUAL damaged_store)
      set(wrong "the damaged store was not set aside intact: ${left}")
    endif()
  endif()
  if(wrong)
    string(APPEND failed "\n  ${name} (${options}): ${wrong}; errors:\n${error_lines}")
  endif()
endforeach()
# The two flags that only print: --help names the controls and the other
# lists, --version the version; both exit 0 and start nothing.
execute_process(COMMAND ${GAME} --help RESULT_VARIABLE result OUTPUT_VARIABLE help TIMEOUT 30)
foreach(word "controls in a window:" "  mouse " "  keys " "  gamepad " "  trigger " "--commands" "--record FILE"
             "--version")
  string(FIND "${help}" "${word}" at)
  if(NOT result EQUAL 0 OR at EQUAL -1)
    string(APPEND failed "\n  --help: exit '${result}', no \"${word}\" in:\n${help}")
  endif()
endforeach()
execute_process(COMMAND ${GAME} --version RESULT_VARIABLE result OUTPUT_VARIABLE version TIMEOUT 30)
if(NOT result EQUAL 0 OR NOT version MATCHES "^solvane [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  string(APPEND failed "\n  --version: exit '${result}', printed '${version}'")
endif()

if(failed)
  message(FATAL_ERROR "startup failures not reported as such:${failed}")
endif()
