#!/usr/bin/env bash
# Builds the release flavour of the desktop host and packs it as a Debian
# package, the one .deb in build/release/package/; prints its path at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S host -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
rm -rf build/release/package
cpack --config build/release/CPackConfig.cmake -B "$PWD/build/release/package" >/dev/null
ls "$PWD"/build/release/package/*.deb
