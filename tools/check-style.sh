#!/usr/bin/env bash
# Checks the house habits: every tracked C++ file formatted by .clang-format, and clang-tidy
# (.clang-tidy) clean over the product code. Exits non-zero on any finding.
#
# Usage: tools/check-style.sh [BUILD_DIR]
#   BUILD_DIR is a configured build tree holding compile_commands.json (default: build at the top
#   of the tree). JOBS sets how many clang-tidy processes run at once (default: all processors);
#   CLANG_FORMAT and CLANG_TIDY name other binaries.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
  build=$(cd "$1" && pwd)
else
  build=$top/build
fi
cd "$top"
clang_format=${CLANG_FORMAT:-clang-format}
clang_tidy=${CLANG_TIDY:-clang-tidy}
jobs=${JOBS:-$(nproc)}
for tool in "$clang_format" "$clang_tidy"; do
  command -v "$tool" >/dev/null || { echo "check-style: $tool is not installed (tools/install-deps.sh)" >&2; exit 2; }
done
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-style: no $build/compile_commands.json; configure first: cmake -S . -B build" >&2
  exit 2
fi
status=0

echo "-- formatting"
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror; then
  echo "check-style: formatting differs from .clang-format (fix with: clang-format -i FILE)" >&2
  status=1
fi

echo "-- clang-tidy"
# The product code: the libraries, both programs and the developer tools; tests and benchmarks
# are held to the warning set only.
mapfile -t sources < <(git ls-files -- core toolkit menubar app batch map installer platform tools | grep '\.cpp$')
for f in "${sources[@]}"; do
  if ! grep -qF "\"$top/$f\"" "$build/compile_commands.json"; then
    echo "check-style: $f is not in $build/compile_commands.json (is it built?)" >&2
    status=1
  fi
done
if command -v run-clang-tidy >/dev/null && [ -z "${CLANG_TIDY:-}" ]; then
  # run-clang-tidy takes regular expressions on the paths of the compilation database.
  escaped_top=$(printf '%s' "$top" | sed 's/[][\.*^$()+?{}|]/\\&/g')
  patterns=()
  for f in "${sources[@]}"; do patterns+=("^$escaped_top/${f//./\\.}\$"); done
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! run-clang-tidy -quiet -p "$build" -j "$jobs" "${patterns[@]}" >"$log" 2>&1; then status=1; fi
  # Only the findings (and any failure to run), not the list of commands it ran; colours off.
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -vE '^(clang-tidy|Running clang-tidy|\[[0-9]+/[0-9]+\]|[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter)' || true
else
  if ! printf '%s\0' "${sources[@]}" |
      xargs -0 -n 1 -P "$jobs" "$clang_tidy" --quiet -p "$build" 2> >(grep -vE 'warnings? (and [0-9]+ errors? )?generated|Suppressed|Use -header-filter' >&2); then
    status=1
  fi
fi

if [ "$status" -ne 0 ]; then
  echo "check-style: findings above" >&2
else
  echo "check-style: clean"
fi
exit "$status"
