#!/usr/bin/env bash
# Runs the test suites on a busy machine, to find the tests that race a clock or another thread:
# as many busy loops as processors run beside every suite, which runs with twice as many tests as
# processors, round after round. At the end it names the tests that failed, per build and round,
# and exits non-zero when any did. A developer's tool: CI runs scripts/test.sh.
#
# usage: scripts/stress-tests.sh [-n rounds] [-l loops] [-j tests] [-t seconds] [--no-build]
#                                [preset...] [-- ctest arguments]
#   -n rounds    runs of every suite of each build (default 2)
#   -l loops     busy loops beside the suites (default: the processors, nproc)
#   -j tests     tests run at once (default: twice the processors)
#   -t seconds   a busy loop ends after this time whatever happens (default 7200)
#   --no-build   takes the build folders as they are; otherwise each build is configured and
#                brought up to date first (with nproc jobs, no busy loops yet), as test.sh does
#   preset       default asan tsan unless named
#   -- ...       passed to ctest, e.g. -- -R 'BoundedPushes|Pushes\.'
# The ctest output of every run is kept in a folder the script names at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

processors=$(nproc)
rounds=2
loops=$processors
jobs=$((processors * 2))
loopLimit=7200
build=1
presets=()
ctestArgs=()
while (($# > 0)); do
    case $1 in
        -n) rounds=$2; shift 2 ;;
        -l) loops=$2; shift 2 ;;
        -j) jobs=$2; shift 2 ;;
        -t) loopLimit=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        --) shift; ctestArgs=("$@"); break ;;
        -*) sed -n '2,/^set -euo/p' "$0" | sed '$d' >&2; exit 2 ;;
        *) presets+=("$1"); shift ;;
    esac
done
((${#presets[@]} > 0)) || presets=(default asan tsan)

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}

busyPids=()
stopBusyLoops() {
    if ((${#busyPids[@]} > 0)); then
        kill "${busyPids[@]}" 2>/dev/null || true
        wait "${busyPids[@]}" 2>/dev/null || true
    fi
    busyPids=()
}
startBusyLoops() {
    for ((i = 0; i < loops; ++i)); do
        timeout "$loopLimit" sh -c 'while :; do :; done' &
        busyPids+=($!)
    done
}
trap stopBusyLoops EXIT
trap 'exit 130' INT TERM HUP

if ((build)); then
    for preset in "${presets[@]}"; do
        echo "=== $preset: build"
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$processors"
    done
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/stress-tests.XXXXXX")
summary=()
failed=0
for ((round = 1; round <= rounds; ++round)); do
    for preset in "${presets[@]}"; do
        log="$logs/$preset-round$round.log"
        echo "=== $preset: round $round of $rounds, $jobs tests at once beside $loops busy loops"
        startBusyLoops
        status=0
        ctest --preset "$preset" -j "$jobs" --output-on-failure "${ctestArgs[@]}" 2>&1 |
            tee "$log" || status=$?
        stopBusyLoops
        # ctest lists the failures as "	 12 - Suite.Name (Failed)" after this heading.
        names=$(sed -n '/^The following tests FAILED:/,$p' "$log" |
            sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(.*\))[[:space:]]*$/\1 (\2)/p')
        if ((status != 0)) || [[ -n $names ]]; then
            failed=1
            summary+=("$preset, round $round: FAILED")
            while IFS= read -r name; do
                [[ -n $name ]] && summary+=("    $name")
            done <<<"${names:-(no test named: ctest exit status $status)}"
        else
            summary+=("$preset, round $round: passed")
        fi
    done
done

echo "=== summary (ctest output in $logs)"
printf '%s\n' "${summary[@]}"
exit "$failed"
