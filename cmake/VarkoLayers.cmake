# The layer order of the libraries: the one place that says which folder may
# use which. The build links each library to exactly the folders listed for
# it, the tests, benchmarks and fuzz targets find the libraries here, and
# the layering check (VarkoCheckLayers.cmake) holds every #include to it.
# Read by CMakeLists.txt and by scripts run with cmake -P.

# The libraries, lowest first; a library uses only folders before it.
set(VARKO_LAYERS base bodymap model widgets graphics drawing scene glwidgets app)

# For each library, the folders below it that it uses (its own is implied).
set(VARKO_USES_base)
set(VARKO_USES_bodymap  base)
set(VARKO_USES_model    base bodymap)
set(VARKO_USES_widgets  base)
set(VARKO_USES_graphics base)
set(VARKO_USES_drawing  base bodymap model graphics)
set(VARKO_USES_scene    base bodymap model graphics drawing)
set(VARKO_USES_glwidgets base bodymap model widgets graphics drawing scene)
set(VARKO_USES_app      base bodymap model widgets graphics drawing scene glwidgets)

# System headers a library may not include, by the prefix of their path:
# the data libraries know no X, Xt, Motif or OpenGL, the widgets no OpenGL,
# the OpenGL libraries no X, Xt or Motif (GLX comes through GL/glx.h; the
# Motif widgets that hold a GL view are glwidgets/).
# The tests of a library (tests/<library>/) keep to the same list.
set(VARKO_X_HEADERS X11/ Xm/ Mrm/)
set(VARKO_TOOLKIT_HEADERS ${VARKO_X_HEADERS} GL/)
set(VARKO_FORBIDS_base     ${VARKO_TOOLKIT_HEADERS})
set(VARKO_FORBIDS_bodymap  ${VARKO_TOOLKIT_HEADERS})
set(VARKO_FORBIDS_model    ${VARKO_TOOLKIT_HEADERS})
set(VARKO_FORBIDS_widgets  GL/)
set(VARKO_FORBIDS_graphics ${VARKO_X_HEADERS})
set(VARKO_FORBIDS_drawing  ${VARKO_X_HEADERS})
set(VARKO_FORBIDS_scene    ${VARKO_X_HEADERS})

# The top-level folders that are no library. tests, bench and fuzz are
# checked against the layers (see VarkoCheckLayers.cmake); scripts and
# examples hold no library code, build holds build trees with generated
# sources. Any other top-level folder holding C++ sources must be in
# VARKO_LAYERS, or configuring stops (varko_layer_unlisted_folders).
set(VARKO_NON_LIBRARY_FOLDERS tests bench fuzz scripts examples build)

# The endings of the C++ files the checks read: sources, headers and the
# files headers pull in (inline parts, template bodies, generated tables).
set(VARKO_CXX_PATTERNS *.h *.hh *.hpp *.hxx *.h++ *.inl *.ipp *.tcc *.tpp *.txx *.inc
                       *.c *.cc *.cpp *.cxx *.c++ *.ixx *.cppm)

# Test helpers outside tests/<library>/, with the libraries each uses. A
# test (or helper) may include a helper whose libraries it may use itself.
set(VARKO_TEST_HELPERS tests/support tests/support/gui tests/driver)
set(VARKO_USES_tests/support base)
set(VARKO_USES_tests/support/gui base widgets)
# Helpers the tests of a library may include beyond those within its
# libraries: the OpenGL libraries' tests draw on a real X server through
# the GUI test harness, which stands on widgets/ (the libraries do not).
set(VARKO_TEST_EXTRA_HELPERS_graphics tests/support/gui)
set(VARKO_TEST_EXTRA_HELPERS_drawing  tests/support/gui)
set(VARKO_TEST_EXTRA_HELPERS_scene    tests/support/gui)
set(VARKO_USES_tests/driver base bodymap model widgets graphics drawing scene glwidgets app)

# varko_layer_check_order(): stops when a library uses one that does not
# come before it, so that the table can never describe a circle.
function(varko_layer_check_order)
  set(seen)
  foreach(layer ${VARKO_LAYERS})
    foreach(used ${VARKO_USES_${layer}})
      if(NOT used IN_LIST seen)
        message(FATAL_ERROR "Layer table: ${layer} uses ${used}, which does not come before it")
      endif()
    endforeach()
    list(APPEND seen ${layer})
  endforeach()
endfunction()
varko_layer_check_order()

# varko_layer_unlisted_folders(<root> <binary-dir> <out> [CONFIGURE_DEPENDS]):
# sets out to the top-level folders of root (hidden ones and the build tree
# binary-dir left out) that hold C++ sources at any depth but are neither
# in VARKO_LAYERS nor in VARKO_NON_LIBRARY_FOLDERS; "." stands for sources
# lying at the top of root itself. With CONFIGURE_DEPENDS a project build
# looks again whenever the top-level listing or such a folder changes.
function(varko_layer_unlisted_folders root binary_dir out)
  set(depends)
  if(ARGV3 STREQUAL "CONFIGURE_DEPENDS")
    set(depends CONFIGURE_DEPENDS)
  endif()
  set(skip "")
  if(binary_dir)
    file(RELATIVE_PATH inside ${root} ${binary_dir})
    if(NOT inside MATCHES "^\\.\\.")
      string(REGEX REPLACE "/.*" "" skip "${inside}")
    endif()
  endif()
  set(unlisted)
  set(patterns)
  foreach(pattern ${VARKO_CXX_PATTERNS})
    list(APPEND patterns ${root}/${pattern})
  endforeach()
  file(GLOB top_sources ${depends} ${patterns})
  if(top_sources)
    list(APPEND unlisted .)
  endif()
  file(GLOB entries ${depends} LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  foreach(entry ${entries})
    if(NOT IS_DIRECTORY ${root}/${entry} OR entry MATCHES "^\\." OR entry STREQUAL skip
       OR entry IN_LIST VARKO_LAYERS OR entry IN_LIST VARKO_NON_LIBRARY_FOLDERS)
      continue()
    endif()
    set(patterns)
    foreach(pattern ${VARKO_CXX_PATTERNS})
      list(APPEND patterns ${root}/${entry}/${pattern})
    endforeach()
    file(GLOB_RECURSE sources ${depends} ${patterns})
    if(sources)
      list(APPEND unlisted ${entry})
    endif()
  endforeach()
  set(${out} "${unlisted}" PARENT_SCOPE)
endfunction()
