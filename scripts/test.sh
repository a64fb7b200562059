#!/usr/bin/env bash
# Builds everything and runs every test: the shell's unit and browser tests,
# the host's unit tests, and the end-to-end tests of the real host under a
# private X server, window manager and session bus, all stopped at the end.
#
# The end-to-end tests mostly wait on the host, so the work that only needs
# processor time (the Windows build and its Wine tests, the fuzz targets, the
# bench's smoke round) runs beside them, at a lower priority; each writes a
# log of its own, shown at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS
# Each phase's heading says how far into the run it starts.
phase() { printf '== [%d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

# Jobs running beside the rest: name, process (a session of its own, so that
# stopping it stops all of it) and log. `beside` runs one at a lower priority,
# so that it takes only what the rest leaves of the processor.
side_names=()
side_pids=()
beside_at() {
  local niceness=$1 name=$2
  shift 2
  # Where the kernel gives each session a scheduling group of its own
  # (autogroup), a niceness counts only within the group: the new session's
  # group gets it too, or the job would take an equal share of the processor.
  setsid sh -c 'niceness=$1; shift; echo "$niceness" >/proc/self/autogroup 2>/dev/null || true
    exec nice -n "$niceness" "$@"' sh "$niceness" "$@" >"build/$name.log" 2>&1 &
  side_names+=("$name")
  side_pids+=($!)
}
beside() { beside_at 10 "$@"; }
stop_side_jobs() {
  local pid
  for pid in "${side_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_side_jobs EXIT

scripts/install-deps.sh
mkdir -p build

phase "shell: build"
npm run build

# The host embeds the shell's build; its own build needs both cores most of
# the time, and the shell's checks below fill the gaps. One optimised build
# serves the tests and the package: the package's program is the one the
# end-to-end tests run.
phase "host: build (beside the shell's checks)"
beside_at 0 host-build sh -c 'cmake -S host -B build/test -DCMAKE_BUILD_TYPE=Release -DHELMARK_BUILD_TESTS=ON >/dev/null &&
  cmake --build build/test -j"$(nproc)"'
host_build=${side_pids[-1]}

phase "format and lint"
scripts/check-format.sh

phase "shell: typecheck, unit tests, browser tests"
npm run typecheck
npm run test:unit
npm run test:browser

phase "host: build (its end)"
if ! wait "$host_build"; then
  cat build/host-build.log
  echo "the host build failed" >&2
  exit 1
fi
tail -n 3 build/host-build.log

# Started only now: beside the host's build, even at a lower priority,
# they slowed it by minutes (more compilers than cores cost the system time).
phase "beside the rest, from now on: the Windows build and its Wine tests; the fuzz targets; the bench's smoke round"
beside windows scripts/test-windows.sh
beside fuzz scripts/fuzz.sh 10
beside bench sh -c 'BENCH_SMOKE=1 BENCH_HOST_BINARY="$1/build/test/helmark-desktop-demo" bench/run.sh' sh "$root"

phase "host: unit tests"
ctest --test-dir build/test --output-on-failure

phase "package: build and check"
scripts/package.sh build/test
export HELMARK_PACKAGE=$(ls "$root"/build/test/package/*.deb)
scripts/check-package.sh "$HELMARK_PACKAGE"

phase "host: end-to-end tests"
export HELMARK_HOST_BINARY="$root/build/test/helmark-desktop-test"
export HELMARK_RELEASE_BINARY="$root/build/test/helmark-desktop"
export HELMARK_DEMO_BINARY="$root/build/test/helmark-desktop-demo"
# Every suite goes ahead whatever an earlier one's result; any failing fails the script.
status=0
tests/e2e/run-e2e.sh || status=$?
phase "host: end-to-end tests under Wayland (headless sway)"
tests/e2e/run-wayland.sh || status=$?
phase "host: end-to-end tests under Wayland (headless mutter)"
tests/e2e/run-wayland.sh --mutter || status=$?

for i in "${!side_names[@]}"; do
  name=${side_names[$i]}
  [ "${side_pids[$i]}" != "$host_build" ] || continue # waited for above
  phase "$name (its output)"
  side_status=0
  wait "${side_pids[$i]}" || side_status=$?
  cat "build/$name.log"
  if ((side_status != 0)); then
    echo "$name failed (status $side_status)" >&2
    status=1
  fi
done
phase "done"
exit $status
