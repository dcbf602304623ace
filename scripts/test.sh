#!/usr/bin/env bash
# Sets up, builds and runs every test: the Qt-free core under
# AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, then the whole program. The last lines are CTest's summary
# of the whole program's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}

configure build/asan -DCMAKE_BUILD_TYPE=Debug -DORVA_SANITIZE=ON -DORVA_GUI=OFF
cmake --build build/asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure

configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DORVA_TSAN=ON -DORVA_GUI=OFF
cmake --build build/tsan
# ThreadSanitizer needs a narrow address-space randomisation on some hosts.
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R \
  ctest --test-dir build/tsan --output-on-failure -L threads --no-tests=ignore

configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release
ctest --test-dir build/release --output-on-failure
