#!/usr/bin/env bash
# Builds the libFuzzer targets of the metadata readers with clang and runs each for a
# bounded time. Usage: scripts/run-fuzzers.sh [seconds per target, default 60]
# The corpus of every target is kept in <build>/corpus/<target> between runs; a crash
# leaves its input in <build>/artifacts and makes the script fail.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}
cc=${FUZZ_CC:-$(command -v clang-14 || command -v clang || true)}
if [[ -z "$cxx" || -z "$cc" ]]; then
  echo "run-fuzzers: clang is not installed (Debian: clang-14 libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
status=0
for name in bwf_reader nrtm_boxes embedded_xml exiftool_json; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== fuzz_$name for ${seconds}s"
  if ! "$build/fuzz_$name" "$corpus" -dict="$root/tests/fuzz/$name.dict" -max_total_time="$seconds" \
      -max_len=65536 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/${name}-" > "$build/fuzz_$name.log" 2>&1; then
    echo "fuzz_$name FAILED, see $build/fuzz_$name.log" >&2
    tail -40 "$build/fuzz_$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz_$name.log" || true
  fi
done
exit $status
