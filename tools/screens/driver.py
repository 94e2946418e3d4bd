"""One `rankfall --headless` process, driven a JSON line a command, as the screen tours
use it."""
import json
import subprocess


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
