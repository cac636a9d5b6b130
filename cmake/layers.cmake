# One library per source folder, and the build keeps the layers pointing one way: a folder sees its
# own headers and those of the libraries it links, nothing above it. Its include folder is a
# staging folder in the build tree holding one symbolic link, to the source folder, so includes
# keep their "folder/file.h" form and a header of a higher layer is simply not found. The folders
# below come through the include folders that the linked layers hand on, so what a layer may
# include is exactly what it links.
#
#   tavlin_layer(<target> <folder> <linked library>... [EXCLUDE <file in the folder>...])
#
# A file left out (the GUI module's entry point) is built by a target of its own. Headers are
# listed with the sources so that AUTOMOC, where a caller turns it on, sees every Q_OBJECT.
function(tavlin_layer name folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "EXCLUDE")
  set(source_folder ${CMAKE_SOURCE_DIR}/src/${folder})
  set(stage ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ${source_folder} ${stage}/${folder} SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS ${source_folder}/*.cpp)
  foreach(excluded ${layer_EXCLUDE})
    list(REMOVE_ITEM sources ${source_folder}/${excluded})
  endforeach()
  if(sources)
    file(GLOB headers CONFIGURE_DEPENDS ${source_folder}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${stage})
    target_link_libraries(${name} PUBLIC ${layer_UNPARSED_ARGUMENTS} PRIVATE tavlin_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${stage})
    target_link_libraries(${name} INTERFACE ${layer_UNPARSED_ARGUMENTS})
  endif()
endfunction()
