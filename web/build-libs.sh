#!/usr/bin/env bash
# Builds Bullet, SDL2 and FreeType for WebAssembly from Debian's source packages (the same versions
# as the desktop build's -dev packages) into a cache outside the build tree, keyed by version and
# compiler flags.
# Emscripten's own ports need downloads at build time, which its frozen cache refuses.
# Prints the install prefix on its last line.
set -euo pipefail

cache="${THROWRUN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/throwrun-web}"
jobs="${THROWRUN_WEB_JOBS:-4}"
export NODE_PATH=/usr/share/nodejs   # emcc's optimiser needs Debian's acorn

# The source package's version is the one the desktop links against.
ver() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || echo unknown; }
emver=$(dpkg-query -W -f='${Version}' emscripten)
# Bitcode for the game's link-time optimisation (Bullet's solver and collision code inlined into
# the game's calls). No SIMD here: the page must load in browsers without it, and it measured
# no faster in Bullet for the node sim either.
flags="-O3 -DNDEBUG -flto"
key="bullet-$(ver libbullet-dev)_sdl2-$(ver libsdl2-dev)_freetype-$(ver libfreetype-dev)_emscripten-$emver"
key+="_flags${flags// /}"
prefix="$cache/$key"
if [ -f "$prefix/.done" ]; then echo "$prefix"; exit 0; fi
# Builds that configure at once share the cache: one builds, the others wait and reuse it.
mkdir -p "$cache"
exec 9>"$cache/$key.lock"
flock 9
if [ -f "$prefix/.done" ]; then echo "$prefix"; exit 0; fi

work="$cache/src-$key"
mkdir -p "$work/lists/partial" "$prefix"
# The machine's own Debian entries, as source entries (no host name written here).
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$work/src.sources"
else
  grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$work/src.list"
fi
list="$work/src.sources"; [ -f "$list" ] || list="$work/src.list"
o=(-o "Dir::Etc::SourceList=$list" -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$work/lists")
echo "build-libs: fetching sources into $work" >&2
apt-get "${o[@]}" -qq update >&2
(cd "$work" && apt-get "${o[@]}" -qq source --download-only \
  "bullet=$(ver libbullet-dev)" "libsdl2=$(ver libsdl2-dev)" "freetype=$(ver libfreetype-dev)" >&2)
for dsc in "$work"/*.dsc; do
  d="$work/$(basename "$dsc" .dsc)"
  [ -d "$d" ] || dpkg-source --no-check -x "$dsc" "$d" >&2
done

build() { # name source-dir cmake-args...
  local name=$1 src=$2; shift 2
  echo "build-libs: $name" >&2
  nice emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_C_FLAGS_RELEASE=$flags" "-DCMAKE_CXX_FLAGS_RELEASE=$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  nice cmake --build "$work/build-$name" -j"$jobs" >&2
  cmake --install "$work/build-$name" >&2
}
build bullet "$(ls -d "$work"/bullet_*/)" -DBUILD_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF
build freetype "$(ls -d "$work"/freetype_*/)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2 "$(ls -d "$work"/libsdl2_*/)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
touch "$prefix/.done"
rm -rf "$work"
echo "$prefix"
