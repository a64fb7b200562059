#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12: Debian
# packages (only those missing; through sudo when not run as root) and the
# shell's npm packages (as the calling user).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # host build
  build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libbrotli-dev libgtest-dev libsqlite3-dev
  # running: the glyphs of the shell's Chinese texts, the demo back office's certificate
  fonts-noto-cjk openssl
  # fuzz targets: clang with libFuzzer and the sanitizers; the C++ format check
  clang-14 libclang-rt-14-dev clang-format
  # the web process sandbox, and an English spelling dictionary
  bubblewrap xdg-dbus-proxy hunspell-en-us
  # tests: display, window manager, session bus, notification server, WebDriver, browser
  xvfb xauth openbox sway libwayland-dev wayland-protocols x11-utils xdotool wmctrl dbus dbus-x11 python3-dbusmock python3-gi
  webkit2gtk-driver chromium util-linux procps iproute2
  # tests: another program on the test's display (GTK from Python) that owns the clipboard
  gir1.2-gtk-3.0
  # tests: GNOME's compositor, run headless (its seat's devices come from python3-gi)
  mutter
  # tests: an accessibility bus and a client that reads it as a screen reader does
  at-spi2-core python3-pyatspi
  # Debian package: icons from the SVG, and the checks of entry, metainfo and package
  librsvg2-bin dpkg-dev file desktop-file-utils appstream lintian
  # the Windows build: the core, its unit tests and the Win32 host cross-built with MinGW-w64
  # (posix threads; GoogleTest from its sources; brotli's sources come with apt-get source),
  # run under Wine; icon tools for the host's icon group; NSIS for the installer
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 icoutils nsis
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
# Node.js comes with the machine; Debian's own is only the fallback.
command -v node >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing and installing them needs root: ${missing[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "Installing Debian packages: ${missing[*]}"
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Windows build restores the WebView2 SDK from NuGet with the dotnet
# client, which comes with the machine (Debian has no package of it).
if ! command -v dotnet >/dev/null; then
  echo "The .NET SDK's dotnet client is missing: the Windows build restores the WebView2 SDK with it." >&2
  echo "Install it from https://dotnet.microsoft.com/download (any current SDK) and run this again." >&2
  exit 1
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
