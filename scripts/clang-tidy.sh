#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy's checks) over every source of the tree, using the release build's
# compile commands, and fails on any finding. Files may be named; default: all of them.
# JOBS sets the parallel runs (default: the machine's cores).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v run-clang-tidy >/dev/null || { echo "clang-tidy.sh: clang-tidy is not installed (apt-get install clang-tidy)" >&2; exit 2; }
[ -f build/release/compile_commands.json ] || cmake --preset release >/dev/null
# The build writes generated sources the compile commands name; make sure they exist.
cmake --build --preset release --target tr_scenes >/dev/null

if [ $# -gt 0 ]; then
  files=()
  for f in "$@"; do files+=("$PWD/$f"); done
else
  files=("$PWD/(platform|game|throwables|course|effects|sandbox|scenes|app|tests|bench)/")
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -p build/release -j "${JOBS:-$(nproc)}" -quiet "${files[@]}" >"$log" 2>&1 || true
if grep -E '(warning|error): ' "$log" | sort -u | grep .; then
  echo "clang-tidy.sh: findings above (fix them, or say why in a NOLINT)" >&2
  exit 1
fi
echo "clang-tidy.sh: clean"
