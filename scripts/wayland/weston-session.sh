#!/usr/bin/env bash
# The Wayland desktop of one Linux build tree's tests, used as CTest fixtures around them:
# Debian's Weston, nested in an Xvfb display through its X11 backend and drawing with pixman.
#   weston-session.sh start BUILD_DIR   an Xvfb display and a Weston on it
#   weston-session.sh stop  BUILD_DIR   stop that Weston and that display
# Wayland clients reach it with XDG_RUNTIME_DIR=BUILD_DIR/weston-session/runtime and
# WAYLAND_DISPLAY=quorvel-test (the window tests' CMakeLists.txt sets both).
set -eu
what=$1
session=$2/weston-session
runtime=$session/runtime
socket=quorvel-test
mkdir -p "$runtime"
chmod 700 "$runtime"

alive() { [ -f "$session/$1.pid" ] && kill -0 "$(cat "$session/$1.pid")" 2>/dev/null; }

# Each was started in a session of its own: its process group holds what it started too
# (Weston's shell and keyboard clients).
stop() {
  for name in weston xvfb; do
    if alive "$name"; then kill -- "-$(cat "$session/$name.pid")" 2>/dev/null || true; fi
    rm -f "$session/$name.pid"
  done
  rm -f "$session/display" "$runtime/$socket" "$runtime/$socket.lock"
}

case "$what" in
  start)
    alive weston && [ -S "$runtime/$socket" ] && exit 0
    stop
    # Xvfb picks a free display and writes its number once it accepts clients.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$session/display" \
      >/dev/null 2>&1 &
    echo $! >"$session/xvfb.pid"
    for _ in $(seq 100); do [ -s "$session/display" ] && break; sleep 0.1; done
    [ -s "$session/display" ] || { echo "Xvfb did not start" >&2; stop; exit 1; }
    # No weston.ini, and no idle time: Weston's shell would lock the screen, taking the focus.
    DISPLAY=":$(cat "$session/display")" XDG_RUNTIME_DIR=$runtime setsid weston \
      --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket=$socket \
      --idle-time=0 --no-config --log="$session/weston.log" </dev/null >/dev/null 2>&1 &
    echo $! >"$session/weston.pid"
    for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.1; done
    [ -S "$runtime/$socket" ] || { echo "Weston did not start (see $session/weston.log)" >&2; stop; exit 1; }
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: weston-session.sh start|stop BUILD_DIR" >&2
    exit 2
    ;;
esac
