#!/usr/bin/env bash
# The configuration dialog on the desktop, end to end, on the X server
# xvfb-run gives: the real player with the real plug-in; Plug-ins >
# Configure… opens the dialog, xdotool switches its tabs, opens the help box
# and a drop-down list, types a port and presses Save, and a web client on
# 127.0.0.1 then reaches the new port. Web requests must be answered while
# the dialog, its help box and its open drop-down list run. A stop signal
# while the dialog is open ends it as Cancel and the player as usual.
# Screenshots of each tab and of the help box go to ARTIFACTS.
#
#   dialog_gui_test.sh --player BIN --plugin SO --layout BIN --places-tool BIN
#                      --artifacts DIR
#
# Where to click comes from the programs: in the dialog, from the layout
# tool (dialog_layout positions), which reads it from the dialog the plug-in
# opens; in the player's window, from the places tool (window_places).
set -euo pipefail
# shellcheck source=tests/desktop/gui_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/gui_lib.sh"

player_bin="" plugin="" layout="" places_tool="" artifacts=""
parse_options dialog_gui_test player=player_bin plugin=plugin layout=layout places-tool=places_tool \
  artifacts=artifacts -- "$@"
need_tools dialog_gui_test xdotool import convert curl md5sum
need_display dialog_gui_test

start_session dialog-gui
trap end_session EXIT

# Two ports nobody answers on now: the first, and the one Save moves to.
port=$(free_port) || die "no free port"
new_port=$(free_port) || die "no second free port"
[[ "$new_port" != "$port" ]] || new_port=$((port + 1))

fresh_artifacts
install_plugin "$plugin" "$port"

read_places "$places_tool"
read_places "$layout" positions "$plugin"
need_places menu_plugins tab0 tab1 tab2 tab3 tab4 tab5 save port enabled format enabled_commands \
  disable help log_requests time_format extended_format extended_format_line2

# shellcheck disable=SC2119  # started with no playlist
start_player

answer=""
# web PORT: true when action=current is answered on PORT within 3 s.
web() { web_at "$1" "action=current"; }
refused() { ! curl -s --max-time 2 "http://127.0.0.1:$1/" >/dev/null 2>&1; }

until_true 20 web "$port" || die "the player did not answer on port $port"
wid=$(player_window)
[[ -n "$wid" ]] || die "no player window"
xdotool windowmove "$wid" 0 0
sleep 0.5

dialog=""
find_dialog() { dialog=$(xdotool search --name "^Quelvar Configuation$" 2>/dev/null | head -n 1) && [[ -n "$dialog" ]]; }
dialog_gone() { ! xdotool search --name "^Quelvar Configuation$" >/dev/null 2>&1; }
open_dialog() {
  # shellcheck disable=SC2046  # "x y"
  xdotool mousemove --window "$wid" $(place_at menu_plugins 0.5 0.5) click 1
  sleep 0.4
  xdotool key Down Right Return
  until_true 5 find_dialog
}
# click_at NAME: a click in the middle of where the layout tool says NAME
# is, in the dialog.
click_at() {
  local x y
  read -r x y < <(place_at "$1" 0.5 0.5)
  xdotool mousemove --window "$dialog" "$x" "$y" click 1
}
shot() { import -window "$dialog" "$artifacts/$1.png"; }

# --- Plug-ins > Configure… opens the dialog --------------------------------------------

open_dialog || die "Configure… showed no dialog"
pass "Plug-ins > Configure… opened the dialog"
answered_meanwhile "the dialog was open"

# --- each tab, a screenshot each ----------------------------------------------------------

names=(general commands response users advanced about)
declare -A sums
for i in 0 1 2 3 4 5; do
  click_at "tab$i"
  sleep 0.4
  shot "tab-$i-${names[i]}"
  sums[$i]=$(convert "$artifacts/tab-$i-${names[i]}.png" -depth 8 rgb:- | md5sum)
done
# The default extended format is one word longer than its box is wide: the
# box breaks it at its edge, so its second line of text is not blank.
read -r x y w h <<<"${place[extended_format_line2]}"
colours=$(convert "$artifacts/tab-2-response.png" -crop "${w}x$h+$x+$y" -format %k info:)
if ((colours > 1)); then
  pass "the extended format box wraps its text"
else
  fail "the extended format box shows one line (tab-2-response.png)"
fi
distinct=$(printf '%s\n' "${sums[@]}" | sort -u | wc -l)
if ((distinct == 6)); then pass "the six tabs show six different pages"; else fail "only $distinct different pages among six tabs"; fi

# --- the tabs from the keyboard ----------------------------------------------------------------

