# Makes each of LINKS a hard link to PROGRAM, replacing what was there:
#   cmake -DPROGRAM=<file> "-DLINKS=<path>|<path>..." -P VarkoTestLinks.cmake
# (used by varko_tests in VarkoTargets.cmake). A hard link, not a symbolic
# one: the kernel then reports the link's own name as the running program
# (/proc/self/exe), which is how the program knows whose tests to run.
string(REPLACE "|" ";" LINKS "${LINKS}")
foreach(link ${LINKS})
  file(REMOVE ${link})
  file(CREATE_LINK ${PROGRAM} ${link})
endforeach()
