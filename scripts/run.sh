#!/usr/bin/env bash
# Sets up, builds and starts the program. With no keyboard attached it runs
# against the emulated keyboard (ORVA87_EMULATOR picks legacy, framed or both).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release
if [ -x build/release/bin/orva87-sim ]; then
  exec build/release/bin/orva87-sim "$@"
fi
exec build/release/bin/orva87 "$@"
