#!/usr/bin/env bash
# Runs the end-to-end tests of the real host: a private X server with a window
# manager, a private session bus, and mount and network namespaces whose
# /etc/hosts sends the test company's host names to the test back office on
# 127.0.0.2 and whose default route a test may take away (HELMARK_E2E_ROUTE).
# Everything started here is stopped on exit. Arguments pick test files.
set -euo pipefail
cd "$(dirname "$0")/../.."
: "${HELMARK_HOST_BINARY:?set HELMARK_HOST_BINARY to the test flavour of the host}"
: "${HELMARK_RELEASE_BINARY:?set HELMARK_RELEASE_BINARY to the release flavour of the host}"
: "${HELMARK_DEMO_BINARY:?set HELMARK_DEMO_BINARY to the demo flavour of the host}"
: "${HELMARK_PACKAGE:?set HELMARK_PACKAGE to the Debian package to check}"
for binary in "$HELMARK_HOST_BINARY" "$HELMARK_RELEASE_BINARY" "$HELMARK_DEMO_BINARY" "$HELMARK_PACKAGE"; do
  [ -f "$binary" ] || { echo "run-e2e.sh: $binary does not exist" >&2; exit 1; }
done

source scripts/private-desktop.sh
open_work_directory helmark-e2e

# A company host as long as a host name gets: 250 characters, four labels
# below the company domain (the wildcard of the certificate covers one), and
# more sub-domains, for the kept storage of many origins.
label() { printf "%${2}s" "" | tr ' ' "$1"; }
long_host="$(label a 63).$(label b 63).$(label c 63).$(label d 45).helmark.test"
sub_domains="keep1.helmark.test keep2.helmark.test keep3.helmark.test keep4.helmark.test keep5.helmark.test keep6.helmark.test"

# Test certificate for the test company's hosts and one foreign host.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=helmark.test" \
  -addext "subjectAltName=DNS:helmark.test,DNS:*.helmark.test,DNS:$long_host,DNS:other.test,DNS:*.other.test" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
cat >"$work/hosts" <<HOSTS
127.0.0.1 localhost
127.0.0.2 helmark.test admin.helmark.test www.helmark.test api.helmark.test ws.helmark.test
127.0.0.2 $long_host $sub_domains
127.0.0.2 other.test evil.other.test
HOSTS

start_private_desktop
export HELMARK_TEST_CERT="$work/cert.pem" HELMARK_TEST_KEY="$work/key.pem" HELMARK_E2E_WORK="$work"
export HELMARK_E2E_ROUTE="default via 10.213.0.2 dev helmark0"

# The tests run in namespaces of their own (run_in_test_network); the X
# server's file socket reaches in from outside.
# The files given, or every X11 test file (the Wayland ones, in tests/e2e/wayland/,
# run under their own compositor: run-wayland.sh).
files=("$@")
((${#files[@]})) || files=(tests/e2e/*.test.mjs)
status=0
run_in_test_network "$work/hosts" node --test --test-concurrency=1 "${files[@]}" || status=$?
exit $status
