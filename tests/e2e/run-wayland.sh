#!/usr/bin/env bash
# Runs the Wayland end-to-end tests of the real host: a private headless sway
# (wlroots) with a second output on demand, a private session bus, and the
# test company's host names in a mount and network namespace as in
# run-e2e.sh. sway refuses to run as root, so it runs under a user id that no
# account or process uses; the host, as the caller, is its client. With
# --mutter first, GNOME's compositor instead (headless mutter, on a bus of its
# own) and the tests of tests/e2e/wayland-mutter/. Everything started here is
# stopped on exit. Other arguments pick test files.
set -euo pipefail
cd "$(dirname "$0")/../.."
compositor=sway tests=tests/e2e/wayland/
if [ "${1:-}" = "--mutter" ]; then
  compositor=mutter tests=tests/e2e/wayland-mutter/
  shift
fi
: "${HELMARK_HOST_BINARY:?set HELMARK_HOST_BINARY to the test flavour of the host}"
[ -f "$HELMARK_HOST_BINARY" ] || { echo "run-wayland.sh: $HELMARK_HOST_BINARY does not exist" >&2; exit 1; }

source scripts/private-desktop.sh
open_work_directory "helmark-$compositor"

# The test's own Wayland clients: a window that covers the host's and mints
# activation tokens, built from the protocols' XML, and a pointer for sway.
protocols=/usr/share/wayland-protocols
for protocol in stable/xdg-shell/xdg-shell staging/xdg-activation/xdg-activation-v1; do
  name=$(basename "$protocol")
  wayland-scanner client-header "$protocols/$protocol.xml" "$work/$name-client-protocol.h"
  wayland-scanner private-code "$protocols/$protocol.xml" "$work/$name-protocol.c"
done
cc -O1 -I"$work" -o "$work/cover-window" tests/e2e/wayland/cover-window.c "$work"/*-protocol.c -lwayland-client
cc -O1 -o "$work/virtual-pointer" tests/e2e/wayland/virtual-pointer.c -lwayland-client

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=helmark.test" \
  -addext "subjectAltName=DNS:helmark.test,DNS:*.helmark.test" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
cat >"$work/hosts" <<HOSTS
127.0.0.1 localhost
127.0.0.2 helmark.test admin.helmark.test www.helmark.test api.helmark.test ws.helmark.test
HOSTS

start_private_$compositor "$work"
export HELMARK_TEST_CERT="$work/cert.pem" HELMARK_TEST_KEY="$work/key.pem" HELMARK_E2E_WORK="$work"
export HELMARK_COVER_WINDOW="$work/cover-window" HELMARK_VIRTUAL_POINTER="$work/virtual-pointer"
export HELMARK_E2E_ROUTE="default via 10.213.0.2 dev helmark0"

status=0
run_in_test_network "$work/hosts" node --test --test-concurrency=1 "${@:-$tests}" || status=$?
exit $status
