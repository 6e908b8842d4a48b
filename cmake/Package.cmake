# `make package`: a Debian package of what cmake/Install.cmake installs, under /usr. Its
# library dependencies come from the program's own links (dpkg-shlibdeps); the packages below
# are those the program needs at run time to look right, which no link names.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME incubator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The incubator developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion program for an egg-incubator controller")
set(CPACK_PACKAGE_DESCRIPTION
    "Listens to an incubator controller board on a serial line: shows the temperatures, the\n"
    "humidity and the controller outputs, keeps every reading in a log and in daily files,\n"
    "draws them as curves and raises alarms when a value leaves its band. The window is in\n"
    "Russian. `incubator monitor` does the same without a window, as a systemd user service.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# Installed under /usr with DESTDIR, so that paths written at install time (the unit's) name
# /usr and not the staging directory.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
if(INCUBATOR_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${INCUBATOR_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(INCUBATOR_BUILD_GUI)
  # Qt's own dialogs and buttons in Russian; a font with Cyrillic where the system has none.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-core")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()
include(CPack)
