#!/usr/bin/env bash
# The program on a full store: start, memory and the time of each page and
# search, at several store sizes, for this checkout and optionally an earlier
# revision, and the README's table.
#
#   bench/gui_scale/gui_scale.sh [--devices 16,128,1024] [--runs 3] [--limit 600]
#                                [--before REV] [--dir PATH] [--offscreen]
#                                [--raw FILE] [--cold] [--program current|earlier]
#
# --devices  store sizes (devices of 64 channels each; 0 = an empty store,
#            of which only the start is measured); every store also holds
#            32 weekly plans of 32 channels, 30,000 log rows and 100,000
#            recordings (tools/scale-fill)
# --runs     runs of the program per store and side; medians are printed
#            (default 3; --runs 1 for a quick look)
# --limit    seconds the start and each step may take (default 600); one
#            that takes longer is printed ">limit" and ends that run (the
#            later steps of that run are not measured)
# --before   also measure that revision: its sources are built in Release in
#            DIR/gui-scale-before-REV with this checkout's tools/scale-fill,
#            and measured with this checkout's driver on a store its own
#            fixture filled
# --dir      where the builds of --before, the filled stores (kept and
#            reused: DIR/gui-scale-stores/<side>-<devices>, several GB at
#            1024 devices) and the runs go (default the system's temporary
#            folder)
# --offscreen  Qt's offscreen platform instead of an Xvfb screen of
#            1600x1000 (the default when Xvfb is installed)
# --raw      also append every run's raw lines to FILE
# --cold     each run twice: first cold, the page cache emptied right before
#            the program starts (sync; echo 3 > /proc/sys/vm/drop_caches,
#            as at the first start after the machine booted), then warm
#            (what the cold run read is still cached); the columns are
#            <side>-cold and <side>-warm. Emptying the cache needs root and
#            is not allowed in most containers: then --cold says so and
#            measures warm runs only.
# --program  the program measured: current (Harbrook, the default) or
#            earlier (HarbrookEarlier, on the same stores; its own steps:
#            "Del Channel" without a question, the channel picker with its
#            "All" view and one device, the channel details, and no record
#            search, which finds nothing in that build)
#
# This checkout is built in build-rel (Release) with the targets Harbrook,
# scale-fill and gui_scale_probe. Each run starts build/bin/Harbrook on a
# fresh copy of the store's program folder (the recordings are shared) with
# the driver preloaded (bench/gui_scale/probe.cpp), which writes the figures
# and ends the program. Run it on an otherwise idle machine.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DEVICES=16,128,1024
RUNS=3
LIMIT=600
BEFORE=
DIR=${TMPDIR:-/tmp}
OFFSCREEN=0
RAW=
COLD=0
PROGRAM=Harbrook
while [ $# -gt 0 ]; do
    case "$1" in
    --devices) DEVICES=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --limit) LIMIT=$2; shift 2 ;;
    --before) BEFORE=$2; shift 2 ;;
    --dir) DIR=$2; shift 2 ;;
    --offscreen) OFFSCREEN=1; shift ;;
    --raw) RAW=$2; shift 2 ;;
    --cold) COLD=1; shift ;;
    --program)
        case "$2" in
        current) PROGRAM=Harbrook ;;
        earlier) PROGRAM=HarbrookEarlier ;;
        *) echo "--program: current or earlier" >&2; exit 2 ;;
        esac
        shift 2 ;;
    *) sed -n '2,47p' "$0" >&2; exit 2 ;;
    esac
done
if ! command -v Xvfb >/dev/null; then
    OFFSCREEN=1
fi
DIR=$(cd "$DIR" && pwd)
JOBS=${JOBS:-4}
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
WORK=$(mktemp -d "$DIR/gui-scale-XXXXXX")
XVFB_PID=
cleanup() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# Builds the program, the fixture (and, for this checkout, the driver) of a
# source tree in Release; the log is shown only on failure.
build() {
    local src=$1 out=$2
    shift 2
    if ! { cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}" &&
           cmake --build "$out" --target "$PROGRAM" scale-fill "$@" -j "$JOBS"; } >"$WORK/build.log" 2>&1; then
        tail -30 "$WORK/build.log" >&2
        echo "building $src failed" >&2
        exit 1
    fi
}

SIDES=(after)
declare -A BUILD
BUILD[after]=$ROOT/build-rel
AFTER=$(git -C "$ROOT" rev-parse --short HEAD)
git -C "$ROOT" diff --quiet HEAD -- src tools bench || AFTER="$AFTER with uncommitted changes"
echo "building this checkout ($AFTER) in build-rel ..." >&2
build "$ROOT" "$ROOT/build-rel" gui_scale_probe
PROBE=$ROOT/build-rel/bench-bin/libgui_scale_probe.so
if [ -n "$BEFORE" ]; then
    SIDES=(before after)
    BSRC=$DIR/gui-scale-before-$BEFORE
    # The build folder sits in the source tree as build-rel does in this
    # checkout, so that a compiler cache finds the same relative paths.
    BUILD[before]=$BSRC/src-tree/build-rel
    if [ ! -x "${BUILD[before]}/bin/$PROGRAM" ]; then
        echo "building before ($BEFORE) in $BSRC ..." >&2
        rm -rf "$BSRC/src-tree"
        mkdir -p "$BSRC/src-tree"
        git -C "$ROOT" archive --format=tar "$BEFORE" | tar -x -C "$BSRC/src-tree"
    fi
    # The fixture of this checkout, built against that revision's code.
    rm -rf "$BSRC/src-tree/tools/scale-fill"
    cp -r "$ROOT/tools/scale-fill" "$BSRC/src-tree/tools/"
    build "$BSRC/src-tree" "${BUILD[before]}"
