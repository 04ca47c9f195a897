#!/usr/bin/env bash
# The Debian package and the installed player, as a user gets them:
#
#   1. the package (cpack, as make deb builds it): its files, their modes and
#      its control fields; lintian, where it is installed, finds no error
#   2. the package unpacked into a scratch root (dpkg -x): the player's
#      RUNPATH, the desktop entry (desktop-file-validate), the icon sizes, the
#      unit, the man page (groff finds no fault; its options are --help's)
#   3. that player started headless on a free 127.0.0.1 port: it loads the
#      installed platform library and plug-in, the plug-in through a link in
#      the user's folder and with its settings there; it answers
#      /?action=current and stops cleanly on SIGTERM, having written nothing
#      into the system's folder
#   4. cmake --install --prefix (make install): the unit and --help name the
#      prefix's places
#
#   install_test.sh --build BUILD_DIR --cmake CMAKE --cpack CPACK
#
# Bounded: every wait has a limit, and the test ends only the players it
# started, by their PIDs.
set -euo pipefail

build='' cmake='' cpack=''
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --cmake) cmake=$2; shift 2 ;;
    --cpack) cpack=$2; shift 2 ;;
    *) echo "usage: $0 --build BUILD_DIR --cmake CMAKE --cpack CPACK" >&2; exit 2 ;;
  esac
done
[[ -n "$build" && -n "$cmake" && -n "$cpack" ]] || { echo "usage: $0 --build DIR --cmake CMAKE --cpack CPACK" >&2; exit 2; }

readonly wait_seconds=10
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-install-XXXXXX")
player_pid=
cleanup() {
  if [[ -n "$player_pid" ]] && kill -0 "$player_pid" 2>/dev/null; then
    kill -KILL "$player_pid" 2>/dev/null || true
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}
# Stops the test at once: what follows cannot be checked without it.
need() {
  local what=$1
  shift
  "$@" || { echo "FAILED: $what (cannot go on)" >&2; exit 1; }
}
contains() { [[ "$1" == *"$2"* ]]; }
same() {
  [[ "$1" == "$2" ]] && return 0
  diff <(echo "$1") <(echo "$2") >&2 || true
  return 1
}

# --- 1. the package ------------------------------------------------------------

need "cpack builds the package" "$cpack" -G DEB --config "$build/CPackConfig.cmake" \
  -B "$work/package" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/package/quelvar-player_*.deb)
need "one package, named quelvar-player_VERSION_ARCH.deb" test -f "${debs[0]}"
deb=${debs[0]}

icon_sizes=(16 24 32 48 64 128 256)
expected_files="./usr/bin/quelvar-player
./usr/lib/quelvar-player/Plugins/Quelvar_HTML/stylesheet.css
./usr/lib/quelvar-player/Plugins/gen_quelvar.so
./usr/lib/quelvar-player/libquelvar-platform.so
./usr/lib/systemd/user/quelvar-player.service
./usr/share/applications/quelvar-player.desktop
./usr/share/doc/quelvar-player/changelog.gz
./usr/share/doc/quelvar-player/copyright"
for size in "${icon_sizes[@]}"; do
  expected_files+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/quelvar-player.png"
done
expected_files+=$'\n'"./usr/share/icons/hicolor/scalable/apps/quelvar-player.svg"
expected_files+=$'\n'"./usr/share/man/man1/quelvar-player.1.gz"
expected_files=$(sort <<<"$expected_files")

listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
check "dpkg-deb -c lists exactly the expected files" same "$files" "$expected_files"
mode_of() { awk -v f="$1" '$6 == f { print $1 }' <<<"$listing"; }
check "the program is executable" same "$(mode_of ./usr/bin/quelvar-player)" "-rwxr-xr-x"
check "the libraries are not" same \
  "$(mode_of ./usr/lib/quelvar-player/libquelvar-platform.so) $(mode_of ./usr/lib/quelvar-player/Plugins/gen_quelvar.so)" \
  "-rw-r--r-- -rw-r--r--"
check "everything belongs to root" same "$(awk '$2 != "root/root"' <<<"$listing")" ""

