#!/usr/bin/env bash
# Measured run of the real window under a virtual display, side by side with the desktop
# solitaire peer when it is installed (bench/measure_app.py says what is measured).
# usage: bench/measure_app.sh [path/to/rankfall] [measure_app.py options, e.g. --runs 5]
# Environment: RUNS (paired starts, default 15), PEER (path of the peer, or "none").
set -eu
bin="${1:-build/release/rankfall}"
shift || true
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1024x1400x24" python3 "$here/measure_app.py" "$bin" "$@"
