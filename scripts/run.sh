#!/usr/bin/env bash
# Builds the demo flavour of the desktop host and runs it on the bundled demo
# back office (demo/), which is stopped again when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S host -B build/demo -DCMAKE_BUILD_TYPE=Release -DHELMARK_BUILD_DEMO=ON >/dev/null
cmake --build build/demo --target helmark-desktop-demo -j"$(nproc)"
exec scripts/run-demo.sh build/demo/helmark-desktop-demo
