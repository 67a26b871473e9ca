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

# varko_tests(<folder> [LIBS <lib>...] [GUI] [ALONE <file stem>...])
#   One CTest test per tests/<folder>/*.cpp, named <folder>_<file stem>.
#   The files of a folder are built into one GoogleTest program,
#   <folder>_Tests (the GUI tests into <folder>_GuiTests), in batches of a
#   few files per compile (a unity build), linked to varko_<folder> (and
#   so to what it uses) and to LIBS, with the shared precompiled header of
#   tests/CMakeLists.txt. Compiling each file on its own parsed and
#   instantiated the same headers three hundred times over and linked as
#   many programs, most of what the tests cost to build. Each file's test
#   runs the program through a hard link named after the file, which runs
#   only that file's tests (tests/support/TestMain.cpp): a test file still
#   runs, passes and fails on its own, and build/<tree>/tests/<folder>_<stem>
#   is the program to start by hand. A file that replaces functions for
#   the whole program (extern "C" definitions, operator new or delete), and
#   each file named with ALONE, gets a program of its own. Two files of a
#   folder share a program and may share a compile: what a test file
#   defines for itself belongs in an anonymous namespace, under a name no
#   other file of the folder gives its own helpers.
#   GUI tests (files whose name ends in GuiTest, or all with GUI) each run
#   on an X server of their own, started for them by scripts/with-xvfb.sh,
#   so that they can run side by side (XTest input is global to a
#   display); they link the GUI test harness (tests/support/gui). With
#   VARKO_VALGRIND each test runs its program under valgrind.
#   varko_test_program(<test> <var>) names the program that holds a test.
function(varko_tests folder)
  cmake_parse_arguments(ARG "GUI" "" "LIBS;ALONE" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  set(shared_files)
  set(shared_gui_files)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    set(gui OFF)
    if(ARG_GUI OR stem MATCHES "GuiTest$")
      set(gui ON)
    endif()
    file(READ ${file} text)
    if(stem IN_LIST ARG_ALONE OR text MATCHES [[extern "C"|operator (new|delete)]])
      _varko_test_program(${folder}_${stem} ${folder} ${gui} "${file}" "${ARG_LIBS}")
    elseif(gui)
      list(APPEND shared_gui_files ${file})
    else()
      list(APPEND shared_files ${file})
    endif()
  endforeach()
  if(shared_files)
    _varko_test_program(${folder}_Tests ${folder} OFF "${shared_files}" "${ARG_LIBS}")
  endif()
  if(shared_gui_files)
    _varko_test_program(${folder}_GuiTests ${folder} ON "${shared_gui_files}" "${ARG_LIBS}")
  endif()
endfunction()

function(varko_test_program test var)
  get_property(program GLOBAL PROPERTY VARKO_TEST_PROGRAM_OF_${test})
  set(${var} ${program} PARENT_SCOPE)
endfunction()

# One test program of the files given and one CTest test per file.
function(_varko_test_program program folder gui files libs)
  if(gui)
    add_executable(${program} ${files} $<TARGET_OBJECTS:varko_sanitizer_defaults_gui>
                   $<TARGET_OBJECTS:varko_test_main>)
    target_link_libraries(${program} PRIVATE varko_gui_test_support)
  else()
    add_executable(${program} ${files} $<TARGET_OBJECTS:varko_sanitizer_defaults>
                   $<TARGET_OBJECTS:varko_test_main>)
  endif()
  target_link_libraries(${program} PRIVATE varko_test_support varko_${folder}
                        ${libs} GTest::gtest GTest::gmock)
  target_compile_options(${program} PRIVATE ${VARKO_TEST_PROGRAM_OPTIONS})
  # A position-dependent program: a position-independent one spends a
  # third of a sanitized test's start (each test starts its folder's whole
  # program) applying half a million relocations of its own.
  target_link_options(${program} PRIVATE -no-pie)
  target_precompile_headers(${program} REUSE_FROM varko_test_pch)
  list(LENGTH files count)
  if(count GREATER 1)
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${VARKO_TEST_UNITY_BATCH})
  endif()

  set(links)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    set(test ${folder}_${stem})
    set_property(GLOBAL PROPERTY VARKO_TEST_PROGRAM_OF_${test} ${program})
    set(path ${CMAKE_CURRENT_BINARY_DIR}/${test})
    if(NOT test STREQUAL program)
      list(APPEND links ${path})
    endif()
    set(with_display)
    if(gui)
      set(with_display ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh)
    endif()
    if(VARKO_VALGRIND)
      add_test(NAME ${test} COMMAND ${with_display} valgrind -q --error-exitcode=99 --leak-check=full
               --num-callers=40 --suppressions=${CMAKE_SOURCE_DIR}/tests/valgrind.supp ${path})
      # llvmpipe draws in the calling thread (LP_NUM_THREADS=0): a driver
      # report then shows the call of ours that caused it, which is what
      # the suppressions name; from the driver's worker threads it would
      # show driver frames only. valgrind runs one thread at a time anyway.
      # Mesa's shader disk cache is off: with a cold cache its writer
      # thread stores the freshly compiled shaders and reads their
      # uninitialised padding, reports with only driver frames that come
      # and go with the state of ~/.cache.
      set_tests_properties(${test} PROPERTIES ENVIRONMENT
                           "${VARKO_TEST_ENV};LP_NUM_THREADS=0;MESA_SHADER_CACHE_DISABLE=true"
                           TIMEOUT 1800)
    else()
      add_test(NAME ${test} COMMAND ${with_display} ${path})
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${VARKO_TEST_ENV}" TIMEOUT 300)
    endif()
    if(gui)
      set_tests_properties(${test} PROPERTIES LABELS gui)
    endif()
  endforeach()
  if(links)
    string(REPLACE ";" "|" links "${links}")
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DLINKS=${links}
              -P ${CMAKE_SOURCE_DIR}/cmake/VarkoTestLinks.cmake
      VERBATIM)
  endif()
endfunction()
