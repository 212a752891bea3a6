#!/bin/sh
# Builds the fuzzers (clang, with ASan and UBSan) and runs each target on a
# scratch copy of its seed corpus, then prints per target the executions run,
# the coverage reached and what was found. Any finding fails the run.
#
#   scripts/fuzz.sh          each target until it has run 10 million inputs
#                            across one worker per core (bounded by
#                            FUZZ_MAX_SECONDS per target, default 1800)
#   scripts/fuzz.sh smoke    each target for FUZZ_SMOKE_SECONDS (default 20)
#                            on one worker, so a regression on the seeds shows
#
# FUZZ_TARGETS="a_fuzz b_fuzz" limits the run; FUZZ_WORKERS sets the workers.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-full}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
workers=${FUZZ_WORKERS:-$jobs}
targets=${FUZZ_TARGETS:-$(cd fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|\.cpp$||')}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
    -DQV_FUZZ=ON -DQV_SANITIZE=address,undefined -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
out=$root/$build/fuzz-runs
rm -rf "$out"
mkdir -p "$out"
failed=""
for target in $targets; do
    seeds=$root/fuzz/corpus/${target%_fuzz}
    # config_file_fuzz reads what config_fuzz reads: it shares its seeds.
    [ -d "$seeds" ] || [ ! -d "$root/fuzz/corpus/${target%%_*}" ] || seeds=$root/fuzz/corpus/${target%%_*}
    work=$out/$target
    mkdir -p "$work/corpus" "$work/findings"
    [ -d "$seeds" ] || mkdir -p "$seeds"
    # Long enough for several full datagrams or files in one input.
    options="-max_len=8192 -close_fd_mask=3 -artifact_prefix=$work/findings/ -print_final_stats=1"
    status=0
    if [ "$mode" = smoke ]; then
        # shellcheck disable=SC2086
        (cd "$work" && "$root/$build/fuzz/$target" $options \
            -max_total_time="${FUZZ_SMOKE_SECONDS:-20}" corpus "$seeds" > run.log 2>&1) || status=$?
    else
        runs=$((10000000 / workers + 1))
        # shellcheck disable=SC2086
        (cd "$work" && "$root/$build/fuzz/$target" $options -jobs="$workers" -workers="$workers" \
            -runs="$runs" -max_total_time="${FUZZ_MAX_SECONDS:-1800}" corpus "$seeds" \
            > run.log 2>&1) || status=$?
    fi
    # With workers, each job has its own log (which run.log repeats).
    logs=$(ls "$work"/fuzz-*.log 2>/dev/null || echo "$work/run.log")
    # shellcheck disable=SC2086
    execs=$(cat $logs | sed -n 's/^stat::number_of_executed_units: *//p' |
        awk '{s += $1} END {print s + 0}')
    # shellcheck disable=SC2086
    cov=$(cat $logs |
        sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\).*/\1 \2/p' | sort -n | tail -1)
    findings=$(ls "$work/findings" | wc -l)
    if grep -q -E '^==[0-9]+==ERROR|ERROR: libFuzzer|runtime error:' "$work"/run.log \
        "$work"/fuzz-*.log 2>/dev/null; then
        findings=$((findings > 0 ? findings : 1))
    fi
    echo "$target: $execs executions, coverage ${cov%% *} edges / ${cov##* } features," \
        "corpus $(ls "$work/corpus" | wc -l) new inputs, $findings findings"
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
        failed="$failed $target"
        echo "  see $work (run.log, fuzz-*.log, findings/)"
    fi
done
if [ -n "$failed" ]; then
    echo "fuzzing found faults in:$failed"
    exit 1
fi
