#!/usr/bin/env python3
"""Measured run of the real window under a virtual display (run by measure_app.sh inside
xvfb-run): start to the first frame on screen, memory, CPU and wake-ups while playing and
while still, growth over a minute of play; the same for the desktop solitaire peer (Aisleriot,
`sol`, its Triple Peaks game) when it is installed, with the ratios from this very run.

Every run gets private temporary data folders (and HOME for the peer). Start times are
medians of RUNS paired runs (the two programs alternate); CPU is process CPU time.

A build without the in-game bench player (older ones) is played the way the peer is: X taps
in turn at its cards' and bank's places, read once from its own driver (`--player taps` forces
that on any build, for like-for-like play figures).

usage: measure_app.py RANKFALL [--runs N] [--idle S] [--play S] [--peer PATH|none] [--player game|taps]
                      [--audio disk|dummy] [--json FILE]
"""
import argparse, ctypes, ctypes.util, json, os, shutil, signal, statistics, subprocess, sys, tempfile, time

# ---- X11 through ctypes (no extra packages) -------------------------------------------------

X = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
try:
    XT = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
except OSError:
    XT = None


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
X.XGetImage.restype = ctypes.POINTER(XImage)
X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
X.XFree.argtypes = [ctypes.c_void_p]
X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XSetErrorHandler.argtypes = [ctypes.c_void_p]
if XT:
    XT.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    XT.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
X.XFlush.argtypes = [ctypes.c_void_p]

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
DPY = X.XOpenDisplay(None)
if not DPY:
    sys.exit("measure_app.py: no X display (run it through measure_app.sh)")
X.XSetErrorHandler(ERROR_HANDLER)  # a window that goes away mid-query is no error here
ROOT = X.XDefaultRootWindow(DPY)
ZPIXMAP, ALL_PLANES = 2, 0xFFFFFFFF


def top_windows():
    """Mapped children of the root (there is no window manager), largest first."""
    r, p, kids, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not X.XQueryTree(DPY, ROOT, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)):
        return []
    out = []
    for i in range(n.value):
        a = XWindowAttributes()
        if X.XGetWindowAttributes(DPY, kids[i], ctypes.byref(a)) and a.map_state == 2 and a.width > 100:
            out.append((a.width * a.height, kids[i], a.x, a.y, a.width, a.height))
    if kids:
        X.XFree(kids)
    return sorted(out, reverse=True)


def grab(win, w, h):
    img = X.XGetImage(DPY, win, 0, 0, w, h, ALL_PLANES, ZPIXMAP)
    if not img:
        return None
    data = ctypes.string_at(img.contents.data, img.contents.bytes_per_line * img.contents.height)
    img.contents.destroy_image(ctypes.cast(img, ctypes.c_void_p))
    return data


def first_frame(proc, timeout=20.0):
    """Seconds from spawn to the first window that shows more than one colour, and to the
    last change of its picture within the next second (everything dealt and drawn)."""
    t0 = proc.started
    shown = None
    last_change, last = None, None
    while time.perf_counter() - t0 < timeout and proc.poll() is None:
        wins = top_windows()
        if wins:
            _, win, _, _, w, h = wins[0]
            pic = grab(win, w, h)
            now = time.perf_counter() - t0
            if pic:
                if shown is None and pic.count(pic[:4]) * 4 != len(pic):
                    shown = now
                    last_change, last = now, pic
                elif shown is not None and pic != last:
                    last_change, last = now, pic
            if shown is not None and now - shown > 1.0:
                break
        time.sleep(0.002)
    return shown, last_change


def click(x, y):
    if not XT:
        return
    XT.XTestFakeMotionEvent(DPY, -1, x, y, 0)
    XT.XTestFakeButtonEvent(DPY, 1, 1, 0)
    XT.XTestFakeButtonEvent(DPY, 1, 0, 40)
    X.XFlush(DPY)


# ---- /proc readings -------------------------------------------------------------------------

def cpu_seconds(pid):
    """User + system CPU of the whole process, threads that ended included (clock ticks)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sched(pid):
    """{thread: (ns on a CPU, times scheduled in)}: finer than clock ticks."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                a, _, c = f.read().split()
            out[tid] = (int(a), int(c))
        except (OSError, ValueError):
            pass
    return out


def sched_delta(before, after):
    """CPU seconds and wake-ups of the threads alive at both readings, plus the new ones."""
    run = slices = 0
    for tid, (a, c) in after.items():
        a0, c0 = before.get(tid, (0, 0))
        run += a - a0
        slices += c - c0
    return run / 1e9, slices


