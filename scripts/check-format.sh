#!/usr/bin/env bash
# Checks that the C++ lines changed since main (committed on this branch or
# not) follow .clang-format, and prints the changes they need; lines nobody
# touched are left as they are. On a checkout of main itself nothing has
# changed and the check passes. Needs no network.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    apply the changes to the working tree
# VARKO_FORMAT_BASE=<revision> compares against that revision instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  exit 0   # an exported tree: there is nothing to compare with
fi
base=${VARKO_FORMAT_BASE:-}
if [ -z "$base" ]; then
  if git rev-parse -q --verify main >/dev/null; then
    base=$(git merge-base HEAD main)
  else
    base=HEAD
  fi
fi

# The fixtures under tests/data are inputs, not code.
mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- \
  '*.h' '*.cpp' ':(exclude)tests/data/**')
[ ${#files[@]} -eq 0 ] && exit 0

if [ "${1:-}" = "--fix" ]; then
  git clang-format --force "$base" -- "${files[@]}"
  exit 0
fi
out=$(git clang-format --diff "$base" -- "${files[@]}")
case "$out" in
  "" | "no modified files to format" | "clang-format did not modify any files") exit 0 ;;
esac
printf '%s\n' "$out"
echo "check-format: the changed lines above do not follow .clang-format;" \
     "scripts/check-format.sh --fix applies the changes." >&2
exit 1
