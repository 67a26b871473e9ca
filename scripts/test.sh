#!/usr/bin/env bash
# Installs what is missing, builds Varko with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test against a private Xvfb.
# Extra arguments go to ctest, e.g.  scripts/test.sh -R base_ZtStr
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
build=build/asan
cmake -S . -B "$build" -G Ninja -Wno-dev \
  -DVARKO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build "$build"

jobs=$(nproc)
scripts/with-xvfb.sh ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
