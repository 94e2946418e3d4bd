#!/usr/bin/env python3
"""Daily challenge tour: drives `rankfall --headless --date DATE` through the calendar as a
player would and writes one PNG per step and size:

    python3 tools/screens/daily_tour.py build/release/rankfall /tmp/daily [390x844 1280x800r ...]

Steps: open the calendar from home (calendar), play today's board and win it by tapping
the cards and the bank along the line the solver proved for the day (table, result), Menu
back to the calendar with the day ticked (ticked), the cup-info popup (cups), the previous
month (previous) and the trophy room (trophy). Options: --date YYYY-MM-DD (2027-02-28).
A size ending in "r" allows rotation (landscape layouts on a wide screen). Each step's state
is checked on the way; a step that does not show what it should stops the tour with an error.
"""
import os
import shutil
import sys
import tempfile

from driver import Driver, run_sizes

DEFAULT_SIZES = ["390x844", "1280x800r"]
DAILY = "Canvas/Daily"


def expect(cond, what):
    if not cond:
        raise RuntimeError("daily tour: " + what)


def play_line(d):
    """Plays the day's board along its proven line: the first step is the deal's own draw."""
    g = d.game()
    line = g["daily"]["deal"]["line"]
    expect(g["daily"]["deal"]["proven"], "today's deal is proven")
    cards = g["table"]["cards"]
    for step in line[1:]:
        if step == "draw":
            d.tap("Canvas/PlayGame/Bank/DrawBtn", 0.35)
        else:
            d.tap(cards[step]["path"] + "/Face", 0.15)
    d.send(cmd="advance", seconds=1.5)


def tour(binary, out, size_arg, date):
    rotate = size_arg.endswith("r")
    size = size_arg.rstrip("r")
    shot = lambda d, name: d.send(cmd="screenshot", path=os.path.join(out, f"{size_arg}-{name}.png"))
    data = tempfile.mkdtemp(prefix="rankfall-daily-")
    try:
        # A player who started in January, is past the lessons, and won twelve days of January
        # and nine of this month: today's win brings this month its bronze cup.
        d = Driver(binary, ["--data-dir", data, "--size", size, "--date", date])
        d.send(cmd="advance", seconds=1.8)
        d.tap("Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn")  # a fresh folder asks first
        if rotate:
            d.send(cmd="prefs.set", key="ORIENT_MODE", value=0)
        d.send(cmd="prefs.set", key="last_level_play", value=12)
        for lesson in ("MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP", "EVENT_NO_ACTION"):
            d.send(cmd="prefs.set", key="tutorial_" + lesson, value=1)
        year, month, day = (int(v) for v in date.split("-"))
        leap = year % 400 == 0 or (year % 4 == 0 and year % 100 != 0)
        entries = ["0-0-0"] * (366 if leap else 365)
        first = sum([31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][:month - 1])
        for i in list(range(0, 12)) + [first + k for k in range(0, min(9, day - 1))]:
            entries[i] = "1-%d-%d" % (95 + 7 * (i % 9), 3 - i % 2)
        d.send(cmd="prefs.set", key="Calendar", value="*".join(entries))
        d.send(cmd="prefs.set", key="FirstInstall", value=1)
        d.close()

        d = Driver(binary, ["--data-dir", data, "--size", size, "--date", date, "--seed", "3"])
        d.send(cmd="advance", seconds=2.5)
        d.tap("Canvas/Home/SafeArea/LeftBlock/DailyBtn", 0.3)
        g = d.game()["daily"]
        expect(g["shown"] and g["selectedDay"] == g["deal"]["day"] and g["play"] == "Play", f"calendar on today: {g}")
        solved_before = g["monthSolved"]
        shot(d, "calendar")

        d.tap(DAILY + "/BGBottom/ButtonPlay", 0.1)
        d.send(cmd="advance", seconds=5)
        g = d.game()
        expect(g["table"]["shown"] and g["table"]["mode"] == "Daily", "the daily board is dealt")
        shot(d, "table")
        play_line(d)
        g = d.game()
        expect(g["table"]["isWin"] and g["table"]["winPopup"], "the board is won")
        shot(d, "result")

        d.tap("Canvas/PopupWin/Panel/btnMenu", 1.0)
        g = d.game()["daily"]
        expect(g["shown"] and g["monthSolved"] == solved_before + 1, f"the day is recorded: {g}")
        if g["cupWin"]:
            shot(d, "cupwin")
            d.send(cmd="advance", seconds=3.2)
        shot(d, "ticked")
        d.tap(DAILY + "/BGBottom/CupBtn", 0.3)
        shot(d, "cups")
        d.tap(DAILY + "/PopUpCup/Panel/OkBtn", 0.2)

        d.tap(DAILY + "/PopUp/Left", 0.3)
        g = d.game()["daily"]
        expect(g["monthName"] == "January", f"the previous month: {g}")
        shot(d, "previous")

        d.tap(DAILY + "/Header/TrophyBtn", 0.3)
        g = d.game()["daily"]
        expect(g["trophyShown"], "the trophy room")
        shot(d, "trophy")
        d.close()
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    args = sys.argv[1:]
    date = "2027-02-28"
    if "--date" in args:
        i = args.index("--date")
        date = args[i + 1]
        del args[i:i + 2]
    return run_sizes(args, DEFAULT_SIZES, __doc__, lambda binary, out, size_arg: tour(binary, out, size_arg, date))


if __name__ == "__main__":
    sys.exit(main())
