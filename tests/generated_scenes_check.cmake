# Runs every scene generator (tools/make_*_scene.py) in a copy of tools/ whose
# output lands in a scratch assets folder, and compares each scene it writes
# with the one in assets/scenes: scene data and generators must not drift.
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DWORK_DIR=... -P generated_scenes_check.cmake
file(GLOB generators ${SOURCE_DIR}/tools/make_*_scene.py)
file(GLOB kit ${SOURCE_DIR}/tools/*.py)
if(NOT generators)
  message(FATAL_ERROR "no scene generators in ${SOURCE_DIR}/tools")
endif()
set(stale "")
foreach(generator IN LISTS generators)
  get_filename_component(name ${generator} NAME_WE)
  set(work ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/assets/scenes)
  file(COPY ${kit} DESTINATION ${work}/tools)
  execute_process(COMMAND ${PYTHON} ${work}/tools/${name}.py
    WORKING_DIRECTORY ${work} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tools/${name}.py failed (exit ${result}):\n${errors}")
  endif()
  file(GLOB written RELATIVE ${work}/assets/scenes ${work}/assets/scenes/*.json)
  if(NOT written)
    message(FATAL_ERROR "tools/${name}.py wrote no scene into assets/scenes")
  endif()
  foreach(scene IN LISTS written)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${work}/assets/scenes/${scene} ${SOURCE_DIR}/assets/scenes/${scene}
      RESULT_VARIABLE differs)
    if(differs)
      string(APPEND stale "  assets/scenes/${scene} is not what tools/${name}.py writes:"
                          " run `python3 tools/${name}.py` and commit the scene"
                          " (change the generator, not the scene file)\n")
    endif()
  endforeach()
endforeach()
if(stale)
  message(FATAL_ERROR "generated scenes out of date:\n${stale}")
endif()
