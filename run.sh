#!/usr/bin/env bash
# Builds the program and starts it from its program folder.
#
#   ./run.sh [--no-demo] [program arguments]
#
# Unless --no-demo is given, a demo recorder runs beside the program:
# recorder-sim on loopback with tools/recorder-sim/scenarios/demo.scn. Its
# address and login (from the scenario file) are printed, and it stops when
# the program ends. Without a display the script says how to use Xvfb and
# exits with status 2.
set -euo pipefail
cd "$(dirname "$0")"

DEMO_SCENARIO=tools/recorder-sim/scenarios/demo.scn
demo=1
args=()
for arg in "$@"; do
  case "$arg" in
    --no-demo) demo=0 ;;
    *) args+=("$arg") ;;
  esac
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; start it under Xvfb instead: xvfb-run -a -s '-screen 0 1600x1000x24' ./run.sh (package xvfb)" >&2
  exit 2
fi

./scripts/install-deps.sh
BUILD_DIR=${HARBROOK_BUILD_DIR:-build}
BIN="$BUILD_DIR/bin"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The program and everything its program folder needs; the tests are left out.
cmake --build "$BUILD_DIR" -j "$(nproc)" --target \
  Harbrook Tapestra Quayhold.db key-setup-files translations default-setup-xml player recorder-sim

if [ "$demo" -eq 0 ]; then
  exec "$BIN/Harbrook" "${args[@]}"
fi

sim_pid=""
sim_log=""
stop_demo() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
  fi
  if [ -n "$sim_log" ]; then
    rm -f "$sim_log"
    sim_log=""
  fi
}
trap stop_demo EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The value of KEY= on the scenario's line for device NAME (quotes removed).
scenario_value() {
  local name=$1 key=$2
  sed -n "s/^[[:space:]]*device[[:space:]]\{1,\}$name[[:space:]].*[[:space:]]$key=\(\"[^\"]*\"\|[^[:space:]]*\).*/\1/p" \
    "$DEMO_SCENARIO" | head -n 1 | sed 's/^"\(.*\)"$/\1/'
}

sim_log=$(mktemp "${TMPDIR:-/tmp}/quayhold-demo.XXXXXX")
# The simulator also ends with this script should it be killed outright.
launcher=()
if command -v setpriv >/dev/null 2>&1; then
  launcher=(setpriv --pdeathsig TERM --)
fi
"${launcher[@]}" "$BIN/recorder-sim" --scenario "$DEMO_SCENARIO" >"$sim_log" 2>&1 &
sim_pid=$!

ready=0
for _ in $(seq 100); do
  if grep -qx READY "$sim_log"; then ready=1; break; fi
  if ! kill -0 "$sim_pid" 2>/dev/null; then break; fi
  sleep 0.1
done

if [ "$ready" -eq 1 ]; then
  echo "Demo recorder (recorder-sim, $DEMO_SCENARIO) runs until the program ends:"
  while read -r _ name address port; do
    user=$(scenario_value "$name" user)
    password=$(scenario_value "$name" password)
    echo "  address $address  port $port  user ${user:-admin}  password ${password:-(none)}"
  done < <(grep '^device ' "$sim_log")
  echo "Add it on the device page, then back up its channels. ./run.sh --no-demo starts without it."
else
  reason=$(grep -v '^READY$' "$sim_log" | tail -n 1 || true)
  echo "run.sh: the demo recorder did not start${reason:+: $reason}; starting the program without it." >&2
  stop_demo
fi

status=0
"$BIN/Harbrook" "${args[@]}" || status=$?
exit "$status"
