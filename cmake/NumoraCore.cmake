# The core: the drill's rules, the viewer's and the editor's, the files, and the text, number
# and GBK helpers, as one static library on QtCore alone. The program's build and the fuzz
# build both include this file, so there is one list of core sources.
# A widget header included in the core does not compile (tests/layering checks it).
set(NUMORA_CORE_DIRS base drill files tools)
set(NUMORA_CORE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(NUMORA_CORE_SOURCES)
foreach(dir ${NUMORA_CORE_DIRS})
  file(GLOB sources CONFIGURE_DEPENDS ${NUMORA_CORE_ROOT}/${dir}/*.cpp ${NUMORA_CORE_ROOT}/${dir}/*.h)
  list(APPEND NUMORA_CORE_SOURCES ${sources})
endforeach()
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(numora_core STATIC ${NUMORA_CORE_SOURCES})
set_target_properties(numora_core PROPERTIES AUTOMOC ON)
target_include_directories(numora_core PUBLIC ${NUMORA_CORE_ROOT})
target_compile_options(numora_core PRIVATE -Wall -Wextra)
target_link_libraries(numora_core PUBLIC Qt6::Core)
get_target_property(NUMORA_CORE_LINKS numora_core LINK_LIBRARIES)
if(NOT NUMORA_CORE_LINKS STREQUAL "Qt6::Core")
  message(FATAL_ERROR "numora_core must link Qt6::Core only, not ${NUMORA_CORE_LINKS}")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/numora_core_sources.txt
     CONTENT "$<JOIN:$<TARGET_PROPERTY:numora_core,SOURCES>,\n>\n")
