# What `cmake --install` puts in place: the program, its desktop entry, its icon in the hicolor
# sizes (painted by the program's own icon code at build time), the AppStream metainfo and the
# README.
include(GNUInstallDirs)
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

install(TARGETS throwrun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES share/${THROWRUN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${THROWRUN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${THROWRUN_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
