# The end-to-end bench's last part: the requests a remote makes most, the
# player's status and its whole playlist, asked of our player and of another
# player's web interface on the same machine, VLC's (its Lua HTTP interface),
# loaded with the same 10,000 tagged files; wrk in the same rounds as the rest,
# the two taking turns, the medians printed beside each other with the ratio
# ours / VLC's. Sourced, not run: bench/run.sh sources it at its end in a
# subshell of its own with -e set, so that a failure here ends only this part.
# The comparison is optional: when VLC is missing or does not start, one line
# says so and the bench goes on as before.
#
# From bench/run.sh it uses: tmp (the bench's temporary folder), music (with
# bench.m3u, kEntries entries), kEntries, ours and player_port (our player,
# running with that playlist), nginx_port, playlist_query, rounds, seconds,
# server_pin, pinning, and the functions free_port, measure, medians and ratio;
# stop_pid comes from bench/bench_lib.sh.
#
# VLC refuses to run as root, so as root it runs as the user nobody (no user is
# made), with a scratch HOME in the temporary folder and none of the caller's
# environment (no display, no session bus, no sound server): headless, the
# dummy audio output, on 127.0.0.1 only. Its start and its loading of the
# playlist have timeouts; it is stopped by its PID and its folder removed when
# this part ends, however it ends.
# shellcheck shell=bash
# shellcheck disable=SC2154  # bench/run.sh sets what this part reads

readonly kVlcStartSeconds=20
readonly kVlcLoadSeconds=90
readonly kVlcStatusPath=/requests/status.xml
readonly kVlcPlaylistPath=/requests/playlist.xml
readonly kOurStatusQuery="/?action=status&output=xml"

vlc_pid=""
vlc_dir="$tmp/vlc"
vlc_cleanup() {
  stop_pid "$vlc_pid" TERM
  rm -rf "$vlc_dir"
}
trap vlc_cleanup EXIT
trap 'echo "bench/vlc.sh: line $LINENO failed (status $?)" >&2' ERR
trap 'exit 130' INT
trap 'exit 143' TERM

vlc_skip() {
  echo
  echo "VLC's web interface: skipped, $*."
  exit 0
}

vlc_bin=$(command -v vlc || true)
[[ -n "$vlc_bin" ]] ||
  vlc_skip "vlc is not installed" \
    "(scripts/install-deps.sh --bench installs vlc-bin and vlc-plugin-base)"
compgen -G '/usr/lib/*/vlc/plugins/lua/liblua_plugin.so' >/dev/null ||
  vlc_skip "VLC's Lua plug-in is missing (vlc-plugin-base)"

# As root, the user nobody runs it; setpriv and env each replace themselves
# with the next program, so the PID started is VLC's own.
vlc_home="$vlc_dir/home"
mkdir -p "$vlc_home"
run_as=()
vlc_user=$(id -un)
if (($(id -u) == 0)); then
  id nobody >/dev/null 2>&1 || vlc_skip "there is no user nobody to run it as (VLC refuses root)"
  run_as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
  vlc_user=nobody
  chown "$(id -u nobody):$(id -g nobody)" "$vlc_home"
  # That user must reach the music through the temporary folder.
  chmod a+rx "$tmp" "$vlc_dir"
  chmod -R a+rX "$music"
fi

vlc_port=$(free_port)
while ((vlc_port == player_port || vlc_port == nginx_port)); do vlc_port=$(free_port); done
# VLC's interface answers nobody without a password; a fresh one for each run.
vlc_password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
vlc_auth="Authorization: Basic $(printf ':%s' "$vlc_password" | base64 -w 0)"
vlc="http://127.0.0.1:$vlc_port"

# Started playing, as that makes VLC open the playlist file and add its
# entries; stopped once they are there, as our player is.
"${server_pin[@]}" "${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$vlc_home" \
  XDG_CONFIG_HOME="$vlc_home/.config" XDG_CACHE_HOME="$vlc_home/.cache" \
  XDG_DATA_HOME="$vlc_home/.local/share" XDG_RUNTIME_DIR="$vlc_home" \
  "$vlc_bin" -I http --http-host 127.0.0.1 --http-port "$vlc_port" \
  --http-password "$vlc_password" --aout adummy --no-video --no-dbus --no-metadata-network-access \
  "$music/bench.m3u" >"$vlc_dir/vlc.log" 2>&1 &
vlc_pid=$!

# Prints the HTTP status of VLC's answer to PATH ("000" for none).
vlc_code() {
  curl -s -o "${2:-/dev/null}" -w '%{http_code}' --max-time 10 -H "$vlc_auth" "$vlc$1" || true
}

vlc_started=""
for _ in $(seq $((kVlcStartSeconds * 10))); do
  [[ "$(vlc_code "$kVlcStatusPath")" == 200 ]] && vlc_started=yes && break
  kill -0 "$vlc_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$vlc_started" ]] ||
  vlc_skip "VLC did not answer on 127.0.0.1:$vlc_port within $kVlcStartSeconds s" \
    "($(tail -n 1 "$vlc_dir/vlc.log"))"