fi

if [ "$OFFSCREEN" = 1 ]; then
    export QT_QPA_PLATFORM=offscreen
else
    exec 5>"$WORK/display"
    Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    exec 5>&-
    for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -1 "$WORK/display")
    export QT_QPA_PLATFORM=xcb
fi

# Fills (or reuses) the store of a side and size; the stores of one size
# share one backup disk, DIR/gui-scale-stores/disk-<devices>.
store() {
    local side=$1 devices=$2
    local folder=$DIR/gui-scale-stores/$side-$devices
    local disk=$DIR/gui-scale-stores/disk-$devices
    local recordings=100000
    mkdir -p "$DIR/gui-scale-stores"
    if [ -e "$disk/.filled" ]; then
        recordings=0
    else
        rm -rf "$disk"
    fi
    if [ ! -e "$folder/.filled" ] || [ $recordings != 0 ]; then
        rm -rf "$folder"
        echo "$side: filling a store of $devices devices ..." >&2
        "${BUILD[$side]}/tools-bin/scale-fill" --devices "$devices" --out "$folder" --disk "$disk" \
            --recordings $recordings >/dev/null
        touch "$folder/.filled" "$disk/.filled"
    fi
    echo "$folder"
}

# --cold: each run cold, then warm. Without the right to empty the page
# cache only warm runs are measured.
TEMPS=(-)
if [ "$COLD" = 1 ]; then
    if sync && { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
        TEMPS=(cold warm)
    else
        echo "--cold: the page cache cannot be emptied here (it needs root, and containers seldom allow it); measuring warm runs only" >&2
    fi
fi

LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
UPTIME_START=$(uptime)
: >"$WORK/raw"
for devices in ${DEVICES//,/ }; do
    for run in $(seq "$RUNS"); do
        for side in "${SIDES[@]}"; do
          for temp in "${TEMPS[@]}"; do
            label=$side
            [ "$temp" = - ] || label=$side-$temp
            folder=$(store "$side" "$devices")
            rm -rf "$WORK/run"
            mkdir "$WORK/run"
            cp -a "$folder"/. "$WORK/run/"
            out=$WORK/out
            : >"$out"
            echo "$label: $devices devices, run $run ..." >&2
            if [ "$temp" = cold ]; then
                sync
                echo 3 >/proc/sys/vm/drop_caches
            fi
            only=
            [ "$devices" = 0 ] && only=1
            set +e
            env HARBROOK_APP_DIR="$WORK/run" HARBROOK_DRIVES="D=$DIR/gui-scale-stores/disk-$devices" \
                HARBROOK_STORAGE_RESERVE_MB=0 \
                HARBROOK_SINGLE_INSTANCE=0 GUI_SCALE_OUT="$out" GUI_SCALE_LIMIT_S="$LIMIT" \
                ${only:+GUI_SCALE_START_ONLY=1} LD_PRELOAD="$PROBE" \
                GUI_SCALE_PROGRAM="$([ "$PROGRAM" = HarbrookEarlier ] && echo earlier || echo current)" \
                timeout --kill-after=10 $((LIMIT * 14 + 60)) "${BUILD[$side]}/bin/$PROGRAM" \
                >"$WORK/program.log" 2>&1
            code=$?
            set -e
            if ! grep -q '^done' "$out" && ! grep -q '>limit' "$out"; then
                echo "  the run ended without figures (exit $code); the program said:" >&2
                tail -5 "$WORK/program.log" >&2
                echo "failed" >>"$out"
            fi
            grep '^info' "$out" | sed 's/^/  /' >&2 || true
            # A search that finds less than the store holds measures less.
            awk -v d="$devices" '
                /^info recordings found/ && $4 != 100000 { print "  warning: record search found " $4 " of 100000 recordings" }
                /^info log rows found/ && $5 != 30000 { print "  warning: log search found " $5 " of 30000 log rows" }
                /^info channel rows/ && $4 != 32 { print "  warning: the plan showed " $4 " channel rows, not 32" }' "$out" >&2
            { echo "# $label ($([ $side = before ] && echo "$BEFORE" || echo "${AFTER// /-}")) $devices devices, run $run"
              cat "$out"; } >"$WORK/run-lines"
            cat "$WORK/run-lines" >>"$WORK/raw"
            if [ -n "$RAW" ]; then cat "$WORK/run-lines" >>"$RAW"; fi
          done
        done
    done
done
LOAD_END=$(cut -d' ' -f1-3 /proc/loadavg)
echo "uptime before: $UPTIME_START" >&2
echo "uptime after:  $(uptime)" >&2
COLUMNS=()
for side in "${SIDES[@]}"; do
    for temp in "${TEMPS[@]}"; do
        if [ "$temp" = - ]; then COLUMNS+=("$side"); else COLUMNS+=("$side-$temp"); fi
    done
done

awk -f "$ROOT/bench/gui_scale/table.awk" -v date="$(date +%F)" -v cores="$(nproc)" -v l0="$LOAD_START" \
    -v l1="$LOAD_END" -v runs="$RUNS" -v limit="$LIMIT" -v before="$BEFORE" -v after="$AFTER" -v sides="${COLUMNS[*]}" \
    -v devlist="$DEVICES" -v program="$PROGRAM" -v screen="$([ "$OFFSCREEN" = 1 ] && echo offscreen || echo 'Xvfb 1600x1000')" "$WORK/raw"