field() { dpkg-deb -f "$deb" "$1"; }
check "Package: quelvar-player" same "$(field Package)" "quelvar-player"
check "Section: sound" same "$(field Section)" "sound"
check "a Maintainer" contains "$(field Maintainer)" "<"
check "a Description" contains "$(field Description)" "Quelvar web remote control"
depends=$(field Depends)
for wanted in "libc6 (" "libstdc++6 (" "libtag1v5" "libsodium23" "libgstreamer1.0-0" \
              "libfltk1.3" "gstreamer1.0-plugins-base" "gstreamer1.0-plugins-good"; do
  check "Depends names $wanted (it has: $depends)" contains "$depends" "$wanted"
done

if command -v lintian >/dev/null; then
  # Its report is shown whole; only errors fail the test.
  lintian_report=$(lintian "$deb" 2>&1 | grep -v '^running with root privileges' || true)
  [[ -z "$lintian_report" ]] || echo "lintian: $lintian_report"
  check "lintian reports no error" same "$(grep '^E:' <<<"$lintian_report" || true)" ""
else
  echo "lintian is not installed: its checks are left out"
fi

# --- 2. the files, unpacked ------------------------------------------------------

root="$work/root"
need "dpkg -x unpacks the package" dpkg -x "$deb" "$root"
player="$root/usr/bin/quelvar-player"
system_plugins="$root/usr/lib/quelvar-player/Plugins"

runpath=$(readelf -d "$player" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
# shellcheck disable=SC2016  # $ORIGIN is meant literally
check "the player's RUNPATH is \$ORIGIN/../lib/quelvar-player (it is '$runpath')" \
  same "$runpath" '$ORIGIN/../lib/quelvar-player'

desktop="$root/usr/share/applications/quelvar-player.desktop"
check "desktop-file-validate passes" desktop-file-validate "$desktop"
check "the entry starts the installed program" \
  same "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")" "quelvar-player"
check "the entry's icon is the installed icon's name" \
  same "$(sed -n 's/^Icon=//p' "$desktop")" "quelvar-player"

png_size() {  # the width and height in a PNG's header
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}
for size in "${icon_sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/quelvar-player.png"
  check "the ${size}x${size} icon is that size" same "$(png_size "$png")" "${size}x${size}"
done

unit="$root/usr/lib/systemd/user/quelvar-player.service"
# shellcheck disable=SC2016  # so is $QUELVAR_PLAYER_ARGS
check "the unit starts /usr/bin/quelvar-player --headless" \
  same "$(sed -n 's/^ExecStart=//p' "$unit")" '/usr/bin/quelvar-player --headless $QUELVAR_PLAYER_ARGS'
check "the unit restarts the player when it fails" same "$(sed -n 's/^Restart=//p' "$unit")" "on-failure"
check "the unit is wanted by the user's default target" \
  same "$(sed -n 's/^WantedBy=//p' "$unit")" "default.target"
if command -v systemd-analyze >/dev/null; then
  # Checked as it would be installed, with the program and man page of the
  # scratch root in place of /usr's: unknown keys, a missing program or a
  # documentation page man cannot find are all reported.
  mkdir -p "$work/unit"
  sed "s#^ExecStart=/usr/bin/#ExecStart=$root/usr/bin/#" "$unit" >"$work/unit/quelvar-player.service"
  verify=$(MANPATH="$root/usr/share/man" systemd-analyze verify "$work/unit/quelvar-player.service" 2>&1) ||
    verify+=" (failed)"
  check "systemd-analyze verify finds nothing wrong in the unit" same "$verify" ""
fi

man_page="$root/usr/share/man/man1/quelvar-player.1.gz"
if command -v groff >/dev/null; then
  man_warnings=$(zcat "$man_page" | groff -man -ww -z 2>&1)
  check "groff finds nothing wrong in the man page" same "$man_warnings" ""
fi
# The options of the help text and of the man page: the same set.
help=$("$player" --help)
help_options=$(grep -oE '^  (-h, )?--?[a-z-]*' <<<"$help" | grep -oE -- '--?[a-z-]*' | sort -u)
man_options=$(zcat "$man_page" | sed -n '/^\.SH OPTIONS/,/^\.SH /p' |
  grep -E '^\.(B|BI|BR) ' | grep -oE '\\-(\\-)?[a-z][a-z-]*|^\.B \\-\\-$' |
  sed -e 's/^\.B //' -e 's/\\//g' | sort -u)
check "the man page has --help's options ($(tr '\n' ' ' <<<"$help_options"))" same "$man_options" "$help_options"

# --- 3. the installed player, run ---------------------------------------------------

