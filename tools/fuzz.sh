#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and fuzzes one target,
# or every target one after another, for SECONDS each (default 600), or until
# 10 million executions. New inputs the fuzzer finds go to build/fuzz/found/
# TARGET; the seed corpus (tests/fuzz/corpus/TARGET) is only read. A crash is
# written to build/fuzz/crashes/TARGET and ends that target's run.
#
#   tools/fuzz.sh list              the targets
#   tools/fuzz.sh TARGET [SECONDS]  one target
#   tools/fuzz.sh all [SECONDS]     every target in turn
#
# Environment: FUZZ_JOBS (build jobs, default 4), FUZZ_ARGS (more libFuzzer
# options), FUZZ_NO_BUILD=1 (run what is built, for runs side by side),
# CXX (default clang++-14). Needs clang and libFuzzer (Debian:
# clang-14 libclang-rt-14-dev); the normal build and ./test do not.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/fuzz
targets() { for f in tests/fuzz/fuzz_*.cpp; do f=${f##*/fuzz_}; echo "${f%.cpp}"; done; }

what=${1:-}
seconds=${2:-600}
if [[ -z $what || $what == -h || $what == --help ]]; then
  sed -n '2,/^set -euo/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
  exit 0
fi
if [[ $what == list ]]; then targets; exit 0; fi
if [[ $what != all ]] && ! targets | grep -qx -- "$what"; then
  echo "fuzz.sh: no target $what (tools/fuzz.sh list)" >&2
  exit 2
fi

cxx=${CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz.sh: $cxx is missing (Debian: apt install clang-14 libclang-rt-14-dev)" >&2
  exit 1
fi
if [[ $what == all ]]; then list=$(targets); else list=$what; fi
if [[ ${FUZZ_NO_BUILD:-} != 1 ]]; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DTW_FUZZ=ON -DTW_BUILD_TESTS=OFF \
    -DTW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$build" -j "${FUZZ_JOBS:-4}" --target $(for t in $list; do echo "tw_fuzz_$t"; done)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for t in $list; do
  found=$build/found/$t crashes=$build/crashes/$t
  mkdir -p "$found" "$crashes"
  seeds=("$root/tests/fuzz/corpus/$t")
  [[ $t == json ]] && seeds+=("$root/tests/data/JSONTestSuite/test_parsing")
  dict=()
  [[ -f tests/fuzz/dict/$t.dict ]] && dict=(-dict="$root/tests/fuzz/dict/$t.dict")
  echo "== $t: ${seconds} s or 10000000 runs"
  # shellcheck disable=SC2086
  if ! "$build/tests/fuzz/tw_fuzz_$t" "$found" "${seeds[@]}" \
      -max_total_time="$seconds" -runs=10000000 -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "${dict[@]}" ${FUZZ_ARGS:-}; then
    echo "== $t: FAILED (the case is in $crashes)"
    status=1
  fi
done
exit $status
