#!/usr/bin/env bash
# Builds the release flavour of the desktop host and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S host -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target helmark-desktop -j"$(nproc)"
exec build/release/helmark-desktop
