#!/usr/bin/env bash
# The desktop front end end to end, on the X server xvfb-run gives: the real
# player with the real plug-in and a 10,000-entry playlist, its window clicked
# and typed at with xdotool, every effect checked through the web remote on
# 127.0.0.1, and what a web command does checked in the window. A web request
# must be answered while the Plug-ins menu, a plug-in's message box and the
# file chooser are open, since those run loops of their own. Closing the
# window must end the player as SIGTERM does. Screenshots go to ARTIFACTS.
#
#   gui_test.sh --player BIN --plugin SO --fixture SO --close-tool BIN
#               --drop-tool BIN --places-tool BIN --stylesheet CSS --artifacts DIR
#
# Where to click comes from the places tool (window_places), which reads it
# from a window built by the window's own code.
set -euo pipefail
# shellcheck source=tests/desktop/gui_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/gui_lib.sh"

player_bin="" plugin="" fixture="" close_tool="" drop_tool="" places_tool="" stylesheet=""
artifacts=""
parse_options gui_test player=player_bin plugin=plugin fixture=fixture close-tool=close_tool \
  drop-tool=drop_tool places-tool=places_tool stylesheet=stylesheet artifacts=artifacts -- "$@"
need_tools gui_test xdotool import convert curl sox
need_display gui_test

readonly kEntries=10000
# What a toggle that is on is filled with (StateToggle::OnColor).
readonly kToggleOn="25,118,210"

start_session desktop
read_places "$places_tool"
need_places previous play pause stop next shuffle repeat seek volume menu_plugins row \
  library_search library_row
# row_at N: "x y" in the middle of the playlist's row N (from 0) as it shows
# unscrolled, two fifths across.
row_at() {
  local x y w h
  read -r x y w h <<<"${place[row]}"
  echo "$((x + w * 2 / 5)) $((y + $1 * h + h / 2))"
}
# row_blank_at N: a point of row N where no text is drawn: the end of the
# title column, past the longest title.
row_blank_at() {
  local x y w h
  read -r x y w h <<<"${place[row]}"
  echo "$((x + w * 62 / 100)) $((y + $1 * h + h / 2))"
}
# The program that holds the plug-in's port in the second session.
holder_pid=""
cleanup() {
  if [[ -n "$holder_pid" ]]; then kill "$holder_pid" 2>/dev/null || true; fi
  end_session
}
trap cleanup EXIT

# --- the player's folder, music and playlist -----------------------------------

port=$(free_port) || die "no free port"
fresh_artifacts
install_plugin "$plugin" "$port"
mkdir -p "$tmp/Plugins/Quelvar_HTML" "$tmp/music"
cp "$fixture" "$tmp/Plugins/gen_fixture_box.so"
[[ -f "$stylesheet" ]] && cp "$stylesheet" "$tmp/Plugins/Quelvar_HTML/stylesheet.css"

# Twelve minute-long silent clips with tags (silence keeps them tiny), and a
# playlist that names them in turn, 10,000 times.
artists=("Ada Quartet" "Bruno Reed" "Chœur des Ondes" "Dana Velours")
albums=("Northern Lights" "Sine Studies" "Été à Zürich")
titles=("Opening" "Second Wind" "Glass Harbour" "Night Train" "Paper Moon" "Quiet Hours"
        "Red Thread" "Slow River" "Tin Roof" "Under Stars" "Violet" "Winter Song")
for i in $(seq 0 11); do
  sox -q -n -r 8000 -c 1 -b 16 \
    --comment "ARTIST=${artists[i % 4]}" --add-comment "TITLE=${titles[i]}" \
    --add-comment "ALBUM=${albums[i % 3]}" --add-comment "TRACKNUMBER=$((i + 1))" \
    "$tmp/music/$(printf '%02d' "$i").flac" trim 0 $((60 + i))
