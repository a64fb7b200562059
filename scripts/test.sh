#!/usr/bin/env bash
# Builds everything and runs every test: the shell's unit and browser tests,
# the host's unit tests, and the end-to-end tests of the real host under a
# private X server, window manager and session bus, all stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS
# Each phase's heading says how far into the run it starts.
phase() { printf '== [%d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }
scripts/install-deps.sh

phase "format and lint"
scripts/check-format.sh

phase "shell: typecheck, unit tests, build, browser tests"
npm run typecheck
npm run test:unit
npm run build
npm run test:browser

phase "host: build"
# One optimised build serves the tests and the package: the package's program
# is the one the end-to-end tests run.
cmake -S host -B build/test -DCMAKE_BUILD_TYPE=Release -DHELMARK_BUILD_TESTS=ON >/dev/null
cmake --build build/test -j"$(nproc)"

# The Windows side builds and tests beside what follows (the end-to-end tests
# mostly wait, and leave a core free); its output comes at the end.
phase "windows: the core and the Win32 host cross-built, their tests under Wine (in the background)"
# A session of its own, so that a failure here stops the whole of it.
setsid scripts/test-windows.sh >build/test-windows.log 2>&1 &
windows=$!
trap 'kill -- "-$windows" 2>/dev/null || true' EXIT

phase "host: unit tests"
ctest --test-dir build/test --output-on-failure

phase "package: build and check"
scripts/package.sh build/test
export HELMARK_PACKAGE=$(ls "$root"/build/test/package/*.deb)
scripts/check-package.sh "$HELMARK_PACKAGE"

phase "host: fuzz targets, a short run each"
scripts/fuzz.sh 10

phase "bench: one short round, nothing timed"
BENCH_SMOKE=1 BENCH_HOST_BINARY="$root/build/test/helmark-desktop-demo" bench/run.sh

phase "host: end-to-end tests"
export HELMARK_HOST_BINARY="$root/build/test/helmark-desktop-test"
export HELMARK_RELEASE_BINARY="$root/build/test/helmark-desktop"
export HELMARK_DEMO_BINARY="$root/build/test/helmark-desktop-demo"
tests/e2e/run-e2e.sh

# Both Wayland runs go ahead whatever the first's result; either failing fails the script.
phase "host: end-to-end tests under Wayland (headless sway)"
wayland_status=0
tests/e2e/run-wayland.sh || wayland_status=$?
phase "host: end-to-end tests under Wayland (headless mutter)"
tests/e2e/run-wayland.sh --mutter || wayland_status=$?

phase "windows: the core and the Win32 host cross-built, their tests under Wine (its output)"
windows_status=0
wait "$windows" || windows_status=$?
cat build/test-windows.log
((windows_status == 0)) || echo "the Windows build or its tests failed (status $windows_status)" >&2
phase "done"
((wayland_status == 0 && windows_status == 0))