def memory(pid):
    m = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            k, _, v = line.partition(":")
            if v.strip().endswith("kB"):
                m[k.strip()] = int(v.split()[0])
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("Threads:"):
                m["Threads"] = int(line.split()[1])
            if line.startswith("RssAnon:") or line.startswith("RssFile:"):
                m[line.split(":")[0]] = int(line.split()[1])
    return {"rss": m.get("Rss", 0) / 1024, "pss": m.get("Pss", 0) / 1024, "anon": m.get("RssAnon", 0) / 1024,
            "file": m.get("RssFile", 0) / 1024, "threads": m.get("Threads", 0)}


def thread_ticks(pid):
    """{thread: user + system CPU seconds} in clock ticks, as the process total counts them."""
    out = {}
    tick = os.sysconf("SC_CLK_TCK")
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            out[tid] = (int(fields[11]) + int(fields[12])) / tick
        except (OSError, ValueError, IndexError):
            pass
    return out


def idle(pid, seconds):
    """CPU % of one core and wake-ups per second over `seconds` of nothing happening.

    The threads' own run times are exact; the process's clock-tick total (10 ms steps, 0.1 %
    of a 10 s window) is used instead only when a thread ended meanwhile, whose time the
    per-thread figures cannot see."""
    c0, s0, k0, t0 = cpu_seconds(pid), sched(pid), thread_ticks(pid), time.perf_counter()
    time.sleep(seconds)
    c1, s1, k1, t1 = cpu_seconds(pid), sched(pid), thread_ticks(pid), time.perf_counter()
    span = t1 - t0
    run, wakeups = sched_delta(s0, s1)
    alive = sum(v - k0.get(tid, 0.0) for tid, v in k1.items())
    vanished = set(k0) - set(k1)
    tick = 1.0 / os.sysconf("SC_CLK_TCK")
    cpu = max(run, c1 - c0) if vanished or (c1 - c0) - alive >= 2 * tick else run
    return {"cpu": cpu / span * 100, "wakeups": wakeups / span}


# ---- the two programs -----------------------------------------------------------------------

class App:
    def __init__(self, name):
        self.name = name
        self.dirs = []

    def fresh_dir(self):
        d = tempfile.mkdtemp(prefix="rf-measure-")
        self.dirs.append(d)
        return d

    def cleanup(self):
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)


SIZE = (540, 864)


