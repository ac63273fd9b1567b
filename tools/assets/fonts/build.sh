#!/usr/bin/env bash
# Builds the game's three font files into STAGE/GerAssets/Font/ from faces
# of Debian font packages (build_fonts.py does the work). The built files
# are kept in a cache beside the stage and rebuilt only when the builder or
# a source face changes; the stage's copies are touched only when they differ.
set -euo pipefail
SRC="$1"; STAGE="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
OUT="$STAGE/GerAssets/Font"
CACHE="$(dirname "$STAGE")/assets-cache/fonts"
# Debian's own interpreter holds python3-fonttools.
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

mapfile -t entries < <("$PY" "$HERE/build_fonts.py" --list)
stamp="$(
  {
    sha256sum "$HERE/build_fonts.py" "$HERE/build.sh"
    for e in "${entries[@]}"; do sha256sum "${e#* }"; done
    "$PY" -c 'import fontTools; print(fontTools.version)'
  } | sha256sum | cut -d' ' -f1
)"

fresh=1
[ -f "$CACHE/stamp" ] && [ "$(cat "$CACHE/stamp")" = "$stamp" ] || fresh=0
for e in "${entries[@]}"; do [ -f "$CACHE/${e%% *}" ] || fresh=0; done
if [ "$fresh" = 0 ]; then
  rm -rf "$CACHE.tmp"
  mkdir -p "$CACHE.tmp"
  "$PY" "$HERE/build_fonts.py" "$CACHE.tmp" 2> >(grep -v "NOT subset" >&2)
  echo "$stamp" > "$CACHE.tmp/stamp"
  rm -rf "$CACHE"
  mv "$CACHE.tmp" "$CACHE"
fi

mkdir -p "$OUT"
for e in "${entries[@]}"; do
  f="${e%% *}"
  cmp -s "$CACHE/$f" "$OUT/$f" || cp "$CACHE/$f" "$OUT/$f"
done
