#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the shipped database beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a build/program/kavlor "$@"
fi
exec build/program/kavlor "$@"
