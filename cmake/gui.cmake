# The Qt side: the look, the panel and tour widgets and the tray application, built as a shared
# module that the executable loads only when it needs a picture or the application: the command
# line never pays for loading Qt. The core libraries above never link it.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg DBus)
file(GLOB gui_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/look/*.cpp ${CMAKE_SOURCE_DIR}/src/panel/*.cpp ${CMAKE_SOURCE_DIR}/src/tour/*.cpp
  ${CMAKE_SOURCE_DIR}/src/gui/*.cpp ${CMAKE_SOURCE_DIR}/src/gui/*.qrc)
add_library(tavlin_gui SHARED ${gui_sources})
set_target_properties(tavlin_gui PROPERTIES AUTOMOC ON AUTORCC ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(tavlin_gui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tavlin_gui PUBLIC tavlin_app Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::DBus)

# Developer tool: pictures of the shared controls, the doll, the icons and the symbols at scale 2.
add_executable(tavlin_look ${CMAKE_SOURCE_DIR}/tools/look_gallery.cpp)
target_link_libraries(tavlin_look PRIVATE tavlin_gui)
