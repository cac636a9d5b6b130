# The Qt side, one library per folder as in the core (cmake/layers.cmake), each seeing only what it
# may: the controls Qt and common's plain text helpers, never the store; the bridge, which turns
# the store's change notices into one Qt signal, the core and Qt's core; the panel and the tour the
# controls, the bridge and the core (their views read the store and act through it), but not each
# other; gui, the composition root, everything. The tests link these libraries; the executable
# loads the module below only when it needs a picture or the application, so the command line
# never pays for loading Qt. The core libraries never link them.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg DBus Network)

# Qt's headers take most of each file's compile time; parsed once per target instead.
set(TAVLIN_QT_PCH <QWidget> <QPainter> <QVBoxLayout> <QHBoxLayout> <QString> <QTimer> <QPointer>)

# Text given to Qt says how it is encoded: no QString is made from char text, nor char text from a
# QString, unasked (controls/qt_text.h is the way across).
add_library(tavlin_qt_text INTERFACE)
target_compile_definitions(tavlin_qt_text INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)

# A layer of widgets: moc, Qt's headers parsed once, Qt's strict text.
function(tavlin_widget_layer name folder)
  tavlin_layer(${name} ${folder} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_precompile_headers(${name} PRIVATE ${TAVLIN_QT_PCH})
  target_link_libraries(${name} PRIVATE tavlin_qt_text)
endfunction()

tavlin_widget_layer(tavlin_controls controls tavlin_common Qt6::Widgets Qt6::Svg)
tavlin_layer(tavlin_bridge bridge tavlin_app Qt6::Core)
set_target_properties(tavlin_bridge PROPERTIES AUTOMOC ON)
target_link_libraries(tavlin_bridge PRIVATE tavlin_qt_text)
tavlin_widget_layer(tavlin_panel panel tavlin_controls tavlin_bridge)
# Where tavlin lives on the web, for the About tab's links: the packager's to set. A link whose
# address is empty is left out; one that is set must be a plain http or https address.
set(TAVLIN_AUTHOR_URL "" CACHE STRING "The author's profile on a code-hosting service (About tab)")
set(TAVLIN_MAKERS_URL "" CACHE STRING "The makers' organisation on that service (About tab)")
set(TAVLIN_SOURCE_URL "" CACHE STRING "The source repository (About tab)")
set(TAVLIN_HOMEPAGE_URL "" CACHE STRING "The web site (About tab)")
foreach(link TAVLIN_AUTHOR_URL TAVLIN_MAKERS_URL TAVLIN_SOURCE_URL TAVLIN_HOMEPAGE_URL)
  set(address "${${link}}")
  string(FIND "${address}" "\"" quote)
  string(FIND "${address}" "\\" backslash)
  if(NOT address STREQUAL "" AND (NOT address MATCHES "^https?://[^/?#]" OR address MATCHES "[ \t]"
                                  OR NOT quote EQUAL -1 OR NOT backslash EQUAL -1))
    message(FATAL_ERROR "${link} must be an http or https address without blanks or quotes, not '${address}'")
  endif()
  # Only the file that reads them is built again when they change.
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/panel/about_links.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "${link}=\"${address}\"")
endforeach()
# It needs no Qt: Qt's headers, parsed ahead with other definitions, stay out of it.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/panel/about_links.cpp PROPERTY SKIP_PRECOMPILE_HEADERS ON)
tavlin_widget_layer(tavlin_tour tour tavlin_controls tavlin_bridge)
tavlin_widget_layer(tavlin_gui_code gui tavlin_panel tavlin_tour Qt6::DBus EXCLUDE module_entry.cpp)
# A later start of the tray application reaches the running copy through a local socket.
target_link_libraries(tavlin_gui_code PRIVATE Qt6::Network)
# Whether an X11 tray is up is asked of the X server (libxcb, which Qt's own X11 support brings).
find_library(TAVLIN_XCB xcb REQUIRED)
target_link_libraries(tavlin_gui_code PRIVATE ${TAVLIN_XCB})
# The application says its version.
target_compile_definitions(tavlin_gui_code PRIVATE TAVLIN_VERSION="${PROJECT_VERSION}")

# The module: everything above plus the entry point, and only the entry point visible. Its copies
# of the core libraries stay its own, apart from the executable's. Nothing from the libraries is
# exported, also not a definition of the standard library's that a Qt library listed before them
# on the link line exports too.
set(gui_exports ${CMAKE_SOURCE_DIR}/cmake/gui_module.map)
add_library(tavlin_gui MODULE ${CMAKE_SOURCE_DIR}/src/gui/module_entry.cpp)
set_target_properties(tavlin_gui PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${gui_exports})
target_link_libraries(tavlin_gui PRIVATE tavlin_gui_code tavlin_qt_text tavlin_warnings)
target_link_options(tavlin_gui PRIVATE -Wl,--version-script=${gui_exports} -Wl,--exclude-libs,ALL -Wl,--no-undefined)

# Developer tool: pictures of the shared controls, the doll, the icons, the symbols and the logo
# strip at scale 2.
add_executable(tavlin_gallery ${CMAKE_SOURCE_DIR}/tools/controls_gallery.cpp)
target_link_libraries(tavlin_gallery PRIVATE tavlin_controls tavlin_tour tavlin_qt_text tavlin_warnings)
