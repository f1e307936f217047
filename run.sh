#!/usr/bin/env bash
# Sets up what is missing, builds and runs Corvalune. Arguments go to the
# program ("--no-io", "--screenshot PATH").
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
exec build/app/corvalune "$@"
