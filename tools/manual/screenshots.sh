#!/usr/bin/env bash
# Takes the manual's pictures with the application's own screenshot option:
# one start per page, each in a throw-away data folder whose page settings
# name the page to open. Needs a built application (scripts/setup.sh build)
# and xvfb-run.
# Usage: tools/manual/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
app=${1:-build}/app/corvalune
out=resources/manual
[ -x "$app" ] || { echo "no application at $app: build it first" >&2; exit 1; }

shoot() {  # shoot FILE PAGE
  local home
  home=$(mktemp -d)
  mkdir -p "$home/Halvorn/Corvalune"
  printf '{"version":1,"page":"%s"}\n' "$2" >"$home/Halvorn/Corvalune/Settings.json"
  XDG_DATA_HOME="$home" xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$app" --no-io --screenshot "$out/$1"
  rm -rf "$home"
}

shoot sources.png sources
shoot voice.png voice
shoot modulation.png mod
shoot effects.png effects
