# Sourced by the scripts that drive the real player on an X server
# (tests/desktop/*_test.sh, bench/desktop.sh): the machinery they share.
# Every process is stopped by its PID; the web remote is asked on 127.0.0.1
# only, each request bounded by curl's --max-time.
#
# Variables it reads or sets for the caller:
#   tmp          the session's temporary folder (start_session)
#   player_pid   the player started last, empty when none runs
#   player_bin   the player program (the caller's)
#   player_grace seconds the player gets after SIGTERM before KILL (5)
#   failures     checks failed so far (fail)
#   answer       the last web answer (web_at)
#   artifacts    the screenshots' folder (the caller's)
#   status       the player's exit status (wait_for_exit)
#   port         the plug-in's port (the caller's), asked by answered_meanwhile
#   place        places of a window by name, "x y w h" each (read_places)
#
# parse_options PROG OPTION=VARIABLE... -- ARG...
#   Each "--OPTION VALUE" among the ARGs sets VARIABLE to VALUE; any other
#   argument ends the script with "PROG: unknown argument ARG", status 2.
# need_tools PROG TOOL...
#   Ends the script with status 1 when a TOOL is not on the PATH.
# need_display PROG
#   Ends the script with status 1 when there is no DISPLAY.
# start_session NAME
#   Makes $tmp (quelvar-NAME.XXXXXX under TMPDIR); player_pid and failures
#   start empty and 0. The caller sets `trap end_session EXIT`, or a trap of
#   its own that calls end_session.
# end_session
#   stop_player, then $tmp removed.
# stop_player
#   The player at $player_pid, if it runs: SIGTERM, up to $player_grace s to
#   end, then KILL; reaped; player_pid emptied.
# fail MESSAGE / pass MESSAGE
#   A check failed (counted, to standard error) or passed.
# die MESSAGE
#   A check the rest depends on failed: the message and $tmp/player.log, and
#   the script ends with status 1.
# finish
#   Lists the screenshots in $artifacts; with failures, the player's log and
#   their count, status 1; else "all checks passed".
# until_true SECONDS COMMAND...
#   Runs COMMAND every 0.1 s until it succeeds (true) or SECONDS pass (false).
# free_port
#   Prints a port nobody on 127.0.0.1 answers on now, below the range the
#   system hands out; false after 100 tries.
# fresh_artifacts
#   Makes $artifacts and removes the screenshots an earlier run left there.
# install_plugin SO PORT
#   Copies the plug-in SO into $tmp/Plugins as gen_quelvar.so, with a settings
#   file that enables it on PORT.
# start_player ARG...
#   Starts $player_bin in $tmp with HOME there, the plug-ins of $tmp/Plugins,
#   its silent output where it has one, then ARGs; the working folder becomes
#   $tmp. Its output replaces $tmp/player.log; its PID is in $player_pid.
# player_window
#   Prints the id of the player's window once there is one (empty: none).
# web_at PORT QUERY
#   The XML answer to /?QUERY&output=xml on 127.0.0.1:PORT in $answer; false
#   when no whole answer came within 3 s.
# answered_meanwhile WHAT
#   Passes when action=current is answered on $port (while WHAT, something
#   with a loop of its own, runs), with the time it took; fails otherwise.
# read_places TOOL ARG...
#   Runs TOOL ARG... and adds each of its "name x y w h" lines to place, as
#   place[name]="x y w h" ('#' lines are notes); dies when it fails or names
#   none.
# place_at NAME FX FY
#   Prints "X Y": the point at the shares FX, FY (0..1) across the width and
#   height of the place NAME, whole pixels; nothing and false when there is
#   no such place.
# need_places NAME...
#   Dies unless read_places found every NAME.
# wait_for_exit SECONDS
#   The player's exit status in $status once it has ended (player_pid
#   emptied); $status empty when it still runs after SECONDS.
#
# shellcheck shell=bash disable=SC2034,SC2154  # the caller's variables, named above

player_grace=5

