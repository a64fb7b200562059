# Sourced by the end-to-end runs, the bench and the Windows tests.

# Makes `$work`, a directory for the run's files, and `pids`, the processes
# the run starts; on exit those are stopped and the directory removed. The
# temporary files of everything the run starts (profiles, logs) go inside it.
open_work_directory() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  mkdir "$work/tmp"
  export TMPDIR="$work/tmp"
  pids=()
  trap stop_started_processes EXIT
}

stop_started_processes() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

# Starts a private X server on the first free display, adds its id to `pids`
# and exports DISPLAY. Needs `$work` and `pids` (`open_work_directory`).
start_private_x_server() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts a private X server and a window manager on it, adds their ids to
# `pids`, exports DISPLAY and the GTK settings for a plain X11 session
# without accessibility bus or Wayland. Needs `open_work_directory` first.
start_private_desktop() {
  start_private_x_server
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
  export NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
}

# Starts a private headless sway in `$1` (a directory of `$work`) under a user
# id that no account or process uses, since sway does not run as root; adds
# its id to `pids` and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK and the GTK
# settings for a plain Wayland session. Its configuration floats the host's
# window and lets a window with a valid activation token take the focus.
start_private_sway() {
  local dir=$1/sway uid=61000
  while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null || pgrep -U "$uid" >/dev/null; do
    uid=$((uid + 1))
  done
  chmod 711 "$1"
  mkdir -m 700 "$dir"
  cat >"$dir/config" <<'CONFIG'
xwayland disable
output HEADLESS-1 mode 1920x1080 position 0 0
focus_on_window_activation focus
default_border normal
default_floating_border normal
for_window [title="^琪羽SDK客服工作台$"] floating enable
for_window [app_id="^helmark-test-cover$"] floating enable
CONFIG
  chown -R "$uid:$uid" "$dir"
  setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$dir" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$dir/config" >"$1/sway.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do compgen -G "$dir/sway-ipc.*.sock" >/dev/null && compgen -G "$dir/wayland-[0-9]" >/dev/null && break; sleep 0.1; done
  SWAYSOCK=$(compgen -G "$dir/sway-ipc.*.sock")
  export SWAYSOCK
  swaymsg -q -t get_version || { cat "$1/sway.log" >&2; return 1; }
  # The clients get a runtime directory of their own (GTK opens no Wayland
  # display without one) with sway's socket linked in, where the web
  # process's sandbox looks for it.
  mkdir -m 700 "$1/runtime"
  ln "$(compgen -G "$dir/wayland-[0-9]" | head -n1)" "$1/runtime/wayland-0"
  export XDG_RUNTIME_DIR="$1/runtime" WAYLAND_DISPLAY=wayland-0 NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=wayland
  unset DISPLAY DBUS_SESSION_BUS_ADDRESS
}

# Starts a private headless mutter (GNOME's compositor) in `$1` (a directory
# of `$work`) with one 1920 x 1080 virtual monitor, on a session bus of its
# own, its seat given a keyboard and a pointer (scripts/mutter-seat.py); adds
# their ids to `pids` and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR and the GTK
# settings for a plain Wayland session. Nothing of the machine's reaches it:
# no system bus, no user settings (GSettings kept in memory, so every key has
# its default), no monitor configuration from a home directory.
start_private_mutter() {
  local dir=$1/mutter
  mkdir -m 700 "$dir" "$1/runtime"
  exec 3>"$dir/bus"
  dbus-daemon --config-file="$PWD/scripts/private-session-bus.conf" --nofork --print-address=3 \
    >"$dir/bus.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$dir/bus" ] && break; sleep 0.1; done
  env -i PATH=/usr/bin:/bin HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_RUNTIME_DIR="$1/runtime" DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$dir/bus")" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus" GSETTINGS_BACKEND=memory \
    mutter --headless --wayland --no-x11 --virtual-monitor 1920x1080 --wayland-display=wayland-0 \
    >"$1/mutter.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$1/runtime/wayland-0" ] && break; sleep 0.1; done
  [ -S "$1/runtime/wayland-0" ] || { cat "$1/mutter.log" >&2; return 1; }
  # Headless, its seat has no devices of its own.
  scripts/mutter-seat.py "$(head -n1 "$dir/bus")" >"$dir/seat" 2>"$dir/seat.log" &
  pids+=($!)
  for _ in $(seq 100); do grep -qs ready "$dir/seat" && break; sleep 0.1; done
  grep -q ready "$dir/seat" || { cat "$dir/seat.log" "$1/mutter.log" >&2; return 1; }
  export XDG_RUNTIME_DIR="$1/runtime" WAYLAND_DISPLAY=wayland-0 NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=wayland
  unset DISPLAY DBUS_SESSION_BUS_ADDRESS
}

# Runs a command in mount and network namespaces of its own: `hosts` bound
# over /etc/hosts, loopback and one link (a veth pair) with an address, which
# name lookups need, and the default route $HELMARK_E2E_ROUTE that makes the
# network count as available, so a test can take the network away (delete the
# route) and give it back without touching the machine's. The private session
# bus (no service activation) starts inside, as its socket is an abstract one.
# A user who is not root gets the same through a user namespace of their own.
#   run_in_test_network HOSTS_FILE COMMAND...
run_in_test_network() {
  local hosts=$1
  shift
  local namespaces=(-m -n)
  [ "$(id -u)" -eq 0 ] || namespaces=(-r -m -n)
  unshare "${namespaces[@]}" -- sh -c '
    mount --bind "$1" /etc/hosts &&
    ip link set lo up &&
    ip link add helmark0 type veth peer name helmark1 && ip address add 10.213.0.1/24 dev helmark0 &&
    ip link set helmark0 up && ip link set helmark1 up && ip route add $HELMARK_E2E_ROUTE &&
    bus_config=$2 && shift 2 &&
    exec dbus-run-session --config-file="$bus_config" -- "$@"' sh "$hosts" "$PWD/scripts/private-session-bus.conf" "$@"
}
