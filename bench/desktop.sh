#!/usr/bin/env bash
# The desktop front end's benchmark, on the X server xvfb-run gives:
# desktop_bench (the window's open time and time per redraw while scrolling,
# 1,000 entries against 100,000), then the real player with a 100,000-entry
# playlist started twice, headless and with its window, and its resident
# memory printed side by side.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/desktop.sh BUILD_DIR
#
# Every process the script starts is stopped by its PID and the temporary
# folder removed on any exit.
set -euo pipefail

readonly kEntries=100000
if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
[[ "$build" == /* ]] || build="$PWD/$build"
[[ -n "${DISPLAY:-}" ]] || { echo "desktop.sh: no DISPLAY; run it under xvfb-run" >&2; exit 1; }
# shellcheck source=scripts/build-files.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/build-files.sh"
find_build_files "$build"
[[ -x "$build/bench/desktop_bench" && -x "$player_bin" && -f "$plugin_lib" ]] ||
  { echo "desktop.sh: build the benchmarks first (make bench)" >&2; exit 1; }
for tool in xdotool curl sox; do
  command -v "$tool" >/dev/null || { echo "desktop.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

"$build/bench/desktop_bench" 1000 "$kEntries"
echo

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-desktop-bench.XXXXXX")
player_pid=""
stop_player() {
  if [[ -n "$player_pid" ]] && kill -0 "$player_pid" 2>/dev/null; then
    kill -TERM "$player_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$player_pid" 2>/dev/null || true
    wait "$player_pid" 2>/dev/null || true
  fi
  player_pid=""
}
trap 'stop_player; rm -rf "$tmp"' EXIT

mkdir -p "$tmp/Plugins" "$tmp/music"
cp "$plugin_lib" "$tmp/Plugins/gen_quelvar.so"
port=""
for _ in $(seq 100); do
  candidate=$((20000 + RANDOM % 12000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[[ -n "$port" ]] || { echo "desktop.sh: no free port" >&2; exit 1; }
printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\n' "$port" >"$tmp/Plugins/gen_quelvar.dat"
# Twelve tagged silent clips, named in turn 100,000 times.
for i in $(seq 0 11); do
  sox -q -n -r 8000 -c 1 -b 16 --comment "ARTIST=Bench Artist $((i % 4))" --add-comment "TITLE=Bench Title $i" \
    --add-comment "ALBUM=Bench Album $((i % 3))" "$tmp/music/$(printf '%02d' "$i").flac" trim 0 $((60 + i))
done
awk -v n="$kEntries" -v dir="$tmp/music" 'BEGIN { for (i = 0; i < n; i++) printf "%s/%02d.flac\n", dir, i % 12 }' \
  >"$tmp/list.m3u"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# run_player MODE: starts the player (MODE headless or window), waits until it
# answers (and its window is drawn), lets the tags be read ahead, and prints
# its resident memory in kB.
run_player() {
  local args=(--output null --plugins "$tmp/Plugins")
  [[ "$1" == headless ]] && args+=(--headless)
  "$player_bin" "${args[@]}" "$tmp/list.m3u" >"$tmp/player-$1.log" 2>&1 &
  player_pid=$!
  for _ in $(seq 300); do
    curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$port/?action=current" && break
    sleep 0.1
  done
  if [[ "$1" == window ]]; then
    xdotool search --sync --limit 1 --name "Quelvar Player" >/dev/null
  fi
  sleep 3
  rss_kb "$player_pid"
  stop_player
}
headless=$(run_player headless)
window=$(run_player window)
awk -v h="$headless" -v w="$window" -v n="$kEntries" 'BEGIN {
  printf "quelvar-player with %d entries, resident memory (VmRSS, kB) 3 s after its first answer:\n", n
  printf "%-20s %12s %12s %8s\n", "", "headless", "window", "ratio"
  printf "%-20s %12d %12d %8.2f\n", "VmRSS (kB)", h, w, (h > 0 ? w / h : 0)
  printf "%-20s %12s %12d\n", "window costs (kB)", "", w - h
}'
