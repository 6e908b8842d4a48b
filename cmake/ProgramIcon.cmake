# The program's icon: one drawing, resources/icons/incubator.svg. The PNG sizes are rendered from
# it at build time; the program carries them for its window and its tray icon, and the install
# puts the drawing and the PNGs into the hicolor theme under the application id.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(INCUBATOR_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/incubator.svg)
set(INCUBATOR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(INCUBATOR_ICON_DIR ${PROJECT_BINARY_DIR}/icons/hicolor)

set(icon_pngs)
foreach(size ${INCUBATOR_ICON_SIZES})
  set(png ${INCUBATOR_ICON_DIR}/${size}x${size}/apps/${INCUBATOR_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${INCUBATOR_ICON_DIR}/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio
            --output ${png} ${INCUBATOR_ICON_SVG}
    DEPENDS ${INCUBATOR_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()

# Inside the program as :/icon/<size>x<size>/apps/<id>.png.
qt_add_resources(incubator_gui program_icon
  PREFIX /icon
  BASE ${INCUBATOR_ICON_DIR}
  FILES ${icon_pngs})
