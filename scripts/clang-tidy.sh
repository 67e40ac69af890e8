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

# clang 14 cannot parse float template arguments (C++20, which GCC builds): while the wave fill
# drivers take them, the sources that include them are left out, and said so.
unparsed=''
if grep -Eq 'template <[^>]*\bfloat [A-Za-z_]+' effects/wave_fill_driver.h 2>/dev/null; then
  unparsed='#include "effects/(wave_fill_drivers|effect_drivers)\.h"'
fi
if [ $# -gt 0 ]; then
  mapfile -t candidates < <(printf '%s\n' "$@")
else
  mapfile -t candidates < <(git ls-files '*.cpp' | grep -E '^(platform|game|throwables|course|effects|sandbox|scenes|app|tests|bench)/')
fi
files=()
skipped=()
for f in "${candidates[@]}"; do
  if [ -n "$unparsed" ] && grep -Eq "$unparsed" "$f"; then skipped+=("$f"); else files+=("^$PWD/$f\$"); fi
done
[ ${#skipped[@]} -eq 0 ] || echo "clang-tidy.sh: left out (float template arguments): ${skipped[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
[ ${#files[@]} -gt 0 ] || { echo "clang-tidy.sh: nothing to check"; exit 0; }
run-clang-tidy -p build/release -j "${JOBS:-$(nproc)}" -quiet "${files[@]}" >"$log" 2>&1 || true
checked=$(grep -c '^clang-tidy' "$log" || true)
if [ "$checked" -eq 0 ]; then
  echo "clang-tidy.sh: no source matched the compile commands" >&2
  exit 1
fi
if grep -E '(warning|error): ' "$log" | sort -u | grep .; then
  echo "clang-tidy.sh: findings above (fix them, or say why in a NOLINT)" >&2
  exit 1
fi
echo "clang-tidy.sh: $checked sources clean"
