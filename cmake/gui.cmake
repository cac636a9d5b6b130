# The Qt side: the look, the panel, the tour and the tray application. Their code is one static
# library that the tests link; the executable loads it as a shared module only when it needs a
# picture or the application, so the command line never pays for loading Qt. The core libraries
# above never link it.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg DBus Network)
# Headers are listed too, so that moc sees every Q_OBJECT.
set(gui_folders controls bridge panel tour gui)
list(TRANSFORM gui_folders PREPEND ${CMAKE_SOURCE_DIR}/src/)
set(gui_patterns ${gui_folders})
list(TRANSFORM gui_patterns APPEND /*.cpp OUTPUT_VARIABLE gui_cpp)
list(TRANSFORM gui_patterns APPEND /*.h OUTPUT_VARIABLE gui_h)
file(GLOB gui_sources CONFIGURE_DEPENDS ${gui_cpp} ${gui_h})
set(gui_entry ${CMAKE_SOURCE_DIR}/src/gui/module_entry.cpp)
list(REMOVE_ITEM gui_sources ${gui_entry})

add_library(tavlin_gui_code STATIC ${gui_sources})
set_target_properties(tavlin_gui_code PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(tavlin_gui_code PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tavlin_gui_code PUBLIC tavlin_app Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::DBus
  PRIVATE tavlin_warnings)
# Qt's headers take most of each file's compile time; parsed once per target instead.
set(TAVLIN_QT_PCH <QWidget> <QPainter> <QVBoxLayout> <QHBoxLayout> <QString> <QTimer> <QPointer>)
target_precompile_headers(tavlin_gui_code PRIVATE ${TAVLIN_QT_PCH})
# The About tab shows it.
target_compile_definitions(tavlin_gui_code PRIVATE TAVLIN_VERSION="${PROJECT_VERSION}")
# A later start of the tray application reaches the running copy through a local socket.
target_link_libraries(tavlin_gui_code PRIVATE Qt6::Network)

# The module: everything above plus the entry point, and only the entry point visible. Its copies
# of the core libraries stay its own, apart from the executable's.
set(gui_exports ${CMAKE_SOURCE_DIR}/cmake/gui_module.map)
add_library(tavlin_gui MODULE ${gui_entry})
set_target_properties(tavlin_gui PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${gui_exports})
target_link_libraries(tavlin_gui PRIVATE tavlin_gui_code tavlin_warnings)
target_link_options(tavlin_gui PRIVATE -Wl,--version-script=${gui_exports} -Wl,--no-undefined)

# Developer tool: pictures of the shared controls, the doll, the icons and the symbols at scale 2.
add_executable(tavlin_look ${CMAKE_SOURCE_DIR}/tools/look_gallery.cpp)
target_link_libraries(tavlin_look PRIVATE tavlin_gui_code tavlin_warnings)
