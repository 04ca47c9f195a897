#!/usr/bin/env bash
# Starts quelvar-player with the Quelvar plug-in serving, from a run folder
# that looks like an installed player: the program and the platform library
# side by side, the plug-in, its stylesheet and its settings file in Plugins/.
#
#   scripts/run-player.sh BUILD_DIR [PORT] [MUSIC] [OUTPUT]
#
# BUILD_DIR  the CMake build folder that holds quelvar-player and Plugins/
# PORT       the port of a new settings file (default 8080); a settings file
#            that exists already keeps its own port
# MUSIC      a file, folder or playlist to play; empty: a demo library of
#            tagged clips, made once in run/demo-music and reused
# OUTPUT     where the sound goes: auto (default: the system's audio, or
#            silent with a note when there is no audio device), null
#            (silent), or wav:FILE (recorded in real time into FILE)
#
# The program files and the shipped stylesheet are copied anew on every start;
# Plugins/gen_quelvar.dat is written only when there is none, so the settings
# the user changed (by the web form or by hand) survive. The script ends by
# exec'ing the player, so Ctrl-C and SIGTERM reach the player itself, which
# saves its settings and exits 0.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
readonly root
readonly run_dir="$root/run"
readonly plugin_dir="$run_dir/Plugins"
readonly settings_file="$plugin_dir/gen_quelvar.dat"
readonly settings_section="Winamp Quelvar"
readonly shipped_stylesheet="$root/plugin/Quelvar_HTML/stylesheet.css"
readonly demo_dir="$run_dir/demo-music"
readonly default_port=8080

die() {
  echo "run-player: $*" >&2
  exit 1
}

