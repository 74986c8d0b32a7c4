#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a bounded time on its starting corpus.
# Usage: tests/fuzz/run.sh [seconds per target]; VORT_WERROR=ON makes clang's warnings errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-${FUZZ_SECONDS:-30}}
if ! command -v clang++ >/dev/null; then
  echo "fuzzing skipped: clang++ is not installed"
  exit 0
fi
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORT_FUZZ=ON -DBUILD_TESTING=OFF -DVORT_BENCH=OFF -DVORT_WERROR="${VORT_WERROR:-OFF}" >/dev/null
# Only the fuzz targets (and what they link) are built with clang.
targets=$(sed -n 's/^ *vort_fuzz(\([A-Za-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build build-fuzz -j"$(nproc)" --target $targets
shopt -s nullglob
for target in build-fuzz/fuzz/*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  inputs=tests/fuzz/corpus/$name
  [ -d "$inputs" ] && cp -r "$inputs"/. "$work"/
  echo "-- $name: ${seconds}s"
  log=$(mktemp)
  set +e
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$work" >"$log" 2>&1
  status=$?
  set -e
  grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done' "$log" || true
  [ "$status" -ne 0 ] && tail -50 "$log"
  rm -rf "$work" "$log"
  if [ "$status" -ne 0 ]; then echo "fuzz target $name failed"; exit 1; fi
done
