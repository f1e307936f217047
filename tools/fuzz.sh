#!/usr/bin/env bash
# Runs one fuzz target for hours on a workstation, growing its own corpus in
# build-fuzz/long-corpus/TARGET (the repository's seeds are read, not changed).
# Usage: tools/fuzz.sh TARGET HOURS   (TARGET: page_calls, state_blob,
#        preset_files, wavetable_wav or sample_reader)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: tools/fuzz.sh TARGET HOURS}
hours=${2:?usage: tools/fuzz.sh TARGET HOURS}
[ -d "tests/fuzz/corpus/$target" ] || { echo "no such target: $target" >&2; exit 2; }
build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVALUNE_FUZZ=ON -DCORVALUNE_BUILD_APP=OFF -DCORVALUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target "fuzz_$target"
dict=tests/fuzz/json.dict
case $target in
  page_calls) dict=tests/fuzz/page_calls.dict ;;
  wavetable_wav|sample_reader) dict=tests/fuzz/wav.dict ;;
esac
corpus="$build_dir/long-corpus/$target"
mkdir -p "$corpus" "$build_dir/fuzz-findings"
seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
exec "$build_dir/tests/fuzz/fuzz_$target" -dict="$dict" -max_total_time="$seconds" -timeout=20 \
  -rss_limit_mb=2048 -jobs="$(nproc)" -workers="$(nproc)" -print_final_stats=1 \
  -artifact_prefix="$build_dir/fuzz-findings/$target-" "$corpus" "tests/fuzz/corpus/$target"