class Rankfall(App):
    def __init__(self, binary, player="game", audio="disk"):
        super().__init__("Rankfall")
        self.binary = binary
        self.audio = audio
        self.warm = self.fresh_dir()
        with open(binary, "rb") as f:
            has_player = b"RANKFALL_BENCH_PLAY" in f.read()
        self.taps_only = player == "taps" or not has_player
        self.places = []
        self.taps = 0

    def spawn(self, data, table=False, play=False):
        env = dict(os.environ, RANKFALL_STARTUP_REPORT="1", SDL_AUDIODRIVER=self.audio)
        if self.audio == "disk":
            env["SDL_DISKAUDIOFILE"] = "/dev/null"
        if play:
            env["RANKFALL_BENCH_PLAY"] = "1"
        args = [self.binary, "--data-dir", data, "--size", "%dx%d" % SIZE, "--seed", "7", "--no-ads"]
        if table:
            args += ["--level", "6"]  # no lesson on it: a still table is still
        p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        p.started = time.perf_counter()
        return p

    def start_play(self, p):
        if not self.taps_only:
            p.send_signal(signal.SIGUSR1)

    def stop_play(self, p):
        self.start_play(p)  # the second signal stops the in-game player

    def read_places(self, data):
        """Screen places of the table's cards and of the bank, from the driver at the window's
        size on a copy of the player's folder."""
        copy = self.fresh_dir()
        shutil.copytree(data, copy, dirs_exist_ok=True)
        lines = [{"cmd": "advance", "seconds": 8}, {"cmd": "state"}, {"cmd": "tree"}, {"cmd": "quit"}]
        out = subprocess.run([self.binary, "--headless", "--data-dir", copy, "--no-ads", "--seed", "7", "--level", "6",
                              "--size", "%dx%d" % SIZE], input="".join(json.dumps(l) + "\n" for l in lines), text=True,
                             capture_output=True, check=False).stdout.splitlines()
        replies = [json.loads(l) for l in out if l.startswith("{")]
        canvas = replies[1]["canvas"]
        sx, sy = SIZE[0] / canvas["w"], SIZE[1] / canvas["h"]
        cards, bank = [], None
        for n in replies[2]["nodes"]:
            r, path = n["rect"], n["path"]
            centre = (int((r["x"] + r["w"] / 2 + canvas["w"] / 2) * sx), int((canvas["h"] / 2 - r["y"] - r["h"] / 2) * sy))
            if "/Board/" in path and path.rsplit("/", 1)[-1].startswith("Card"):
                cards.append(centre)
            elif path.endswith("/Bank/BankSlot"):
                bank = centre
        self.places = [(bank, cards)] if bank and cards else []

    def tap(self):
        # The bank every third tap, else the cards in turn (one that can't go does nothing).
        wins = top_windows()
        if wins and self.places:
            _, _, x, y, _, _ = wins[0]
            bank, cards = self.places[0]
            px, py = bank if self.taps % 3 == 0 else cards[self.taps % len(cards)]
            click(x + px, y + py)
            self.taps += 1

    def prepare(self, data):
        """A player past the lessons who answered the consent question long ago, so that play
        is play (the peer has neither)."""
        keys = {"tutorial_" + l: 1 for l in ("MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP", "EVENT_NO_ACTION")}
        keys.update({"FirstInstall": 1, "TumblequillUserAcceptGDPR": 1})
        lines = [{"cmd": "advance", "seconds": 1.5}] + [{"cmd": "prefs.set", "key": k, "value": v} for k, v in keys.items()]
        lines.append({"cmd": "quit"})
        subprocess.run([self.binary, "--headless", "--data-dir", data, "--no-ads"], input="".join(json.dumps(l) + "\n" for l in lines),
                       text=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

    def report(self, p):
        lines = [l for l in (p.stderr.read() or "").splitlines() if l.startswith(("startup", "bench"))]
        return lines


class Aisleriot(App):
    def __init__(self, binary):
        super().__init__("Aisleriot")
        self.binary = binary
        self.warm = self.fresh_dir()

    def spawn(self, home, table=True, play=False):
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local",
                   XDG_CACHE_HOME=home + "/.cache", NO_AT_BRIDGE="1")
        p = subprocess.Popen([self.binary, "--variation", "triple-peaks"], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        p.started = time.perf_counter()
        return p

    def start_play(self, p):
        pass

    def stop_play(self, p):
        pass

    def prepare(self, home):
        pass

    taps = 0

    def tap(self):
        # At its default size: the stock every third tap, else the open cards of the bottom
        # row in turn (a card that can't go does nothing, as in any game).
        wins = top_windows()
        if wins:
            _, _, x, y, w, h = wins[0]
            if self.taps % 3 == 0:
                click(x + 35, y + 145)
            else:
                click(x + 72 + int(72.7 * (self.taps % 10)), y + 465)
            self.taps += 1

    def report(self, p):
        return []


def stop(p):
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def start_once(app, data):
    p = app.spawn(data)
    shown, settled = first_frame(p)
    stop(p)
    return shown, settled, app.report(p)


def long_run(app, args):
    """Resident 4 s after start; still on the first screen; then the table still, playing,
    and the resident growth over the minute of play."""
    out = {}
    data = app.fresh_dir()
    app.prepare(data)
    tapping = isinstance(app, Aisleriot) or app.taps_only
    if isinstance(app, Rankfall) and app.taps_only:
        app.read_places(data)
    if isinstance(app, Rankfall):
        p = app.spawn(data)  # home
        first_frame(p)
        time.sleep(max(0.0, 4.0 - (time.perf_counter() - p.started)))
        out["mem4"] = memory(p.pid)
        time.sleep(1.0)
        out["home"] = idle(p.pid, args.idle)
        stop(p)
    p = app.spawn(data, table=True, play=True)
    first_frame(p)
    if not isinstance(app, Rankfall):
        time.sleep(max(0.0, 4.0 - (time.perf_counter() - p.started)))
        out["mem4"] = memory(p.pid)
    time.sleep(max(0.0, 8.0 - (time.perf_counter() - p.started)))  # the deal is over
    out["table"] = idle(p.pid, args.idle)
    before = memory(p.pid)
    app.start_play(p)
    c0, t0 = cpu_seconds(p.pid), time.perf_counter()
    while time.perf_counter() - t0 < args.play:
        if tapping:
            app.tap()
        time.sleep(0.45)
    c1, t1 = cpu_seconds(p.pid), time.perf_counter()
    out["play"] = (c1 - c0) / (t1 - t0) * 100
    app.stop_play(p)
    time.sleep(2.0)
    after = memory(p.pid)
    out["growth"] = after["rss"] - before["rss"]
    out["after_play"] = after
    stop(p)
    rep = app.report(p)
    out["played"] = [l for l in rep if l.startswith("bench")]
    return out


def median(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("rankfall")
    ap.add_argument("--runs", type=int, default=int(os.environ.get("RUNS", "15")))
    ap.add_argument("--idle", type=float, default=10.0)
    ap.add_argument("--play", type=float, default=60.0)
    ap.add_argument("--peer", default=os.environ.get("PEER", ""))
    ap.add_argument("--player", choices=("game", "taps"), default=os.environ.get("PLAYER", "game"))
    ap.add_argument("--json", default="")
    # Sound goes to SDL's disk driver, written to /dev/null: like a desktop's sound server it
    # opens several devices and waits out each buffer. The dummy driver opens one device only,
    # so the game falls back to mixing music and effects on one short-buffer device there.
    ap.add_argument("--audio", choices=("dummy", "disk"), default=os.environ.get("AUDIO", "disk"))
    args = ap.parse_args()

    apps = [Rankfall(args.rankfall, args.player, args.audio)]
    peer = args.peer or shutil.which("sol") or ("/usr/games/sol" if os.path.exists("/usr/games/sol") else "")
    if peer and peer != "none":
        apps.append(Aisleriot(peer))
    try:
        res = {a.name: {"warm": [], "fresh": [], "settled": [], "phases": []} for a in apps}
        for a in apps:  # the warm folders get their first start (a sound cache, settings)
            start_once(a, a.warm)
        for i in range(args.runs):
            for a in apps:
                s, settled, rep = start_once(a, a.warm)
                res[a.name]["warm"].append(s)
                res[a.name]["settled"].append(settled)
                res[a.name]["phases"].append(rep)
                s, _, rep = start_once(a, a.fresh_dir())
                res[a.name]["fresh"].append(s)
                res[a.name]["fresh_phases"] = rep
        for a in apps:
            res[a.name]["long"] = long_run(a, args)
        print_table(res, apps, args)
        if args.json:
            with open(args.json, "w") as f:
                json.dump(res, f, indent=1, default=str)
    finally:
        for a in apps:
            a.cleanup()


def print_table(res, apps, args):
    def ms(v):
        return "—" if v is None else "%.0f ms" % (v * 1000)

    r = res["Rankfall"]
    p = res.get("Aisleriot")
    rows = []

    def row(label, key, fmt, lower=True):
        a = key(r)
        b = key(p) if p else None
        ratio = "%.2f" % (a / b) if (a is not None and b not in (None, 0)) else ""
        rows.append((label, fmt(a), fmt(b) if p else "not installed", ratio))

    row("start to first frame, warm data folder", lambda x: median(x["warm"]), ms)
    row("start to first frame, fresh data folder", lambda x: median(x["fresh"]), ms)
    row("start to a settled picture, warm", lambda x: median(x["settled"]), ms)
    mb = lambda v: "—" if v is None else "%.1f MB" % v
    row("resident 4 s after start (RSS)", lambda x: x["long"]["mem4"]["rss"], mb)
    row("  PSS", lambda x: x["long"]["mem4"]["pss"], mb)
    row("  anonymous / file-backed", lambda x: x["long"]["mem4"]["anon"], mb)
    rows[-1] = (rows[-1][0], "%.1f / %.1f MB" % (r["long"]["mem4"]["anon"], r["long"]["mem4"]["file"]),
                ("%.1f / %.1f MB" % (p["long"]["mem4"]["anon"], p["long"]["mem4"]["file"])) if p else "", "")
    row("  threads", lambda x: x["long"]["mem4"]["threads"], lambda v: "—" if v is None else "%d" % v)
    row("resident after %d s of play" % args.play, lambda x: x["long"]["after_play"]["rss"], mb)
    row("  growth over the play", lambda x: x["long"]["growth"], lambda v: "—" if v is None else "%+.1f MB" % v)
    pct = lambda v: "—" if v is None else "%.2f %%" % v
    row("CPU while playing (a tap every 0.45 s%s)" % (", X taps in turn" if apps[0].taps_only else ""), lambda x: x["long"]["play"], pct)
    row("CPU, still on the table", lambda x: x["long"]["table"]["cpu"], pct)
    row("  wake-ups per second", lambda x: x["long"]["table"]["wakeups"], lambda v: "—" if v is None else "%.1f" % v)
    row("CPU, still on home", lambda x: x["long"]["home"]["cpu"] if "home" in x["long"] else None, pct)
    row("  wake-ups per second", lambda x: x["long"]["home"]["wakeups"] if "home" in x["long"] else None,
        lambda v: "—" if v is None else "%.1f" % v)
    w = max(len(x[0]) for x in rows)
    print("\n| metric | Rankfall | Aisleriot | ratio |\n|---|---|---|---|")
    for label, a, b, ratio in rows:
        print("| %s | %s | %s | %s |" % (label, a, b, ratio))
    print("\nmedians of %d paired starts; load average %s; Rankfall's sound on SDL's %s driver"
          % (args.runs, open("/proc/loadavg").read().split()[0], args.audio))
    phases = [[l for l in x if l.startswith("startup")] for x in r["phases"] if x]
    if phases:
        print("Rankfall, a warm start:", " / ".join(phases[len(phases) // 2]))
    if r.get("fresh_phases"):
        print("Rankfall, a fresh start:", " / ".join(r["fresh_phases"]))
    for line in r["long"].get("played", []):
        print("Rankfall play:", line)


if __name__ == "__main__":
    main()
