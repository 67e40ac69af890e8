#!/usr/bin/env bash
# The package's checks, run by `make package` after cpack: lintian finds no error or warning;
# the program is in /usr/games and its window module in /usr/lib/games/throwrun, both hardened
# (bound at start, fortified calls) and stripped, and the program draws through the module; the
# manual page renders without a warning and names every command; the installed bash completion
# offers what the program takes; and `make install` then `make uninstall` leave nothing behind.
#
#     app/package-test.sh BUILD_DIR      (build/package: its .deb and its install rules)
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
debs=("$build"/throwrun_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package-test: want one throwrun_*_amd64.deb in $build, found: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
fail() {
  echo "package-test: $*" >&2
  faults=$((faults + 1))
}
# Whether what a command prints matches a pattern (read whole: a pipe into grep -q would stop
# the command early, and pipefail would take that for its failure).
prints() {
  local pattern=$1 out
  shift
  out=$("$@") && grep -Eq -- "$pattern" <<< "$out"
}

# Lintian: clean of errors and warnings (the info tags are shown, not failed on).
if ! lintian --fail-on error,warning --info "$deb" > "$work/lintian.txt" 2>&1; then
  fail "lintian: $(cat "$work/lintian.txt")"
fi
grep -v "running with root privileges" "$work/lintian.txt" | grep -q . && sed 's/^/package-test: lintian says: /' "$work/lintian.txt"

root=$work/root
dpkg-deb -x "$deb" "$root"
for path in usr/games/throwrun usr/lib/games/throwrun/throwrun-window.so usr/share/man/man6/throwrun.6.gz \
  usr/share/bash-completion/completions/throwrun usr/share/doc/throwrun/copyright \
  usr/share/doc/throwrun/changelog.gz usr/share/applications/net.throwrun.Throwrun.desktop; do
  [ -e "$root/$path" ] || fail "the package has no /$path"
done
[ -e "$root/usr/bin/throwrun" ] && fail "the program is in /usr/bin, not the games section's /usr/games"

# Hardening: relocations bound at start, and the checked forms of the string and memory calls.
exe=$root/usr/games/throwrun
module=$root/usr/lib/games/throwrun/throwrun-window.so
for elf in "$exe" "$module"; do
  prints 'FLAGS.*(BIND_NOW| NOW)' readelf -W -d "$elf" || fail "${elf#"$root"} is not bound at start (-z now)"
  prints '__[a-z]+_chk' readelf -W --dyn-syms "$elf" || fail "${elf#"$root"} calls no fortified function"
  prints '\.symtab' readelf -W -S "$elf" && fail "the packaged ${elf#"$root"} is not stripped"
done

# The window libraries come with the module, which the installed program finds for a picture;
# the headless commands need none of them.
prints 'libSDL2' readelf -W -d "$exe" && fail "the program itself needs SDL: the headless commands would load it"
if ! SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null XDG_CACHE_HOME="$work/cache" \
  "$exe" play --frames 1 --screenshot "$work/shot.png" > "$work/play.txt" 2>&1 || [ ! -s "$work/shot.png" ]; then
  fail "the packaged program cannot draw a picture: $(cat "$work/play.txt")"
fi

# The manual page: renders without a warning and tells every command.
if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/throwrun.6.gz" \
  > "$work/man.txt" 2> "$work/man-warnings.txt" || [ -s "$work/man-warnings.txt" ]; then
  fail "man: $(cat "$work/man-warnings.txt")"
fi
for command in play sim sandbox effects settings; do
  grep -q "throwrun $command" "$work/man.txt" || fail "the manual page does not tell \`$command\`"
done

# The installed completion, against the packaged program.
app/share/completion-test.sh "$exe" "$root/usr/share/bash-completion/completions/throwrun" ||
  fail "the installed bash completion"

# `make install` (stripped) and `make uninstall` of the same build, into a folder of its own.
prefix=$work/prefix
if cmake --install "$build" --prefix "$prefix" --strip > /dev/null; then
  installed=$(find "$prefix" -name throwrun -type f -perm -u+x | head -n 1)
  [ -n "$installed" ] || fail "make install put down no program"
  [ -n "$installed" ] && prints '\.symtab' readelf -W -S "$installed" &&
    fail "make install put down an unstripped program"
  cmake -DMANIFEST="$build/install_manifest.txt" -P cmake/uninstall.cmake > /dev/null ||
    fail "make uninstall failed"
  left=$(find "$prefix" -type f)
  [ -z "$left" ] || fail "make uninstall left: $left"
  [ -e "$prefix/share/doc/throwrun" ] && fail "make uninstall left the documentation folder"
else
  fail "make install failed"
fi

[ $faults -eq 0 ] && echo "package-test: $deb passes lintian and its checks"
exit $((faults > 0))
