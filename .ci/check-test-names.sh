#!/usr/bin/env bash
# Fails when a test's name carries a byte dump of its parameters or a bare index in place of a
# name: such names change from build to build and tell nothing in a failure list.
set -euo pipefail
preset="${1:-release}"
bad=$(ctest --preset "$preset" -N | grep -E '^ +Test +#' | grep -E 'GetParam\(\)|byte object|/[0-9]+$' || true)
if [ -n "$bad" ]; then
  echo "Tests without readable names (give the instantiation a name generator):" >&2
  echo "$bad" >&2
  exit 1
fi
