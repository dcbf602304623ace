#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole program, GUI included, under
# AddressSanitizer + UndefinedBehaviorSanitizer with leak detection; every
# test labelled "threads" under ThreadSanitizer; then the whole program as it
# ships. Each stage prints its time, and the run ends with its whole time,
# after CTest's summary of the shipped build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage prints its wall time and the processor time it used (on a busy
# machine the latter, halved, is what the two cores of CI take).
run_start=$SECONDS
stage() {
  local name=$1; shift
  echo "== $name"
  local TIMEFORMAT="== $name: %0R s (cpu %0U s user + %0S s system)"
  time "$@"
}

# ccache keeps the three trees' objects between runs; paths are taken
# relative to the checkout, so another clone of the same sources reuses them.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
configure() {
  local dir=$1; shift
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$dir" -G Ninja -Wno-dev "${launcher[@]}" "$@" >/dev/null
}

stage "install packages" bash scripts/install-deps.sh

# Leaks are reported; scripts/lsan.supp names the third-party libraries whose
# own leaks are not ours to fix, each with its reason.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "asan configure" configure build/asan -DCMAKE_BUILD_TYPE=Debug -DORVA_SANITIZE=ON
stage "asan build" cmake --build build/asan
stage "asan tests" ctest --test-dir build/asan --output-on-failure

# The ThreadSanitizer tree builds only the programs labelled "threads" (the
# UI library's cross-thread calls, the controller with its worker, the
# database, device and worker tests); the GUI ones run on the offscreen
# platform. ThreadSanitizer needs a narrow address-space randomisation on
# some hosts, hence setarch -R.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp
stage "tsan configure" configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DORVA_TSAN=ON
stage "tsan build" cmake --build build/tsan --target orva_thread_tests
stage "tsan tests" setarch "$(uname -m)" -R \
  ctest --test-dir build/tsan --output-on-failure -L threads

stage "release configure" configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage "release build" cmake --build build/release
stage "release tests" ctest --test-dir build/release --output-on-failure
echo "== whole run: $((SECONDS - run_start)) s"
