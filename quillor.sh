#!/usr/bin/env bash
# Set-up, build and run in one command.
#   ./quillor.sh play [game options]   install what is missing, build, run the game on the demo disc
#   ./quillor.sh test [--sanitize]     install what is missing, build, run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libegl-dev libgl-dev
  libegl-mesa0 libgl1-mesa-dri libsdl2-dev libpng-dev libjpeg62-turbo-dev libsquish-dev
  libfreetype-dev fonts-dejavu-core python3 libmimalloc-dev)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  play)
    install_packages
    build build
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${CI:-}" ]; then
      mkdir -p build/frames
      echo "No display: running headless for 300 frames, frames written to build/frames/"
      exec build/quillor --headless --frames 300 --dump-frames build/frames "$@"
    fi
    exec build/quillor "$@"
    ;;
  test)
    install_packages
    if [ "${1:-}" = "--sanitize" ]; then
      build build-asan -DQUILLOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
      export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
      export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:fast_unwind_on_malloc=0:print_suppressions=0"
      export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      cd build-asan
    else
      build build
      cd build
    fi
    ctest --output-on-failure -j"$(nproc)" --timeout 600
    ;;
  *)
    echo "usage: $0 play [game options] | test [--sanitize]" >&2
    exit 2
    ;;
esac
