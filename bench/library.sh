#!/usr/bin/env bash
# The music library's benchmark, printed, never asserted. It makes a library
# of short tagged FLAC and Ogg files (kept for the next run), then in one run:
#
#   - quelvar's library (bench/library_bench): the first scan into a fresh
#     database and its rate, the rescan with nothing changed, the search
#     time as letters are typed (p50, p99 against the queries' budget), the
#     browse queries, the database's size and the resident memory;
#   - mpd on the same files: `mpd --no-daemon` with its configuration and
#     database in a scratch folder, bound to 127.0.0.1 on a free port, timed
#     through `mpc update --wait`, first and again with nothing changed;
#
# and the ratios of the two. It takes minutes at the default size, so it is
# no part of `make bench`.
#
#   bench/library.sh [COUNT]     COUNT files, 100000 by default
#
#   BUILD              the build folder (build/release)
#   LIBRARY_BENCH_DIR  where the generated files are kept ($BUILD/library-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-100000}
build=${BUILD:-build/release}
bench_bin=$build/bench/library_bench
die() { echo "library bench: $*" >&2; exit 1; }
[[ "$count" =~ ^[0-9]+$ ]] && ((count > 0)) || die "COUNT must be a positive number"
[[ -x "$bench_bin" ]] || die "$bench_bin is not built: cmake --build $build"
for tool in mpd mpc; do
  command -v "$tool" >/dev/null || die "needs $tool: scripts/install-deps.sh --bench"
done

store=${LIBRARY_BENCH_DIR:-$build/library-bench}
music=$(realpath -m "$store/music-$count")
if [[ ! -f "$music/.complete" ]]; then
  rm -rf "$music"
  echo "making $count tagged files in $music"
  "$bench_bin" make "$music" "$count"
  touch "$music/.complete"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-library-bench-XXXXXX")
mpd_pid=
cleanup() {
  if [[ -n "$mpd_pid" ]] && kill -0 "$mpd_pid" 2>/dev/null; then
    kill "$mpd_pid"
    wait "$mpd_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM

# Both read the files from the page cache: read every one once first.
find "$music" -type f -print0 | xargs -0 cat >/dev/null

echo "== quelvar library, $count files"
"$bench_bin" run "$music" "$scratch/library.db" | tee "$scratch/quelvar.txt"
value() { awk -v key="$1" '$1 == key { print $2 }' "$scratch/quelvar.txt"; }

# A port nobody on 127.0.0.1 answers on now, outside the range the system
# hands out to outgoing connections.
read -r ephemeral_low ephemeral_high </proc/sys/net/ipv4/ip_local_port_range
if ((ephemeral_low > 11000)); then
  port_low=10000 port_high=$((ephemeral_low - 1))
else
  port_low=$((ephemeral_high + 1)) port_high=65535
fi
port=
for _ in $(seq 100); do
  candidate=$((port_low + RANDOM % (port_high - port_low + 1)))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[[ -n "$port" ]] || die "no free port found"

cat >"$scratch/mpd.conf" <<CONF
music_directory "$music"
db_file "$scratch/mpd.db"
log_file "$scratch/mpd.log"
state_file "$scratch/mpd.state"
bind_to_address "127.0.0.1"
port "$port"
auto_update "no"
zeroconf_enabled "no"
audio_output {
  type "null"
  name "silent"
}
CONF
mpd --no-daemon "$scratch/mpd.conf" >"$scratch/mpd.out" 2>&1 &
mpd_pid=$!
for _ in $(seq 100); do
  mpc -q -h 127.0.0.1 -p "$port" status >/dev/null 2>&1 && break
  kill -0 "$mpd_pid" 2>/dev/null || die "mpd did not start: $(cat "$scratch/mpd.out")"
  sleep 0.1
done
mpc_timed() {
  local start end
  start=$(date +%s.%N)
  timeout 1800 mpc -q -h 127.0.0.1 -p "$port" --wait update >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
echo "== mpd $(mpd --version | head -1 | awk '{print $NF}' | tr -d '()'), the same files"
mpd_first=$(mpc_timed)
mpd_songs=$(mpc -h 127.0.0.1 -p "$port" stats | awk '/^Songs:/ { print $2 }')
mpd_rescan=$(mpc_timed)
mpd_rate=$(echo "$mpd_songs / $mpd_first" | bc -l)
printf '%-28s %s\n' tracks "$mpd_songs"
printf '%-28s %.3f s\n' first_scan "$mpd_first"
printf '%-28s %.3f files/s\n' first_scan_rate "$mpd_rate"
printf '%-28s %.3f s\n' rescan_unchanged "$mpd_rescan"
printf '%-28s %.3f MB\n' database_size "$(echo "$(stat -c %s "$scratch/mpd.db") / 1048576" | bc -l)"
printf '%-28s %.3f MB\n' rss "$(echo "$(awk '/^VmRSS:/ { print $2 }' /proc/$mpd_pid/status) / 1024" | bc -l)"

echo "== ratios (quelvar / mpd)"
printf '%-28s %.2f (higher is faster)\n' first_scan_rate "$(echo "$(value first_scan_rate) / $mpd_rate" | bc -l)"
printf '%-28s %.2f (lower is faster)\n' rescan_unchanged "$(echo "$(value rescan_unchanged) / $mpd_rescan" | bc -l)"