data="$work/data"
user_plugins="$data/quelvar-player/Plugins"
mkdir -p "$work/music" "$work/home" "$user_plugins"
sox -q -n -r 44100 -c 2 "$work/music/installed tone.wav" synth 1 sine 440
# The package's folders are the system's: not to be written.
chmod -R a-w "$root"
system_before=$(cd "$system_plugins" && find . | sort)

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
started=0
for attempt in 1 2 3; do
  port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
  port_taken "$port" && continue
  printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\n' "$port" >"$user_plugins/gen_quelvar.dat"
  # No session bus, whatever the caller's: the player's one note about it is
  # then known.
  (cd "$work" && exec env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work" \
    HOME="$work/home" XDG_DATA_HOME="$data" \
    "$player" --headless --output null -- "$work/music") >"$work/player.out" 2>"$work/player.err" &
  player_pid=$!
  for ((i = 0; i < wait_seconds * 10; i++)); do
    port_taken "$port" && { started=1; break; }
    kill -0 "$player_pid" 2>/dev/null || break
    grep -q "Socket Binding Error" "$work/player.err" && break
    sleep 0.1
  done
  ((started)) && break
  # Another program took the port meanwhile: this player is stopped and
  # another port tried.
  kill -TERM "$player_pid" 2>/dev/null || true
  wait "$player_pid" 2>/dev/null || true
  player_pid=
  echo "attempt $attempt: the player did not listen on $port:" >&2
  cat "$work/player.out" "$work/player.err" >&2
done
need "the installed player listens on a free port" test "$started" -eq 1

status=$(curl -sS -m 5 -o "$work/current.html" -w '%{http_code}' "http://127.0.0.1:$port/?action=current")
check "/?action=current answers 200 (it answered $status)" same "$status" "200"
check "it names the song in the playlist" grep -q "installed tone" "$work/current.html"

maps=$(awk '{ print $6 }' "/proc/$player_pid/maps" | sort -u)
check "the installed platform library is the one loaded" \
  contains "$maps" "$root/usr/lib/quelvar-player/libquelvar-platform.so"
check "the installed plug-in is the one loaded" contains "$maps" "$system_plugins/gen_quelvar.so"
check "no library of the build folder is loaded" same "$(grep -F "$build/" <<<"$maps" || true)" ""
check "the plug-in started from the user's folder" \
  grep -qF "started $user_plugins/gen_quelvar.so (Winamp Quelvar v0.70)" "$work/player.out"

kill -TERM "$player_pid"
exit_status=timeout
for ((i = 0; i < wait_seconds * 10; i++)); do
  if ! kill -0 "$player_pid" 2>/dev/null; then
    exit_status=0
    wait "$player_pid" || exit_status=$?
    player_pid=
    break
  fi
  sleep 0.1
done
check "SIGTERM stops the player with status 0 (it gave: $exit_status)" same "$exit_status" "0"
check "nothing on standard error but the playlist's length, the missing bus and the stop" \
  same "$(cat "$work/player.err")" \
  "quelvar-player: 1 entries in the playlist"$'\n'"quelvar-player: no session bus: no MPRIS"$'\n'"quelvar-player: stopping on Terminated"

check "the user's folder holds a link to the system's plug-in" \
  same "$(readlink "$user_plugins/gen_quelvar.so")" "$system_plugins/gen_quelvar.so"
check "and to its stylesheet folder" \
  same "$(readlink "$user_plugins/Quelvar_HTML")" "$system_plugins/Quelvar_HTML"
check "the settings were saved beside the link at the stop" grep -q '^COMMAND_NUM=30' "$user_plugins/gen_quelvar.dat"
check "nothing was written into the system's folder" \
  same "$(cd "$system_plugins" && find . | sort)" "$system_before"

# --- 4. make install's cmake --install ----------------------------------------

prefix="$work/prefix"
need "cmake --install puts the files under the prefix" \
  "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
check "its unit names the prefix's program" \
  same "$(sed -n 's/^ExecStart=//p' "$prefix/lib/systemd/user/quelvar-player.service")" \
  "$prefix/bin/quelvar-player --headless \$QUELVAR_PLAYER_ARGS"
prefix_help=$(env HOME="$work/home" XDG_DATA_HOME= "$prefix/bin/quelvar-player" --help)
check "its --help names the prefix's and the user's plug-in folders" contains "$prefix_help" \
  "This player's: $prefix/lib/quelvar-player/Plugins"$'\n'"           and $work/home/.local/share/quelvar-player/Plugins"

echo "install test: $passed passed, $failed failed"
((failed == 0))
