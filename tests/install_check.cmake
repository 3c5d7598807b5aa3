# Installs the game into a fresh prefix and runs a few frames of it there, with
# no hint of where its assets are: it must find them beside itself.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing into ${PREFIX} failed (exit ${result})")
endif()
file(MAKE_DIRECTORY ${PREFIX}/elsewhere)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SOLVANE_ASSETS --unset=SOLVANE_SOURCE_DIR
          ${PREFIX}/bin/solvane --headless --frames 10 --data-dir ${PREFIX}/data
  WORKING_DIRECTORY ${PREFIX}/elsewhere
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
message("${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed game failed (exit ${result})")
endif()
string(FIND "${errors}" "assets '${PREFIX}/share/solvane/assets'" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not take its assets from ${PREFIX}/share/solvane/assets")
endif()
string(FIND "${errors}" "[error]" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the installed game logged an error")
endif()
