#!/usr/bin/env bash
# Turns the archive's sources in assets/ into the files the archive holds,
# under STAGE/GerAssets/..., ready for tolvane-pack.
set -euo pipefail
SRC="$1"; STAGE="$2"
mkdir -p "$STAGE"
# Files that are their own source (texts, scripts) are copied as they are.
if [ -d "$SRC/GerAssets" ]; then
  cp -r -u "$SRC/GerAssets" "$STAGE/"
fi
# Generated families (pictures, sounds, fonts) have their generators here.
if [ -x "$(dirname "$0")/assets/generate.sh" ]; then
  bash "$(dirname "$0")/assets/generate.sh" "$SRC" "$STAGE"
fi
