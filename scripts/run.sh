#!/usr/bin/env bash
# Installs what is missing, builds the program and what stands beside it (the database file, the
# print templates, the help pages; no tests, no benchmarks), and starts it with the shipped
# database beside it. `scripts/run.sh --plan` prints every command that build would run from
# scratch, and starts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(kavlor kavlor_program_db)
if [ "${1:-}" = "--plan" ]; then
  exec ninja -C "${KAVLOR_BUILD_DIR:-build}" -t commands "${targets[@]}"
fi
scripts/install-deps.sh
scripts/build.sh "${targets[@]}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a build/program/kavlor "$@"
fi
exec build/program/kavlor "$@"
