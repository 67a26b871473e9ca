# Helpers that keep each folder's CMakeLists.txt to a line or two.
# Sources are globbed so that adding a class is adding its two files.

# varko_library(<name> [DEPS <lib>...] [PUBLIC_LIBS <target>...])
#   One static library per folder, named varko_<name>, from every .cpp in it
#   but main.cpp (a program's entry point, built by the folder's own list),
#   linked to the folders the layer table (VarkoLayers.cmake) lists for it.
#   DEPS, when given, must name only those folders. The library depends on
#   the layering check (varko_layering), so building it runs the check.
function(varko_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  if(NOT name IN_LIST VARKO_LAYERS)
    message(FATAL_ERROR "${name} is not in the layer table of cmake/VarkoLayers.cmake")
  endif()
  foreach(dep ${ARG_DEPS})
    if(NOT dep IN_LIST VARKO_USES_${name})
      message(FATAL_ERROR "varko_${name} may not link varko_${dep}: the layer table "
                          "(cmake/VarkoLayers.cmake) lets ${name} use only: ${VARKO_USES_${name}}")
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A folder's main.cpp is a program's entry point, never the library's.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    set(scope PUBLIC)
    add_library(varko_${name} STATIC ${sources})
  else()
    # A folder whose classes are all templates or inline.
    set(scope INTERFACE)
    add_library(varko_${name} INTERFACE)
  endif()
  target_include_directories(varko_${name} ${scope} ${CMAKE_SOURCE_DIR})
  # Whatever a build makes, the includes are checked first.
  add_dependencies(varko_${name} varko_layering)
  foreach(dep ${VARKO_USES_${name}})
    target_link_libraries(varko_${name} ${scope} varko_${dep})
  endforeach()
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(varko_${name} ${scope} ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# varko_tests(<folder> [LIBS <lib>...] [GUI])
#   One GoogleTest program and one CTest test per tests/<folder>/*.cpp,
#   linked to varko_<folder> (and so to what it uses) and to LIBS, built
#   with the shared precompiled header of tests/CMakeLists.txt; with
#   VARKO_VALGRIND the test runs the program under valgrind.
#   GUI tests (files whose name ends in GuiTest, or all with GUI) each run
#   on an X server of their own, started for them by scripts/with-xvfb.sh:
#   XTest input is global to a display, and with a display each they can
#   run side by side. They link the GUI test harness (tests/support/gui).
function(varko_tests folder)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    set(exe ${folder}_${stem})
    set(gui OFF)
    if(ARG_GUI OR stem MATCHES "GuiTest$")
      set(gui ON)
    endif()
    set(with_display)
    if(gui)
      set(with_display ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh)
      add_executable(${exe} ${file} $<TARGET_OBJECTS:varko_sanitizer_defaults_gui>)
    else()
      add_executable(${exe} ${file} $<TARGET_OBJECTS:varko_sanitizer_defaults>)
    endif()
    target_link_libraries(${exe} PRIVATE varko_test_support varko_${folder}
                          ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_options(${exe} PRIVATE ${VARKO_TEST_PROGRAM_OPTIONS})
    target_precompile_headers(${exe} REUSE_FROM varko_test_pch)
    if(VARKO_VALGRIND)
      add_test(NAME ${exe} COMMAND ${with_display} valgrind -q --error-exitcode=99 --leak-check=full
               --num-callers=40 --suppressions=${CMAKE_SOURCE_DIR}/tests/valgrind.supp
               $<TARGET_FILE:${exe}>)
      # llvmpipe draws in the calling thread (LP_NUM_THREADS=0): a driver
      # report then shows the call of ours that caused it, which is what
      # the suppressions name; from the driver's worker threads it would
      # show driver frames only. valgrind runs one thread at a time anyway.
      # Mesa's shader disk cache is off: with a cold cache its writer
      # thread stores the freshly compiled shaders and reads their
      # uninitialised padding, reports with only driver frames that come
      # and go with the state of ~/.cache.
      set_tests_properties(${exe} PROPERTIES ENVIRONMENT
                           "${VARKO_TEST_ENV};LP_NUM_THREADS=0;MESA_SHADER_CACHE_DISABLE=true"
                           TIMEOUT 1800)
    else()
      add_test(NAME ${exe} COMMAND ${with_display} $<TARGET_FILE:${exe}>)
      set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${VARKO_TEST_ENV}" TIMEOUT 300)
    endif()
    if(gui)
      set_tests_properties(${exe} PROPERTIES LABELS gui)
      target_link_libraries(${exe} PRIVATE varko_gui_test_support)
    endif()
  endforeach()
endfunction()