# The tab control is a tab stop: once it has the focus (a click on a tab gives
# it), the arrow keys choose the tab beside the chosen one, so every page can
# be reached without the mouse.
click_at tab0
sleep 0.3
xdotool key Right
sleep 0.4
shot keys-right
if [[ "$(convert "$artifacts/keys-right.png" -depth 8 rgb:- | md5sum)" == "${sums[1]}" ]]; then
  pass "Right on the tabs showed the Commands page"
else
  fail "Right on the tabs did not show the Commands page (keys-right.png)"
fi
xdotool key Left
sleep 0.4
shot keys-left
if [[ "$(convert "$artifacts/keys-left.png" -depth 8 rgb:- | md5sum)" == "${sums[0]}" ]]; then
  pass "Left on the tabs showed the General page again"
else
  fail "Left on the tabs did not show the General page (keys-left.png)"
fi
rm -f "$artifacts/keys-right.png" "$artifacts/keys-left.png"

# From inside a page, Ctrl+Tab and Ctrl+Shift+Tab (and Ctrl+Page Up and Down)
# go round the tabs. What has the focus then differs from the shots above, so
# only the pages below the tabs are compared.
page_sum() {
  local x y w h
  read -r x y w h <<<"${place[tab0]}"
  convert "$1" -crop "+0+$((y + h + 2))" +repage -depth 8 rgb:- | md5sum
}
ctrl_keys=("ctrl+Tab 1" "ctrl+shift+Tab 0" "ctrl+Prior 5" "ctrl+Next 0")
click_at tab0
sleep 0.3
click_at port
sleep 0.2
for press in "${ctrl_keys[@]}"; do
  read -r keys page <<<"$press"
  xdotool key "$keys"
  sleep 0.4
  shot keys-ctrl
  if [[ "$(page_sum "$artifacts/keys-ctrl.png")" == "$(page_sum "$artifacts/tab-$page-${names[page]}.png")" ]]; then
    pass "$keys showed the ${names[page]} page"
  else
    cp "$artifacts/keys-ctrl.png" "$artifacts/keys-ctrl-failed.png"
    fail "$keys did not show the ${names[page]} page (keys-ctrl-failed.png)"
  fi
done
rm -f "$artifacts/keys-ctrl.png"

# --- a check box shows that it has the focus -----------------------------------------------------

# Ticked and cleared again by two clicks, "Log Requests:" looks as before but
# for the mark of the focus, which tells a keyboard user where the space bar
# acts.
check_box() {
  local x y w h
  read -r x y w h <<<"${place[log_requests]}"
  convert "$artifacts/$1.png" -crop "${w}x${h}+$x+$y" -depth 8 rgb:- | md5sum
}
click_at tab4
sleep 0.3
shot focus-before
click_at log_requests
sleep 0.2
click_at log_requests
sleep 0.3
shot focus-after
if [[ "$(check_box focus-before)" != "$(check_box focus-after)" ]]; then
  pass "the check box clicked shows the focus"
else
  fail "the check box clicked shows no focus (focus-after.png)"
fi
rm -f "$artifacts/focus-before.png" "$artifacts/focus-after.png"

# --- a letter typed in a list picks a row and presses no button ---------------------------------

# In a list the letter s chooses the next row that begins with it ("search",
# below the row clicked); it must not be taken as the s of "&Save".
click_at tab1
sleep 0.3
click_at enabled_commands
sleep 0.2
xdotool key s
sleep 0.4
find_dialog || die "the letter s typed in a list ended the dialog"
pass "the letter s typed in a list left the dialog open"
click_at disable
if until_true 3 grep -q '^COMMAND27_ACTIVE=0$' "$tmp/Plugins/gen_quelvar.dat"; then
  pass "s chose \"search\", which Disable >> turned off"
else
  fail "after s and Disable >>: $(grep -v '_ACTIVE=1' "$tmp/Plugins/gen_quelvar.dat" | grep _ACTIVE | tr '\n' ' ')"
fi

# --- the help box -----------------------------------------------------------------------------

click_at tab2
sleep 0.3
click_at help
help=""
if until_true 5 sh -c "xdotool search --name '^Extended Format: Help$' >/dev/null 2>&1"; then
  help=$(xdotool search --name "^Extended Format: Help$" | head -n 1)
  sleep 0.3
  import -window "$help" "$artifacts/help-box.png"
  pass "Help opened the help box"
  answered_meanwhile "the help box was open"
  # No window manager gives focus: keys go to the window under the pointer.
  xdotool mousemove --window "$help" 20 20 key Escape
  if until_true 5 sh -c "! xdotool search --name '^Extended Format: Help$' >/dev/null 2>&1"; then
    pass "Escape closed the help box"
  else
    fail "the help box did not close on Escape"
  fi
