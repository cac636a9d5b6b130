# What puts tavlin in the desktop's application menu once installed: a desktop entry that names
# the installed program, and the doll as its icon in the hicolor theme, drawn at build time by the
# program's own painting code.
set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icon_root ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_files ${icon_root}/scalable/apps/tavlin.svg)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_root}/${size}x${size}/apps/tavlin.png)
  install(FILES ${icon_root}/${size}x${size}/apps/tavlin.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_root}/scalable/apps/tavlin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

add_executable(tavlin_icons ${CMAKE_SOURCE_DIR}/tools/app_icons.cpp)
target_link_libraries(tavlin_icons PRIVATE tavlin_controls tavlin_qt_text tavlin_warnings)
add_custom_command(OUTPUT ${icon_files}
  COMMAND tavlin_icons ${icon_root} ${icon_sizes}
  DEPENDS tavlin_icons VERBATIM COMMENT "Drawing the application icons")
add_custom_target(tavlin_icon_files ALL DEPENDS ${icon_files})

# The entry is written when installing, once the prefix is final (cmake --install --prefix may
# change it).
set(desktop_entry_template ${CMAKE_SOURCE_DIR}/data/tavlin.desktop.in)
configure_file(${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake.in ${CMAKE_BINARY_DIR}/desktop_entry.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/desktop_entry.cmake)