parse_options() {
  local prog=$1
  local -A into=()
  shift
  while [[ "$1" != -- ]]; do
    into[${1%%=*}]=${1#*=}
    shift
  done
  shift
  while (($#)); do
    if [[ "$1" != --?* || -z "${into[${1#--}]:-}" ]]; then
      echo "$prog: unknown argument $1" >&2
      exit 2
    fi
    printf -v "${into[${1#--}]}" '%s' "$2"
    shift 2
  done
}

need_tools() {
  local prog=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$prog: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
  done
}

need_display() {
  [[ -n "${DISPLAY:-}" ]] || { echo "$1: no DISPLAY; run under xvfb-run" >&2; exit 1; }
}

start_session() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-$1.XXXXXX")
  player_pid=""
  failures=0
}

stop_player() {
  if [[ -n "$player_pid" ]] && kill -0 "$player_pid" 2>/dev/null; then
    kill -TERM "$player_pid" 2>/dev/null || true
    for _ in $(seq $((player_grace * 10))); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$player_pid" 2>/dev/null || true
    wait "$player_pid" 2>/dev/null || true
  fi
  player_pid=""
}

end_session() {
  stop_player
  rm -rf "$tmp"
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
die() {
  echo "FAIL: $*" >&2
  echo "--- player log" >&2
  cat "$tmp/player.log" >&2 || true
  exit 1
}

finish() {
  echo "screenshots: $(ls "$artifacts")"
  if ((failures > 0)); then
    echo "--- player log" >&2
    cat "$tmp/player.log" >&2
    echo "$failures checks failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

until_true() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Three tagged one-minute songs, one artist each, one with names outside
# ASCII, in $tmp/library/ARTIST/: the library the library tests browse.
make_three_song_library() {
  mkdir -p "$tmp/library/Ada Quartet" "$tmp/library/Bruno Reed" "$tmp/library/Zoë Kaur"
  sox -q -n -r 8000 -c 1 -b 16 --comment "ARTIST=Ada Quartet" --add-comment "TITLE=Opening" \
    --add-comment "ALBUM=Northern Lights" "$tmp/library/Ada Quartet/opening.flac" trim 0 60
  sox -q -n -r 8000 -c 1 -b 16 --comment "ARTIST=Bruno Reed" --add-comment "TITLE=Lantern Song" \
    --add-comment "ALBUM=Night Album" "$tmp/library/Bruno Reed/lantern.flac" trim 0 60
  sox -q -n -r 8000 -c 1 -b 16 --comment "ARTIST=Zoë Kaur" --add-comment "TITLE=Mirror" \
    --add-comment "ALBUM=Été" "$tmp/library/Zoë Kaur/mirror.flac" trim 0 60
}

free_port() {
  local candidate
  for _ in $(seq 100); do
    candidate=$((20000 + RANDOM % 12000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then echo "$candidate"; return 0; fi
  done
  return 1
}

fresh_artifacts() {
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*.png
}

install_plugin() {
  mkdir -p "$tmp/Plugins"
  cp "$1" "$tmp/Plugins/gen_quelvar.so"
  printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\n' "$2" >"$tmp/Plugins/gen_quelvar.dat"
}

start_player() {
  local silent=()
  # Where the player can choose its output, the scripts want the silent one.
  "$player_bin" --help 2>/dev/null | grep -q -- '--output' && silent=(--output null)
  cd "$tmp" || exit 1
  HOME="$tmp" "$player_bin" --plugins "$tmp/Plugins" "${silent[@]}" "$@" >"$tmp/player.log" 2>&1 &
  player_pid=$!
}

player_window() {
  xdotool search --sync --limit 1 --name "Quelvar Player" 2>/dev/null | head -n 1
}

web_at() {
  answer=$(curl -s --max-time 3 "http://127.0.0.1:$1/?$2&output=xml") && [[ "$answer" == *"</response>"* ]]
}

answered_meanwhile() {
  local what=$1 start end
  start=$(date +%s%N)
  if web_at "$port" "action=current"; then
    end=$(date +%s%N)
    pass "a web request was answered in $(((end - start) / 1000000)) ms while $what"
  else
    fail "no web answer while $what"
  fi
}

read_places() {
  local lines name x y w h named=0
  declare -gA place
  lines=$("$@") || die "$1 could not say where the controls are"
  while read -r name x y w h; do
    [[ -z "$name" || "$name" == "#"* ]] && continue
    place[$name]="$x $y $w $h"
    named=$((named + 1))
  done <<<"$lines"
  ((named > 0)) || die "$1 named no places"
}

place_at() {
  [[ -n "${place[$1]:-}" ]] || return 1
  awk -v fx="$2" -v fy="$3" '{ printf "%d %d\n", $1 + $3 * fx, $2 + $4 * fy }' <<<"${place[$1]}"
}

need_places() {
  local name
  for name in "$@"; do [[ -n "${place[$name]:-}" ]] || die "no place named $name"; done
}

wait_for_exit() {
  status=""
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$player_pid" 2>/dev/null; then
      wait "$player_pid" && status=0 || status=$?
      player_pid=""
      return
    fi
    sleep 0.1
  done
}
