#!/usr/bin/env bash
# The side-by-side bench, on demand: builds the host (the demo flavour, which
# is the release code with a certificate hook for a local back office) and
# the engine's floor program, then measures them and Chromium as an app
# window in alternating rounds on a private display, window manager, session
# bus and notification server. Loopback only. Prints the table with ratios.
#   bash bench/run.sh            (BENCH_ROUNDS=5, BENCH_IDLE_SECONDS=30, ...)
#   BENCH_SMOKE=1 bash bench/run.sh   one short round, no figures to keep (the test
#                                     command runs it so the bench keeps working)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
# BENCH_HOST_BINARY names a demo host already built (the test command's smoke
# run passes its debug build); otherwise the release build is made here.
if [ -z "${BENCH_HOST_BINARY:-}" ]; then
  cmake -S host -B build/bench -DCMAKE_BUILD_TYPE=Release -DHELMARK_BUILD_DEMO=ON >/dev/null
  cmake --build build/bench --target helmark-desktop-demo -j"$(nproc)"
  BENCH_HOST_BINARY="$root/build/bench/helmark-desktop-demo"
fi
mkdir -p build/bench
# shellcheck disable=SC2046
cc -O2 -o build/bench/floor bench/floor.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)

work=$(mktemp -d /tmp/helmark-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=helmark.localhost" \
  -addext "subjectAltName=DNS:admin.helmark.localhost" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

source scripts/private-desktop.sh
start_private_desktop
export BENCH_CERT="$work/cert.pem" BENCH_KEY="$work/key.pem" BENCH_NOTIFY_LOG="$work/notify.log"
export BENCH_HOST_BINARY BENCH_FLOOR_BINARY="$root/build/bench/floor"
if [ -n "${BENCH_SMOKE:-}" ]; then
  export BENCH_ROUNDS=1 BENCH_IDLE_SECONDS=2 BENCH_SETTLE_SECONDS=1 BENCH_LONG_IDLE_SECONDS=3
fi
dbus-run-session -- sh -c '
  /usr/bin/python3 -m dbusmock --template notification_daemon -p "{\"capabilities\": \"body actions\"}" -l "$BENCH_NOTIFY_LOG" >/dev/null 2>&1 &
  for _ in $(seq 100); do gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.Notifications.GetServerInformation >/dev/null 2>&1 && break; sleep 0.1; done
  exec node bench/bench.mjs'
