#!/usr/bin/env bash
# The library rebuilt from the window, on the X server xvfb-run gives: the
# real player with the real plug-in, started on a library file that is not a
# database and a library folder of three tagged songs. The pane shows why the
# library is unavailable and a "Rebuild library" button; a click on it with
# xdotool rebuilds the library, and the pane then browses the songs the scan
# found: an artist, its album and a double click that plays the track, each
# effect checked through the web remote on 127.0.0.1. Screenshots before and
# after go to ARTIFACTS.
#
#   library_rebuild_gui_test.sh --player BIN --plugin SO --places-tool BIN --artifacts DIR
#
# Where to click comes from the places tool (window_places).
set -euo pipefail
# shellcheck source=tests/desktop/gui_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/gui_lib.sh"

player_bin="" plugin="" places_tool="" artifacts=""
parse_options library_rebuild_gui_test player=player_bin plugin=plugin places-tool=places_tool \
  artifacts=artifacts -- "$@"
need_tools library_rebuild_gui_test xdotool import curl sox
need_display library_rebuild_gui_test

start_session library-rebuild
trap end_session EXIT
read_places "$places_tool"
need_places library_rebuild library_row

port=$(free_port) || die "no free port"
fresh_artifacts
install_plugin "$plugin" "$port"
make_three_song_library
# What a disk error or another program may leave: 8 KiB that are no database.
head -c 8192 /dev/zero | tr '\0' x >"$tmp/library.db"

start_player --library "$tmp/library.db" "$tmp/library"

answer=""
web() { web_at "$port" "$1"; }
field() { sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p" <<<"$answer" | head -n 1; }
web_field_is() { web "action=current" && [[ "$(field "$1")" == "$2" ]]; }
library_finds() { web "action=search&q=lantern" && [[ "$(field total)" == 1 ]]; }
said_unavailable() { grep -q "file is not a database" "$tmp/player.log"; }

until_true 20 web "action=current" || die "the player did not answer on port $port"
wid=$(player_window)
[[ -n "$wid" ]] || die "no window"
xdotool windowmove "$wid" 0 0
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
double_click() { xdotool mousemove --window "$wid" "$1" "$2" click --repeat 2 --delay 60 1; }
shot() { import -window "$wid" "$artifacts/$1.png"; }
# lib_row_at N: "x y" in the middle of the library list's line N (from 1).
lib_row_at() {
  local x y w h
  read -r x y w h <<<"${place[library_row]}"
  echo "$((x + w * 2 / 5)) $((y + ($1 - 1) * h + h / 2))"
}

until_true 10 said_unavailable || die "the player did not say that its library file is damaged"
# The pane looks again every two seconds at most.
sleep 2.5
shot library-unavailable
if library_finds; then fail "a damaged library answered a search"; else pass "the damaged library answers nothing"; fi
# The playlist holds the folder's three songs all the same: nothing else is lost.
if web_field_is pl_length 3; then
  pass "the player went on without a library"
else
  fail "the playlist has $(field pl_length) entries, not 3"
fi

# shellcheck disable=SC2046  # "x y"
click $(place_at library_rebuild 0.5 0.5)
if until_true 15 library_finds; then
  pass "Rebuild library rebuilt it: the search finds the song"
else
  fail "after Rebuild library the search answers: $answer"
fi
if [[ -f "$tmp/library.db.broken" ]]; then
  pass "the damaged file was kept aside"
else
  fail "no library.db.broken beside the new file"
fi
# The pane fills as the scan goes, within its two seconds.
sleep 2.5
shot library-rebuilt
# The pane's artists, in order: Ada Quartet, Bruno Reed, Zoë Kaur. The
# double clicks are further apart than the toolkit's double-click time.
# shellcheck disable=SC2046
double_click $(lib_row_at 2)
sleep 1
# shellcheck disable=SC2046
double_click $(lib_row_at 2)  # the line under "Back": Night Album
sleep 1
# shellcheck disable=SC2046
double_click $(lib_row_at 2)  # its one track
if until_true 3 web_field_is status play && web_field_is pl_length 4 &&
   [[ "$(field song_title)" == "Lantern Song" ]]; then
  pass "the rebuilt pane lists the artist, its album and its track, which a double click played"
else
  fail "after the double clicks: $(field status), $(field pl_length) entries, $(field song_title)"
fi
shot library-rebuilt-played
if (($(grep -c "file is not a database" "$tmp/player.log") == 1)); then
  pass "the damage was said once"
else
  fail "the damage was said $(grep -c "file is not a database" "$tmp/player.log") times"
fi

finish
