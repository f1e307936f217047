#!/usr/bin/env bash
# Installs the Debian packages the build and tests need (only those missing), makes a
# comma-decimal locale for the number-format tests, and configures and builds.
# Usage: scripts/setup.sh BUILD_DIR [TARGET...]   (no target: everything)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
targets=("${@:2}")

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev locales
          # the application shell
          libgtk-3-dev libwebkit2gtk-4.1-dev librtaudio-dev librtmidi-dev libjack-jackd2-dev
          libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
          # a display and a sound server for the shell's tests on machines without either
          xvfb xauth jackd2 nodejs
          # the end-to-end suite: a window manager, real key and mouse events, window facts
          openbox xdotool x11-utils
          # the install test checks the desktop entry
          desktop-file-utils
          # the control page's tests in a real engine (driven by playwright-core from npm)
          chromium
          # the sanitizer runs and fuzz targets (scripts/fuzz.sh)
          clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# playwright-core drives Debian's Chromium for the page's tests; it downloads
# no browser of its own. Installed again when the lock file changes.
if [ ! -d tests/web/node_modules/playwright-core ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi

# The number-format tests check "." under a locale whose decimal separator is ",".
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not generate de_DE.UTF-8" >&2
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
if ((${#targets[@]})); then
  cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build_dir" -j"$(nproc)"
fi
