# zarn_add_area(<target> <folder>... [DEPENDS <targets>...] [PRIVATE_DEPENDS <targets>...])
# One static library per area of the code: every .cpp in the named folders (paths relative to
# the project root). A new source file in one of those folders joins its area's library when
# CMake next configures.
function(zarn_add_area target)
  cmake_parse_arguments(PARSE_ARGV 1 AREA "" "" "DEPENDS;PRIVATE_DEPENDS")
  set(sources "")
  foreach(folder IN LISTS AREA_UNPARSED_ARGUMENTS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(SORT sources)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${AREA_DEPENDS} PRIVATE ${AREA_PRIVATE_DEPENDS})
endfunction()
