#!/bin/sh
# Makes the manual page throwrun(6), gzipped as Debian ships manuals, from the program's own
# --help (help2man) and the sections in throwrun.h2m.
#
#     make-manual.sh THROWRUN VERSION OUT.6.gz
#
# The defaults the help shows are worked out from the home folder: the page is made with a
# stand-in home that reads "~" in the end, not the builder's.
set -eu
exe=$1 version=$2 out=$3
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=/HOMEFOLDER
# Dated as the newest changelog entry, so the same sources make the same page.
SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' "$here/changelog" | head -n 1)" +%s)
export SOURCE_DATE_EPOCH
env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME=$home python3 "$here/manual-commands.py" "$exe" "$work/commands.h2m"
env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME=$home help2man --section 6 --no-info \
  --manual "Games Manual" --source "throwrun $version" --version-string "$version" \
  --include "$here/throwrun.h2m" --include "$work/commands.h2m" --output "$work/throwrun.6" "$exe"
sed "s|$home|~|g" "$work/throwrun.6" > "$work/throwrun.6.fixed"
gzip -9n -c "$work/throwrun.6.fixed" > "$out"
