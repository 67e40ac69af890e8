#!/usr/bin/env bash
# Fails when a test names a folder of its own under the system temp folder instead of taking a
# unique one from tests/support/temp_dir.h: fixed names collide when two suites run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rnE 'temp_directory_path|::testing::TempDir\(\)|TempDir\(\) \+' tests --include='*.cpp' --include='*.h' \
        | grep -v '^tests/support/' || true)
if [ -n "$bad" ]; then
  echo "Tests that make their own temp folder names (use tr::test::TempDir from tests/support/temp_dir.h):" >&2
  echo "$bad" >&2
  exit 1
fi
