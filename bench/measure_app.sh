#!/usr/bin/env bash
# Measured run of the real window under a virtual display: time to the first frame drawn,
# resident memory, and CPU while the game sits idle on the table.
# usage: [RANKFALL_ARGS="--level 2"] bench/measure_app.sh [path/to/rankfall] [idle-seconds]
set -eu
bin="${1:-build/release/rankfall}"
idle="${2:-10}"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
xvfb-run -a -s "-screen 0 1024x1400x24" bash -c '
  bin=$0; data=$1; idle=$2
  export RANKFALL_STARTUP_REPORT=1 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-}
  # A first start renders the sounds into the data folder; the measured one reads them.
  "$bin" --data-dir "$data" --size 540x864 2>"$data/cold.txt" &
  sleep 3; kill -TERM $!; wait $! || true
  grep "^startup:" "$data/cold.txt" | sed "s/^startup:/first start ever:/" || true
  "$bin" --data-dir "$data" --size 540x864 ${RANKFALL_ARGS:-} 2>"$data/err.txt" &
  pid=$!
  sleep 8   # the deal animation and the first draw are over
  t0=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  sleep "$idle"
  t1=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  rss=$(awk "/VmRSS/{print \$2}" /proc/$pid/status)
  hz=$(getconf CLK_TCK)
  kill -TERM $pid; wait $pid || true
  grep "^startup:" "$data/err.txt" || echo "no startup report"
  echo "resident after the deal: $rss kB"
  awk -v a=$t0 -v b=$t1 -v s=$idle -v hz=$hz "BEGIN{printf \"idle CPU: %.2f %% of one core over %d s\n\", (b-a)/hz/s*100, s}"
' "$bin" "$data" "$idle"
