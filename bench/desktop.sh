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
# shellcheck source=tests/desktop/gui_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/desktop/gui_lib.sh"
find_build_files "$build"
[[ -x "$build/bench/desktop_bench" && -x "$player_bin" && -f "$plugin_lib" ]] ||
  { echo "desktop.sh: build the benchmarks first (make bench)" >&2; exit 1; }
need_tools desktop.sh xdotool curl sox

"$build/bench/desktop_bench" 1000 "$kEntries"
echo

start_session desktop-bench
player_grace=10
trap end_session EXIT

port=$(free_port) || { echo "desktop.sh: no free port" >&2; exit 1; }
install_plugin "$plugin_lib" "$port"
mkdir -p "$tmp/music"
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
    player_window >/dev/null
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
