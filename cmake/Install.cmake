# What `cmake --install` and the package put on a machine: the program, its manual page, the
# Prometheus examples and, with the window, the desktop entry, the icons, the AppStream metainfo
# and the systemd user unit of the monitor.
set(INCUBATOR_SYSTEMD_USER_UNIT_DIR lib/systemd/user CACHE STRING
    "Where the monitor's systemd user unit goes, relative to the install prefix")
# No web page yet: empty leaves the homepage and the published screenshot out of the metainfo
# and the package, rather than naming a site the project does not own.
set(INCUBATOR_HOMEPAGE "" CACHE STRING
    "The project's web page, named in the AppStream metainfo and the package (empty: none)")
set(INCUBATOR_SCREENSHOT_URL "" CACHE STRING
    "Where the metainfo's screenshot is published, a copy of docs/screenshot.png (empty: none)")

set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS incubator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page, compressed as Debian keeps manual pages.
configure_file(packaging/incubator.1.in ${packaging_out}/incubator.1 @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${packaging_out}/incubator.1.gz
  COMMAND ${GZIP} -9 -n -c ${packaging_out}/incubator.1 > ${packaging_out}/incubator.1.gz
  DEPENDS ${packaging_out}/incubator.1
  COMMENT "Compressing the manual page")
add_custom_target(incubator_manual ALL DEPENDS ${packaging_out}/incubator.1.gz)
install(FILES ${packaging_out}/incubator.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# For a hatchery that watches its boxes from one Prometheus: the alert rules and a scrape
# configuration to copy from (the README's "Many boxes: Prometheus").
install(FILES packaging/prometheus/incubator-alerts.yml packaging/prometheus/prometheus-incubators.yml
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(INCUBATOR_BUILD_GUI)
  # The metainfo's web links, each only when there is one to name.
  set(INCUBATOR_METAINFO_LINKS "")
  if(INCUBATOR_HOMEPAGE)
    string(APPEND INCUBATOR_METAINFO_LINKS
           "  <url type=\"homepage\">${INCUBATOR_HOMEPAGE}</url>\n")
  endif()
  set(INCUBATOR_METAINFO_SCREENSHOTS "")
  if(INCUBATOR_SCREENSHOT_URL)
    string(CONCAT INCUBATOR_METAINFO_SCREENSHOTS
           "  <screenshots>\n"
           "    <screenshot type=\"default\">\n"
           "      <caption>The window receiving from the built-in simulated controller</caption>\n"
           "      <image>${INCUBATOR_SCREENSHOT_URL}</image>\n"
           "    </screenshot>\n"
           "  </screenshots>\n")
  endif()
  configure_file(packaging/incubator.desktop.in ${packaging_out}/${INCUBATOR_APP_ID}.desktop @ONLY)
  # The developer's id is the app id's reverse-DNS domain (local.incubator).
  string(REGEX REPLACE "\\.[^.]*$" "" INCUBATOR_DEVELOPER_ID "${INCUBATOR_APP_ID}")
  configure_file(packaging/incubator.metainfo.xml.in
                 ${packaging_out}/${INCUBATOR_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${packaging_out}/${INCUBATOR_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_out}/${INCUBATOR_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${INCUBATOR_ICON_SVG} RENAME ${INCUBATOR_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY ${INCUBATOR_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

  # The unit names the program by its full path, known only at install time: `--prefix` and
  # the package choose the prefix then. Each destination gets its own copy to install from.
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(unit_bindir "${CMAKE_INSTALL_BINDIR}")
  else()
    set(unit_bindir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  endif()
  install(CODE "
    set(bindir \"${unit_bindir}\")
    string(SHA1 destination \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}\")
    foreach(name incubator-monitor.service incubator-monitor@.service)
      set(unit \"${packaging_out}/unit-\${destination}/\${name}\")
      configure_file(\"${PROJECT_SOURCE_DIR}/packaging/\${name}.in\" \"\${unit}\" @ONLY)
      file(INSTALL \"\${unit}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${INCUBATOR_SYSTEMD_USER_UNIT_DIR}\")
    endforeach()
  ")
endif()
