#!/usr/bin/env bash
# Builds every fuzz target with clang (the whole build instrumented) and runs each for an equal
# share of a fixed total time on its starting corpus, printing per target the executions, the
# coverage (cov) and the features (ft) it reached.
#
# Usage: tests/fuzz/run.sh [total seconds]          (default FUZZ_TOTAL_SECONDS, else 240)
#        tests/fuzz/run.sh --merge [total seconds]  also adds to the stored corpora what the run
#                                                   found that reaches new features (-merge=1)
# VORT_WERROR=ON makes clang's warnings errors.
# The targets' corpora lie beside them, in tests/<subsystem>/fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."
merge=0
if [ "${1:-}" = --merge ]; then
  merge=1
  shift
fi
total=${1:-${FUZZ_TOTAL_SECONDS:-240}}
if ! command -v clang++ >/dev/null; then
  echo "fuzzing skipped: clang++ is not installed"
  exit 0
fi
# The tests are left out: the fuzz build compiles only the product and the targets.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORT_FUZZ=ON -DBUILD_TESTING=OFF -DVORT_BENCH=OFF \
  -DVORT_WERROR="${VORT_WERROR:-OFF}" >/dev/null
cmake --build build-fuzz -j"${FUZZ_JOBS:-$(nproc)}" --target vort_fuzz_targets
shopt -s nullglob
targets=()
# Absolute paths: a target may change its current folder, and -merge=1 starts it again by name.
for target in "$PWD"/build-fuzz/fuzz/*; do
  [ -x "$target" ] && [ -f "$target" ] && targets+=("$target")
done
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz targets"; exit 0; }
seconds=$(( total / ${#targets[@]} ))
[ "$seconds" -gt 0 ] || seconds=1
printf '%-18s %10s %6s %6s\n' target executions cov ft
for target in "${targets[@]}"; do
  name=$(basename "$target")
  stored=(tests/*/fuzz/corpus/"$name")
  work=$(mktemp -d)
  [ "${#stored[@]}" -gt 0 ] && cp -r "${stored[0]}"/. "$work"/
  log=$(mktemp)
  set +e
  "$target" -max_total_time="$seconds" -timeout=20 -artifact_prefix="$PWD/build-fuzz/$name-" -rss_limit_mb=2048 -print_final_stats=1 "$work" >"$log" 2>&1
  status=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E ' cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-18s %10s %6s %6s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}"
  if [ "$status" -ne 0 ]; then
    tail -60 "$log"
    rm -rf "$work" "$log"
    echo "fuzz target $name failed"
    exit 1
  fi
  if [ "$merge" -eq 1 ] && [ "${#stored[@]}" -gt 0 ]; then
    # Only inputs that reach features the stored ones do not are added; the stored ones stay.
    corpus=$(cd "${stored[0]}" && pwd)
    "$target" -merge=1 "$corpus" "$work" >/dev/null 2>&1
    echo "   corpus: $(ls "$corpus" | wc -l) inputs"
  fi
  rm -rf "$work" "$log"
done
