# Link settings of the WebAssembly executable. Without a window it is the headless sim for node
# (the host's files as they are); with one it is the page's program, written with index.html
# into the site folder, which any static file server can host.
target_link_options(throwrun PRIVATE -fexceptions -sALLOW_MEMORY_GROWTH=1)
if(NOT THROWRUN_WINDOW)
  target_link_options(throwrun PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
else()
  set(site ${CMAKE_BINARY_DIR}/site)
  set(font /usr/share/fonts/truetype/dejavu)
  set_target_properties(throwrun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site}
                        LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pre.js)
  # The renderer's fonts at the path it opens on the desktop; progress in IndexedDB (pre.js).
  target_link_options(throwrun PRIVATE -sENVIRONMENT=web -lidbfs.js
    "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/pre.js"
    "SHELL:--preload-file ${font}/DejaVuSans.ttf@${font}/DejaVuSans.ttf"
    "SHELL:--preload-file ${font}/DejaVuSans-Bold.ttf@${font}/DejaVuSans-Bold.ttf")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${site}/index.html COPYONLY)
endif()
