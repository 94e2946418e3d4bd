#!/usr/bin/env bash
# Opens the real window under a virtual display, lets it run, then asks it to close the way
# a desktop would (SIGTERM becomes a quit event). It must still be running after two
# seconds and then exit cleanly.
set -u
bin="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log="$data/stderr.txt"
# The display and sound stacks keep a few allocations to process exit; our own code's leaks
# are caught by the headless runs, which go through the same game code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$0" --data-dir "$1" --size 360x576 2>"$2" &
  pid=$!
  sleep 2
  if ! kill -0 $pid 2>/dev/null; then wait $pid; echo "window exited early with $?"; exit 1; fi
  kill -TERM $pid
  wait $pid
' "$bin" "$data" "$log"
rc=$?
if [ $rc -ne 0 ]; then
  echo "window test failed (rc=$rc); stderr:"; cat "$log"; exit 1
fi
if grep -q "^rankfall:" "$log"; then echo "errors on stderr:"; cat "$log"; exit 1; fi
# Without a sound card the game says so in one line, not with the sound library's page.
if grep -q "^ALSA lib" "$log"; then echo "sound library noise on stderr:"; cat "$log"; exit 1; fi
echo "window ran and closed cleanly"
