#!/usr/bin/env bash
# Sets up what is missing, builds and runs Corvalune. Arguments go to the
# program ("--no-io", "--screenshot PATH").
set -euo pipefail
cd "$(dirname "$0")"
# Only the program and its resources: the tests and benchmarks are ./test.sh's.
scripts/setup.sh build corvalune
exec build/app/corvalune "$@"
