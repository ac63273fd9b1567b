#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tolvane in a window.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tolvane
exec ./build/tolvane "$@"
