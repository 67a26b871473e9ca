# Helpers that keep each folder's CMakeLists.txt to a line or two.
# Sources are globbed so that adding a class is adding its two files.

# varko_library(<name> [DEPS <lib>...] [PUBLIC_LIBS <target>...])
#   One static library per folder, named varko_<name>, from every .cpp in it.
function(varko_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    set(scope PUBLIC)
    add_library(varko_${name} STATIC ${sources})
  else()
    # A folder whose classes are all templates or inline.
    set(scope INTERFACE)
    add_library(varko_${name} INTERFACE)
  endif()
  target_include_directories(varko_${name} ${scope} ${CMAKE_SOURCE_DIR})
  foreach(dep ${ARG_DEPS})
    target_link_libraries(varko_${name} ${scope} varko_${dep})
  endforeach()
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(varko_${name} ${scope} ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# varko_tests(<folder> LIBS <lib>... [GUI])
#   One GoogleTest program and one CTest test per tests/<folder>/*.cpp.
#   GUI tests need the X server that the test command starts; they take
#   a shared lock because XTest input is global to a display, and link the
#   GUI test harness (tests/support/gui).
function(varko_tests folder)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    set(exe ${folder}_${stem})
    add_executable(${exe} ${file})
    target_link_libraries(${exe} PRIVATE varko_test_support
                          ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES
      ENVIRONMENT "${VARKO_TEST_ENV}"
      TIMEOUT 300)
    if(ARG_GUI OR stem MATCHES "GuiTest$")
      set_tests_properties(${exe} PROPERTIES RESOURCE_LOCK x11display LABELS gui
        ENVIRONMENT "${VARKO_GUI_TEST_ENV}")
      target_link_libraries(${exe} PRIVATE varko_gui_test_support)
    endif()
  endforeach()
endfunction()
