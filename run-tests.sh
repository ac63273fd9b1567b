#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test headless
# (no display and no sound device needed): first the normal build in build/,
# then the whole suite again under AddressSanitizer and UBSan in
# build-sanitize/, so that memory faults and undefined behaviour fail the run.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize && ctest --output-on-failure -j"$(nproc)")
