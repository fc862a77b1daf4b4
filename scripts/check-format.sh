#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted by the repository's .clang-format (Debian's
# clang-format 14). Prints the files that are not and fails; changes nothing.
# Fix one with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || {
  echo "clang-format is not installed (scripts/install-deps.sh)" >&2
  exit 2
}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Many files to one run, a few runs side by side (each with its own log): the whole tree takes
# seconds.
status=0
git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -n 40 -P 3 sh -c \
    'exec clang-format --style=file --dry-run -Werror --ferror-limit=1 "$@" >/dev/null 2>"$(mktemp -p "$0")"' \
    "$logs" || status=$?
if [ "$status" -ne 0 ]; then
  files=$(cat "$logs"/* | grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: (error|warning)' | cut -d: -f1 | sort -u || true)
  if [ -z "$files" ]; then
    cat "$logs"/* >&2 # clang-format itself failed (its configuration, a missing file)
  else
    echo "not formatted by .clang-format ($(wc -l <<<"$files") files):" >&2
    sed 's/^/  /' <<<"$files" >&2
  fi
  exit 1
fi
