#!/bin/sh
# The Windows tests' session: a private X screen (Xvfb), the build's Wine prefix with
# its server and system services, and the Linux build's local server, started before
# the tests and stopped after them (ctest fixture), and the runner every Windows
# program of the build goes through.
#   wine_session.sh prefix BUILD | start BUILD | stop BUILD | run BUILD PROGRAM [ARGS...]
set -eu
action="$1" build="$2"
shift 2
session="$build/wine-session"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
  echo "wine session: $*" >&2
  exit 1
}

# A crash starts Wine's debugger (winedbg --auto, the prefix's AeDebug entry). On a
# screen it opens a crash window and waits for a click, so a crashed test hung to its
# time-out; without the window it writes the exception, registers and a backtrace to
# the program's output and ends it with the exception's code. Set once per prefix
# (user.reg holds it once the server has saved it; setting it again does no harm).
crashes_end_with_a_backtrace() {
  grep -qx '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2> /dev/null \
    || setarch -R wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      < /dev/null > /dev/null 2>&1 || fail "setting the debugger's crash window off failed ($?)"
}

case "$action" in
  prefix)
    # Made once per build tree, without address randomisation (see run).
    setarch -R wine wineboot -i < /dev/null > /dev/null 2>&1 || fail "wineboot -i ended with $?"
    crashes_end_with_a_backtrace
    ;;
  run)
    # On the session's screen while it runs; without one (test discovery) none is needed.
    if [ -f "$session/display" ]; then DISPLAY=":$(cat "$session/display")"; export DISPLAY; fi
    # The local server the WinHTTP tests talk to, when the session started one.
    if [ -s "$session/devserver.url" ]; then WENDLOFT_DEVSERVER_URL="$(cat "$session/devserver.url")"; export WENDLOFT_DEVSERVER_URL; fi
    # Without address randomisation: Debian's Wine has no preloader to reserve the
    # Windows addresses first, and a randomised heap now and then lies over the page
    # Wine maps at 0x7ffe0000, so the process ends with 1 before the program starts.
    exec setarch -R wine "$@"
    ;;
  start)
    mkdir -p "$session"
    rm -f "$session/display" "$session/display.new"
    # A session started again without a stop in between (ctest --repeat) ends its
    # screen and server first.
    for pid_file in "$session/xvfb.pid" "$session/devserver.pid"; do
      if [ -f "$pid_file" ]; then kill "$(cat "$pid_file")" 2> /dev/null || true; fi
    done
    # Xvfb writes its display number once it accepts clients; it is stopped by its id.
    setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$session/display.new" \
      < /dev/null > "$session/xvfb.log" 2>&1 &
    echo $! > "$session/xvfb.pid"
    for _ in $(seq 100); do
      [ -s "$session/display.new" ] && break
      sleep 0.1
    done
    [ -s "$session/display.new" ] || { cat "$session/xvfb.log" >&2; exit 1; }
    mv "$session/display.new" "$session/display"
    DISPLAY=":$(cat "$session/display")"
    export DISPLAY
    # A server that outlives every client by two minutes, and the system services
    # started here so that they hold no test's output open (ctest waits for those).
    # A restart's start-up (-r) runs no Run entries: an agent a test registered for
    # the user's log-on must not start with the next session and hold its names.
    wineserver -p120 < /dev/null > /dev/null 2>&1 || {
      status=$?
      [ $status -eq 2 ] || fail "wineserver ended with $status"  # 2: it already runs
    }
    setarch -R wine wineboot -r < /dev/null > /dev/null 2>&1 || fail "wineboot -r ended with $?"
    crashes_end_with_a_backtrace
    # The Linux build's local server on a free loopback port, when that build has one
    # (WENDLOFT_LINUX_BUILD_DIR, else the source tree's build/); stopped by its id.
    devserver="${WENDLOFT_LINUX_BUILD_DIR:-$(dirname "$0")/../build}/bin/wendloft-devserver"
    # The last session's log goes first: the server's shell truncates it only once it
    # runs, and its old "listening" line must not be taken for the new server's.
    rm -f "$session/devserver.url" "$session/devserver.log"
    if [ -x "$devserver" ]; then
      rm -rf "$session/devserver-data"
      mkdir -p "$session/devserver-data"
      setsid "$devserver" --port 0 --data "$session/devserver-data" < /dev/null > "$session/devserver.log" 2>&1 &
      echo $! > "$session/devserver.pid"
      for _ in $(seq 100); do
        sed -n 's/^listening \([^ ]*\) .*/\1/p' "$session/devserver.log" 2> /dev/null | head -n 1 > "$session/devserver.url"
        [ -s "$session/devserver.url" ] && break
        sleep 0.1
      done
      [ -s "$session/devserver.url" ] || fail "the local server did not start: $(cat "$session/devserver.log" 2> /dev/null)"
    fi
    ;;
  stop)
    # Only what this session started: the prefix's Wine processes, its Xvfb and its local server.
    wineserver -k > /dev/null 2>&1 || true
    if [ -f "$session/xvfb.pid" ]; then kill "$(cat "$session/xvfb.pid")" 2> /dev/null || true; fi
    if [ -f "$session/devserver.pid" ]; then kill "$(cat "$session/devserver.pid")" 2> /dev/null || true; fi
    rm -f "$session/display" "$session/xvfb.pid" "$session/devserver.pid" "$session/devserver.url"
    ;;
  *)
    echo "usage: wine_session.sh prefix|start|stop|run BUILD ..." >&2
    exit 2
    ;;
esac
