#!/usr/bin/env bash
# Installs what the web build and its tests need beyond the game's own packages (scripts/setup.sh
# play): Emscripten, fontTools, the three browsers of the browser test (Chromium; Firefox ESR and
# WebKitGTK's MiniBrowser with its WebDriver, which run in a window on Xvfb) and the pinned node
# packages (npm ci from web/package-lock.json). Then builds or reuses the WebAssembly Bullet, SDL2
# and FreeType (web/build-libs.sh). Does nothing that is already done.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play

# python3-fonttools cuts the page's fonts down (web/subset-fonts.py); brotli makes the site's
# .br copies (web/make-site.py); webkit2gtk-driver brings the MiniBrowser (libwebkit2gtk-4.1-0);
# xvfb and xauth give Firefox and WebKit a display.
packages=(emscripten chromium nodejs dpkg-dev python3-fonttools brotli firefox-esr webkit2gtk-driver xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  # node may come from elsewhere than Debian (as on these machines); then it is there already.
  [ "$p" = nodejs ] && command -v node >/dev/null && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web/setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  pkgs=("${missing[@]}")
  [[ " ${missing[*]} " == *" nodejs "* ]] && pkgs+=(npm)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${pkgs[@]}"
fi

# The browser test's node packages, exactly as locked.
if [ ! -f web/node_modules/.package-lock.json ] || ! cmp -s web/package-lock.json web/node_modules/.package-lock.json.src 2>/dev/null; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.package-lock.json.src)
fi

web/build-libs.sh >/dev/null
