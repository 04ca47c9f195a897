#!/usr/bin/env bash
# End-to-end benchmark: quelvar-player with the plug-in serving a playlist of
# 10,000 tagged entries, side by side with a private nginx (one worker, no
# access log) that serves static copies of the same answer bodies, both on
# 127.0.0.1, both loaded by wrk in the same run. The machines are shared and
# noisy, so what counts is the ratio of the two, not the absolute numbers.
# Then 200 clients that never read a playlist page, with the player's memory
# read meanwhile, and a second player under callgrind for the instructions
# per song of a playlist page and per message page, counts that do not move
# with the load.
#
#   bench/run.sh BUILD_DIR
#
# Environment: BENCH_SECONDS (default 4), the length of each run;
# BENCH_ROUNDS (default 3), how many times each case is run, the two servers
# taking turns, of which the medians are shown (one run on a shared machine
# can be off by a tenth either way); TMPDIR,
# where the temporary folder goes. Its file system matters: the plug-in
# rewrites its response file beside itself once per round of its loop
# (for every answer, at one connection).
#
# Everything lives in one temporary folder; every process the script starts
# is stopped by its PID and the folder removed on any exit.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
readonly root
readonly kEntries=10000
readonly seconds=${BENCH_SECONDS:-4}
readonly rounds=${BENCH_ROUNDS:-3}

die() {
  echo "bench: $*" >&2
  exit 1
}

