#!/usr/bin/env bash
# Installs what is missing, builds the optimised editor (the program alone,
# not the tests or benchmarks) and starts it. Without arguments it opens
# the bundled example files; arguments go to the editor as they are, paths
# taken from the directory the command was started in:
#   scripts/run.sh                                  the examples
#   scripts/run.sh -model body.mdl walk.dof         your files
#   scripts/run.sh -v                               the version
# VARKO_JOBS=N limits the build to N jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"

build=$root/build/release
export CMAKE_BUILD_PARALLEL_LEVEL=${VARKO_JOBS:-$(nproc)}
(
  cd "$root"
  export CCACHE_BASEDIR="$root"
  cmake -S . -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target varko
)
if [ $# -eq 0 ]; then
  set -- -model "$root/examples/example.mdl" "$root/examples/example.dof"
fi
exec "$build/app/varko" "$@"
