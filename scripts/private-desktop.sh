# Sourced by the end-to-end run and the bench.

# Makes `$work`, a directory for the run's files, and `pids`, the processes
# the run starts; on exit those are stopped and the directory removed.
open_work_directory() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  pids=()
  trap stop_started_processes EXIT
}

stop_started_processes() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

# Starts a private X server and a window manager on it, adds their ids to
# `pids`, exports DISPLAY and the GTK settings for a plain X11 session
# without accessibility bus or Wayland. Needs `open_work_directory` first.
start_private_desktop() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
  export NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
}
