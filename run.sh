#!/usr/bin/env bash
# Sets up what is missing, builds and runs Corvalune. Until the application
# shell exists this runs the engine benchmark.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
exec build/bench/corvalune_bench "$@"
