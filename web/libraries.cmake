# The libraries of the browser build. The header-only ones are Debian's own
# (nlohmann-json, glm, fmt in header-only mode, stb), seen through a folder of
# links so that the rest of the system's headers stay out of emcc's view;
# Bullet and SDL2 are compiled with emcc by scripts/web-deps.sh into
# SOLVANE_WEB_DEPS. emscripten's ports (which download) are never used.
set(SOLVANE_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/install" CACHE PATH "Bullet and SDL2 compiled for the web")
set(SOLVANE_SYSTEM_INCLUDE "/usr/include" CACHE PATH "Where Debian's header-only libraries are")

set(web_headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(lib nlohmann fmt glm stb)
  if(NOT EXISTS ${SOLVANE_SYSTEM_INCLUDE}/${lib})
    message(FATAL_ERROR "${SOLVANE_SYSTEM_INCLUDE}/${lib} is missing: run scripts/setup-deps.sh")
  endif()
  file(CREATE_LINK ${SOLVANE_SYSTEM_INCLUDE}/${lib} ${web_headers}/${lib} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_headers})
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${web_headers})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${web_headers})
add_library(Threads::Threads INTERFACE IMPORTED)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${SOLVANE_WEB_DEPS}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE
  ${SOLVANE_WEB_DEPS}/lib/libBulletDynamics.a ${SOLVANE_WEB_DEPS}/lib/libBulletCollision.a
  ${SOLVANE_WEB_DEPS}/lib/libLinearMath.a)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${SOLVANE_WEB_DEPS}/include ${SOLVANE_WEB_DEPS}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${SOLVANE_WEB_DEPS}/lib/libSDL2.a)
add_library(OpenGL::GL INTERFACE IMPORTED)

# The game reports faults by exceptions (a bad scene file, a failing handler):
# they are caught on the page as in the window.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
