# Launches a mini-app whose scene file cannot be built, as a player would
# (bad_scene/launch.play): cut short, nested deeper than a scene may, a folder
# or a pipe where the file should be. Each must bring the hub back, with an
# error line that says why; the game never shows an empty scene with no way out.
#   cmake -DGAME=... -DASSETS=... -DDIR=... -DWORK_DIR=... -P bad_scene_launch.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(w ${WORK_DIR})
set(deep_scene "{\"name\": \"Leaf\"}")
foreach(level RANGE 1 65)
  set(deep_scene "{\"name\": \"N${level}\", \"children\": [${deep_scene}]}")
endforeach()
file(READ ${ASSETS}/scenes/AutumnDemo1.json autumn LIMIT 3000)

# name | what the error line says
set(cases
  "cut-short|scenes/AutumnDemo1.json: not valid JSON"
  "deep|scenes/AutumnDemo1.json: nodes nest deeper than 64"
  "folder|scenes/AutumnDemo1.json: not a regular file but a folder"
  "pipe|scenes/AutumnDemo1.json: not a regular file but a FIFO")
set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 want)
  # The real assets, linked, but for the one scene file.
  set(assets ${w}/${name}/assets)
  file(MAKE_DIRECTORY ${assets}/scenes)
  file(GLOB entries RELATIVE ${ASSETS} ${ASSETS}/*)
  foreach(entry IN LISTS entries)
    if(NOT entry STREQUAL "scenes")
      file(CREATE_LINK ${ASSETS}/${entry} ${assets}/${entry} SYMBOLIC)
    endif()
  endforeach()
  file(GLOB scene_files RELATIVE ${ASSETS}/scenes ${ASSETS}/scenes/*)
  foreach(entry IN LISTS scene_files)
    if(NOT entry STREQUAL "AutumnDemo1.json")
      file(CREATE_LINK ${ASSETS}/scenes/${entry} ${assets}/scenes/${entry} SYMBOLIC)
    endif()
  endforeach()
  set(file ${assets}/scenes/AutumnDemo1.json)
  if(name STREQUAL "cut-short")
    file(WRITE ${file} "${autumn}")
  elseif(name STREQUAL "deep")
    file(WRITE ${file} "{\"nodes\": [${deep_scene}]}")
  elseif(name STREQUAL "folder")
    file(MAKE_DIRECTORY ${file})
  else()
    execute_process(COMMAND mkfifo ${file})
  endif()
  file(MAKE_DIRECTORY ${w}/${name}/data)
  execute_process(
    COMMAND ${GAME} --headless --assets ${assets} --data-dir ${w}/${name}/data --seed 1 --script ${DIR}/launch.play
    RESULT_VARIABLE result
    ERROR_VARIABLE errors
    TIMEOUT 60)
  string(FIND "${errors}" "[error] LoadSceneAsync: ${want}" at)
  if(NOT result EQUAL 0 OR at EQUAL -1)
    string(APPEND failed "\n  ${name}: exit '${result}', expected 0 and an error line with \"${want}\":\n${errors}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "launches of a faulty scene that did not come back to the hub:${failed}")
endif()
