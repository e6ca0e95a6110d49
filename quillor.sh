#!/usr/bin/env bash
# Set-up, build and run in one command.
#   ./quillor.sh play [game options]   install what is missing, build, run the game on the demo disc
#   ./quillor.sh test [--sanitize]     install what is missing, build, run the whole test suite
#   ./quillor.sh fuzz [SECONDS]        install clang, build the fuzz harnesses in build-fuzz/, run each
#                                      for SECONDS (default 15) on a copy of its seed corpus
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libegl-dev libgl-dev
  libegl-mesa0 libgl1-mesa-dri libsdl2-dev libpng-dev libjpeg62-turbo-dev libsquish-dev
  libfreetype-dev fonts-dejavu-core python3 libmimalloc-dev)

# Installs whichever of the named packages are missing (all of PACKAGES by
# default).
install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# The fuzz harnesses need clang and its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Runs every harness for $1 seconds on a scratch copy of its corpus and prints
# its last statistics line; a crash (not a fatal report, which the harness
# turns into a return) keeps its input in build-fuzz/findings/READER/ and
# fails the run. Half the processors run harnesses at once (each is one
# thread); the results print in the harnesses' order.
fuzz_one() {
  local bin=$1 seconds=$2 work=$3 reader=${1##*/fuzz_}
  if "$bin" -seed=1 -max_total_time="$seconds" -max_len=16384 -timeout=25 -rss_limit_mb=3072 -close_fd_mask=3 \
      -artifact_prefix="build-fuzz/findings/$reader/" "$work/$reader" >"$work/$reader.log" 2>&1; then
    echo "fuzz $reader: $(grep -E '^#[0-9]+' "$work/$reader.log" | tail -1)" >"$work/$reader.result"
  else
    touch "$work/$reader.failed"
    { echo "fuzz $reader: FAILED (input kept in build-fuzz/findings/$reader/)"
      grep -E -A30 '^==[0-9]+==|runtime error|deadly signal|timeout' "$work/$reader.log" | head -60 || true
    } >"$work/$reader.result"
  fi
}

fuzz_smoke() {
  local seconds=$1 failed=0 work reader readers=() at_once
  at_once=$(( $(nproc) / 2 ))
  [ "$at_once" -ge 1 ] || at_once=1
  work=$(mktemp -d /tmp/quillor-fuzz-run-XXXXXX)
  for bin in build-fuzz/fuzz/fuzz_*; do
    reader=${bin##*/fuzz_}
    [ -x "$bin" ] && [ -d "fuzz/corpus/$reader" ] || continue
    mkdir -p "$work/$reader" "build-fuzz/findings/$reader"
    cp fuzz/corpus/"$reader"/* "$work/$reader/"
    readers+=("$reader")
    while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
    fuzz_one "$bin" "$seconds" "$work" &
  done
  wait
  for reader in "${readers[@]}"; do
    cat "$work/$reader.result"
    if [ -e "$work/$reader.failed" ]; then failed=1; fi
  done
  rm -rf "$work"
  return $failed
}

# QUILLOR_WERROR=1 (as CI sets it) makes every compiler warning an error.
build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DQUILLOR_WERROR="${QUILLOR_WERROR:-0}" "$@" >/dev/null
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
      # Line tables are all the sanitizers' reports need (-g1): the full
      # debug information would only make the build slower.
      build build-asan -DQUILLOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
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
  fuzz)
    install_packages
    install_packages "${FUZZ_PACKAGES[@]}"
    # Line tables are enough for the reports of a crash (-g1).
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUILLOR_FUZZ=ON -DQUILLOR_WERROR="${QUILLOR_WERROR:-0}" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
    cmake --build build-fuzz --target fuzz_all
    fuzz_smoke "${1:-15}"
    ;;
  *)
    echo "usage: $0 play [game options] | test [--sanitize] | fuzz [seconds]" >&2
    exit 2
    ;;
esac
