#!/usr/bin/env bash
# Installs what is missing, builds the optimised editor (the program alone,
# not the tests or benchmarks) and starts it on the bundled example files.
set -euo pipefail
cd "$(dirname "$0")/.."

# Said before anything is installed or built: until the program's own
# source (its entry point in app/) exists there is no editor to build.
if [ ! -f app/main.cpp ]; then
  echo "The editor program is not built yet: only the libraries and their tests exist." >&2
  exit 1
fi

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
build=build/release
cmake -S . -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target varko
exec "$build/app/varko" -model examples/example.mdl examples/example.dof
