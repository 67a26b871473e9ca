#!/usr/bin/env bash
# Installs what is missing, builds the optimised Varko and starts the
# editor on the bundled example files.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
build=build/release
cmake -S . -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

if [ ! -x "$build/app/varko" ]; then
  echo "The editor program is not built yet: only the libraries and their tests exist." >&2
  exit 1
fi
exec "$build/app/varko" -model examples/example.mdl examples/example.dof
