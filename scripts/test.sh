#!/usr/bin/env bash
# Builds and runs every test twice: a normal build with GCC, then one with
# Clang under AddressSanitizer and UndefinedBehaviorSanitizer. Both compilers'
# warnings stop the build here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# Configures a build folder for a compiler. A folder configured before with
# another compiler is configured afresh: left to itself, CMake would drop its
# cache on the change and the options given here with it (a sanitizer build
# without sanitizers, warnings that no longer stop it).
configure() {
  local dir="$1" cxx="$2" had="" fresh=()
  shift 2
  if [ -f "$dir/CMakeCache.txt" ]; then
    had="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")"
    [ "$(command -v "$had" || true)" = "$(command -v "$cxx")" ] || fresh=(--fresh)
  fi
  cmake "${fresh[@]}" -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
}

configure "$root/build" g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVD_WERROR=ON
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure

configure "$root/build-asan" clang++ -DCMAKE_BUILD_TYPE=Debug -DKVD_SANITIZE=ON -DKVD_WERROR=ON
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure
