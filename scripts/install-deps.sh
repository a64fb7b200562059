#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (as root):
# Debian packages (only those missing) and the shell's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # host build
  build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libbrotli-dev libgtest-dev
  # tests: display, window manager, session bus, notification server, WebDriver, browser
  xvfb xauth openbox x11-utils xdotool wmctrl dbus dbus-x11 python3-dbusmock python3-gi
  webkit2gtk-driver chromium openssl util-linux procps
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
# Node.js comes with the machine; Debian's own is only the fallback.
command -v node >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
