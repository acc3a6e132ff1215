#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, libFuzzer, AddressSanitizer, UBSan) and runs all of
# them at once, each for the given number of seconds (default 60), starting from its checked-in
# seeds. Prints each target's executions and every finding; exits non-zero when there is one.
# New inputs gather in build-fuzz/corpus/<target>/, findings in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || [ "$seconds" -gt 86400 ]; then
    echo "usage: $0 [seconds from 1 to 86400]" >&2
    exit 2
fi
scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
# Half the cores build, so that a shared machine stays usable.
cmake --build --preset fuzz -j "$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))"

out=build-fuzz
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
pids=()
names=()
for program in "$out"/fuzz/fuzz_*; do
    name=${program##*/fuzz_}
    mkdir -p "$out/corpus/$name" "$out/findings/$name"
    # The process is bounded too: libFuzzer stops at -max_total_time, timeout only if it hangs.
    timeout --kill-after=30 $((seconds + 120)) "$program" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$name/" \
        "$out/corpus/$name" "tests/fuzz/corpus/$name" >"$out/findings/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
    name=${names[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    log="$out/findings/$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    findings=$(find "$out/findings/$name" -type f | wc -l)
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
        failed=1
        printf '%-20s %12s executions  FINDING (exit %d, %d file(s) in %s)\n' \
            "$name" "${runs:-?}" "$status" "$findings" "$out/findings/$name"
        grep -m5 -E 'ERROR|runtime error|property broken|deadly signal' "$log" | sed 's/^/    /' || true
    else
        printf '%-20s %12s executions  no finding\n' "$name" "${runs:-?}"
    fi
done
exit "$failed"
