#!/usr/bin/env python3
"""Screen tour: drives `rankfall --headless` through every screen at a few screen sizes
and writes one PNG per screen and size, to look at the layouts side by side.

    python3 tools/screens/tour.py build/release/rankfall /tmp/tour [390x844 1280x800r ...]

A size ending in "r" allows rotation (landscape layouts on a wide screen); one ending in
"n" gives the screen a notch and a home bar (a safe area 5.5 % short at the top and 4 % at
the bottom, or at the sides when wider than tall). Shots:
consent, loading, home, settings, map, table-deal, table-mid, hint, win, lose, interstitial (names prefixed
with the size). The win shot is a greedy game on level 9, the lose shot one on level 91
(a few seeds are tried for each).
"""
import os
import shutil
import sys
import tempfile

from driver import Driver, run_sizes

DEFAULT_SIZES = ["390x844", "1170x2532n", "540x864", "768x1024", "1280x800r", "1920x1080", "1920x1080r"]


class TourDriver(Driver):
    def table(self):
        return self.send(cmd="state")["game"]["table"]

    def one_move(self):
        t = self.table()
        near = lambda a, b: abs(a - b) in (1, 12)
        for c in t["cards"]:
            if not c["removed"] and c["clickable"] and near(c["rank"], t["wasteRank"]):
                self.send(cmd="tap", node=c["path"] + "/Face")
                self.send(cmd="advance", seconds=1.1)
                return
        self.send(cmd="tap", node=self.path("DrawBtn"))
        self.send(cmd="advance", seconds=0.4)


def prepare(data, binary, size, rotate, notch_area, shot):
    """A data folder past the loading screen, the consent question (shot as it asks) and the
    map lesson, with the hint control on and, when asked, rotation allowed."""
    d = TourDriver(binary, ["--data-dir", data, "--size", size], notch_area)
    d.send(cmd="advance", seconds=1.8)
    shot(d, "consent")
    d.send(cmd="tap", node="Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn")
    d.send(cmd="advance", seconds=0.5)
    d.send(cmd="prefs.set", key="tutorial_MAP", value=1)
    # The hint lesson shown once and never closed: the hint control shows, the lesson does
    # not come again, and hints stay free.
    d.send(cmd="prefs.set", key="tutorial_EVENT_NO_ACTION", value=0)
    d.send(cmd="prefs.set", key="tutorial_stage_EVENT_NO_ACTION", value=1)
    if rotate:
        d.send(cmd="prefs.set", key="ORIENT_MODE", value=0)
    d.close()


def tour(binary, out, size_arg):
    rotate = "r" in size_arg
    notch = "n" in size_arg
    size = size_arg.rstrip("rn")
    w, h = (int(v) for v in size.split("x"))
    if w < h:
        safe = {"x": 0, "y": round(h * 0.04), "w": w, "h": h - round(h * 0.04) - round(h * 0.055)}
    else:
        safe = {"x": round(w * 0.055), "y": round(h * 0.04), "w": w - 2 * round(w * 0.055), "h": h - round(h * 0.04)}
    shot = lambda d, name: d.send(cmd="screenshot", path=os.path.join(out, f"{size_arg}-{name}.png"))
    data = tempfile.mkdtemp(prefix="rankfall-tour-")
    try:
        prepare(data, binary, size, rotate, notch and safe, shot)
        d = TourDriver(binary, ["--data-dir", data, "--size", size, "--seed", "1"], notch and safe)
        d.send(cmd="advance", seconds=0.4)
        shot(d, "loading")
        d.send(cmd="advance", seconds=2.5)
        shot(d, "home")
        d.send(cmd="tap", node="Canvas/Home/SafeArea/TitleBlock/SettingsBtn")
        d.send(cmd="advance", seconds=0.5)
        shot(d, "settings")
        d.send(cmd="key", key="back")
        d.send(cmd="advance", seconds=0.5)
        d.send(cmd="tap", node="Canvas/Home/SafeArea/LeftBlock/MapBtn")
        d.send(cmd="advance", seconds=1)
        shot(d, "map")
        d.close()

        got = set()
        for seed in range(1, 12):
            if {"win", "lose"} <= got:
                break
            # A greedy player wins the early boards every time; once won, a late board loses.
            level = "90" if "win" in got else "8"
            d = TourDriver(binary, ["--data-dir", data, "--size", size, "--seed", str(seed), "--level", level],
                           notch and safe)
            d.send(cmd="advance", seconds=6)
            if seed == 1:
                shot(d, "table-deal")
            for _ in range(6):
                d.one_move()
            if seed == 1:
                shot(d, "table-mid")
                d.send(cmd="tap", node="Canvas/PlayGame/BottomBar/btnHint")
                d.send(cmd="advance", seconds=0.5)
                shot(d, "hint")
                d.send(cmd="advance", seconds=4)
            for _ in range(300):
                if d.table()["isEndGame"]:
                    break
                d.one_move()
            d.send(cmd="advance", seconds=1.5)
            t = d.table()
            outcome = "win" if t["isWin"] else "lose"
            if outcome not in got:
                shot(d, outcome)
                got.add(outcome)
                if outcome == "win":
                    d.send(cmd="tap", node="Canvas/PopupWin/Panel/btnNext")
                    d.send(cmd="advance", seconds=0.5)
                    if d.send(cmd="state")["game"]["ads"]["showing"] != "none":
                        shot(d, "interstitial")
            d.close()
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    return run_sizes(sys.argv[1:], DEFAULT_SIZES, __doc__, tour)


if __name__ == "__main__":
    sys.exit(main())
