# Link settings of the WebAssembly executable. Without a window it is the headless sim for node
# (the host's files as they are); with one it is the page's program, written with index.html
# into the site folder, which any static file server can host.
target_link_options(throwrun PRIVATE -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
if(NOT THROWRUN_WINDOW)
  target_link_options(throwrun PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
else()
  set(site ${CMAKE_BINARY_DIR}/site)
  set(font /usr/share/fonts/truetype/dejavu)
  # The desktop's fonts cut down to the characters of web/font-unicodes.txt (each drawn exactly
  # as by the full font, which the script checks): they were 40 % of the download.
  find_program(THROWRUN_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT THROWRUN_FONT_PYTHON)
    message(FATAL_ERROR "The page's fonts need /usr/bin/python3 with fontTools (web/setup.sh)")
  endif()
  set(fonts ${CMAKE_BINARY_DIR}/fonts)
  set(page_fonts ${fonts}/DejaVuSans.ttf ${fonts}/DejaVuSans-Bold.ttf)
  add_custom_command(OUTPUT ${page_fonts}
    COMMAND ${THROWRUN_FONT_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/subset-fonts.py
            ${CMAKE_CURRENT_LIST_DIR}/font-unicodes.txt ${fonts}
            ${font}/DejaVuSans.ttf ${font}/DejaVuSans-Bold.ttf
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/subset-fonts.py ${CMAKE_CURRENT_LIST_DIR}/font-unicodes.txt
            ${font}/DejaVuSans.ttf ${font}/DejaVuSans-Bold.ttf
    COMMENT "Cutting the page's fonts down to the game's characters" VERBATIM)
  add_custom_target(throwrun_page_fonts DEPENDS ${page_fonts})
  add_dependencies(throwrun throwrun_page_fonts)
  set_target_properties(throwrun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site}
                        LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/pre.js;${page_fonts}")
  # The fonts at the path the renderer opens on the desktop; progress in IndexedDB (pre.js).
  target_link_options(throwrun PRIVATE -sENVIRONMENT=web -lidbfs.js
    "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/pre.js"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${font}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${font}/DejaVuSans-Bold.ttf")
  # The notices of what the page carries: the game's, and those of Bullet, SDL2, FreeType and
  # the fonts compiled or packed into it.
  configure_file(${PROJECT_SOURCE_DIR}/app/share/copyright ${site}/copyright.txt COPYONLY)

  # The page's icons, painted by the program's icon code (a node build of the icon tool).
  add_executable(throwrun_icon ${PROJECT_SOURCE_DIR}/app/icon_tool.cpp)
  target_link_libraries(throwrun_icon PRIVATE tr_app tr_render_gl)
  target_link_options(throwrun_icon PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  set(page_icons ${site}/favicon.png ${site}/icon-192.png ${site}/icon-512.png
                 ${site}/icon-maskable-512.png ${site}/apple-touch-icon.png)
  add_custom_command(OUTPUT ${page_icons}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --no-experimental-fetch
            $<TARGET_FILE:throwrun_icon> --web ${site}
    DEPENDS throwrun_icon COMMENT "Painting the page's icons" VERBATIM)

  # The release: the page and its service worker name the release (a hash of its files) and
  # its files' sizes; every file gets .gz and .br copies for servers that send them as they are.
  set(page_sources ${CMAKE_CURRENT_LIST_DIR}/index.html ${CMAKE_CURRENT_LIST_DIR}/sw.js
                   ${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest)
  add_custom_command(OUTPUT ${site}/sw.js ${site}/index.html ${site}/manifest.webmanifest
    COMMAND ${THROWRUN_FONT_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make-site.py
            ${CMAKE_CURRENT_LIST_DIR} ${site}
    DEPENDS throwrun ${page_icons} ${page_sources} ${CMAKE_CURRENT_LIST_DIR}/make-site.py
    COMMENT "Writing the release's page, service worker and compressed copies" VERBATIM)
  add_custom_target(throwrun_site ALL DEPENDS ${site}/sw.js)
endif()
