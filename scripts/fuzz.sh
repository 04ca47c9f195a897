#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in build/fuzz and
# runs each one for a bounded time, then says what each run found.
#
#   scripts/fuzz.sh [seconds] [target...]
#
#   seconds   time per target (default: $FUZZ_SECONDS, else 30)
#   target    request, text, base64, profile, playlist, settings (default: all)
#
# Environment: FUZZ_SECONDS, FUZZ_BUILD_DIR (build/fuzz), FUZZ_JOBS (build
# jobs, 2), FUZZ_PARALLEL (1: run the targets all at once, each on a
# processor of its own, instead of one after another; the build and the
# scratch folders' removal are done once for all). Each run starts from the
# seeds in fuzz/corpus/<target>/ and the
# corpus it grew before in <build>/corpus/<target>/; crashing inputs land in
# <build>/artifacts/<target>/ and the run's log in <build>/logs/<target>.log.
# The exit status is 1 when any target found a crash (or failed to run).
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)

SECONDS_PER_TARGET=${FUZZ_SECONDS:-30}
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  SECONDS_PER_TARGET=$1
  shift
fi
ALL_TARGETS=(request text base64 profile playlist settings)
if [[ $# -gt 0 ]]; then TARGETS=("$@"); else TARGETS=("${ALL_TARGETS[@]}"); fi
BUILD_DIR=${FUZZ_BUILD_DIR:-build/fuzz}
JOBS=${FUZZ_JOBS:-2}
# A run that outlives its time by this much is stopped from outside.
GRACE_SECONDS=60
# An input that runs longer than this counts as a hang.
INPUT_TIMEOUT_SECONDS=25

for t in "${TARGETS[@]}"; do
  if [[ ! -f fuzz/${t}_fuzz.cc ]]; then
    echo "fuzz: no target '$t' (fuzz/${t}_fuzz.cc); targets: ${ALL_TARGETS[*]}" >&2
    exit 2
  fi
done
for tool in clang clang++ cmake; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "fuzz: $tool is needed (clang 14 or later with libFuzzer)" >&2
    exit 2
  fi
done
GENERATOR=$(command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")

echo "fuzz: configuring $BUILD_DIR"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G "$GENERATOR" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELVAR_BUILD_FUZZERS=ON -DQUELVAR_BUILD_TESTS=OFF -DQUELVAR_BUILD_BENCHMARKS=OFF >/dev/null
build_targets=()
for t in "${TARGETS[@]}"; do build_targets+=("${t}_fuzz"); done
echo "fuzz: building ${build_targets[*]}"
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${build_targets[@]}"

mkdir -p "$BUILD_DIR/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

PARALLEL=${FUZZ_PARALLEL:-0}
REPORTS=$(mktemp -d)
trap 'rm -rf "$REPORTS"' EXIT

# Removes the scratch folders the targets made since marker: a target that
# stopped on a finding had no chance to remove its own. Never while another
# run is going, whose folder it would take away.
remove_scratch() {
  for scratch in /dev/shm "${TMPDIR:-/tmp}"; do
    [[ -d $scratch ]] && find "$scratch" -maxdepth 1 -type d -name 'quelvar-*fuzz-*' \
      -newer "$1" -exec rm -rf {} + 2>/dev/null || true
  done
}

# Runs target $1 and writes its summary line to $REPORTS/$1.summary, and,
# when it found something, what it reported to $REPORTS/$1.found.
run_target() {
  local t=$1
  local binary="$BUILD_DIR/fuzz/${t}_fuzz"
  local corpus="$BUILD_DIR/corpus/$t"
  local artifacts="$BUILD_DIR/artifacts/$t"
  local log="$BUILD_DIR/logs/$t.log"
  mkdir -p "$corpus" "$artifacts"
  local dict=()
  [[ -f fuzz/$t.dict ]] && dict=("-dict=fuzz/$t.dict")
  # Room for a few requests beyond the receive limit, reached soon rather
  # than after hours of short inputs; other inputs are short.
  local max_len=4096
  local len_control=100
  if [[ $t == request ]]; then
    max_len=12000
    len_control=10
  fi
  local marker
  marker=$(mktemp)
  echo "fuzz: running $t for ${SECONDS_PER_TARGET}s (log: $log)"
  local status=0
  timeout --signal=INT --kill-after=10 $((SECONDS_PER_TARGET + GRACE_SECONDS)) \
    "$binary" -max_total_time="$SECONDS_PER_TARGET" -timeout="$INPUT_TIMEOUT_SECONDS" \
    -max_len="$max_len" -len_control="$len_control" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" \
    "$corpus" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?

  local execs last cov corp new_artifacts
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | tail -1 | grep -o '[0-9]*$' || true)
  corp=$(grep -o 'corp: [0-9]*' <<<"$last" | tail -1 | grep -o '[0-9]*$' || true)
  new_artifacts=$(find "$artifacts" -type f -newer "$marker" | sort)
  [[ $PARALLEL == 1 ]] || remove_scratch "$marker"
  rm -f "$marker"

  if [[ $status -eq 0 && -z $new_artifacts ]]; then
    printf '%-9s ok      %8s runs  cov %5s  corpus %5s\n' "$t" "${execs:-?}" "${cov:-?}" "${corp:-?}" \
      >"$REPORTS/$t.summary"
    return
  fi
  printf '%-9s FOUND   %8s runs  exit %s  (log: %s)\n' "$t" "${execs:-?}" "$status" "$log" \
    >"$REPORTS/$t.summary"
  {
    echo
    echo "fuzz: $t stopped with status $status. What it reported:"
    # The finding and the frames of the project's code, without libFuzzer's own.
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error:|[a-z0-9]+ fuzz: |  [a-z ]+ \([0-9]+ bytes\)|player interface violated|    #[0-9]+ )' "$log" \
      | grep -vE 'in (fuzzer::|__sanitizer_print_stack_trace|__libc_start|_start |main |raise|abort|__pthread_kill)|libc\.so' \
      | head -40 || true
    for a in $new_artifacts; do
      echo "  input: $a ($(wc -c <"$a") bytes)"
      echo "    reproduce: $binary $a"
      echo "    minimise:  $binary -minimize_crash=1 -runs=20000 -artifact_prefix=$artifacts/min- $a"
    done
  } >"$REPORTS/$t.found"
}

if [[ $PARALLEL == 1 ]]; then
  all_marker=$(mktemp)
  pids=()
  for t in "${TARGETS[@]}"; do
    run_target "$t" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  remove_scratch "$all_marker"
  rm -f "$all_marker"
else
  for t in "${TARGETS[@]}"; do
    run_target "$t"
    [[ -f $REPORTS/$t.found ]] && cat "$REPORTS/$t.found"
  done
fi

found=0
summary=()
for t in "${TARGETS[@]}"; do
  if [[ -f $REPORTS/$t.found ]]; then
    found=1
    [[ $PARALLEL == 1 ]] && cat "$REPORTS/$t.found"
  fi
  if [[ -f $REPORTS/$t.summary ]]; then
    summary+=("$(cat "$REPORTS/$t.summary")")
  else
    found=1
    summary+=("$(printf '%-9s FAILED   (no result)' "$t")")
  fi
done

echo
echo "fuzz: summary (${SECONDS_PER_TARGET}s per target, $ROOT/$BUILD_DIR)"
printf '  %s\n' "${summary[@]}"
exit $found
