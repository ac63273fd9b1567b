#!/usr/bin/env bash
# Runs every asset family's generator (pictures, sounds, fonts), each of
# which writes its files under STAGE/GerAssets/.
set -euo pipefail
SRC="$1"; STAGE="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
for family in pictures sounds fonts; do
  if [ -f "$HERE/$family/build.sh" ]; then
    bash "$HERE/$family/build.sh" "$SRC" "$STAGE"
  fi
done
