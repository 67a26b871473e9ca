#!/usr/bin/env bash
# Installs what is missing, builds Varko with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors), runs every test (each
# GUI test on a private Xvfb of its own), and checks the formatting of the
# lines changed since main (scripts/check-format.sh). Extra arguments go to
# ctest, e.g.
#   scripts/test.sh -R base_ZtStr
# CC=clang CXX=clang++ builds with clang instead, in build/asan-clang.
# VARKO_JOBS=N limits the build and the tests to N jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
build=build/asan
case "$(basename "${CXX:-c++}")" in
  clang*) build=build/asan-clang ;;
esac
jobs=${VARKO_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

# -Og -g1: the libraries optimised as far as debugging allows, with line
# tables only, which are enough for the file and line of every frame in a
# sanitizer report (inlined frames too); they compile in about two thirds
# of the time -O1 -g takes. Configure a tree of your own with -g for a
# debugger session.
cmake -S . -B "$build" -G Ninja -Wno-dev \
  -DVARKO_SANITIZE=ON -DVARKO_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DCMAKE_C_FLAGS_DEBUG="-Og -g1" >/dev/null
cmake --build "$build"

# Each GUI test starts an X server of its own (cmake/VarkoTargets.cmake);
# no test may reach the display of the session the command runs in.
status=0
env -u DISPLAY ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" || status=$?
scripts/check-format.sh || status=1
exit $status
