#!/usr/bin/env python3
# usage: bench/measure_headless_start.py build/release/rankfall
# Cold start of the headless game with a full 100-level progress store: spawn -> first reply.
import json, subprocess, time, shutil, statistics, sys, tempfile
bin = sys.argv[1]
data = tempfile.mkdtemp(prefix='rf-bench-')  # private: parallel runs must not share a store
def run(cmds, extra=()):
    p = subprocess.Popen([bin, '--headless', '--data-dir', data, '--seed', '1', *extra], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    t0 = time.perf_counter()
    p.stdin.write(json.dumps({"cmd": "log"}) + "\n"); p.stdin.flush()
    p.stdout.readline()
    first = time.perf_counter() - t0
    for c in cmds:
        p.stdin.write(json.dumps(c) + "\n"); p.stdin.flush(); p.stdout.readline()
    p.stdin.close(); p.wait()
    return first
# Seed the store, then fill it: every level won with three stars.
run([])
user = ''.join('*' + ''.join('+1-3-%d' % (5000 + m * 20 + j) for j in range(20)) for m in range(5))
cmds = [{"cmd": "prefs.set", "key": "USER_DATA", "value": user}, {"cmd": "prefs.set", "key": "LevelMax", "value": 99},
        {"cmd": "prefs.set", "key": "last_level_play", "value": 99}]
for n in range(100):
    cmds += [{"cmd": "prefs.set", "key": "status_level_%d" % n, "value": 3},
             {"cmd": "prefs.set", "key": "star_count_level_%d" % n, "value": 3},
             {"cmd": "prefs.set", "key": "best_time_level_%d1" % n, "value": 60 + n}]
run(cmds)
times = [run([]) for _ in range(15)]
print("first reply after spawn, ms: median %.1f, min %.1f, max %.1f over %d runs" %
      (statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000, len(times)))
shutil.rmtree(data, ignore_errors=True)
