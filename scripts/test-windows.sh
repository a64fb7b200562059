#!/usr/bin/env bash
# Cross-builds the Windows side with Debian's MinGW-w64 and runs its tests
# under Wine: the platform-free core's unit tests, and the Win32 host (its
# rules, and the built executables driven and read from outside). Everything
# lives in build/windows: the brotli decoder's sources (Debian's source
# package, fetched once), the one build, and a Wine prefix of its own that the
# first run makes. A private X server with Wine's virtual desktop, one Wine
# server for the whole run, and a stand-in for the browser that records the
# addresses it is handed; everything started here is stopped at the end.
#
#   scripts/test-windows.sh [GoogleTest options for the host's tests]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows
# Each step's heading says how far into this script it starts.
step() { printf '== windows [%d:%02d]: %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*"; }
mkdir -p "$build"

for tool in x86_64-w64-mingw32-g++-posix wine wineserver apt-get dpkg-source icotool makensis Xvfb; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: run scripts/install-deps.sh" >&2
    exit 1
  fi
done

# One-line deb-src entries for this machine's own Debian archive and release,
# made from its apt sources (one-line and deb822 files alike).
debian_source_lines() {
  local suite file
  suite="($(. /etc/os-release && echo "$VERSION_CODENAME"))(-[a-z]+)?"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -f "$file" ]; then
      sed -nE "s/^deb( +\[[^]]*\])? +([^ ]+) +${suite}( .*)$/deb-src\1 \2 \3\4\5/p" "$file"
    fi
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$file" ]; then
      awk -v RS= -v suite="^${suite}\$" '
        function value(line) { sub(/^[A-Za-z-]+: */, "", line); return line }
        /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && !/(^|\n)Enabled: *no/ {
          n = split($0, lines, "\n"); uris = ""; suites = ""; components = ""; options = ""
          for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^URIs:/) uris = value(lines[i])
            if (lines[i] ~ /^Suites:/) suites = value(lines[i])
            if (lines[i] ~ /^Components:/) components = value(lines[i])
            if (lines[i] ~ /^Signed-By: *\//) options = " [signed-by=" value(lines[i]) "]"
          }
          u = split(uris, uri, " "); m = split(suites, words, " ")
          for (j = 1; j <= m; j++) if (words[j] ~ suite) for (k = 1; k <= u; k++)
            print "deb-src" options " " uri[k] " " words[j] " " components
        }' "$file"
    fi
  done
}

# Debian's source package $1, unpacked once under build/windows/debian-source;
# prints its folder. apt-get works on lists of its own there, apart from the
# system's, so neither root nor a change to the system's apt state is needed.
debian_source() {
  local package=$1 store=$build/debian-source
  local unpacked
  unpacked=$(find "$store" -mindepth 1 -maxdepth 1 -type d -name "$package-[0-9]*" 2>/dev/null | head -n1)
  if [ -n "$unpacked" ]; then
    echo "$unpacked"
    return
  fi
  mkdir -p "$store/apt/lists/partial" "$store/apt/cache/archives/partial" "$store/apt/sources.list.d"
  debian_source_lines >"$store/apt/sources.list"
  if [ ! -s "$store/apt/sources.list" ]; then
    echo "no Debian archive found in this machine's apt sources" >&2
    return 1
  fi
  local apt=(apt-get -q -o Dir::Etc::SourceList="$store/apt/sources.list"
    -o Dir::Etc::SourceParts="$store/apt/sources.list.d" -o Dir::State::Lists="$store/apt/lists"
    -o Dir::Cache="$store/apt/cache" -o APT::Sandbox::User="$(id -un)")
  step "fetching Debian's $package sources" >&2
  if ! "${apt[@]}" update >"$store/apt.log" 2>&1; then
    echo "apt-get update of Debian's source lists failed; see $store/apt.log" >&2
    return 1
  fi
  # The newest version first; where its archive (security updates, say) has
  # no sources to give, the release's own.
  (cd "$store" && { "${apt[@]}" source "$package" || "${apt[@]}" source "$package/$(. /etc/os-release && echo "$VERSION_CODENAME")"; }) \
    >>"$store/apt.log" 2>&1 || {
    echo "apt-get source $package failed; see $store/apt.log" >&2
    return 1
  }
  find "$store" -mindepth 1 -maxdepth 1 -type d -name "$package-[0-9]*" | head -n1
}

brotli=$(debian_source brotli)

# The embedded shell of each flavour is made by the native build's build step
# (scripts/test.sh has built it by now; alone, this builds what it needs).
native=$root/build/test
if [ ! -f "$native/generated_release.cpp" ] || [ ! -f "$native/generated_test.cpp" ]; then
  step "the native build's embedded shell"
  cmake -S host -B "$native" -DCMAKE_BUILD_TYPE=Release -DHELMARK_BUILD_TESTS=ON >/dev/null
  cmake --build "$native" -j"$(nproc)" --target helmark-desktop helmark-desktop-test
fi

step "build the core, the Win32 host and their tests"
# A build for tests only: light optimisation and no debug information
# (nobody debugs it under Wine). -O1, not -O0: at -O0 every inline function
# is kept in every object, and MinGW's archiver and linker took longer over
# those than the compiler saved (the whole build 137 s against 89 s).
cmake -S host -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/host/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 -DCMAKE_C_FLAGS_DEBUG=-O1 \
  -DHELMARK_BUILD_TESTS=ON -DHELMARK_BROTLI_SOURCE_DIR="$brotli" -DHELMARK_NATIVE_BUILD_DIR="$native" >/dev/null
cmake --build "$build" -j"$(nproc)" --target core_tests windows_host_test

# Something to try on Windows, both made by the build from one folder (the
# program, the loader it takes from its own folder, the loader's licence
# terms): a zip and the per-user installer, under build/.
step "the Windows program's zip and installer"
cmake --build "$build" -j"$(nproc)" --target windows_installer
rm -f "$root/build/helmark-desktop-windows-x64.zip"
(cd "$build/bundle" && cmake -E tar cf "$root/build/helmark-desktop-windows-x64.zip" --format=zip helmark-desktop)
cp "$build/helmark-desktop-setup.exe" "$root/build/helmark-desktop-setup.exe"

run=$build/run
rm -rf "$run"
mkdir -p "$run/bin"
# A prefix for each user: Wine refuses one that another user owns.
export WINEPREFIX=$build/wine-prefix-$(id -u) WINEARCH=win64 WINEDEBUG=${HELMARK_WINEDEBUG:--all}
# Nothing here needs Mono or Gecko: Wine must not offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names files on the Linux side in the locale's character set: UTF-8,
# or no file name beyond ASCII could be made.
export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
source scripts/private-desktop.sh
# The run's files stay in $run (its logs are read after a failure).
work=$run
pids=()
stop_started() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
trap stop_started EXIT
start_private_x_server

mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true  # a server left by an interrupted run
wineserver -p
# Makes the prefix on the first run; then the tests start in a booted Wine.
step "starting Wine"
wine wineboot --init >"$build/wineboot.log" 2>&1
# Every window on one virtual desktop of a fixed size, with Wine's own window
# management whatever X offers; and a crash ends the program instead of
# waiting on the crash dialog.
cat >"$run/settings.reg" <<'SETTINGS'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1920x1080"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
SETTINGS
wine regedit /S "$(printf 'Z:%s' "${run//\//\\}")\\settings.reg"

# Wine hands addresses to xdg-open, found on PATH.
cat >"$run/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$1" >>"$run/opened.log"
STANDIN
chmod +x "$run/bin/xdg-open"
export PATH="$run/bin:$PATH"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# The hosts under test load the stand-in runtime's loader from their folder.
hosts=$build/src/platform/win32/tests
export HELMARK_WINDOWS_HOST=$(windows_path "$hosts/standin-host/helmark-desktop.exe")
export HELMARK_WINDOWS_TEST_HOST=$(windows_path "$hosts/standin-host/helmark-desktop-test.exe")
export HELMARK_WINDOWS_INSTALLER=$(windows_path "$build/helmark-desktop-setup.exe")
export HELMARK_WINDOWS_HOST_WITHOUT_LOADER=$(windows_path "$hosts/no-loader-host/helmark-desktop-test.exe")
export HELMARK_ICON_DIR=$(windows_path "$root/host/icons")
export HELMARK_OPENED_LOG=$(windows_path "$run/opened.log")

step "the core's unit tests under Wine"
wine "$build/tests/core_tests.exe" --gtest_brief=1

step "the Win32 host's tests under Wine"
# Real pointer drags flake under Wine in Xvfb (main_window_test.cpp says why):
# they run only when asked for.
filter=()
[ "${HELMARK_POINTER_GESTURES:-}" = 1 ] || filter=(--gtest_filter=-MainWindowByPointer.*)
wine "$build/src/platform/win32/tests/windows_host_test.exe" "${filter[@]}" "$@"
