# What `cmake --install` puts in place: the program and its window module, its desktop entry,
# its icon in the hicolor sizes (painted by the program's own icon code at build time), the
# AppStream metainfo, the manual page throwrun(6) (made from the program's own --help), the bash
# completion, and in the documentation folder the README, the copyright notices and the
# changelog.
set(THROWRUN_APP_ID net.throwrun.Throwrun)

add_executable(throwrun_icon icon_tool.cpp)
target_link_libraries(throwrun_icon PRIVATE tr_app tr_render_gl)
set(THROWRUN_ICON_SIZES 16 24 32 48 64 128 256 512)
set(THROWRUN_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(THROWRUN_ICON_FILES)
foreach(size ${THROWRUN_ICON_SIZES})
  list(APPEND THROWRUN_ICON_FILES ${THROWRUN_ICON_DIR}/${size}x${size}/apps/${THROWRUN_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${THROWRUN_ICON_FILES}
  COMMAND throwrun_icon ${THROWRUN_ICON_DIR} ${THROWRUN_APP_ID}
  DEPENDS throwrun_icon
  COMMENT "Painting the icon")
add_custom_target(throwrun_icons ALL DEPENDS ${THROWRUN_ICON_FILES})

configure_file(share/${THROWRUN_APP_ID}.metainfo.xml ${CMAKE_CURRENT_BINARY_DIR}/${THROWRUN_APP_ID}.metainfo.xml @ONLY)

# The manual page and the changelog, gzipped as Debian ships them (-n: no name or time inside,
# so the same sources give the same files).
find_program(THROWRUN_HELP2MAN help2man)
if(NOT THROWRUN_HELP2MAN)
  message(FATAL_ERROR "The manual page needs help2man (scripts/setup.sh installs it)")
endif()
set(THROWRUN_SHARE ${CMAKE_CURRENT_SOURCE_DIR}/share)
set(THROWRUN_MANUAL ${CMAKE_CURRENT_BINARY_DIR}/throwrun.6.gz)
set(THROWRUN_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${THROWRUN_MANUAL}
  COMMAND sh ${THROWRUN_SHARE}/make-manual.sh $<TARGET_FILE:throwrun> ${PROJECT_VERSION}
          ${THROWRUN_MANUAL}
  DEPENDS throwrun ${THROWRUN_SHARE}/make-manual.sh ${THROWRUN_SHARE}/manual-commands.py
          ${THROWRUN_SHARE}/throwrun.h2m ${THROWRUN_SHARE}/changelog
  COMMENT "Making the manual page throwrun(6)" VERBATIM)
add_custom_command(OUTPUT ${THROWRUN_CHANGELOG}
  COMMAND sh -c "gzip -9n -c '${THROWRUN_SHARE}/changelog' > '${THROWRUN_CHANGELOG}'"
  DEPENDS ${THROWRUN_SHARE}/changelog VERBATIM)
add_custom_target(throwrun_docs ALL DEPENDS ${THROWRUN_MANUAL} ${THROWRUN_CHANGELOG})

install(TARGETS throwrun RUNTIME DESTINATION ${THROWRUN_INSTALL_BINDIR})
if(TARGET throwrun_window)
  install(TARGETS throwrun_window LIBRARY DESTINATION ${THROWRUN_INSTALL_MODULEDIR})
endif()
install(FILES ${THROWRUN_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES share/throwrun.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME throwrun)
install(FILES share/copyright ${THROWRUN_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES share/${THROWRUN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${THROWRUN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${THROWRUN_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
