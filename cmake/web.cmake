# WebAssembly builds (emcmake): the libraries come from the web library cache (web/build-libs.sh
# builds Bullet, SDL2 and FreeType from Debian's source packages there), OpenAL, EGL and WebGL 2
# from Emscripten itself, and the header-only libraries from the system through a folder of links
# (the system include folder itself would bring glibc's headers into a musl build).

set(web_libs_help "Prefix of the WebAssembly Bullet, SDL2 and FreeType (empty: build or reuse the cache)")
set(THROWRUN_WEB_LIBS "" CACHE PATH "${web_libs_help}")
# Configures before the cache was keyed by compiler flags stored the prefix they found here, with
# an empty help text: forget that, so this build finds the folder of today's flags.
get_property(help CACHE THROWRUN_WEB_LIBS PROPERTY HELPSTRING)
if(help STREQUAL "")
  set_property(CACHE THROWRUN_WEB_LIBS PROPERTY VALUE "")
  set_property(CACHE THROWRUN_WEB_LIBS PROPERTY HELPSTRING "${web_libs_help}")
endif()
if(THROWRUN_WEB_LIBS)
  set(web_libs ${THROWRUN_WEB_LIBS})
else()
  # Asked at every configure (a quick look when the folder is there already), so a change to the
  # script's versions or flags reaches existing build folders.
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/web/build-libs.sh
                  OUTPUT_VARIABLE libs_out RESULT_VARIABLE libs_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT libs_rc EQUAL 0)
    message(FATAL_ERROR "web/build-libs.sh failed (${libs_rc})")
  endif()
  string(REGEX REPLACE ".*\n" "" web_libs "${libs_out}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/build-libs.sh)
endif()
message(STATUS "WebAssembly libraries: ${web_libs}")
# pkg-config's answers are kept in the cache: ask again when the prefix has changed.
if(NOT web_libs STREQUAL THROWRUN_WEB_LIBS_USED)
  get_cmake_property(cached CACHE_VARIABLES)
  list(FILTER cached INCLUDE REGEX "^__pkg_config_checked_")
  foreach(var IN LISTS cached)
    unset(${var} CACHE)
  endforeach()
  set(THROWRUN_WEB_LIBS_USED "${web_libs}" CACHE INTERNAL "The prefix pkg-config last answered for")
endif()

# pkg-config files: the cache's, and ones for what Emscripten provides under a flag.
set(web_pc ${CMAKE_BINARY_DIR}/web-pkgconfig)
file(MAKE_DIRECTORY ${web_pc})
file(WRITE ${web_pc}/openal.pc "Name: openal\nDescription: Emscripten's Web Audio OpenAL\nVersion: 1.1\nLibs: -lopenal\nCflags:\n")
file(WRITE ${web_pc}/stb.pc "Name: stb\nDescription: header-only, through the web include folder\nVersion: 0\nCflags:\n")
file(WRITE ${web_pc}/egl.pc "Name: egl\nDescription: Emscripten's EGL\nVersion: 1.4\nLibs: -lEGL\nCflags:\n")
set(ENV{PKG_CONFIG_LIBDIR} "${web_libs}/lib/pkgconfig:${web_pc}")
set(ENV{PKG_CONFIG_PATH} "")
# The toolchain finds libraries only in its own root, so the names from pkg-config need this.
link_directories(${web_libs}/lib)

set(web_inc ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_inc})
foreach(dir glm CLI nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${web_inc}/${dir} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${web_inc})
add_library(glm::glm INTERFACE IMPORTED)

# WebAssembly's own exceptions: Emscripten's JavaScript-based ones send every call that may throw
# past a destructor through a JavaScript trampoline (a module 12 % larger, a slower sim). Browsers
# run them from Safari 15.2, Chrome 95 and Firefox 100 on; node from 17.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
# Release builds: link-time optimisation across the game's code. The headless sim for node also
# takes WebAssembly SIMD (lanes of the same float arithmetic, no fused multiply-add: the traces
# stay the desktop's); the page does not, as browsers before 2021 (and iOS before 16.4) refuse a
# module that uses it.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-flto)
  add_link_options(-flto)
  if(NOT THROWRUN_WINDOW)
    add_compile_options(-msimd128)
    add_link_options(-msimd128)
  endif()
endif()
# clang sees private fields GCC does not call unused; the desktop build keeps that check.
add_compile_options(-Wno-unused-private-field)

# Package configurations for the header-only libraries (the system's own point at /usr/include).
set(web_cmake ${CMAKE_BINARY_DIR}/web-cmake)
foreach(pkg_target IN ITEMS "nlohmann_json;nlohmann_json::nlohmann_json" "CLI11;CLI11::CLI11")
  list(GET pkg_target 0 pkg)
  list(GET pkg_target 1 target)
  file(WRITE ${web_cmake}/${pkg}/${pkg}Config.cmake
       "if(NOT TARGET ${target})\n  add_library(${target} INTERFACE IMPORTED)\nendif()\n")
  set(${pkg}_DIR ${web_cmake}/${pkg} CACHE PATH "" FORCE)
endforeach()
