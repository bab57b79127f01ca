#!/usr/bin/env bash
# Times `marvok-cli big pack` and `big extract` against tar doing the same work, and cat reading the
# same bytes, side by side in one run, for 20,000 files of 1 to 16 KiB (a mod's many small files);
# with LARGE=1 also for 8 files of 1.5 GiB in all. Each round runs tar, cat and marvok-cli once, in
# an order that turns from round to round, after a sync so that no run pays for the writeback of the
# one before. Printed for each: the median of RUNS rounds with the fastest and slowest run, the ratio
# of the medians, the median and spread of the ratio within each round (the fairer figure on a loaded
# machine, where the load drifts from round to round), the same for the processor time of tar and
# marvok-cli (GNU time; less disturbed by other programs than the wall time), and the largest
# resident size of marvok-cli.
#
#   bench/cli/compare_with_tar.sh [BUILD_FOLDER]     BUILD_FOLDER=build, RUNS=7, LARGE=0, TMPDIR=/tmp;
#                                                    CLI=another marvok-cli to time (an older build)
#
# The small set takes about a minute at RUNS=7. The data are made by bench_big (bench/big) in a
# temporary folder removed at the end; the large set needs about 6 GiB free in TMPDIR. tar extracts
# without restoring owners, permissions or times, which marvok-cli does not do either.
set -euo pipefail
export LC_ALL=C

BUILD=$(realpath "${1:-build}")
CLI=${CLI:-$BUILD/bin/marvok-cli}
MAKER=$BUILD/bench/bench_big
RUNS=${RUNS:-7}
LARGE=${LARGE:-0}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cli-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/timing.sh"

# Under GNU time when there is one: the processor time (user + system, ms) and the largest resident
# size (KiB) go to $WORK/$1.time.
timed() {
    local side=$1
    shift
    if [[ -n $TIME_PROGRAM ]]; then
        "$TIME_PROGRAM" -f '%U %S %M' -o "$WORK/$side.time" "$@"
    else
        "$@"
    fi
}
cpu_ms() { awk '{printf "%d", ($1 + $2) * 1000}' "$WORK/$1.time"; }
peak_kib() { awk '{print $3}' "$WORK/$1.time"; }

spread() { printf '%s\n' "$@" | sort -n | sed -n '1p;$p' | paste -sd-; }

# compare NAME "tar command" "cat command" "marvok-cli arguments" "what to remove after each run"
compare() {
    local name=$1 tar_command=$2 cat_command=$3 cli_args=$4 clean=$5
    local tar_times=() cat_times=() cli_times=() ratios=() peaks=() tar_cpu=() cli_cpu=() cpu_ratios=()
    local run side tar_ms cli_ms
    for ((run = 0; run < RUNS; run++)); do
        # tar, cat, marvok-cli in one round; marvok-cli, cat, tar in the next.
        local order=(tar cat cli)
        ((run % 2)) && order=(cli cat tar)
        for side in "${order[@]}"; do
            bash -c "$clean"
            sync
            case $side in
            tar) tar_ms=$(time_ms timed tar bash -c "$tar_command") && tar_times+=("$tar_ms") ;;
            cat) cat_times+=("$(time_ms bash -c "$cat_command")") ;;
            cli)
                # shellcheck disable=SC2086
                cli_ms=$(time_ms timed cli "$CLI" $cli_args) && cli_times+=("$cli_ms")
                ;;
            esac
        done
        ratios+=("$(ratio "$cli_ms" "$tar_ms")")
        if [[ -n $TIME_PROGRAM ]]; then
            peaks+=("$(peak_kib cli)")
            tar_cpu+=("$(cpu_ms tar)")
            cli_cpu+=("$(cpu_ms cli)")
            cpu_ratios+=("$(ratio "$(cpu_ms cli)" "$(cpu_ms tar)")")
        fi
    done
    bash -c "$clean"
    printf '%-12s median (fastest-slowest) ms: tar %d (%s)   cat %d (%s)   marvok-cli %d (%s)\n' "$name" \
        "$(median "${tar_times[@]}")" "$(spread "${tar_times[@]}")" \
        "$(median "${cat_times[@]}")" "$(spread "${cat_times[@]}")" \
        "$(median "${cli_times[@]}")" "$(spread "${cli_times[@]}")"
    printf '             marvok-cli / tar: %s of the medians; within a round %s (%s)\n' \
        "$(ratio "$(median "${cli_times[@]}")" "$(median "${tar_times[@]}")")" \
        "$(median "${ratios[@]}")" "$(spread "${ratios[@]}")"
    if ((${#peaks[@]} > 0)); then
        printf '             processor time (user + system) ms: tar %d (%s)   marvok-cli %d (%s)   ratio within a round %s (%s)\n' \
            "$(median "${tar_cpu[@]}")" "$(spread "${tar_cpu[@]}")" \
            "$(median "${cli_cpu[@]}")" "$(spread "${cli_cpu[@]}")" \
            "$(median "${cpu_ratios[@]}")" "$(spread "${cpu_ratios[@]}")"
        echo "             largest resident size of marvok-cli: $(printf '%s\n' "${peaks[@]}" | sort -n | tail -1) KiB"
    fi
}

run_set() {
    local set=$1 count=$2 least=$3 most=$4
    local src=$WORK/$set
    echo "== ($set) $count files of $least to $most bytes"
    "$MAKER" make "$src" "$count" "$least" "$most"
    (cd "$src" && find . -type f -printf '%P\0' | sort -z) >"$WORK/$set.list"
    echo "   $(du -sh --apparent-size "$src" | cut -f1) of data"
    cat "$src"/* >/dev/null # into the page cache, for every side alike

    compare "big pack" \
        "tar -cf '$WORK/out.tar' -C '$src' ." \
        "cd '$src' && xargs -0 cat -- <'$WORK/$set.list' >'$WORK/out.cat'" \
        "big pack $src $WORK/out.big" \
        "rm -f '$WORK/out.tar' '$WORK/out.cat' '$WORK/out.big'"

    # The archives that extraction starts from, with the same files.
    tar -cf "$WORK/$set.tar" -C "$src" .
    "$CLI" big pack "$src" "$WORK/$set.big"
    cat "$WORK/$set.tar" "$WORK/$set.big" >/dev/null
    compare "big extract" \
        "mkdir '$WORK/x' && tar -xf '$WORK/$set.tar' -C '$WORK/x' --no-same-owner --no-same-permissions -m" \
        "cat '$WORK/$set.big' >'$WORK/out.cat'" \
        "big extract $WORK/$set.big $WORK/x" \
        "rm -rf '$WORK/x' '$WORK/out.cat'"
    rm -rf "$src" "$WORK/$set.tar" "$WORK/$set.big"
}

echo "marvok-cli: $CLI, $RUNS rounds each, in $WORK"
((LARGE)) && run_set a 8 201326592 201326592
run_set b 20000 1024 16384