# Loaded: every entry listed, each under the title from its tags, not under
# its path in the playlist ("links/00042 Bench Song.ogg"), which VLC shows
# until it has read the file (and reads on when stopped). At most
# kVlcLoadSeconds; the runs then go on with what is there.
vlc_entries=0 vlc_untagged=0 vlc_stopped=""
load_start=$SECONDS
while ((SECONDS - load_start < kVlcLoadSeconds)); do
  if [[ "$(vlc_code "$kVlcPlaylistPath" "$vlc_dir/playlist.xml")" == 200 ]]; then
    vlc_entries=$(grep -c '<leaf ' "$vlc_dir/playlist.xml" || true)
    vlc_untagged=$(grep -c 'name="[^"]*Bench Song\.' "$vlc_dir/playlist.xml" || true)
    if [[ -z "$vlc_stopped" ]] && ((vlc_entries > 1)); then
      [[ "$(vlc_code "$kVlcStatusPath?command=pl_stop")" == 200 ]] && vlc_stopped=yes
    fi
    ((vlc_entries >= kEntries && vlc_untagged == 0)) && [[ -n "$vlc_stopped" ]] && break
  fi
  kill -0 "$vlc_pid" 2>/dev/null ||
    vlc_skip "VLC stopped while loading ($(tail -n 1 "$vlc_dir/vlc.log"))"
  sleep 0.5
done
vlc_load_seconds=$((SECONDS - load_start))
((vlc_entries > 1)) || vlc_skip "VLC listed no entry of the playlist in $kVlcLoadSeconds s"
grep -q '<state>stopped</state>' <(curl -s --max-time 10 -H "$vlc_auth" "$vlc$kVlcStatusPath") ||
  vlc_skip "VLC did not stop playing when asked"

# --- the runs ----------------------------------------------------------------------

# The columns of the bench's tables, less the connections accepted per answer:
# at a few answers a second the other servers of the machine fill that count.
vlc_row() { printf '%-22s %5s %15s %10s %11s %6s %8s %8s %6s %7s\n' "$@"; }
vlc_rows=()
# One connection, as a remote asks: wrk with Connection: close, as everywhere
# in this bench, and VLC's requests with the password. A whole playlist may
# take VLC longer than wrk's default timeout of 2 s, so both get 20 s.
vlc_case() {
  local label=$1 our_query=$2 vlc_path=$3 conns=$4 o v ours_runs="" vlc_runs=""
  for _ in $(seq "$rounds"); do
    ours_runs+="$(measure wrk "$player_port" "$our_query" "$conns" --timeout 20s)"$'\n'
    vlc_runs+="$(measure wrk "$vlc_port" "$vlc_path" "$conns" --timeout 20s -H "$vlc_auth")"$'\n'
  done
  read -r -a o <<<"$(medians <<<"$ours_runs")"
  read -r -a v <<<"$(medians <<<"$vlc_runs")"
  vlc_rows+=("$(vlc_row "$label" "$conns" "${o[2]}/${v[2]}" "${o[0]}" "${v[0]}" \
    "$(ratio "${o[0]}" "${v[0]}")" "${o[1]}" "${v[1]}" "$(ratio "${o[1]}" "${v[1]}")" \
    "${o[3]}/${v[3]}")")
}
vlc_case "status, XML" "$kOurStatusQuery" "$kVlcStatusPath" 1
vlc_case "playlist 10,000, XML" "$playlist_query" "$kVlcPlaylistPath" 1

our_status_bytes=$(curl -s --max-time 10 "$ours$kOurStatusQuery" | wc -c)
vlc_status_bytes=$(curl -s --max-time 10 -H "$vlc_auth" "$vlc$kVlcStatusPath" | wc -c)
our_playlist_bytes=$(curl -s --max-time 10 "$ours$playlist_query" | wc -c)
vlc_playlist_bytes=$(curl -s --max-time 20 -H "$vlc_auth" "$vlc$kVlcPlaylistPath" | wc -c)
vlc_version=$(dpkg-query -W -f='${Version}' vlc-bin 2>/dev/null || true)
vlc_rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$vlc_pid/status")

if ((vlc_entries >= kEntries && vlc_untagged == 0)); then
  loaded="all $vlc_entries entries with their tags, loaded in $vlc_load_seconds s"
else
  loaded="$vlc_entries of $kEntries entries, $vlc_untagged without their tags yet, after $kVlcLoadSeconds s"
fi
cat <<EOF

Another player's web interface on the same machine, both players stopped: VLC ${vlc_version:-"(version unknown)"},
its Lua HTTP interface (-I http, dummy audio output, no display, as user $vlc_user, resident
memory ${vlc_rss:-?} kB), pinned as ours ($pinning),
the same playlist ($loaded).
wrk -H 'Connection: close', ${seconds} s per run, $rounds rounds, the two taking turns, medians; VLC's
requests carry its password (Basic authorization).
  ours  GET $kOurStatusQuery ($our_status_bytes B body)
        GET $playlist_query ($our_playlist_bytes B body)
  VLC   GET $kVlcStatusPath ($vlc_status_bytes B body)
        GET $kVlcPlaylistPath ($vlc_playlist_bytes B body)
Ratios are ours / VLC's: above 1 is better for requests/s, worse for p99 latency.
EOF
vlc_row page conns "~B/answer o/v" "ours rq/s" "VLC rq/s" ratio "ours p99" "VLC p99" ratio errors
vlc_row "" "" "" "" "" "" ms ms "" o/v
printf '%s\n' "${vlc_rows[@]}"
