#!/usr/bin/env bash
# Password guessing: starts the built quelvar-player on 127.0.0.1 with login
# required (127.0.0.1 saved as logged in) and runs bench/login_guessing
# against it: the guesses answered per second from one address, and the
# logged-in client's median answer alone and with 1, 8 and 64 guessers.
# Printed, not judged; every process started here is stopped by its PID and
# the temporary folder removed on any exit.
#
#   bench/login_guessing.sh BUILD_DIR [PLAYER_BUILD_DIR]
#
# PLAYER_BUILD_DIR: take the player and plug-in from another build (a
# reference run of an older tree); the client is always BUILD_DIR's.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
readonly root

die() {
  echo "bench: $*" >&2
  exit 1
}

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 BUILD_DIR [PLAYER_BUILD_DIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
players=$(cd "${2:-$1}" && pwd)
client="$build/bench/login_guessing"
[[ -x "$client" ]] || die "bench/login_guessing is missing in $build: build with QUELVAR_BUILD_BENCHMARKS=ON"
# shellcheck source=scripts/build-files.sh
source "$root/scripts/build-files.sh"
find_build_files "$players"
[[ -x "$player_bin" && -f "$plugin_lib" && -n "$platform_lib" ]] ||
  die "quelvar-player, Plugins/gen_quelvar.so or libquelvar-platform.so is missing in $players"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-guessing.XXXXXX")
player_pid=""
cleanup() {
  if [[ -n "$player_pid" ]] && kill -0 "$player_pid" 2>/dev/null; then
    kill -TERM "$player_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$player_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$player_pid" 2>/dev/null && kill -KILL "$player_pid" 2>/dev/null
    wait "$player_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$tmp/Plugins/Quelvar_HTML"
cp "$player_bin" "$tmp/quelvar-player"
cp "$platform_lib" "$tmp/libquelvar-platform.so"
cp "$plugin_lib" "$tmp/Plugins/gen_quelvar.so"
cp "$root/plugin/Quelvar_HTML/stylesheet.css" "$tmp/Plugins/Quelvar_HTML/stylesheet.css"
printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\nREQUIRE_LOGIN=1\nSAVE_LOGIN=1\nUSER_LEN=1\nUSER0=127.0.0.1\n' \
  "$port" >"$tmp/Plugins/gen_quelvar.dat"
"$tmp/quelvar-player" --headless --output null >"$tmp/player.log" 2>&1 &
player_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$port/?action=current" && break
  kill -0 "$player_pid" 2>/dev/null || { cat "$tmp/player.log" >&2; die "the player stopped"; }
  sleep 0.1
done
echo "player: $players (port $port)"
"$client" "$port"
echo "player's notes on standard error: $(grep -c 'failed logins in a row' "$tmp/player.log" || true) delays told"
