# The layer order of the libraries: the one place that says which folder may
# use which. The build links each library to exactly the folders listed for
# it, the tests, benchmarks and fuzz targets find the libraries here, and
# the layering check (VarkoCheckLayers.cmake) holds every #include to it.
# Read by CMakeLists.txt and by scripts run with cmake -P.

# The libraries, lowest first; a library uses only folders before it.
set(VARKO_LAYERS base bodymap model widgets graphics drawing app)

# For each library, the folders below it that it uses (its own is implied).
set(VARKO_USES_base)
set(VARKO_USES_bodymap  base)
set(VARKO_USES_model    base bodymap)
set(VARKO_USES_widgets  base)
set(VARKO_USES_graphics base widgets)
set(VARKO_USES_drawing  base bodymap model widgets graphics)
set(VARKO_USES_app      base bodymap model widgets graphics drawing)

# Test helpers outside tests/<library>/, with the libraries each uses. A
# test (or helper) may include a helper whose libraries it may use itself.
set(VARKO_TEST_HELPERS tests/support tests/support/gui tests/driver)
set(VARKO_USES_tests/support base)
set(VARKO_USES_tests/support/gui base widgets)
set(VARKO_USES_tests/driver base widgets graphics)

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