if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
[[ "$build" == /* ]] || build="$PWD/$build"
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || die "BENCH_SECONDS must be a whole number of seconds"
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || die "BENCH_ROUNDS must be a whole number"

"$root/scripts/install-deps.sh" --bench
nginx_bin=$(command -v nginx || true)
[[ -n "$nginx_bin" ]] || nginx_bin=/usr/sbin/nginx
for tool in "$nginx_bin" wrk curl sox perl valgrind; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh --bench installs it)"
done

# shellcheck source=scripts/build-files.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/build-files.sh"
find_build_files "$build"
[[ -x "$player_bin" && -f "$plugin_lib" && -n "$platform_lib" ]] ||
  die "quelvar-player, Plugins/gen_quelvar.so or libquelvar-platform.so is missing in $build: build first"
close_client="$build/bench/close_client"
[[ -x "$close_client" ]] || die "bench/close_client is missing in $build: build with QUELVAR_BUILD_BENCHMARKS=ON"
stalled_clients="$build/bench/stalled_clients"
[[ -x "$stalled_clients" ]] || die "bench/stalled_clients is missing in $build: build with QUELVAR_BUILD_BENCHMARKS=ON"

# --- cleanup -------------------------------------------------------------------

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-bench.XXXXXX")
player_pid=""
nginx_pid=""
counted_pid=""
large_pid=""

source "$root/bench/bench_lib.sh"

cleanup() {
  stop_pid "$counted_pid" TERM
  stop_pid "$large_pid" TERM
  stop_pid "$player_pid" TERM
  stop_pid "$nginx_pid" QUIT  # nginx's graceful stop; the master stops its worker
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A port nobody on 127.0.0.1 answers on now, outside the range the system
# hands out to outgoing connections (a client's port there makes bind fail
# although nobody listens).
read -r ephemeral_low ephemeral_high </proc/sys/net/ipv4/ip_local_port_range
if ((ephemeral_low > 11000)); then
  port_low=10000 port_high=$((ephemeral_low - 1))
else
  port_low=$((ephemeral_high + 1)) port_high=65535
fi
free_port() {
  local port
  for _ in $(seq 100); do
    port=$((port_low + RANDOM % (port_high - port_low + 1)))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  die "no free port found"
}

# Waits until URL answers, at most TIMEOUT seconds, while PID lives and its
# LOG does not say that the plug-in failed to start.
wait_for() {
  local url=$1 timeout=$2 pid=$3 log=${4:-/dev/null}
  for _ in $(seq $((timeout * 10))); do
    curl -s -o /dev/null --max-time 2 "$url" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    grep -q 'did not start' "$log" && return 1
    sleep 0.1
  done
  return 1
}

rss_kb() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# --- the playlist ----------------------------------------------------------------

# Four real tagged files, and the playlist names each of them 2,500 times
# under its own symbolic link, so the player reads and caches 10,000 file
# names as it would for a real library.
music="$tmp/music"
mkdir -p "$music/src" "$music/links"
tone() {
  local file=$1 n=$2 extra=()
  [[ "$file" == *.flac ]] && extra=(-b 16)
  sox -q -n -r 8000 -c 1 "${extra[@]}" \
      --comment "ARTIST=Bench Artist $n" --add-comment "TITLE=Bench Title $n" \
      --add-comment "ALBUM=Bench Album $((n % 2))" --add-comment "TRACKNUMBER=$n" \
      --add-comment "DATE=2024" --add-comment "GENRE=Test" \
      "$music/src/$file" synth 1 sine $((300 + 100 * n))
}
tone a.flac 1
tone b.ogg 2
tone c.flac 3
tone d.ogg 4
perl -e '
  my ($dir, $n) = @ARGV;
  my @src = ("a.flac", "b.ogg", "c.flac", "d.ogg");
  open(my $m3u, ">", "$dir/bench.m3u") or die "$dir/bench.m3u: $!";
  print $m3u "#EXTM3U\n";
  for my $i (0 .. $n - 1) {
    my $src = $src[$i % 4];
    my ($ext) = $src =~ /(\.\w+)$/;
    my $name = sprintf("links/%05d Bench Song%s", $i, $ext);
    symlink("../src/$src", "$dir/$name") or die "$name: $!";
    print $m3u "$name\n";
  }' "$music" "$kEntries"

# --- processors --------------------------------------------------------------------

# Both servers run on one processor, and wrk on two others, when there are
# enough: each server then has a whole processor to itself and meets the same
# conditions, and the numbers wander less from run to run on a shared machine.
allowed_cpus=$(taskset -pc $$ | sed 's/.*: //' | awk -F, '{
  for (i = 1; i <= NF; i++) {
    n = split($i, r, "-"); lo = r[1]; hi = (n > 1 ? r[2] : r[1])
    for (c = lo; c <= hi; c++) printf "%s%d", (out++ ? " " : ""), c
  }
}')
read -r -a cpus <<<"$allowed_cpus"
server_pin=() client_pin=() pinning="not pinned (fewer than 4 processors)"
if ((${#cpus[@]} >= 4)); then
  server_pin=(taskset -c "${cpus[1]}")
  client_pin=(taskset -c "${cpus[2]},${cpus[3]}")
  pinning="servers on processor ${cpus[1]}, wrk on ${cpus[2]} and ${cpus[3]}"
fi

# --- the player ------------------------------------------------------------------

player_port=$(free_port)
pdir="$tmp/player"
mkdir -p "$pdir/Plugins/Quelvar_HTML"
cp "$player_bin" "$pdir/quelvar-player"
cp "$platform_lib" "$pdir/libquelvar-platform.so"
cp "$plugin_lib" "$pdir/Plugins/gen_quelvar.so"
cp "$root/plugin/Quelvar_HTML/stylesheet.css" "$pdir/Plugins/Quelvar_HTML/stylesheet.css"
# Every field in the extended format, for the large page the clients that
# never read ask for; the pages measured against nginx use the basic fields.
printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\nEXTENDED_FORMAT=%s\n' "$player_port" \
  '$playlist_id$$song_artist$$song_title$$song_album$$song_filename$$song_length$$song_track$$song_year$$song_comments$$song_genre$' \
  >"$pdir/Plugins/gen_quelvar.dat"

# Silent: the answers are measured, not the sound.
"${server_pin[@]}" "$pdir/quelvar-player" --headless --output null "$music/bench.m3u" >"$tmp/player.log" 2>&1 &
player_pid=$!
ours="http://127.0.0.1:$player_port"
if ! wait_for "$ours/?action=nosuch" 60 "$player_pid" "$tmp/player.log"; then
  cat "$tmp/player.log" >&2
  die "the player did not answer on port $player_port"
fi
rss_start=$(rss_kb "$player_pid")

readonly message_query="/?action=nosuch"
readonly playlist_query="/?action=playlist&output=xml"
www="$tmp/nginx/www"
mkdir -p "$www"
# A page shows a song's tags once its file is read (on the player's
# workers, not while the page waits), so the playlist is asked for until
# every song shows its artist: then all tags are in the cache.
curl -s -o "$www/message.html" "$ours$message_query"
for _ in $(seq 120); do
  curl -s -o "$www/playlist.xml" "$ours$playlist_query"
  grep -q '<song_artist></song_artist>' "$www/playlist.xml" || break
  sleep 0.5
done
! grep -q '<song_artist></song_artist>' "$www/playlist.xml" || die "the player did not read every file's tags in 60 s"
rss_warm=$(rss_kb "$player_pid")
songs=$(grep -c '<song>' "$www/playlist.xml" || true)
((songs == kEntries)) || die "the playlist page lists $songs songs, not $kEntries"

# --- nginx -------------------------------------------------------------------------

nginx_port=$(free_port)
while ((nginx_port == player_port)); do nginx_port=$(free_port); done
ndir="$tmp/nginx"
mkdir -p "$ndir/logs"
# The worker may run as another user: it must be able to read the copies.
chmod a+rx "$tmp" "$ndir"
chmod -R a+rX "$www"
cat >"$ndir/nginx.conf" <<EOF
worker_processes 1;
pid $ndir/nginx.pid;
error_log $ndir/logs/error.log warn;
events { worker_connections 8192; }
worker_rlimit_nofile 16384;
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  types { text/html html; text/xml xml; }
  client_body_temp_path $ndir/client_body;
  proxy_temp_path $ndir/proxy;
  fastcgi_temp_path $ndir/fastcgi;
  uwsgi_temp_path $ndir/uwsgi;
  scgi_temp_path $ndir/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $www;
  }
}
EOF
"${server_pin[@]}" "$nginx_bin" -p "$ndir" -e "$ndir/logs/error.log" -c "$ndir/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
ref="http://127.0.0.1:$nginx_port"
if ! wait_for "$ref/message.html" 20 "$nginx_pid"; then
  cat "$ndir/logs/error.log" >&2 || true
  die "nginx did not answer on port $nginx_port"
fi
cmp -s "$www/message.html" <(curl -s "$ref/message.html") || die "nginx serves other bytes than the player"

# --- wrk ---------------------------------------------------------------------------

# Connections the servers of this network namespace have accepted so far.
passive_opens() {
  awk '/^Tcp:/ { if (!names) { for (i = 2; i <= NF; i++) if ($i == "PassiveOpens") col = i; names = 1 }
                 else print $col }' /proc/net/snmp
}

# Runs one load client and prints "requests/s p99-ms bytes-per-answer errors
# connections-per-answer", the last from the kernel's count of accepted
# connections. Arguments after the fourth are wrk's (a header more).
#
# wrk: both servers' answers say their length, so wrk reads each to its end
# and counts every connect, read or write error and every timeout; the bytes
# per answer show that whole answers arrived. It reads with an 8 KiB buffer,
# which bounds how fast it takes a large answer.
#
# own: bench/close_client, one connection per answer whatever the framing,
# read in 64 KiB pieces; its latency runs from connect to the server's close.
measure() {
  local client=$1 port=$2 path=$3 conns=$4 threads out opens_before opens_after
  threads=$((conns < 2 ? 1 : 2))
  opens_before=$(passive_opens)
  if [[ "$client" == own ]]; then
    out=$("${client_pin[@]}" "$close_client" "$port" "$path" "$conns" "$threads" "$seconds")
    opens_after=$(passive_opens)
    printf '%s\n%s\n' "== own client, port $port $path, $conns connections" "$out" >>"$tmp/wrk.log"
    awk -v opens=$((opens_after - opens_before)) -v s="$seconds" \
      'NF == 4 { n = $1 * s; printf "%s %s %s %s %.2f\n", $1, $2, $3, $4, (n > 0 ? opens / n : 0) }' <<<"$out"
    return
  fi
  out=$("${client_pin[@]}" wrk -t "$threads" -c "$conns" -d "${seconds}s" --latency -H 'Connection: close' \
    "${@:5}" "http://127.0.0.1:$port$path")
  opens_after=$(passive_opens)
  printf '%s\n%s\n' "== wrk, port $port $path, $conns connections" "$out" >>"$tmp/wrk.log"
  awk -v opens=$((opens_after - opens_before)) '
    function ms(v) {
      if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 }
      if (v ~ /ms$/) { sub(/ms$/, "", v); return v + 0 }
      if (v ~ /m$/) { sub(/m$/, "", v); return v * 60000 }
      if (v ~ /s$/) { sub(/s$/, "", v); return v * 1000 }
      return v + 0
    }
    function bytes(v) {
      if (v ~ /GB$/) { sub(/GB$/, "", v); return v * 1073741824 }
      if (v ~ /MB$/) { sub(/MB$/, "", v); return v * 1048576 }
      if (v ~ /KB$/) { sub(/KB$/, "", v); return v * 1024 }
      sub(/B$/, "", v); return v + 0
    }
    /^Requests\/sec:/ { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    / requests in / { n = $1; read = $(NF - 1) }
    /Socket errors:/ { gsub(/,/, ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx or 3xx/ { errors += $NF }
    END { printf "%.0f %.2f %.0f %d %.2f\n", rps, p99, (n > 0 ? bytes(read) / n : 0), errors, (n > 0 ? opens / n : 0) }
  ' <<<"$out"
}

# Lines of "requests/s p99-ms bytes-per-answer errors connections-per-answer",
# one per round, made into one such line: the median of each column, the
# errors summed.
medians() {
  awk 'NF == 5 { n++; for (c = 1; c <= 5; c++) v[c, n] = $c }
    END {
      for (c = 1; c <= 5; c++) {
        if (c == 4) { s = 0; for (i = 1; i <= n; i++) s += v[c, i]; out[c] = s; continue }
        for (i = 1; i <= n; i++) a[i] = v[c, i] + 0
        for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
        out[c] = (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      printf "%.0f %.2f %.0f %d %.2f\n", out[1], out[2], out[3], out[4], out[5]
    }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

row() { printf '%-22s %5s %15s %10s %11s %6s %8s %8s %6s %7s %11s %6s  %s\n' "$@"; }
wrk_rows=()
own_rows=()
# target: a ratio of requests/s ours must reach, "no errors", or empty.
run_case() {
  local client=$1 label=$2 query=$3 file=$4 conns=$5 target=$6 o r rq conns_ratio verdict=""
  local ours_runs="" nginx_runs=""
  # The servers take turns, so that a slow spell of the machine falls on
  # both; the medians of the rounds are shown, the errors of all summed.
  for _ in $(seq "$rounds"); do
    ours_runs+="$(measure "$client" "$player_port" "$query" "$conns")"$'\n'
    nginx_runs+="$(measure "$client" "$nginx_port" "/$file" "$conns")"$'\n'
  done
  read -r -a o <<<"$(medians <<<"$ours_runs")"
  read -r -a r <<<"$(medians <<<"$nginx_runs")"
  rq=$(ratio "${o[0]}" "${r[0]}")
  if [[ "$target" == "no errors" ]]; then
    verdict=$( ((o[3] == 0)) && echo "met (no errors)" || echo "MISSED (no errors)")
  elif [[ -n "$target" ]]; then
    verdict=$(awk -v q="$rq" -v t="$target" 'BEGIN { print (q + 0 >= t ? "met" : "MISSED") " (>= " t ")" }')
  fi
  conns_ratio=$(ratio "$(awk -v a="${o[0]}" -v b="${o[4]}" 'BEGIN { print a * b }')" \
    "$(awk -v a="${r[0]}" -v b="${r[4]}" 'BEGIN { print a * b }')")
  local line
  line=$(row "$label" "$conns" "${o[2]}/${r[2]}" "${o[0]}" "${r[0]}" "$rq" \
    "${o[1]}" "${r[1]}" "$(ratio "${o[1]}" "${r[1]}")" "${o[3]}/${r[3]}" \
    "${o[4]}/${r[4]}" "$conns_ratio" "$verdict")
  if [[ "$client" == own ]]; then own_rows+=("$line"); else wrk_rows+=("$line"); fi
}

for client in wrk own; do
  # The targets are set for wrk's runs.
  if [[ "$client" == wrk ]]; then
    message_target=1.2 playlist_target=0.6 many_target="no errors"
  else
    message_target="" playlist_target="" many_target="no errors"
  fi
  run_case "$client" "message page, HTML" "$message_query" message.html 1 "$message_target"
  run_case "$client" "message page, HTML" "$message_query" message.html 64 "$message_target"
  run_case "$client" "message page, HTML" "$message_query" message.html 512 "$many_target"
  [[ "$client" == wrk ]] && run_case "$client" "message page, HTML" "$message_query" message.html 4000 "$many_target"
  run_case "$client" "playlist 10,000, XML" "$playlist_query" playlist.xml 8 "$playlist_target"
done
rss_end=$(rss_kb "$player_pid")
hwm_end=$(awk '/^VmHWM:/ { print $2 }' "/proc/$player_pid/status")

# --- system calls per answer -----------------------------------------------------

# strace -c on each server (every thread; nginx's worker) while wrk asks for
# the message page over one connection at a time for a while: the calls
# counted divided by the answers wrk got, and the calls made most. Slow
# under strace, but the counts per answer do not depend on the speed.
readonly traced_seconds=2
nginx_worker=$(cat "/proc/$nginx_pid/task/$nginx_pid/children" 2>/dev/null | awk '{ print $1 }')
# Prints "calls-per-answer top-calls" for the server process PID.
syscalls_per_answer() {
  local pid=$1 port=$2 path=$3 label=$4 strace_pid answers
  strace -c -f -qq -o "$tmp/strace.$label" -p "$pid" &
  strace_pid=$!
  sleep 0.5
  answers=$("${client_pin[@]}" wrk -t 1 -c 1 -d "${traced_seconds}s" -H 'Connection: close' \
    "http://127.0.0.1:$port$path" | awk '/ requests in / { print $1 }')
  kill -INT "$strace_pid" 2>/dev/null || true
  wait "$strace_pid" 2>/dev/null || true
  awk -v n="${answers:-0}" '
    $1 ~ /^[0-9.]+$/ && NF >= 5 { name = $NF; calls = $4; if (name == "total") total = calls; else c[name] = calls }
    END {
      if (n == 0) { print "- -"; exit }
      top = ""
      for (k = 0; k < 6; k++) {
        best = ""; for (name in c) if (best == "" || c[name] > c[best]) best = name
        if (best == "") break
        top = top sprintf("%s%s %.2f", (k ? ", " : ""), best, c[best] / n); delete c[best]
      }
      printf "%.1f %s\n", total / n, top
    }' "$tmp/strace.$label"
}
syscalls_ours=$(syscalls_per_answer "$player_pid" "$player_port" "$message_query" ours)
syscalls_nginx="- -"
[[ -n "$nginx_worker" ]] && syscalls_nginx=$(syscalls_per_answer "$nginx_worker" "$nginx_port" /message.html nginx)

# --- 100,000 entries ------------------------------------------------------------------

# A third player with ten times the playlist (the same four files under
# 100,000 names), its whole XML playlist page asked one connection at a
# time against the first player's 10,000-entry one in the same run, rounds
# taking turns; and its peak resident memory while answering beside the
# memory it rests at and the page's size. At rest means with every tag read
# and before any whole page was built: the tags are waited for with pages of
# 1,000 entries, so that the buffers a whole page leaves kept for the next
# (the page's own, a connection's) count in the peak rather than in the rest.
readonly kLargeEntries=100000
perl -e '
  my ($dir, $n) = @ARGV;
  my @src = ("a.flac", "b.ogg", "c.flac", "d.ogg");
  open(my $m3u, ">", "$dir/large.m3u") or die "$dir/large.m3u: $!";
  print $m3u "#EXTM3U\n";
  for my $i (0 .. $n - 1) {
    my $src = $src[$i % 4];
    my ($ext) = $src =~ /(\.\w+)$/;
    my $name = sprintf("links/%06d Large Song%s", $i, $ext);
    symlink("../src/$src", "$dir/$name") or die "$name: $!";
    print $m3u "$name\n";
  }' "$music" "$kLargeEntries"
large_port=$(free_port)
while ((large_port == player_port || large_port == nginx_port)); do large_port=$(free_port); done
ldir="$tmp/large"
cp -r "$pdir" "$ldir"
printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\n' "$large_port" >"$ldir/Plugins/gen_quelvar.dat"
"${server_pin[@]}" "$ldir/quelvar-player" --headless --output null "$music/large.m3u" >"$tmp/large.log" 2>&1 &
large_pid=$!
large="http://127.0.0.1:$large_port"
wait_for "$large/?action=nosuch" 120 "$large_pid" "$tmp/large.log" || die "the 100,000-entry player did not answer"
for _ in $(seq 240); do
  curl -s "$large/?action=playlist&output=xml&offset=[0-$((kLargeEntries - 1000)):1000]&limit=1000" >"$tmp/large-parts.xml"
  grep -q '<song_artist></song_artist>' "$tmp/large-parts.xml" || break
  sleep 0.5
done
! grep -q '<song_artist></song_artist>' "$tmp/large-parts.xml" || die "the 100,000-entry player did not read every file's tags in 120 s"
large_rest=$(rss_kb "$large_pid")
echo 5 >"/proc/$large_pid/clear_refs" 2>/dev/null || true
curl -s -o "$tmp/large.xml" "$large$playlist_query"
large_songs=$(grep -c '<song>' "$tmp/large.xml" || true)
((large_songs == kLargeEntries)) || die "the large playlist page lists $large_songs songs, not $kLargeEntries"
large_bytes=$(stat -c %s "$tmp/large.xml")
small_runs="" large_runs=""
for _ in $(seq "$rounds"); do
  small_runs+="$(measure own "$player_port" "$playlist_query" 1)"$'\n'
  large_runs+="$(measure own "$large_port" "$playlist_query" 1)"$'\n'
done
large_peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$large_pid/status")
read -r -a small_m <<<"$(medians <<<"$small_runs")"
read -r -a large_m <<<"$(medians <<<"$large_runs")"
large_cost=$(ratio "${small_m[0]}" "${large_m[0]}")
large_verdict=$(awk -v q="$large_cost" 'BEGIN { print (q != "-" && q + 0 <= 10 ? "met" : "MISSED") " (<= 10)" }')
stop_pid "$large_pid" TERM

# --- clients that never read -------------------------------------------------------

# 200 clients ask for the playlist page with every field, in HTML (larger
# than the kernel takes for a client at once), and never read it. The player
# keeps what the kernel did not take for them within its cap on held answers
# (server_limits.h); its resident memory is read while they hold on, and a
# client that reads is served meanwhile.
readonly stalled=200
readonly stalled_seconds=4
readonly stalled_query="/?action=playlist&output=html&info=extended"
stalled_bytes=$(curl -s "$ours$stalled_query" | wc -c)
rss_before_stall=$(rss_kb "$player_pid")
"$stalled_clients" "$player_port" "$stalled_query" "$stalled" "$stalled_seconds" >"$tmp/stalled.out" &
stalled_pid=$!
rss_stall_max=0
served_during_stall=0
for _ in $(seq $((stalled_seconds * 5 - 2))); do
  sleep 0.2
  rss_now=$(rss_kb "$player_pid")
  ((rss_now > rss_stall_max)) && rss_stall_max=$rss_now
  curl -s --max-time 2 "$ours$message_query" | grep -q 'Request Command Is Invalid' && served_during_stall=$((served_during_stall + 1))
done
wait "$stalled_pid" || true
stalled_connected=$(cat "$tmp/stalled.out")
sleep 0.5
rss_after_stall=$(rss_kb "$player_pid")

# --- instructions per song ---------------------------------------------------------

# A second player, the same playlist, run under callgrind, which counts the
# instructions of each answer on the player's thread: one count per answer
# (a dump before each accepted connection), the same on every run whatever
# the load of the machine. Once its page shows every tag, one more warms it
# up (buffers grown) and the next four are counted and divided by the songs.
counted_port=$(free_port)
while ((counted_port == player_port || counted_port == nginx_port)); do counted_port=$(free_port); done
cdir="$tmp/counted"
cp -r "$pdir" "$cdir"
printf '[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=%d\n' "$counted_port" >"$cdir/Plugins/gen_quelvar.dat"
mkdir -p "$tmp/callgrind"
valgrind --tool=callgrind --separate-threads=yes --compress-strings=no \
  --callgrind-out-file="$tmp/callgrind/answer.out" "--dump-before=ConnectionTable::Adopt*" \
  "$cdir/quelvar-player" --headless --output null "$music/bench.m3u" >"$tmp/callgrind.log" 2>&1 &
counted_pid=$!
counted="http://127.0.0.1:$counted_port"
wait_for "$counted/?action=nosuch" 120 "$counted_pid" "$tmp/callgrind.log" ||
  die "the player under callgrind did not answer on port $counted_port"
# The pages show a song's tags once its file is read, which under valgrind
# takes a while: asked until the page is the one the first player gave.
for _ in $(seq 120); do
  curl -s -o "$tmp/counted.xml" "$counted$playlist_query"
  cmp -s "$tmp/counted.xml" "$www/playlist.xml" && break
  sleep 0.5
done
cmp -s "$tmp/counted.xml" "$www/playlist.xml" || die "the player under callgrind gave another playlist page"
# One more to warm up, the counted ones, and one whose count lands with the
# shutdown's.
readonly counted_pages=4
for _ in $(seq $((counted_pages + 2))); do
  curl -s -o "$tmp/counted.xml" "$counted$playlist_query"
done
cmp -s "$tmp/counted.xml" "$www/playlist.xml" || die "the player under callgrind gave another playlist page"
# Then message pages, asked with the headers wrk sends (Host and Connection
# only): one to warm up, the counted ones, and one whose count lands with the
# shutdown's.
readonly counted_messages=21
for _ in $(seq $((counted_messages + 2))); do
  curl -s -o "$tmp/counted.html" -H 'Connection: close' -H 'User-Agent:' -H 'Accept:' "$counted$message_query"
done
grep -q 'Request Command Is Invalid' "$tmp/counted.html" || die "the player under callgrind gave no message page"
stop_pid "$counted_pid" TERM
counted_pid=""
# The main thread's dumps in order; each numbered one holds one answer (the
# last answer is in the unnumbered one, with the shutdown). Playlist answers
# are the ones of millions of instructions; the last counted_pages of them
# are the counted ones.
instructions_per_song=$(for f in "$tmp"/callgrind/answer.out.*-01; do
  n=${f##*answer.out.}; n=${n%-01}
  echo "$n $(awk '/^summary:/ { print $2; exit }' "$f")"
done | sort -n | awk '$2 > 1000000 { print $2 }' | tail -n "$counted_pages" |
  awk -v count="$counted_pages" -v songs="$kEntries" '
  { sum += $1; n++ } END { if (n == count) printf "%.0f", sum / n / songs; else print "-" }')
# The message pages are the dumps after the last playlist page's (which lands
# in the dump before the first message page), the warm-up skipped. The
# median, as now and then a timer's work on the player's thread lands in one
# answer's dump.
instructions_per_message=$(for f in "$tmp"/callgrind/answer.out.*-01; do
  n=${f##*answer.out.}; n=${n%-01}
  echo "$n $(awk '/^summary:/ { print $2; exit }' "$f")"
done | sort -n | awk '{ if ($2 > 1000000) { n = 0 } else { seen[++n] = $2 } }
  END { for (i = 2; i <= n; i++) print seen[i] }' | sort -n |
  awk -v count="$counted_messages" '{ v[++n] = $1 } END { if (n == count) print v[(n + 1) / 2]; else print "-" }')

cat <<EOF

Quelvar end-to-end benchmark: both servers on 127.0.0.1 in the same run, wrk -H 'Connection: close' and the bench's own client,
${seconds} s per run (2 client threads, 1 for a single connection), $pinning.
Each case ran $rounds times, the servers taking turns; the figures are the medians of the rounds
(the errors summed over them).
  ours   quelvar-player (one thread answers; tags are read ahead before the runs), plug-in folder on $(df --output=fstype "$pdir" | tail -n 1), serving
         GET $message_query (message page, $(stat -c %s "$www/message.html") B body) and
         GET $playlist_query ($kEntries songs, basic fields, $(stat -c %s "$www/playlist.xml") B body)
  nginx  $("$nginx_bin" -v 2>&1 | sed 's/^nginx version: //'), one worker, access_log off, sendfile, serving the same bodies
         byte for byte as static files; it adds its own headers (Server, Last-Modified,
         ETag, Accept-Ranges); both send Content-Length.
Ratios are ours / nginx: above 1 is better for requests/s, worse for p99 latency. B/answer
(headers and body, from wrk's rounded byte total) shows that whole answers arrived.
conn/answer is what each server accepted per answer (the kernel's count; 1.00 when no
connection is opened in vain). "conn/s" compares connections handled per second.
wrk also reads in 8 KiB pieces, which bounds how fast it takes nginx's large answers. The
second table drives both servers with the bench's own client, which opens one connection per
answer and reads in 64 KiB pieces (its latency runs from connect to close); the targets are
set for wrk's runs.

EOF
header() {
  row page conns "~B/answer o/n" "ours rq/s" "nginx rq/s" ratio "ours p99" "ngx p99" ratio errors "conn/answer" "conn/s" "target (rq/s ratio)"
  row "" "" "" "" "" "" ms ms "" o/n o/n ratio ""
}
echo "wrk:"
header
printf '%s\n' "${wrk_rows[@]}"
echo
echo "bench/close_client (one connection per answer, 64 KiB reads):"
header
printf '%s\n' "${own_rows[@]}"
cat <<EOF

Player resident memory (VmRSS): ${rss_start} kB at its first answer with $kEntries entries (tags being
read ahead), ${rss_warm} kB after the first playlist page (all tags read and cached), ${rss_end} kB
after all runs (peak ${hwm_end} kB).

Clients that never read: $stalled_connected of $stalled asked for GET $stalled_query
($stalled_bytes B) with a 4 KiB receive buffer and read nothing for ${stalled_seconds} s. Player resident
memory ${rss_before_stall} kB before, at most ${rss_stall_max} kB while they held on (answers held are capped at
64 MB), ${rss_after_stall} kB after; a reading client was answered ${served_during_stall} times meanwhile.

Instructions on the player's thread (callgrind, one player under valgrind, counted per answer
over $counted_pages playlist pages once its tags were read): ${instructions_per_song} per song for the $kEntries-entry
XML page with basic fields (target <= 700); ${instructions_per_message} per answer for GET $message_query
(the median of $counted_messages message pages asked one after another with wrk's headers; target <= 8000).

System calls per answer (strace -c on the serving process, wrk over one connection with
Connection: close, ${traced_seconds} s each), the message page:
  ours   ${syscalls_ours%% *} per answer; most: ${syscalls_ours#* }
  nginx  ${syscalls_nginx%% *} per answer; most: ${syscalls_nginx#* }

$kLargeEntries entries: the whole XML playlist page ($large_bytes B) one connection at a time,
${large_m[0]} answers/s against ${small_m[0]}/s for the $kEntries-entry page in the same run: it costs
${large_cost}x the $kEntries-entry page, $large_verdict. Resident memory of that player ${large_rest} kB at
rest (every tag read, no whole page built yet), peak ${large_peak} kB while answering: $((large_peak - large_rest)) kB above
rest, against a page of $((large_bytes / 1024)) kB, $(awk -v p=$((large_peak - large_rest)) -v b=$((large_bytes / 1024)) \
  'BEGIN { print (p <= b ? "met" : "MISSED") " (at most the page)" }').
EOF

# Then another player's web interface beside ours, when VLC can be had; it
# never fails the bench (bench/vlc.sh). Its status is read after it, not in
# a condition, inside which -e would be off.
set +e
(set -e; source "$root/bench/vlc.sh")
(($? == 0)) || echo "bench: the comparison with VLC's web interface stopped early; skipped" >&2
set -e