done
sox -q -n -r 8000 -c 1 -b 16 --comment "TITLE=Chosen In The Chooser" "$tmp/extra.flac" trim 0 30
# The clips' folder has a cover, which the window shows beside the song.
convert -size 64x64 xc:'#ff0000' "$tmp/music/cover.png"
# A folder to drop on the window, its name %-escaped in the drop's URI.
mkdir -p "$tmp/drop folder"
for name in one two; do
  sox -q -n -r 8000 -c 1 -b 16 --comment "TITLE=Dropped $name" "$tmp/drop folder/$name.flac" trim 0 30
done
awk -v n="$kEntries" -v dir="$tmp/music" 'BEGIN {
  print "#EXTM3U"
  for (i = 0; i < n; i++) printf "%s/%02d.flac\n", dir, i % 12
}' >"$tmp/list.m3u"

# --- the player ------------------------------------------------------------------

start_player "$tmp/list.m3u"

answer=""
# web QUERY: the XML answer to /?QUERY&output=xml, in $answer; false when
# none came within 3 s.
web() { web_at "$port" "$1"; }
field() { sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p" <<<"$answer" | head -n 1; }
web_field_is() { web "action=current" && [[ "$(field "$1")" == "$2" ]]; }

until_true 20 web "action=current" || die "the player did not answer on port $port"
wid=$(player_window)
[[ -n "$wid" ]] || die "no window"
until_true 10 web_field_is pl_length "$kEntries" || die "the playlist has $(field pl_length) entries"
xdotool windowmove "$wid" 0 0
sleep 0.5

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
title() { xdotool getwindowname "$wid"; }
title_has() { [[ "$(title)" == *"$1"* ]]; }
shot() { import -window "$wid" "$artifacts/$1.png"; }
screen_shot() { import -window root "$artifacts/$1.png"; }
# pixel FILE X Y: "r,g,b" of one pixel.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1; }

shot main-window-10000
if title_has "Stopped: 1. "; then pass "the window shows the stopped first entry"; else fail "title: $(title)"; fi

# --- the window's buttons reach the player -----------------------------------------

# check_click WHAT PLACE NAME WANT: a click in the middle of PLACE, and the
# web's field NAME is WANT then.
check_click() {
  local what=$1 at=$2 name=$3 want=$4
  # shellcheck disable=SC2046  # "x y"
  click $(place_at "$at" 0.5 0.5)
  if until_true 3 web_field_is "$name" "$want"; then pass "$what: $name is $want"; else fail "$what: $name is $(field "$name"), not $want"; fi
}
check_click "play" play status play
check_click "pause" pause status pause
check_click "play again" play status play
check_click "next" next playlist_id 1
check_click "next" next playlist_id 2
check_click "previous" previous playlist_id 1
check_click "stop" stop status stop
check_click "shuffle on" shuffle shuffle 1
check_click "shuffle off" shuffle shuffle 0
# A user holds the button down a while: the window reads the player back
# four times a second, so at least once while it is down.
held_click() {
  local x y
  read -r x y < <(place_at "$1" 0.5 0.5)
  xdotool mousemove --window "$wid" "$x" "$y" mousedown 1 sleep 0.4 mouseup 1
}
check_held_click() {
  local what=$1 at=$2 name=$3 want=$4
  held_click "$at"
  if until_true 3 web_field_is "$name" "$want"; then pass "$what: $name is $want"; else fail "$what: $name is $(field "$name"), not $want"; fi
}
check_held_click "shuffle held on" shuffle shuffle 1
check_held_click "shuffle held off" shuffle shuffle 0
check_held_click "repeat held on" repeat repeat 1
check_held_click "repeat held off" repeat repeat 0

# The toggles show their state plainly: filled with a strong colour while on,
# and so does a change made from the web.
toggle_fill() {
  local x y
  read -r x y < <(place_at "$2" 0 0.5)
  pixel "$artifacts/$1.png" $((x + 6)) "$y"
}
check_click "repeat on" repeat repeat 1
web "action=shuffle"
sleep 0.5
shot toggles-on
if [[ "$(toggle_fill toggles-on shuffle)" == "$kToggleOn" && "$(toggle_fill toggles-on repeat)" == "$kToggleOn" ]]
then
  pass "both toggles show that they are on"
else
  fail "on, the toggles are $(toggle_fill toggles-on shuffle) and $(toggle_fill toggles-on repeat)"
fi
check_click "repeat off" repeat repeat 0
web "action=shuffle"
sleep 0.5
shot toggles-off
if [[ "$(toggle_fill toggles-off shuffle)" != "$kToggleOn" && "$(toggle_fill toggles-off repeat)" != "$kToggleOn" ]]
then
  pass "both toggles show that they are off"
else
  fail "off, the toggles are $(toggle_fill toggles-off shuffle) and $(toggle_fill toggles-off repeat)"
fi

# A double-click on a row plays that entry.
web "action=stop"
# shellcheck disable=SC2046  # "x y"
xdotool mousemove --window "$wid" $(row_at 2) click --repeat 2 --delay 80 1
if until_true 3 web_field_is playlist_id 2 && web_field_is status play; then
  pass "a double-click on row 3 plays entry 2"
else
  fail "after the double-click: entry $(field playlist_id), $(field status)"
fi

# The progress bar seeks where it is clicked: three quarters into entry 2's
# 61 s is 45 s.
web "action=play&pos=1"
# shellcheck disable=SC2046  # "x y"
click $(place_at seek 0.75 0.5)
sleep 0.3
web "action=current"
elapsed=$(field time_elapsed)
seconds=$((10#${elapsed%%:*} * 60 + 10#${elapsed##*:}))
if ((seconds >= 44 && seconds <= 48)); then pass "a click at 3/4 of the bar went to $elapsed"; else fail "the click went to $elapsed, not about 0:45"; fi

# --- a web command shows in the window -----------------------------------------------

web "action=play&pos=4"
if until_true 3 title_has "Playing: 5. ${artists[0]}"; then pass "web play pos=4 shows: $(title)"; else fail "title after web play: $(title)"; fi
sleep 0.3
shot web-played-entry-5
# The song's picture beside its line: the folder's red cover, in the middle
# of its box (MainWindowLayout: kArtX 772, kSongY 32, kArtSize 24).
art_is_red() {
  shot main-window-art
  [[ "$(pixel "$artifacts/main-window-art.png" 784 44)" == "255,0,0" ]]
}
if until_true 3 art_is_red; then pass "the window shows the song's cover"; else fail "no cover beside the song: $(pixel "$artifacts/main-window-art.png" 784 44)"; fi
# shellcheck disable=SC2046  # "x y"
row5=$(pixel "$artifacts/web-played-entry-5.png" $(row_blank_at 4))
# shellcheck disable=SC2046
row4=$(pixel "$artifacts/web-played-entry-5.png" $(row_blank_at 3))
if [[ "$row5" == "255,236,179" && "$row4" != "$row5" ]]; then
  pass "row 5 is marked as the current entry"
else
  fail "row 5 is $row5 and row 4 $row4; the current entry's mark is 255,236,179"
fi
volume_crop() {
  local x y w h
  read -r x y w h <<<"${place[volume]}"
  convert "$1" -crop "${w}x${h}+$x+$y" -depth 8 rgb:- | md5sum
}
before=$(volume_crop "$artifacts/web-played-entry-5.png")
web "action=volume&pos=20"
sleep 0.5
shot web-volume-20
if [[ "$(volume_crop "$artifacts/web-volume-20.png")" != "$before" ]]; then
  pass "web volume moved the window's slider"
else
  fail "the volume slider did not move after web volume 20"
fi
# The web pages do not show the volume, so the slider's own move is what can
# be seen here; that it sets the player's volume, the unit tests show.
# shellcheck disable=SC2046  # "x y"
click $(place_at volume 0.75 0.5)
sleep 0.3
shot window-volume
if [[ "$(volume_crop "$artifacts/window-volume.png")" != "$(volume_crop "$artifacts/web-volume-20.png")" ]]; then
  pass "a click on the slider moved it"
else
  fail "the slider did not move where it was clicked"
fi

# --- loops of their own: the menu, a plug-in's box, the file chooser -----------------

# shellcheck disable=SC2046  # "x y"
click $(place_at menu_plugins 0.5 0.5)
sleep 0.5
screen_shot plugins-menu-open
answered_meanwhile "the Plug-ins menu was open"
xdotool key Escape
sleep 0.3

# Plug-ins are listed in load order: gen_fixture_box.so comes first.
# shellcheck disable=SC2046
click $(place_at menu_plugins 0.5 0.5)
sleep 0.3
xdotool key Down Right Return
if box=$(xdotool search --sync --limit 1 --name "Fixture configuration" 2>/dev/null) && [[ -n "$box" ]]; then
  pass "Configure… of the fixture plug-in showed its message box"
  sleep 0.3
  screen_shot plugin-message-box
  answered_meanwhile "the plug-in's message box was open"
  # No window manager gives focus: keys go to the window under the pointer.
  xdotool mousemove --window "$box" 10 10 key Return || true
  if until_true 5 sh -c "! xdotool search --name 'Fixture configuration' >/dev/null 2>&1"; then
    pass "the box closed"
  else
    fail "the box did not close"
  fi
else
  fail "no message box came from Configure…"
fi

# shellcheck disable=SC2046  # "x y"
xdotool mousemove --window "$wid" $(row_at 12) key ctrl+o || true
if chooser=$(xdotool search --sync --limit 1 --name "Add files" 2>/dev/null) && [[ -n "$chooser" ]]; then
  sleep 0.5
  screen_shot file-chooser
  answered_meanwhile "the file chooser was open"
  # The chooser opens in HOME with its name field selected: a name typed
  # replaces it. (A whole path typed this fast races the field's completion.)
  xdotool mousemove --window "$chooser" 20 20 || true
  xdotool type --delay 30 "extra.flac" || true
  xdotool key Return || true
  if until_true 5 web_field_is pl_length $((kEntries + 1)); then
    pass "the chosen file was added"
  else
    fail "the playlist has $(field pl_length) entries after the chooser"
  fi
else
  fail "no file chooser came from Ctrl-O"
fi
# Dropping a folder from a file manager adds its audio files.
# shellcheck disable=SC2046  # "x y"
if "$drop_tool" "$wid" $(row_at 12) "file://${tmp// /%20}/drop%20folder" &&
   until_true 5 web_field_is pl_length $((kEntries + 3)); then
  pass "the dropped folder's two files were added"
else
  fail "after the drop the playlist has $(field pl_length) entries, not $((kEntries + 3))"
fi
# File > Add folder… (Ctrl-D) opens in HOME: the folder's name, Return to go
# into it, Return to take it.
# shellcheck disable=SC2046  # "x y"
xdotool mousemove --window "$wid" $(row_at 12) key ctrl+d || true
if chooser=$(xdotool search --sync --limit 1 --name "Add folder" 2>/dev/null) && [[ -n "$chooser" ]]; then
  xdotool mousemove --window "$chooser" 20 20 || true
  xdotool type --delay 30 "drop folder" || true
  xdotool key Return || true
  sleep 0.3
  xdotool key Return || true
  if until_true 5 web_field_is pl_length $((kEntries + 5)); then
    pass "the chosen folder's two files were added"
  else
    fail "after Add folder the playlist has $(field pl_length) entries, not $((kEntries + 5))"
  fi
else
  fail "no folder chooser came from Ctrl-D"
fi
# The added entries, tagged, at the end of the list: played from the web,
# the window scrolls there.
web "action=play&pos=$((kEntries + 4))"
if until_true 3 title_has "Playing: $((kEntries + 5)). Dropped two"; then
  pass "the last added entry plays with its tags: $(title)"
else
  fail "title after playing the last entry: $(title)"
fi
sleep 0.3
shot main-window-added-entries
web "action=stop"
web "action=play&pos=4"
until_true 3 title_has "Playing: 5. " || true
sleep 0.3
shot main-window-after

# A selected row goes with Delete, through the playlist editor.
# shellcheck disable=SC2046  # "x y"
click $(row_at 1)
xdotool key Delete || true
if until_true 3 web_field_is pl_length $((kEntries + 4)); then
  pass "Delete removed the selected row"
else
  fail "after Delete the playlist has $(field pl_length) entries"
fi

# A file whose name is not UTF-8 (Latin-1 bytes, a character cut short) and
# has no title tag: the window shows U+FFFD for each broken part, not a
# Latin-1 reading of the bytes.
sox -q -n -r 8000 -c 1 -b 16 "$tmp/music/"$'07 bad\xFF\xFE name \xC3(.flac' trim 0 30
readonly kShownBadName=$'07 bad\xEF\xBF\xBD\xEF\xBF\xBD name \xEF\xBF\xBD('
# shellcheck disable=SC2046  # "x y"
if "$drop_tool" "$wid" $(row_at 12) "file://$tmp/music/07%20bad%FF%FE%20name%20%C3(.flac" &&
   until_true 5 web_field_is pl_length $((kEntries + 5)); then
  web "action=play&pos=$((kEntries + 4))"
  if until_true 3 title_has "Playing: $((kEntries + 5)). $kShownBadName"; then
    pass "a name that is not UTF-8 shows with U+FFFD: $(title)"
  else
    fail "title after playing the name that is not UTF-8: $(title)"
  fi
  sleep 0.3
  shot invalid-utf8-name
else
  fail "the file whose name is not UTF-8 was not added ($(field pl_length) entries)"
fi

# --- closing the window ends the player ---------------------------------------------------

"$close_tool" "$wid"
wait_for_exit 10
if [[ "$status" == 0 ]]; then pass "closing the window ended the player with status 0"; else fail "after closing: status '${status:-still running}'"; fi
# The fixture's box at its quit comes after the window is gone: it goes
# to standard error instead of a box that nobody could close.
if grep -q '^Fixture: The fixture has stopped.$' "$tmp/player.log"; then
  pass "a box shown while the player stops went to standard error"
else
  fail "the fixture's box at its quit is not in the log"
fi
if grep -q '^COMMAND_NUM=30' "$tmp/Plugins/gen_quelvar.dat"; then
  pass "the plug-in saved its settings on the way out"
else
  fail "the settings file was not saved"
fi

# --- the library pane -------------------------------------------------------------

# A session over a library folder: its three songs are the playlist and the
# library. A search typed in the pane and Enter adds the result; artist ->
# album -> track opened with double clicks, and a double click plays the
# track. Each effect is checked through the web remote.
make_three_song_library
start_player "$tmp/library"
until_true 20 web "action=current" || die "the library session did not answer on port $port"
wid=$(player_window)
[[ -n "$wid" ]] || die "no window in the library session"
xdotool windowmove "$wid" 0 0
library_has() { web "action=search&q=lantern" && [[ "$(field total)" == 1 ]]; }
until_true 10 library_has || fail "the library did not find the song: $answer"
# lib_row_at N: "x y" in the middle of the library list's line N (from 1).
lib_row_at() {
  local x y w h
  read -r x y w h <<<"${place[library_row]}"
  echo "$((x + w * 2 / 5)) $((y + ($1 - 1) * h + h / 2))"
}
double_click() { xdotool mousemove --window "$wid" "$1" "$2" click --repeat 2 --delay 60 1; }

# shellcheck disable=SC2046  # "x y"
click $(place_at library_search 0.5 0.5)
xdotool type --delay 40 "lant"
sleep 0.5
shot library-search
xdotool key Return
if until_true 3 web_field_is pl_length 4; then
  web "action=current&pos=3"
  if [[ "$(field song_title)" == "Lantern Song" ]]; then
    pass "a search typed in the pane and Enter added its result"
  else
    fail "Enter added $(field song_title), not Lantern Song"
  fi
else
  fail "Enter in the search box added nothing ($(field pl_length) entries)"
fi
# An empty search goes back to the artists: Bruno Reed is the second. The
# double clicks are further apart than the toolkit's double-click time, so
# that each is a double click of its own.
xdotool key End BackSpace BackSpace BackSpace BackSpace
sleep 0.3
shot library-pane-artists
# shellcheck disable=SC2046
double_click $(lib_row_at 2)
sleep 1
# shellcheck disable=SC2046
double_click $(lib_row_at 2)  # the line under "Back": Night Album
sleep 1
shot library-pane-tracks
if ! web_field_is pl_length 4; then fail "opening the artist and the album added entries"; fi
# shellcheck disable=SC2046
double_click $(lib_row_at 2)
if until_true 3 web_field_is status play && web_field_is pl_length 5 &&
   [[ "$(field playlist_id)" == 4 && "$(field song_title)" == "Lantern Song" ]]; then
  pass "artist, album and a double click on the track played it as a new entry"
else
  fail "after the double clicks: $(field status), $(field pl_length) entries, $(field song_title)"
fi
"$close_tool" "$wid"
wait_for_exit 10
[[ "$status" == 0 ]] || fail "the library session ended with '${status:-still running}'"

# --- the plug-in's own box, and SIGTERM while a box runs its own loop --------------

# A second, short session with the plug-in's port taken by another program:
# the plug-in's "Socket Binding Error!" comes up as a box on the desktop, not
# on standard error, and the window follows once it is closed. Then a box
# is opened again and the player is stopped under it: the box's loop must
# end so that the player can.
perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(LocalAddr => "0.0.0.0", LocalPort => $ARGV[0], Listen => 1, ReuseAddr => 1)
    or die "cannot listen: $!";
  sleep 60' "$port" &
holder_pid=$!
until_true 5 bash -c "(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null" || die "could not take port $port"
awk -v dir="$tmp/music" 'BEGIN { for (i = 0; i < 3; i++) printf "%s/%02d.flac\n", dir, i }' >"$tmp/short.m3u"
start_player "$tmp/short.m3u"
if box=$(xdotool search --sync --limit 1 --name "^ERROR$" 2>/dev/null) && [[ -n "$box" ]]; then
  sleep 0.3
  screen_shot socket-binding-error-box
  pass "the plug-in's error came up as a box"
  xdotool mousemove --window "$box" 10 10 key Return || true
else
  fail "no box for the taken port"
fi
kill "$holder_pid" 2>/dev/null || true
wait "$holder_pid" 2>/dev/null || true
holder_pid=""
wid=$(player_window)
if grep -q "Socket Binding Error" "$tmp/player.log"; then
  fail "the error went to standard error as well"
elif grep -q "did not start" "$tmp/player.log"; then
  pass "after the box the player went on without the plug-in's server"
else
  fail "the log does not say that the plug-in did not start"
fi
# shellcheck disable=SC2046
click $(place_at menu_plugins 0.5 0.5)
sleep 0.3
xdotool key Down Right Return
if xdotool search --sync --limit 1 --name "Fixture configuration" >/dev/null 2>&1; then
  kill -TERM "$player_pid"
  wait_for_exit 5
  if [[ "$status" == 0 ]]; then
    pass "SIGTERM with the plug-in's box open ended the player with status 0"
  else
    fail "SIGTERM with the box open: status '${status:-still running after 5 s}'"
  fi
else
  fail "the second session showed no box"
fi

finish
