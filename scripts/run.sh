#!/usr/bin/env bash
# Sets up, builds and starts the program. It runs against one emulated legacy
# keyboard (ORVA87_EMULATOR=legacy, framed or both chooses others), so every
# page can be tried without hardware. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target orva87 orva87-sim

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display is available, so the window cannot be shown." >&2
  echo "Run it on a virtual X display instead:  xvfb-run -a scripts/run.sh" >&2
  echo "or headless:                          QT_QPA_PLATFORM=offscreen scripts/run.sh" >&2
  exit 1
fi
export ORVA87_EMULATOR="${ORVA87_EMULATOR:-legacy}"
exec build/release/bin/orva87-sim "$@"
