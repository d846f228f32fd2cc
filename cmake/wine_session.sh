#!/bin/sh
# The Windows tests' session: a private X screen (Xvfb) and the build's Wine prefix
# with its server and system services, started before the tests and stopped after
# them (ctest fixture), and the runner every Windows program of the build goes through.
#   wine_session.sh start BUILD | stop BUILD | run BUILD PROGRAM [ARGS...]
set -eu
action="$1" build="$2"
shift 2
session="$build/wine-session"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

case "$action" in
  run)
    # On the session's screen while it runs; without one (test discovery) none is needed.
    if [ -f "$session/display" ]; then DISPLAY=":$(cat "$session/display")"; export DISPLAY; fi
    exec wine "$@"
    ;;
  start)
    mkdir -p "$session"
    rm -f "$session/display"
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
    wineserver -p120 < /dev/null > /dev/null 2>&1 || [ $? -eq 2 ]  # 2: it already runs
    wine wineboot < /dev/null > /dev/null 2>&1
    ;;
  stop)
    # Only what this session started: the prefix's Wine processes and its Xvfb.
    wineserver -k > /dev/null 2>&1 || true
    if [ -f "$session/xvfb.pid" ]; then kill "$(cat "$session/xvfb.pid")" 2> /dev/null || true; fi
    rm -f "$session/display" "$session/xvfb.pid"
    ;;
  *)
    echo "usage: wine_session.sh start|stop|run BUILD ..." >&2
    exit 2
    ;;
esac
