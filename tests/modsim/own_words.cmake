# The simulated module keeps its own protocol strings: none of its sources may
# include the tool's link/ headers, or both sides of the line could agree on a
# typo by construction. Run with -DSOURCE_DIR=<project source>.
file(GLOB sources ${SOURCE_DIR}/tools/modsim/*.cpp ${SOURCE_DIR}/tools/modsim/*.h)
if(NOT sources)
  message(FATAL_ERROR "no sources of the simulated module under ${SOURCE_DIR}/tools/modsim")
endif()
foreach(source ${sources})
  file(STRINGS ${source} borrowed REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](link|mms|serial|ui|app)/")
  if(borrowed)
    message(FATAL_ERROR "${source} takes the tool's own code or strings: ${borrowed}")
  endif()
endforeach()
