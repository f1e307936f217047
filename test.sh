#!/usr/bin/env bash
# Sets up what is missing, builds and runs every test. The application shell's
# tests get a virtual display (Xvfb) and a JACK server on a dummy sound card,
# started here and stopped on exit; the end-to-end suite (tests/e2e) starts its
# own screens, window manager and JACK server beside them, and leaves pictures
# of what failed in build/tests/e2e/shots. Where clang is installed (the setup script
# installs it), the engine and instance suites then run again under the
# sanitizers, and every fuzz target runs for 30 s on its seeds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build

export JACK_NO_AUDIO_RESERVATION=1
jack_log=$(mktemp)
jackd -S --no-realtime -d dummy -r 48000 -p 64 >"$jack_log" 2>&1 &  # synchronous: drops no MIDI under load
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; rm -f "$jack_log"' EXIT
for _ in $(seq 50); do
  grep -q "server starting" "$jack_log" 2>/dev/null && break
  sleep 0.1
done
sleep 0.5

xvfb-run -a -s "-screen 0 1920x1200x24" ctest --test-dir build --output-on-failure --timeout 300 -j"$(nproc)"

if command -v clang++ >/dev/null 2>&1; then
  scripts/fuzz.sh build-fuzz 30
fi
