#!/usr/bin/env bash
# Draws every picture of the asset archive from this folder's sources into
# STAGE/GerAssets/ (PNG files), then checks them against the cut-scene scripts
# in SRC (the assets/ folder). Deterministic and safe to run again.
# usage: build.sh SRC STAGE
set -euo pipefail
SRC="$1"; STAGE="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
# Debian's own python3 carries python3-pil and python3-numpy.
PY=/usr/bin/python3
if ! "$PY" -c "import PIL, numpy" 2>/dev/null; then PY=python3; fi
export PYTHONDONTWRITEBYTECODE=1
"$PY" "$HERE/make_all.py" "$STAGE"
LOG="$(mktemp)"
trap 'rm -f "$LOG"' EXIT
"$PY" "$HERE/check.py" "$STAGE" "$SRC" > "$LOG" || { cat "$LOG"; exit 1; }
