#!/usr/bin/env bash
# Builds the engine and instance with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs their test suites, then runs every fuzz
# target from its corpus in the repository for a fixed time, side by side.
# A finding fails the run; its reproducer stays in BUILD_DIR/fuzz-findings/.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
seconds=${2:-30}
targets=(page_calls state_blob preset_files wavetable_wav sample_reader)

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVALUNE_FUZZ=ON -DCORVALUNE_BUILD_APP=OFF -DCORVALUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

echo "== engine and instance suites under AddressSanitizer and UBSan"
# (The factory bank's as-played, keyboard and mod-wheel tests render minutes of
# audio and find no memory fault the one-note test would not; the g++ run
# covers them.)
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j"$(nproc)" \
  -E 'FactoryTable\.(EveryRecordAsPlayed|EveryNoteOfTheKeyboard|EveryRecordGivesTheModWheel)'

echo "== fuzz targets, ${seconds} s each"
findings="$build_dir/fuzz-findings"
mkdir -p "$findings"
pids=()
for t in "${targets[@]}"; do
  # Each run starts from a copy of the repository's corpus (grown and
  # minimised by tools/fuzz.sh), so the repository stays as it is.
  work="$build_dir/fuzz-corpus/$t"
  rm -rf "$work" && mkdir -p "$work"
  cp tests/fuzz/corpus/"$t"/* "$work"/
  flags=(-dict="$(tests/fuzz/dict_for.sh "$t")" $(cat "tests/fuzz/$t.options" 2>/dev/null || true))
  "$build_dir/tests/fuzz/fuzz_$t" "${flags[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$work" >"$build_dir/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
failed=0
clean=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build_dir/fuzz-$t.log" | grep -o '[0-9]*$' || echo 0)
    echo "fuzz_$t: no finding in $runs runs ($((runs / seconds)) per second)"
    clean=$((clean + 1))
  else
    failed=$((failed + 1))
    echo "fuzz_$t: FINDING — reproduce with $build_dir/tests/fuzz/fuzz_$t $(ls "$findings"/"$t"-* 2>/dev/null | head -1)"
    tail -n 40 "$build_dir/fuzz-$t.log"
  fi
done
echo "fuzz: $clean passed, $failed failed"
[ "$failed" -eq 0 ]
