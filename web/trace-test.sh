#!/usr/bin/env bash
# The same game on both builds: the desktop sim and the WebAssembly sim under node write the same
# trace, byte for byte, for the same seeds. Ten-level runs drifted apart on most seeds while the
# two C libraries' sine and cosine were used.
# Usage: web/trace-test.sh DESKTOP_THROWRUN WASM_THROWRUN_JS [LEVELS] [SEEDS...]
set -euo pipefail
desktop=$1 wasm=$2 levels=${3:-10}
shift $(( $# < 3 ? $# : 3 ))
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3 5 7 11 13 42 99 1234 65537 2026)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
for s in "${seeds[@]}"; do
  "$desktop" sim --levels "$levels" --seed "$s" --data-dir "$tmp/d$s" --trace "$tmp/d$s.jsonl" >/dev/null &
  desktopRun=$!
  wasmCode=0
  node --no-experimental-fetch "$wasm" sim --levels "$levels" --seed "$s" --data-dir "$tmp/w$s" \
    --trace "$tmp/w$s.jsonl" >/dev/null 2>"$tmp/w$s.err" || wasmCode=$?
  desktopCode=0
  wait $desktopRun || desktopCode=$?
  if [ $desktopCode -ne 0 ] || [ $wasmCode -ne 0 ]; then
    fail=1
    echo "seed $s: the desktop sim exited with $desktopCode, the wasm sim with $wasmCode"
    tail -3 "$tmp/w$s.err" | cut -c1-300
  elif cmp -s "$tmp/d$s.jsonl" "$tmp/w$s.jsonl"; then
    echo "seed $s: $(wc -l <"$tmp/d$s.jsonl") trace lines, identical"
  else
    fail=1
    echo "seed $s: traces differ; first difference:"
    diff <(nl -ba "$tmp/d$s.jsonl") <(nl -ba "$tmp/w$s.jsonl") | head -4 || true
  fi
done
exit $fail
