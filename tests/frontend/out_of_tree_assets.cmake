# A game built in a folder outside its source tree (cmake -S . -B ../elsewhere)
# finds the source tree's assets: a copy of the program far from any assets
# folder, with no hint of where they are, starts and takes them from the tree.
#   cmake -DGAME=... -DSOURCE_ASSETS=... -DWORK_DIR=... -P out_of_tree_assets.cmake
file(REMOVE_RECURSE ${WORK_DIR})
# Deeper than the levels the program searches above itself for an assets folder.
set(bin ${WORK_DIR}/a/b/c/d)
file(MAKE_DIRECTORY ${bin} ${WORK_DIR}/data)
file(COPY ${GAME} DESTINATION ${bin})
get_filename_component(name ${GAME} NAME)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SOLVANE_ASSETS --unset=SOLVANE_SOURCE_DIR
          ${bin}/${name} --headless --frames 10 --data-dir ${WORK_DIR}/data
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
message("${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the game built outside the source tree failed (exit ${result})")
endif()
string(FIND "${errors}" "assets '${SOURCE_ASSETS}'" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the game did not take its assets from ${SOURCE_ASSETS}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
