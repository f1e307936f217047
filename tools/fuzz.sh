#!/usr/bin/env bash
# Runs one fuzz target for hours on a workstation, growing its own corpus in
# build-fuzz/long-corpus/TARGET from the repository's, then merges what it
# found back into tests/fuzz/corpus/TARGET, for review and commit.
# Usage: tools/fuzz.sh TARGET HOURS [JOBS]   (TARGET: page_calls, state_blob,
#        preset_files, wavetable_wav or sample_reader; JOBS processes, 1 by
#        default: the machine may be shared)
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: tools/fuzz.sh TARGET HOURS [JOBS]"
target=${1:?$usage}
hours=${2:?$usage}
jobs=${3:-1}
[ -d "tests/fuzz/corpus/$target" ] || { echo "no such target: $target" >&2; exit 2; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVALUNE_FUZZ=ON -DCORVALUNE_BUILD_APP=OFF -DCORVALUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"$jobs" --target "fuzz_$target"
flags=(-dict="$(tests/fuzz/dict_for.sh "$target")" $(cat "tests/fuzz/$target.options" 2>/dev/null || true))
corpus="$build_dir/long-corpus/$target"
mkdir -p "$corpus" "$build_dir/fuzz-findings"
seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
"$build_dir/tests/fuzz/fuzz_$target" "${flags[@]}" "${parallel[@]}" -max_total_time="$seconds" -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build_dir/fuzz-findings/$target-" \
  "$corpus" "tests/fuzz/corpus/$target"

# What the run found goes back into the repository's corpus, minimised
# (-merge=1 adds only inputs that reach an edge the corpus does not; hit
# counts are left out, which keeps the corpus to a few hundred small files).
before=$(ls "tests/fuzz/corpus/$target" | wc -l)
"$build_dir/tests/fuzz/fuzz_$target" "${flags[@]}" -merge=1 -use_counters=0 -timeout=20 -rss_limit_mb=2048 \
  "tests/fuzz/corpus/$target" "$corpus"
echo "tests/fuzz/corpus/$target: $before inputs before the merge, $(ls "tests/fuzz/corpus/$target" | wc -l) after"
