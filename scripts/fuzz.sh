#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UBSan
# included) and runs each for the given time, all at once, from its kept
# corpus (fuzz/corpus/NAME) and dictionary (fuzz/NAME.dict). New inputs go to
# build-fuzz/corpus/NAME; a crash is kept as build-fuzz/artifacts/NAME-crash-*
# and fails the run. The last line is the figure.
#
#   scripts/fuzz.sh [--seconds 600] [TARGET...]    (default: every target)
#   SOLVANE_FUZZ_BUILD_DIR  build folder (default: build-fuzz in the repo)
#   SOLVANE_FUZZ_JOBS       parallel compiles (default: the processor count, at most 8)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${SOLVANE_FUZZ_JOBS:-$(nproc)}"
if [ "$jobs" -gt 8 ]; then jobs=8; fi
seconds=600
if [ "${1:-}" = "--seconds" ]; then
  seconds="$2"
  shift 2
fi
# target:corpus:dictionary
all="scene_file_fuzz:scene:scene prefs_file_fuzz:prefs:prefs play_script_fuzz:play:play ad_settings_fuzz:ad_settings:ad_settings"
wanted="$all"
if [ $# -gt 0 ]; then
  wanted=""
  for t in "$@"; do
    entry="$(printf '%s\n' $all | grep "^$t:" || true)"
    if [ -z "$entry" ]; then echo "fuzz.sh: no target '$t' (targets: $(printf '%s\n' $all | cut -d: -f1 | tr '\n' ' '))" >&2; exit 2; fi
    wanted="$wanted $entry"
  done
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ is needed (apt-get install clang)" >&2
  exit 2
fi

targets="$(printf '%s\n' $wanted | cut -d: -f1 | tr '\n' ' ')"
cmake -S "$root" -B "$build" -G Ninja -DSOLVANE_FUZZ=ON -DSOLVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$jobs" --target $targets

mkdir -p "$build/artifacts" "$build/logs"
pids=""
for entry in $wanted; do
  name="${entry%%:*}"
  rest="${entry#*:}"
  corpus="${rest%%:*}"
  dict="${rest#*:}"
  mkdir -p "$build/corpus/$corpus"
  # The kept corpus is read, never written: new inputs go to the build folder.
  "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/$dict.dict" -artifact_prefix="$build/artifacts/$name-" \
    "$build/corpus/$corpus" "$root/fuzz/corpus/$corpus" >"$build/logs/$name.log" 2>&1 &
  pids="$pids $!:$name"
done

failed=0
summary=""
for p in $pids; do
  pid="${p%%:*}"
  name="${p#*:}"
  if wait "$pid"; then result="clean"; else result="FAILED"; failed=$((failed + 1)); fi
  log="$build/logs/$name.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  echo "fuzz: $name: $result, ${runs:-?} inputs in $seconds s, coverage ${cov:-?} (log $log)"
  if [ "$result" = FAILED ]; then grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5; fi
  summary="$summary ${name%_fuzz} ${runs:-?}"
done
count="$(echo $targets | wc -w)"
echo "fuzzing: $count targets x $seconds s, $((count - failed)) clean, $failed failed; inputs run:$summary"
[ "$failed" -eq 0 ]
