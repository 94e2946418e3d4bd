#!/usr/bin/env python3
"""Gold, chests, gifts and looks tour: drives `rankfall --headless` from a fresh data folder as
a player would and writes one PNG per step and size:

    python3 tools/screens/economy_tour.py build/release/rankfall /tmp/economy [390x844 1280x800r ...]

Steps: three levels won by taps bring the chest screen after Next (chests), three chests
opened with the coins in flight (coins) and the counter rolled up (gold); the tenth level's
gift (gift) opened for a video (giftwon) and the new back worn on the table (back); the
customise popup (customize); a face set and a background bought (faces, backgrounds) and
worn on the table (table). A size ending in "r" allows rotation (landscape layouts on a wide
screen). Each step's state is checked on the way; a step that does not show what it should
stops the tour with an error.
"""
import os
import shutil
import sys
import tempfile

from driver import Driver, run_sizes

DEFAULT_SIZES = ["390x844", "1280x800r"]
CHESTS = "Canvas/ChestGame/Stage"
GIFT = "Canvas/GiftPopup/Holder/Panel"
POPUP = "Canvas/CustmizePopup/Holder/Panel"


def expect(cond, what):
    if not cond:
        raise RuntimeError("economy tour: " + what)


def play_move(d):
    """Does what a lesson on screen asks, else plays the first open card one rank from the
    waste (King and Ace join), else draws."""
    g = d.game()
    if g.get("tutorial") and g["tutorial"]["lifted"]:
        d.tap(g["tutorial"]["lifted"][0]["button"], 0.5)
        return
    t = g["table"]
    near = lambda a, b: abs(a - b) in (1, 12)
    for c in t["cards"]:
        if not c["removed"] and c["clickable"] and near(c["rank"], t["wasteRank"]):
            d.tap(c["path"] + "/Face", 1.1)
            return
    d.tap(d.path("DrawBtn"), 0.4)


def win_level(d):
    """From home: Play, then plays until the board is won (a lost board is dealt again)."""
    d.tap(d.path("PlayBtn"), 6)
    for _ in range(15):
        for _ in range(300):
            if d.game()["table"]["isEndGame"]:
                break
            play_move(d)
        d.advance(1.2)
        if d.game()["table"]["isWin"]:
            return
        d.tap("Canvas/LosePopUp/Panel/btnRetry", 6)
    raise RuntimeError("economy tour: a level never won")


def open_chests(d, shot=None):
    for i in range(3):
        d.tap(f"{CHESTS}/Chests/Slot{i}/Chest", 0.25)
    if shot:
        shot("coins")
    d.advance(4)
    e = d.game()["economy"]
    expect(e["gold"] > 0 and e["chestScreen"]["counter"] == e["gold"], f"the counter shows the gold: {e}")
    if shot:
        shot("gold")
    d.tap(f"{CHESTS}/Footer/CloseBtn", 1.5)


def tour(binary, out, size_arg):
    rotate = size_arg.endswith("r")
    size = size_arg.rstrip("r")
    shot = lambda d, name: d.send(cmd="screenshot", path=os.path.join(out, f"{size_arg}-{name}.png"))
    data = tempfile.mkdtemp(prefix="rankfall-economy-")
    try:
        args = ["--data-dir", data, "--size", size, "--seed", "5", "--no-ads"]
        d = Driver(binary, args)
        d.advance(2.5)
        d.tap("Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn", 0.5)  # a fresh folder asks first
        if rotate:
            d.send(cmd="prefs.set", key="ORIENT_MODE", value=0)
            d.close()
            d = Driver(binary, args)
            d.advance(2.5)

        # Every win a key; the third brings the chests after Next, then every third again.
        level = 0
        while True:
            win_level(d)
            d.tap("Canvas/PopupWin/Panel/btnNext", 1)
            g = d.game()
            if g["economy"]["chestScreen"]["shown"]:
                if level == 2:
                    shot(d, "chests")
                    open_chests(d, lambda name: shot(d, name))
                else:
                    open_chests(d)
            elif g["economy"]["gift"]["shown"]:
                break
            else:
                d.advance(3)  # the marker's walk
            level += 1
            expect(level <= 9, "the tenth level brings the gift")

        shot(d, "gift")
        d.advance(2)  # a video is ready
        d.tap(f"{GIFT}/btnGet", 16)
        d.tap("Canvas/AdNetwork/Fullscreen/Panel/CloseButton", 2.5)
        g = d.game()["economy"]["gift"]
        expect(g["wonBack"] == 1 and g["collectEnabled"], f"the gift opened a back: {g}")
        shot(d, "giftwon")
        d.tap(f"{GIFT}/btnCollect", 6)
        d.tap(d.path("PlayBtn"), 6)
        d.tap("Canvas/PlayGame/BottomBar/btnCustomize", 1)
        shot(d, "customize")
        d.tap(f"{POPUP}/gridCards/Card1", 0.3)
        d.send(cmd="key", key="back")
        d.advance(0.5)
        expect(d.sprite("Canvas/PlayGame/Bank/CardLeft/CardBack") == "card/back/1", "the table wears the won back")
        shot(d, "back")
        d.close()

        d = Driver(binary, args)
        d.send(cmd="prefs.set", key="ChestMoneyCount", value=400)  # read at the next start
        d.close()
        d = Driver(binary, args)
        d.advance(2.5)
        d.tap(d.path("CustomizeBtn"), 1)
        d.tap(f"{POPUP}/Catalogues/CardFaces", 0.5)
        d.tap("Canvas/CardFace/Footer/BuyBtn", 3)  # the counter rolls down
        shot(d, "faces")
        d.send(cmd="key", key="back")
        d.tap(f"{POPUP}/Catalogues/Backgrounds", 0.5)
        d.tap("Canvas/BackGround/Footer/BuyBtn", 3)
        shot(d, "backgrounds")
        worn = d.game()["customize"]["worn"]
        expect(worn["face"] == 1 and worn["background"] == 1, f"both bought and worn: {worn}")
        d.send(cmd="key", key="back")
        d.send(cmd="key", key="back")
        d.advance(0.5)
        d.tap(d.path("PlayBtn"), 4)  # dealt, before the hint lesson of a still player
        expect(d.sprite("Canvas/PlayGame/Background") == "bg/1", "the table wears the background")
        shot(d, "table")
        d.close()
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    return run_sizes(sys.argv[1:], DEFAULT_SIZES, __doc__, tour)


if __name__ == "__main__":
    sys.exit(main())
