"""What the screen tours share: one `rankfall --headless` process driven a JSON line a
command, and the command line of sizes they are run over."""
import json
import os
import subprocess


def run_sizes(argv, default_sizes, doc, tour):
    """`BINARY OUT [SIZES...]`: `tour(binary, out, size_arg)` for each size (the defaults
    when none is given), printing "done SIZE" after each; the usage when too short."""
    if len(argv) < 2:
        print(doc)
        return 2
    binary, out = argv[0], argv[1]
    os.makedirs(out, exist_ok=True)
    for size_arg in argv[2:] or default_sizes:
        tour(binary, out, size_arg)
        print("done", size_arg)
    return 0


class Driver:
    def __init__(self, binary, args, safe_area=None):
        """Starts the game with the command line `args`; `safe_area` (x, y, w, h in pixels)
        gives its screen a notch before the first frame is looked at."""
        self.p = subprocess.Popen([binary, "--headless"] + args, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if safe_area:
            self.send(cmd="safearea", **safe_area)

    def send(self, **cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        reply = json.loads(self.p.stdout.readline())
        if not reply.get("ok"):
            raise RuntimeError(f"{cmd}: {reply}")
        return reply

    def close(self):
        try:
            self.send(cmd="quit")
        except Exception:
            pass
        self.p.wait(timeout=10)

    def game(self):
        return self.send(cmd="state")["game"]

    def advance(self, seconds):
        self.send(cmd="advance", seconds=seconds)

    def tap(self, node, wait=0.2):
        """A tap that must land on a button, then `wait` seconds."""
        r = self.send(cmd="tap", node=node)
        if r.get("clicked") is None:
            raise RuntimeError(f"tap on {node} clicked nothing (hit {r.get('hit')})")
        self.advance(wait)
        return r

    def path(self, name):
        return self.send(cmd="find", name=name)["path"]

    def sprite(self, path):
        for n in self.send(cmd="tree")["nodes"]:
            if n["path"] == path:
                return n["sprite"]
        return None
