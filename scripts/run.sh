#!/usr/bin/env bash
# Starts the product against a local server: setup, build, wendloft-devserver on
# a free port, a development account signed in with wendloft-dev-signin, the
# agent in the foreground and its settings window. Its folders live in
# "wendloft-dev" of the user's data folder and are kept between runs.
#   --fresh            an empty agent data folder and no account: the first run
#   --screenshot FILE  a PNG of the screen once the window has drawn
# Without DISPLAY everything runs on a private Xvfb screen of 1920x1080.
# Ctrl-C stops the agent, its settings window, the server and that Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WENDLOFT_BUILD_DIR:-$here/build}"
dev="${XDG_DATA_HOME:-$HOME/.local/share}/wendloft-dev"
# The agent only talks to the local server: never through a proxy from the environment.
export no_proxy="127.0.0.1,localhost,::1" NO_PROXY="127.0.0.1,localhost,::1"

usage() { echo "usage: scripts/run.sh [--fresh] [--screenshot FILE]" >&2; exit 2; }
fresh=false
screenshot=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=true ;;
    --screenshot) [ $# -ge 2 ] || usage; screenshot="$(realpath -m -- "$2")"; shift ;;
    *) usage ;;
  esac
  shift
done

bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target wendloft wendloft-devserver wendloft-dev-signin wendloft-pipe

# One run at a time on these folders: a second would sign the first one's agent over or empty its folder.
if [ -e "$dev/run/TessarnAgent.lock" ] && ! flock -n "$dev/run/TessarnAgent.lock" true; then
  echo "run: an agent already runs on $dev (is scripts/run.sh running elsewhere?)" >&2
  exit 1
fi
# The agent's data, configuration, desktop entries and lock live apart from the user's own.
$fresh && rm -rf "$dev/local"
mkdir -p "$dev/local" "$dev/config" "$dev/data" "$dev/run" "$dev/server"
chmod 700 "$dev/run"
export LOCALAPPDATA="$dev/local" XDG_CONFIG_HOME="$dev/config" XDG_DATA_HOME="$dev/data" XDG_RUNTIME_DIR="$dev/run"
log="$dev/local/Wendloft/wendloft.log"

# Everything started here is stopped by its process id, the agent first.
agent_pid="" settings_pids="" server_pid="" xvfb_pid=""
stop_all() {
  for pid in $settings_pids $server_pid $xvfb_pid; do kill -TERM "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
}
trap stop_all EXIT

# Child processes started in their own session do not get the terminal's Ctrl-C,
# so the script ends them after the agent, whose windows they serve.
if [ -z "${DISPLAY:-}" ]; then
  exec {xvfb_out}< <(exec setsid Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2> "$dev/xvfb.log")
  xvfb_pid=$!
  read -r -t 30 number <&"$xvfb_out" || { echo "run: Xvfb did not start:" >&2; cat "$dev/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$number"
  echo "run: no X display: everything runs under Xvfb on $DISPLAY at 1920x1080"
fi

coproc SERVER { exec setsid "$build/bin/wendloft-devserver" --port 0 --data "$dev/server"; }
server_pid=$SERVER_PID
exec {server_out}<&"${SERVER[0]}"  # a plain descriptor: background jobs keep it
read -r -t 30 listening <&"$server_out" || listening=""
port="$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<< "$listening")"
[ -n "$port" ] || { echo "run: the local server did not start: $listening" >&2; exit 1; }
server="http://127.0.0.1:$port"
# Keep reading the server's request lines so that it never blocks on a full pipe.
cat <&"$server_out" > "$dev/server.log" &

if $fresh; then
  account="no account: in the window choose a self-hosted server, enter $server and register"
else
  # The development account: registered on the first run, signed in to after that.
  device='{"install_id":"wendloft-dev","name":"wendloft-dev","platform":"windows"}'
  credentials='"username":"dev","password":"wendloft-dev"'
  reply="$(curl -s -X POST "$server/v1/auth/register" -H 'Content-Type: application/json' \
    -d "{$credentials,\"name\":\"Developer\",\"device\":$device}")"
  if [[ "$reply" != *'"token"'* ]]; then
    reply="$(curl -s -X POST "$server/v1/auth/login" -H 'Content-Type: application/json' -d "{$credentials,\"device\":$device}")"
  fi
  token="$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<< "$reply")"
  [ -n "$token" ] || { echo "run: no development account: $reply" >&2; exit 1; }
  "$build/bin/wendloft-dev-signin" --server "$server" <<< "$token" > /dev/null
  account="account dev, password wendloft-dev (signed in)"
fi

set +e
# The agent runs as a job so that a SIGINT or SIGTERM sent to this script alone,
# not only Ctrl-C to the terminal's whole group, is handed on to it.
"$build/bin/wendloft" &
agent_pid=$!
stop_agent() {
  # The settings window the agent opened is its child until the agent ends.
  settings_pids+=" $(cat /proc/"$agent_pid"/task/*/children 2> /dev/null)"
  kill -TERM "$agent_pid" 2> /dev/null
}
trap stop_agent INT TERM

# The agent answers its local socket once it runs; a signed-in agent's settings
# window is opened here (a first run opens its own).
for _ in $(seq 300); do
  "$build/bin/wendloft-pipe" GET /local/status > /dev/null 2>&1 && break
  kill -0 "$agent_pid" 2> /dev/null || break
  sleep 0.1
done
if ! $fresh && kill -0 "$agent_pid" 2> /dev/null; then
  "$build/bin/wendloft" --settings &
  settings_pids+=" $!"
fi

echo "run: local server $server: $account"
echo "run: folders in $dev: agent data local/Wendloft, server data server"
echo "run: agent log $log; server requests $dev/server.log"
echo "run: Ctrl-C stops the agent and its window, then the server${xvfb_pid:+ and Xvfb}"

# The screen once the settings window shows and two looks a second apart agree
# (compared by their pixels' digest).
take_screenshot() {
  local previous="" current=""
  for _ in $(seq 60); do
    xwininfo -root -tree 2> /dev/null | grep -q '"Wendloft": ("wendloft"' && break
    sleep 0.5
  done
  for _ in $(seq 30); do
    sleep 1
    import -silent -window root "png:$screenshot" || { echo "run: no screenshot could be taken" >&2; return 1; }
    current="$(identify -format '%#' "$screenshot")"
    [ "$current" = "$previous" ] && break
    previous="$current"
  done
  echo "run: screenshot $screenshot"
}
[ -n "$screenshot" ] && take_screenshot

wait "$agent_pid"
rc=$?
while kill -0 "$agent_pid" 2> /dev/null; do wait "$agent_pid"; rc=$?; done
echo "run: the agent ended with $rc"
