#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when all are present.
#   scripts/setup.sh play   what building and running the game needs
#   scripts/setup.sh test   that and the test tools (GoogleTest, Google Benchmark, clang-format,
#                           clang-tidy, the desktop file's validators); the default
# Waits up to ten minutes for another package manager to let go of the lock.
set -euo pipefail

play=(
  build-essential cmake ninja-build pkg-config python3
  libsdl2-dev libbullet-dev libopenal-dev libepoxy-dev libegl-dev libgles-dev libgl-dev
  libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev zlib1g-dev libfreetype-dev fonts-dejavu-core
  # The manual page is made from the program's own help; the completion's folder comes from
  # bash-completion's pkg-config file.
  help2man bash-completion
)
test=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-format clang-tidy appstream desktop-file-utils
  # `make package` and its checks: dpkg-shlibdeps, lintian, man's rendering of the manual page.
  dpkg-dev lintian man-db
)

case "${1:-test}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: scripts/setup.sh [play|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
