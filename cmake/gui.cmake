# The Qt side: the look, the panel and tour widgets and the tray application, built as a shared
# module that the executable loads only when it needs a picture or the application: the command
# line never pays for loading Qt. The core libraries above never link it.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg DBus)
# Headers are listed too, so that moc sees every Q_OBJECT.
set(gui_folders look panel tour gui)
list(TRANSFORM gui_folders PREPEND ${CMAKE_SOURCE_DIR}/src/)
set(gui_patterns ${gui_folders})
list(TRANSFORM gui_patterns APPEND /*.cpp OUTPUT_VARIABLE gui_cpp)
list(TRANSFORM gui_patterns APPEND /*.h OUTPUT_VARIABLE gui_h)
file(GLOB gui_sources CONFIGURE_DEPENDS ${gui_cpp} ${gui_h})
add_library(tavlin_gui SHARED ${gui_sources})
set_target_properties(tavlin_gui PROPERTIES AUTOMOC ON AUTORCC ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(tavlin_gui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tavlin_gui PUBLIC tavlin_app Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::DBus)

# Developer tool: pictures of the shared controls, the doll, the icons and the symbols at scale 2.
add_executable(tavlin_look ${CMAKE_SOURCE_DIR}/tools/look_gallery.cpp)
target_link_libraries(tavlin_look PRIVATE tavlin_gui)
