# Shell pieces the bench scripts share; sourced, not run.
#
# stop_pid PID SIGNAL
#   Stops a process the script started: SIGNAL, a grace of five seconds,
#   then KILL; waits for it. Nothing when PID is empty or already gone.
# shellcheck shell=bash

stop_pid() {
  local pid=$1 signal=$2
  if [[ -z "$pid" ]] || ! kill -0 "$pid" 2>/dev/null; then return 0; fi
  kill "-$signal" "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
}
