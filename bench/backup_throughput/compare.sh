#!/usr/bin/env bash
# Measures the backup data path before and after a change with this
# benchmark, side by side, and prints the README's benchmark table.
#
#   bench/backup_throughput/compare.sh [--before REV] [--repeat N] [--channels LIST] [--mib LIST]
#                                      [--dir PATH] [--update-readme]
#
# --before         the revision measured as "before" (default 647ec69, the
#                  code before the data-path work); its program is built with
#                  this checkout's benchmark and simulator fixture, so both
#                  sides run one benchmark.
#                  Its storage wrote each 64 KiB payload as it came, so its
#                  baseline does the same (--baseline-block 0); the after
#                  side's baseline writes the 256 KiB blocks its storage does.
#                  Each side's baseline flushes its files as its storage
#                  does: the after side's before each close
#                  (--baseline-sync 1), the before side's not at all
# --repeat         measurements per cell, medians printed (default 5)
# --channels/--mib passed on (defaults 1,4,16,32 and 2048,512)
# --dir            folder for the temporary files and the measurements
#                  (default the system's temporary folder); needs room for
#                  twice the largest --mib
# --update-readme  write the table into README.md between its markers
#                  instead of printing it
#
# The "after" side is this checkout, built in build-release. Each cell is
# measured before, then after, one right after the other, so that both see
# the same machine. Run it on an otherwise idle machine. The medians of each
# side are kept in DIR/backup-compare-rows.txt (side, then the benchmark's
# --rows figures).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BEFORE=647ec69
REPEAT=5
CHANNELS=1,4,16,32
MIB=2048,512
DIR=${TMPDIR:-/tmp}
UPDATE=0
while [ $# -gt 0 ]; do
    case "$1" in
    --before) BEFORE=$2; shift 2 ;;
    --repeat) REPEAT=$2; shift 2 ;;
    --channels) CHANNELS=$2; shift 2 ;;
    --mib) MIB=$2; shift 2 ;;
    --dir) DIR=$2; shift 2 ;;
    --update-readme) UPDATE=1; shift ;;
    *) sed -n '2,30p' "$0" >&2; exit 2 ;;
    esac
done

JOBS=${JOBS:-4}
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
WORK=$(mktemp -d "$DIR/backup-compare-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# Before: that revision's sources with this checkout's benchmark and the
# fixture that starts the simulator.
git -C "$ROOT" archive --format=tar "$BEFORE" | tar -x -C "$WORK" --one-top-level=before-src
rm -rf "$WORK/before-src/bench/backup_throughput"
cp -r "$ROOT/bench/backup_throughput" "$WORK/before-src/bench/"
cp "$ROOT"/tests/support/recorder_sim_fixture.{h,cpp} "$WORK/before-src/tests/support/"
AFTER=$(git -C "$ROOT" rev-parse --short HEAD)
git -C "$ROOT" diff --quiet HEAD -- src tools bench || AFTER="$AFTER with uncommitted changes"
# Builds the benchmark of a source tree; the log is shown only on failure.
build() {
    if ! { cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}" &&
           cmake --build "$2" --target bench_backup_throughput -j "$JOBS"; } >"$WORK/build.log" 2>&1; then
        tail -30 "$WORK/build.log" >&2
        echo "building $1 failed" >&2
        exit 1
    fi
}
echo "building before ($BEFORE) and after ($AFTER) ..." >&2
build "$WORK/before-src" "$WORK/before-build"
build "$ROOT" "$ROOT/build-release"

LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$WORK/rows"
for mib in ${MIB//,/ }; do
    for channels in ${CHANNELS//,/ }; do
        for side in before after; do
            if [ $side = before ]; then
                BIN=$WORK/before-build/bench-bin/bench_backup_throughput
                BLOCK=0
                SYNC=0
            else
                BIN=$ROOT/build-release/bench-bin/bench_backup_throughput
                BLOCK=256
                SYNC=1
            fi
            echo "$side: $channels channels, $mib MiB" >&2
            if ! "$BIN" --rows --repeat "$REPEAT" --channels "$channels" --mib "$mib" --dir "$WORK" --baseline-block $BLOCK --baseline-sync $SYNC \
                >"$WORK/out" 2>>"$WORK/bench.log"; then
                tail -20 "$WORK/bench.log" >&2
                exit 1
            fi
            grep -v '^#' "$WORK/out" | sed "s/^/$side /" >>"$WORK/rows"
        done
    done
done
LOAD_END=$(cut -d' ' -f1-3 /proc/loadavg)
cp "$WORK/rows" "$DIR/backup-compare-rows.txt"
echo "figures of each side: $DIR/backup-compare-rows.txt" >&2

# rows: side channels MiB e2e_prog e2e_base e2e_ratio tr_prog tr_base tr_ratio cpu_prog cpu_base process_cpu_prog
TABLE=$(awk -v date="$(date +%F)" -v cores="$(nproc)" -v l0="$LOAD_START" -v l1="$LOAD_END" -v n="$REPEAT" \
    -v before="$BEFORE" -v after="$AFTER" '
    { key = $2 " " $3; if (!(key in seen)) { seen[key] = 1; order[++count] = key }
      for (i = 4; i <= 12; i++) v[$1, key, i] = $i }
    END {
        printf "<!-- backup_throughput table: written by bench/backup_throughput/compare.sh -->\n"
        printf "Measured %s on %s cores, load average %s at the start and %s at the end; Release, medians of %d; before = %s, after = %s. Ratios are the program against the baseline of the same run; each baseline writes the sizes its program writes (before: each 64 KiB frame, after: 256 KiB blocks) and flushes its files as its program does (before: never, after: each file before its close). CPU is the data path'"'"'s on both sides (the threads that receive and store the streams); process CPU is the program'"'"'s whole process, per-plan work included.\n\n", date, cores, l0, l1, n, before, after
        printf "| channels | MiB | end to end before | end to end after | transfer before | transfer after | transfer MB/s before (baseline) | transfer MB/s after (baseline) | CPU s/GB before (baseline) | CPU s/GB after (baseline) | process CPU s/GB before | process CPU s/GB after |\n"
        printf "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n"
        met = 1; misses = ""
        for (c = 1; c <= count; c++) {
            k = order[c]; split(k, kc, " ")
            printf "| %s | %s | %.0f %% | %.0f %% | %.0f %% | %.0f %% | %.0f (%.0f) | %.0f (%.0f) | %.2f (%.2f) | %.2f (%.2f) | %.2f | %.2f |\n", kc[1], kc[2], \
                v["before", k, 6], v["after", k, 6], v["before", k, 9], v["after", k, 9], v["before", k, 7], v["before", k, 8], \
                v["after", k, 7], v["after", k, 8], v["before", k, 10], v["before", k, 11], v["after", k, 10], v["after", k, 11], \
                v["before", k, 12], v["after", k, 12]
            if (kc[1] >= 16 && (v["after", k, 9] < 95 || v["after", k, 10] > v["after", k, 11])) {
                met = 0; misses = misses " " kc[1] "x" kc[2]
            }
        }
        printf "\nBar (transfer at 16 and 32 channels at least 95 %% of the baseline, data-path CPU per GB no higher than the baseline'"'"'s): %s\n", met ? "met" : "not met at" misses
        printf "<!-- end of backup_throughput table -->\n"
    }' "$WORK/rows")

if [ $UPDATE = 1 ]; then
    README=$ROOT/README.md
    grep -q '^<!-- backup_throughput table' "$README" || { echo "README.md has no table markers" >&2; exit 1; }
    printf '%s\n' "$TABLE" >"$WORK/table"
    awk -v table="$WORK/table" '
        /^<!-- backup_throughput table/ { while ((getline line < table) > 0) print line; skip = 1; next }
        /^<!-- end of backup_throughput table -->/ { skip = 0; next }
        !skip { print }' "$README" >"$WORK/readme"
    cat "$WORK/readme" >"$README"
    echo "README.md updated" >&2
else
    printf '%s\n' "$TABLE"
fi
