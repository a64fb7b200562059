#!/usr/bin/env bash
# Soak of the real host (on demand, not part of the tests): one status and one
# notification message a second from the test back office, for SOAK_MINUTES
# (default 60), sampling the process tree's memory every SOAK_SAMPLE_SECONDS
# (default 30) and reporting its trend, anonymous and file-backed apart.
#   bench/soak.sh                      # after scripts/test.sh has built build/test
#   SOAK_MINUTES=10 bench/soak.sh      # a shorter run
# It uses the end-to-end environment (private X server, session bus, test host
# names on 127.0.0.2, a network namespace of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
export HELMARK_HOST_BINARY="${HELMARK_HOST_BINARY:-$PWD/build/test/helmark-desktop-test}"
[ -x "$HELMARK_HOST_BINARY" ] || { echo "build the test flavour first (scripts/test.sh)" >&2; exit 1; }
exec tests/e2e/run-e2e.sh bench/soak.mjs
