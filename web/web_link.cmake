# Link settings of the WebAssembly executable. Without a window it is the headless sim for node
# (the host's files as they are); with one it is the page's program (see web/shell.html).
target_link_options(throwrun PRIVATE -fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
if(NOT THROWRUN_WINDOW)
  target_link_options(throwrun PRIVATE -sENVIRONMENT=node -sNODERAWFS=1)
endif()