if [[ $# -lt 1 || $# -gt 4 || -z "$1" ]]; then
  echo "usage: $0 BUILD_DIR [PORT] [MUSIC] [OUTPUT]" >&2
  exit 2
fi
build=$1
port=${2:-$default_port}
music=${3:-}
output=${4:-auto}
[[ "$build" == /* ]] || build="$PWD/$build"

if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
  die "PORT must be a number from 1 to 65535, not '$port'"
fi
port=$((10#$port))

case "$output" in
  auto) sound="the system's audio (auto; with no audio device the player plays silent and says so below)" ;;
  null) sound="none: silent, the tracks run on the clock alone (OUTPUT=null)" ;;
  wav:?*)
    # Said and passed as a whole path, so the banner names the very file.
    wav=${output#wav:}
    [[ "$wav" == /* ]] || wav="$PWD/$wav"
    output="wav:$wav"
    sound="recorded in real time into $wav (OUTPUT=wav:FILE)"
    ;;
  *) die "OUTPUT must be auto, null or wav:FILE, not '$output'" ;;
esac

# --- the program files -------------------------------------------------------

# shellcheck source=scripts/build-files.sh
source "$(dirname "${BASH_SOURCE[0]}")/build-files.sh"
find_build_files "$build"
[[ -x "$player_bin" ]] || die "$player_bin is missing: build first (make build)"
[[ -f "$plugin_lib" ]] || die "$plugin_lib is missing: build first (make build)"
[[ -n "$platform_lib" ]] || die "libquelvar-platform.so is missing in $build: build first (make build)"
[[ -f "$shipped_stylesheet" ]] || die "$shipped_stylesheet is missing"

# Copies SRC to DEST through a temporary file and a rename, so a player still
# running from the run folder keeps its old file and a new one gets the whole
# new file ("text file busy" cannot happen).
install_file() {
  local src=$1 dest=$2 tmp
  tmp=$(mktemp "$dest.XXXXXX")
  cp "$src" "$tmp"
  chmod --reference="$src" "$tmp"
  mv -f "$tmp" "$dest"
}

mkdir -p "$plugin_dir/Quelvar_HTML"
install_file "$player_bin" "$run_dir/quelvar-player"
install_file "$platform_lib" "$run_dir/libquelvar-platform.so"
install_file "$plugin_lib" "$plugin_dir/gen_quelvar.so"
install_file "$shipped_stylesheet" "$plugin_dir/Quelvar_HTML/stylesheet.css"

# --- the settings file -------------------------------------------------------

# Prints the value of KEY in the plug-in's section of the settings file, the
# way the plug-in reads it: section and key names without regard to case,
# blanks around them ignored, the first such key wins.
setting() {
  awk -v want="$1" -v section="$settings_section" '
    function trim(s) { gsub(/^[ \t]+|[ \t\r]+$/, "", s); return s }
    /^[ \t]*\[/ {
      name = trim($0); sub(/^\[/, "", name); sub(/\].*$/, "", name)
      inside = (tolower(trim(name)) == tolower(section)); next
    }
    inside && !found && index($0, "=") > 0 {
      eq = index($0, "=")
      if (tolower(trim(substr($0, 1, eq - 1))) == tolower(want)) {
        print trim(substr($0, eq + 1)); found = 1
      }
    }' "$settings_file"
}

# A number as the plug-in reads it: leading digits, anything else 0.
setting_int() {
  local value
  value=$(setting "$1")
  if [[ "$value" =~ ^(-?)([0-9]{1,9}) ]]; then
    echo "${BASH_REMATCH[1]}$((10#${BASH_REMATCH[2]}))"
  else
    echo 0
  fi
}

port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

if [[ -e "$settings_file" ]]; then
  listen_port=$(setting_int PORT_NUMBER)
  enabled=$(setting_int ENABLED)
  require_login=$(setting_int REQUIRE_LOGIN)
  if ((listen_port != port)); then
    echo "run-player: $settings_file keeps its port $listen_port (PORT=$port applies to a new settings file only)"
  fi
  if ((enabled == 0)); then
    echo "run-player: the plug-in is disabled in $settings_file (ENABLED=0): it will not serve." >&2
    echo "run-player: set ENABLED=1 there, or remove the file to start afresh." >&2
  elif ((listen_port < 1 || listen_port > 65535)); then
    die "$settings_file has no usable PORT_NUMBER ($listen_port); fix it or remove the file"
  elif port_taken "$listen_port"; then
    die "port $listen_port is taken by another program; change PORT_NUMBER in $settings_file"
  fi
else
  # Checked before the file is written, so that a second try with another
  # PORT still makes the first settings file.
  port_taken "$port" && die "port $port is taken by another program; try: make run PORT=<another port>"
  listen_port=$port
  require_login=0
  tmp=$(mktemp "$settings_file.XXXXXX")
  printf '[%s]\nENABLED=1\nPORT_NUMBER=%d\n' "$settings_section" "$port" >"$tmp"
  # mv -n: should another start have written one meanwhile, it is kept.
  mv -n "$tmp" "$settings_file"
  rm -f "$tmp"
  echo "run-player: new settings file $settings_file (enabled, port $port)"
fi

# --- the music -----------------------------------------------------------------

if [[ -z "$music" ]]; then
  if [[ ! -d "$demo_dir" ]]; then
    "$root/scripts/make-demo-library.sh" "$demo_dir"
  fi
  music=$demo_dir
else
  # "make run MUSIC=~/Music" may hand the tilde over unexpanded.
  # shellcheck disable=SC2088  # the literal tilde is what is looked for
  [[ "$music" == "~" || "$music" == "~/"* ]] && music="$HOME${music:1}"
  [[ -e "$music" ]] || die "MUSIC: no such file or folder: $music"
fi

# --- start -------------------------------------------------------------------

base="http://127.0.0.1:$listen_port"
lan=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -E '^[0-9]+(\.[0-9]+){3}$' | grep -v '^127\.' | head -n 1 || true)
if [[ -n "${DISPLAY:-}" ]]; then
  window="the player's window opens on display $DISPLAY; closing it stops the player"
else
  window="none (no display): the player runs headless"
fi
cat <<EOF

Quelvar is starting in $run_dir, playing $music
  Sound:               $sound
  Window:              $window

  Remote control app:  $base/
EOF
if [[ -n "$lan" ]]; then
  echo "  From a phone:        http://$lan:$listen_port/  (same network)"
fi
cat <<EOF
  Playlist page:       $base/?action=playlist
  Settings page:       $base/?action=settings

  Try:
    curl '$base/?action=playlist&output=xml'
    curl '$base/?action=play&output=xml'
    curl '$base/?action=current&output=xml'
EOF
if ((require_login != 0)); then
  echo "  Login is required: log in first with  curl '$base/?action=connect&username=USER&password=PASSWORD'"
fi
cat <<EOF

  Ctrl-C (or closing the window) stops the player; it saves its settings to
  $settings_file.

EOF

exec "$run_dir/quelvar-player" --output "$output" -- "$music"
