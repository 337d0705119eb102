#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: each case in a
# process of its own (ctest), then each test program whole, then the program
# and all tests under ASan and UBSan, then each fuzzer for a while.
#   TV_FUZZ_SECONDS: how long each fuzzer runs (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
fuzz_seconds=${TV_FUZZ_SECONDS:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A failing step is noted and the next ones still run; the summary comes last.
failures=()
check() { "$@" || failures+=("$*"); }

# Runs every test program of a build folder once, all its cases in one process
# (as an IDE runs them), from an empty folder of its own: no case may rely on a
# process of its own. As many programs run at once as there are cores (as ctest
# runs cases); their output follows program by program.
run_whole() {
  local bin=$PWD/$1/bin out=$work/whole/$1 programs=() failed=() t name
  mapfile -t programs < <(find "$bin" -maxdepth 1 -type f -executable -name '*_tests' | sort)
  if ((${#programs[@]} == 0)); then
    echo "No test programs in $bin" >&2
    return 1
  fi
  rm -rf "$out" && mkdir -p "$out"
  for t in "${programs[@]}"; do
    name=$(basename "$t")
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
    (mkdir "$out/$name.cwd" && cd "$out/$name.cwd" && "$t" --gtest_brief=1) >"$out/$name.log" 2>&1 ||
      touch "$out/$name.failed" &
  done
  wait
  for t in "${programs[@]}"; do
    name=$(basename "$t")
    echo "== $name, all cases in one process"
    cat "$out/$name.log"
    if [ -e "$out/$name.failed" ]; then failed+=("$name"); fi
  done
  if ((${#failed[@]})); then
    echo "Failed when run whole: ${failed[*]}" >&2
    return 1
  fi
}

# Sources are formatted as .clang-format says.
check scripts/check-format.sh

cmake --preset default
cmake --build --preset default -j "$jobs"
check ctest --preset default -j "$jobs"
check run_whole build/default

# Under ASan and UBSan. Qt and fontconfig keep caches until exit, which
# LeakSanitizer would report: tests/lsan.supp lists those, and only those.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
check run_whole build/sanitize

# Each fuzzer from the saved seeds, on a copy (the repository is not written).
# Whatever breaks one is kept in build/fuzz/found/.
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
for target in rtf_reader:rtf rtf_report:report; do
  name=${target%%:*} seeds=${target##*:}
  mkdir -p "$work/fuzz/$name" build/fuzz/found
  cp fuzz/corpus/"$seeds"/* "$work/fuzz/$name/"
  echo "== fuzz_$name for ${fuzz_seconds} s"
  build/fuzz/bin/fuzz_"$name" -dict=fuzz/rtf.dict -max_len=16384 -max_total_time="$fuzz_seconds" \
    -artifact_prefix="$PWD/build/fuzz/found/$name-" "$work/fuzz/$name" \
    >"$work/fuzz/$name.log" 2>&1 && grep -E '^Done [0-9]+ runs' "$work/fuzz/$name.log" || {
    tail -n 40 "$work/fuzz/$name.log"
    failures+=("fuzz_$name (the input is in build/fuzz/found/)")
  }
done

if ((${#failures[@]})); then
  printf 'FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "All tests passed."
