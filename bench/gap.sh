#!/usr/bin/env bash
# The silence between two tracks: two 2-second 440 Hz tones played one after
# the other into a private PulseAudio (a null sink, no other client), its
# monitor recorded with parec, by three players in the same run:
#
#   ours              quelvar-player --output auto, told to play over the web
#   gst-play          gst-play-1.0 (GStreamer's own player, a new track each
#                     time one has ended)
#   gst-play gapless  gst-play-1.0 --gapless (the next track handed to playbin
#                     before the last one has ended)
#
# The gap is the silent stretch (samples below 1% of full scale for at least
# 1 ms) between the two tones in the recording, in milliseconds: 0 when the
# tones run into one another. Printed, not judged.
#
#   bench/gap.sh BUILD_DIR
#
# Environment: BENCH_ROUNDS (default 3), how many times each player plays the
# two tones, the players taking turns; the median is shown beside each run's
# figure. Every process the script starts is stopped by its PID and the
# temporary folder removed on any exit.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
readonly root
readonly rounds=${BENCH_ROUNDS:-3}

die() {
  echo "gap bench: $*" >&2
  exit 1
}

if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
[[ "$build" == /* ]] || build="$PWD/$build"
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || die "BENCH_ROUNDS must be a whole number"

"$root/scripts/install-deps.sh" --bench
for tool in pulseaudio pactl parec gst-play-1.0 sox curl awk; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh --bench installs it)"
done
# shellcheck source=scripts/build-files.sh
source "$root/scripts/build-files.sh"
find_build_files "$build"
[[ -x "$player_bin" && -f "$plugin_lib" && -n "$platform_lib" ]] ||
  die "quelvar-player, Plugins/gen_quelvar.so or libquelvar-platform.so is missing in $build: build first"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-gap.XXXXXX")
pulse_pid=""
recorder_pid=""
player_pid=""

source "$root/bench/bench_lib.sh"
cleanup() {
  stop_pid "$player_pid" TERM
  stop_pid "$recorder_pid" INT
  stop_pid "$pulse_pid" TERM
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- the sound server (the flags are explained in testing/pulse_server.h) -------

readonly sink=quelvar_null
mkdir -m 700 "$tmp/runtime" "$tmp/state" "$tmp/config"
printf 'autospawn = no\ndefault-server = unix:%s\n' "$tmp/runtime/native" >"$tmp/client.conf"
XDG_RUNTIME_DIR="$tmp/runtime" PULSE_RUNTIME_PATH="$tmp/runtime" HOME="$tmp" \
  XDG_CONFIG_HOME="$tmp/config" PULSE_STATE_PATH="$tmp/state" PULSE_CLIENTCONFIG="$tmp/client.conf" \
  pulseaudio --daemonize=no --system=no --use-pid-file=no --realtime=no --high-priority=no \
  --exit-idle-time=-1 --log-target=stderr -n \
  "--load=module-null-sink sink_name=$sink rate=44100 channels=2 norewinds=1" \
  "--load=module-native-protocol-unix auth-anonymous=1 socket=$tmp/runtime/native" \
  >"$tmp/pulseaudio.log" 2>&1 &
pulse_pid=$!
# Every client below plays into this server and starts none of its own.
export PULSE_SERVER="unix:$tmp/runtime/native" PULSE_CLIENTCONFIG="$tmp/client.conf" PULSE_SINK=$sink
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$pulse_pid" 2>/dev/null || break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { cat "$tmp/pulseaudio.log" >&2; die "the private pulseaudio did not start"; }

# --- the tones and our player -------------------------------------------------------

sox -q -n -r 44100 -c 2 -b 16 "$tmp/a.wav" synth 2 sine 440 vol 0.5
cp "$tmp/a.wav" "$tmp/b.wav"

pdir="$tmp/player"
mkdir -p "$pdir/Plugins"
cp "$player_bin" "$pdir/quelvar-player"
cp "$platform_lib" "$pdir/libquelvar-platform.so"
cp "$plugin_lib" "$pdir/Plugins/gen_quelvar.so"

read -r ephemeral_low _ </proc/sys/net/ipv4/ip_local_port_range
port=""
for _ in $(seq 100); do
  candidate=$((10000 + RANDOM % (ephemeral_low - 10000)))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[[ -n "$port" ]] || die "no free port found"
printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\n' "$port" >"$pdir/Plugins/gen_quelvar.dat"
url="http://127.0.0.1:$port"

# Plays the two tones with the player named, in the foreground; returns
# when both have been played.
play_ours() {
  "$pdir/quelvar-player" --headless --output auto "$tmp/a.wav" "$tmp/b.wav" >"$tmp/player.log" 2>&1 &
  player_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null --max-time 2 "$url/?action=nosuch" && break
    sleep 0.1
  done
  grep -q 'output: system audio' "$tmp/player.log" || { cat "$tmp/player.log" >&2; die "our player found no sound server"; }
  curl -s -o /dev/null --max-time 2 "$url/?action=play"
  for _ in $(seq 200); do
    sleep 0.1
    curl -s --max-time 2 "$url/?action=current&output=xml" | grep -q '<status>stop</status>' && break
  done
  stop_pid "$player_pid" TERM
  player_pid=""
}
play_gst() { gst-play-1.0 -q "$@" "$tmp/a.wav" "$tmp/b.wav" >"$tmp/gst-play.log" 2>&1 </dev/null; }

# The silence between the first two sounding stretches of a recording, in
# ms with one decimal; 0.0 when there is one stretch only (the tones ran
# into each other), "-" when there is none.
gap_ms() {
  sox "$1" -t dat -c 1 - 2>/dev/null | awk -v rate=44100 '
    /^;/ { next }
    {
      n++
      if ($2 >= 0.01 || $2 <= -0.01) {
        if (last && !second && n - last > rate / 1000) { second = 1; gap = n - last - 1 }
        last = n
      }
    }
    END {
      if (!last) print "-"
      else printf "%.1f\n", (second ? gap * 1000 / rate : 0)
    }'
}

# Records what one player plays; prints its gap. Runs in a command
# substitution, a subshell whose PIDs the script's own cleanup never sees:
# what it starts it stops on its way out, also when a step dies.
measure() {
  trap 'stop_pid "$player_pid" TERM; stop_pid "$recorder_pid" INT' EXIT
  local wav="$tmp/recorded.wav"
  parec --device=$sink.monitor --file-format=wav --format=s16le --channels=2 --rate=44100 \
    --latency-msec=20 "$wav" &
  recorder_pid=$!
  sleep 0.5
  "$@"
  sleep 0.3
  stop_pid "$recorder_pid" INT
  recorder_pid=""
  gap_ms "$wav"
}

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[++n] = $1 } END { if (n == 0) print "-"; else if (n % 2) print v[(n + 1) / 2]; else printf "%.1f\n", (v[n / 2] + v[n / 2 + 1]) / 2 }'; }

ours="" plain="" gapless=""
for _ in $(seq "$rounds"); do
  ours+="$(measure play_ours) "
  plain+="$(measure play_gst) "
  gapless+="$(measure play_gst --gapless) "
done

cat <<EOF

The gap between two tracks: two 2-second 440 Hz tones (WAV, 44.1 kHz stereo) played one
after the other into a private PulseAudio $(pulseaudio --version | sed 's/^pulseaudio //') null sink, its monitor recorded
with parec; the silence between them (below 1% of full scale for 1 ms or more), in ms.
$rounds round(s), the players taking turns; the median, then each round.

EOF
printf '%-44s %10s   %s\n' "player" "median ms" "rounds"
printf '%-44s %10s   %s\n' "quelvar-player --output auto" "$(median <<<"$ours")" "$ours"
printf '%-44s %10s   %s\n' "gst-play-1.0 (a new stream per track)" "$(median <<<"$plain")" "$plain"
printf '%-44s %10s   %s\n' "gst-play-1.0 --gapless" "$(median <<<"$gapless")" "$gapless"
