# The Qt side: panel and tour widgets, drawing and the tray application. The core libraries above
# never link it, so the command line works without a display.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg DBus)
file(GLOB gui_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/panel/*.cpp ${CMAKE_SOURCE_DIR}/src/tour/*.cpp
  ${CMAKE_SOURCE_DIR}/src/gui/*.cpp ${CMAKE_SOURCE_DIR}/src/gui/*.qrc)
add_library(tavlin_gui STATIC ${gui_sources})
target_include_directories(tavlin_gui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tavlin_gui PUBLIC tavlin_app Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::DBus)

# Developer tool: pictures of the shared controls, the doll, the icons and the symbols at scale 2.
add_executable(tavlin_look ${CMAKE_SOURCE_DIR}/tools/look_gallery.cpp)
target_link_libraries(tavlin_look PRIVATE tavlin_gui)
