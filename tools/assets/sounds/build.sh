#!/usr/bin/env bash
# Writes every sound of the asset archive under STAGE/GerAssets/sound/...,
# rendering only what changed since the last build (renders are cached
# beside the stage, keyed by a hash of their sources).
# Usage: build.sh SRC STAGE
set -euo pipefail
SRC="$1"; STAGE="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
CACHE="${TOLVANE_SOUND_CACHE:-${STAGE%/}.sound-cache}"
# Debian's own python3 carries numpy; a python3 earlier on PATH may not.
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
exec "$PY" -B "$HERE/make_sounds.py" "$STAGE" "$CACHE"