else
  fail "no help box"
fi

# --- a drop-down list open ---------------------------------------------------------------------

click_at tab0
sleep 0.3
click_at enabled
sleep 0.5
import -window root "$artifacts/drop-down-open.png"
answered_meanwhile "a drop-down list of the dialog was open"
# Escape to the list under the pointer closes the list, not the dialog.
xdotool key Escape
sleep 0.3
if find_dialog; then pass "the dialog stayed open when its list closed"; else die "the dialog closed with its list"; fi

# The letter s in the time format's drop-down list chooses "sec" and, again,
# presses no button; Save below writes it.
click_at tab2
sleep 0.3
click_at time_format
sleep 0.4
xdotool key Escape
sleep 0.2
xdotool key s
sleep 0.4
find_dialog || die "the letter s typed in a drop-down list ended the dialog"
pass "the letter s typed in a drop-down list left the dialog open"
# Typed at the end of the extended format, which Save writes below.
click_at extended_format
sleep 0.2
xdotool key ctrl+End
xdotool type --delay 40 '$song_year$'
sleep 0.2
click_at tab0
sleep 0.3
# Down in a drop-down list that has the focus chooses the entry below (XML),
# as it does in a closed list, rather than moving the focus on.
click_at format
sleep 0.4
xdotool key Escape
sleep 0.2
xdotool key Down
sleep 0.3

# --- a new port, Save, and the web on the new port ------------------------------------------

click_at port
xdotool key ctrl+a
xdotool type --delay 40 "${new_port}x"
sleep 0.2
shot general-new-port
click_at save
if until_true 5 dialog_gone; then pass "Save closed the dialog"; else fail "the dialog stayed open after Save"; fi
if until_true 5 web "$new_port"; then pass "a web client reaches the new port $new_port"; else fail "nothing answers on $new_port"; fi
if refused "$port"; then pass "the old port $port is closed"; else fail "the old port $port still answers"; fi
if grep -q "^PORT_NUMBER=$new_port\$" "$tmp/Plugins/gen_quelvar.dat"; then
  pass "Save wrote PORT_NUMBER=$new_port"
else
  fail "the file says $(grep PORT_NUMBER "$tmp/Plugins/gen_quelvar.dat")"
fi
if grep -q '^TIME_FORMAT=1$' "$tmp/Plugins/gen_quelvar.dat"; then
  pass "Save wrote the time format s chose"
else
  fail "the file says $(grep TIME_FORMAT "$tmp/Plugins/gen_quelvar.dat")"
fi
if grep -qF 'EXTENDED_FORMAT=$playlist_id$$song_artist$$song_title$$song_album$$song_year$' "$tmp/Plugins/gen_quelvar.dat"; then
  pass "Save wrote the extended format as typed"
else
  fail "the file says $(grep EXTENDED_FORMAT "$tmp/Plugins/gen_quelvar.dat")"
fi
if grep -q '^OUTPUT_FORMAT=1$' "$tmp/Plugins/gen_quelvar.dat"; then
  pass "Save wrote the response format Down chose"
else
  fail "the file says $(grep OUTPUT_FORMAT "$tmp/Plugins/gen_quelvar.dat")"
fi
port=$new_port

# --- Escape is Cancel ----------------------------------------------------------------------------

open_dialog || fail "the dialog did not open again"
click_at port
xdotool key ctrl+a
xdotool type --delay 40 "1"
xdotool mousemove --window "$dialog" 5 5 key Escape
if until_true 5 dialog_gone; then pass "Escape closed the dialog"; else fail "the dialog stayed open after Escape"; fi
if web "$port"; then pass "after Escape the listener is still on $port"; else fail "Escape moved the listener"; fi

# --- a stop signal while the dialog is open ----------------------------------------------------

open_dialog || fail "the dialog did not open a second time"
click_at tab4
sleep 0.3
kill -TERM "$player_pid"
wait_for_exit 10
if [[ "$status" == 0 ]]; then pass "SIGTERM with the dialog open ended the player with status 0"; else fail "after SIGTERM: status '${status:-still running}'"; fi
if grep -q '^TAB_POS=4$' "$tmp/Plugins/gen_quelvar.dat"; then
  pass "the quit saved the settings, the tab chosen last included"
else
  fail "the settings file after the quit: $(tr '\n' ' ' <"$tmp/Plugins/gen_quelvar.dat")"
fi

finish
