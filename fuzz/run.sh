#!/usr/bin/env bash
# Builds the libFuzzer programs with clang and runs one target with the
# project's limits: inputs up to 1 MB, 1 s and 256 MB each.
#   fuzz/run.sh <name> [seconds] [extra libFuzzer options...]
# The working corpus grows in build/fuzz/corpus/<name> (seeded from
# tests/data/fuzz/<name>/corpus); crashes, hangs and leaks land in
# build/fuzz/artifacts/<name>/. Without seconds it runs until stopped.
#
# The saved failures in tests/data/fuzz/<name>/regressions are not seeds
# (the test run replays them): libFuzzer keeps every input it adds in
# memory, and the mutations of those large inputs (256 KB ones) added
# megabytes a minute, which ended long runs at the memory limit (a heap
# profile at the limit showed the corpus as nearly all the live heap).
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: fuzz/run.sh <name> [seconds] [libFuzzer options...]}
seconds=${2:-0}
shift $(( $# < 2 ? $# : 2 ))

# Absolute: a target may change the working directory while it runs an
# input (into its scratch directory), and an input that times out is saved
# from there.
build=$PWD/build/fuzz
export CCACHE_BASEDIR="$PWD"
mkdir -p "$build"
# Runs started together take turns at the build.
flock "$build/.build.lock" bash -c "CC=clang CXX=clang++ cmake -S . -B '$build' -G Ninja -Wno-dev \
  -DVARKO_FUZZ=ON -DVARKO_TESTS=OFF -DVARKO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build '$build' --target 'fuzz_$name' >/dev/null"

corpus=$build/corpus/$name
artifacts=$build/artifacts/$name
mkdir -p "$corpus" "$artifacts"
seeds=()
[ -d "tests/data/fuzz/$name/corpus" ] && seeds+=("tests/data/fuzz/$name/corpus")
dict=()
[ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")

# ASan keeps freed blocks in a 256 MB quarantine by default, which the
# memory limit would count as used. It also keeps, by default, every page
# it ever handed out for a block size: inputs that peak in different sizes
# add up in the resident size, although no single input
# needs that much. Freed pages go back to the system every 100 ms instead.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:allocator_release_to_os_interval_ms=100}
exec "$build/fuzz/fuzz_$name" -max_len=1048576 -timeout=1 -rss_limit_mb=256 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "${dict[@]}" "$@" "$corpus" "${seeds[@]}"
