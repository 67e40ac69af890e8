# `make package`: a .deb of what `cmake --install` installs (from the packaged build, which puts
# the program in /usr/games), its library dependencies worked out by dpkg-shlibdeps from the
# program, plus what it and SDL open at run time by name: the DejaVu fonts, the EGL and GL
# dispatch libraries and a driver behind them. app/package-test.sh checks the result.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME throwrun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The changelog's newest entry is the package's version: a release bumps both.
file(STRINGS ${PROJECT_SOURCE_DIR}/app/share/changelog THROWRUN_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT THROWRUN_CHANGELOG_TOP MATCHES "^throwrun \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "app/share/changelog starts with \"${THROWRUN_CHANGELOG_TOP}\": its newest "
                      "entry must be the project's version, ${PROJECT_VERSION}")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D throwing game: run down an obstacle track and throw")
# Debian's description lines: at most 80 characters each.
set(CPACK_PACKAGE_DESCRIPTION "A single-player 3D throwing game. A runner carries an object down
an obstacle track; gates raise or lower its energy, and at the end it throws
the object across numbered multiplier zones for coins.")
set(CPACK_PACKAGE_CONTACT
    "Throwrun maintainers <maintainers@users.noreply.c-seed-9cec99fd.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1, libgl1, libegl-mesa0 | libegl-vendor")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Only the game: the test and benchmark targets install nothing, and CMake's own components
# would otherwise all be packed.
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
