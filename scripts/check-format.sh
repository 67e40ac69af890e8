#!/usr/bin/env bash
# Checks the C++ sources against .clang-format: lists every file clang-format would change and
# fails if there is one. `--fix` rewrites them instead. Files may be named; default: every
# tracked .h and .cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed (apt-get install clang-format)" >&2; exit 2; }

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
if [ $# -gt 0 ]; then files=("$@"); else mapfile -t files < <(git ls-files '*.h' '*.cpp'); fi

bad=0
for f in "${files[@]}"; do
  if [ $fix -eq 1 ]; then
    clang-format -i --style=file "$f"
  elif ! clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "check-format: $f is not formatted (scripts/check-format.sh --fix $f)"
    bad=1
  fi
done
exit $bad
