#!/usr/bin/env bash
# Runs the agent signed in to a local server: setup, build, wendloft-devserver on
# a free port, a development account, wendloft-dev-signin, then the agent in the
# foreground. Its folders live in "wendloft-dev" of the user's data folder and
# are kept between runs. Ctrl-C stops the agent and the server.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WENDLOFT_BUILD_DIR:-$here/build}"
dev="${XDG_DATA_HOME:-$HOME/.local/share}/wendloft-dev"
# The agent only talks to the local server: never through a proxy from the environment.
export no_proxy="127.0.0.1,localhost,::1" NO_PROXY="127.0.0.1,localhost,::1"

bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target wendloft wendloft-devserver wendloft-dev-signin

# The agent's data, configuration, desktop entries and lock live apart from the user's own.
mkdir -p "$dev/local" "$dev/config" "$dev/data" "$dev/run" "$dev/server"
chmod 700 "$dev/run"
export LOCALAPPDATA="$dev/local" XDG_CONFIG_HOME="$dev/config" XDG_DATA_HOME="$dev/data" XDG_RUNTIME_DIR="$dev/run"
echo "run: the agent's folders are in $dev (its log: $dev/local/Wendloft/wendloft.log)"

server_pid=""
stop_server() { [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null; wait 2> /dev/null || true; }
trap stop_server EXIT
coproc SERVER { exec "$build/bin/wendloft-devserver" --port 0 --data "$dev/server"; }
server_pid=$SERVER_PID
exec {server_out}<&"${SERVER[0]}"  # a plain descriptor: background jobs keep it
read -r listening <&"$server_out"
port="$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<< "$listening")"
[ -n "$port" ] || { echo "run: the local server did not start: $listening" >&2; exit 1; }
server="http://127.0.0.1:$port"
# Keep reading the server's request lines so that it never blocks on a full pipe.
cat <&"$server_out" > "$dev/server.log" &
echo "run: local server $server (requests in $dev/server.log)"

# The development account: registered on the first run, signed in to after that.
device='{"install_id":"wendloft-dev","name":"wendloft-dev","platform":"windows"}'
account='"username":"dev","password":"wendloft-dev"'
reply="$(curl -s -X POST "$server/v1/auth/register" -H 'Content-Type: application/json' \
  -d "{$account,\"name\":\"Developer\",\"device\":$device}")"
if [[ "$reply" != *'"token"'* ]]; then
  reply="$(curl -s -X POST "$server/v1/auth/login" -H 'Content-Type: application/json' -d "{$account,\"device\":$device}")"
fi
token="$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<< "$reply")"
[ -n "$token" ] || { echo "run: no development account: $reply" >&2; exit 1; }
echo "run: account dev (password wendloft-dev)"
"$build/bin/wendloft-dev-signin" --server "$server" <<< "$token"

echo "run: the agent runs; Ctrl-C stops it and the server"
set +e
# The agent runs as a job so that a SIGINT or SIGTERM sent to this script alone,
# not only Ctrl-C to the terminal's whole group, is handed on to it.
"$build/bin/wendloft" &
agent_pid=$!
trap 'kill -TERM "$agent_pid" 2> /dev/null' INT TERM
wait "$agent_pid"
rc=$?
while kill -0 "$agent_pid" 2> /dev/null; do wait "$agent_pid"; rc=$?; done
echo "run: the agent ended with $rc"
