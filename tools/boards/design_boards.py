#!/usr/bin/env python3
"""Designer script for the boards content: writes assets/boards/**.json and index.json.

Boards are described as shapes on a half-card grid (u steps of 52 units across, v steps of
75 units up); each layer lies on top of the ones before it. The covering lists come from the
geometry with the same rule the game's loader checks: a card is covered by the cards of later
layers whose rectangles overlap it. Run it again after changing a shape, then check the result
with `rankfall-lab validate` and `rankfall-lab levels`. Board files the index no longer lists
are removed.

Usage: design_boards.py [--assets DIR] [--preview DIR]   (--preview writes one PNG per board)
       design_boards.py --candidates DIR   (the shipped boards and many more shapes, for retune.py)
"""
import argparse
import json
import math
import os
import struct
import zlib

CARD_W, CARD_H = 100.0, 140.0
DU, DV = 52.0, 75.0          # half-card grid: same-layer cards two steps apart never overlap
SLACK = 0.01                 # touching edges are not an overlap (same as the loader)
PORTRAIT, LANDSCAPE, MIN_SCALE = (760, 780), (900, 640), 0.64

# ---------------------------------------------------------------- geometry

def axes(rot):
    r = math.radians(rot)
    return (math.cos(r), math.sin(r)), (-math.sin(r), math.cos(r))

def radius(ax, n):
    (ux, uy), (vx, vy) = ax
    return 0.5 * CARD_W * abs(ux * n[0] + uy * n[1]) + 0.5 * CARD_H * abs(vx * n[0] + vy * n[1])

def overlap(a, b):
    aa, ab = axes(a["rotation"]), axes(b["rotation"])
    dx, dy = b["x"] - a["x"], b["y"] - a["y"]
    for n in (aa[0], aa[1], ab[0], ab[1]):
        if abs(dx * n[0] + dy * n[1]) >= radius(aa, n) + radius(ab, n) - SLACK:
            return False
    return True

def bounds(cards):
    xs0, ys0, xs1, ys1 = [], [], [], []
    for c in cards:
        ax = axes(c["rotation"])
        hx, hy = radius(ax, (1, 0)), radius(ax, (0, 1))
        xs0.append(c["x"] - hx); xs1.append(c["x"] + hx)
        ys0.append(c["y"] - hy); ys1.append(c["y"] + hy)
    return min(xs0), min(ys0), max(xs1), max(ys1)

# ---------------------------------------------------------------- shapes
# A shape returns a list of layers; a layer is a list of (u, v) or (u, v, rotation).

def pyramid(base, layers):
    """Rows rising to a point; each card rests on the two below it."""
    return [[(-(base - k - 1) + 2 * j, k) for j in range(base - k)] for k in range(layers)]

def peaks(count, rows):
    """Several peaks whose tips lie deepest; the bottom row joins them and opens first."""
    span = 2 * (rows - 1)
    centres = [(p - (count - 1) / 2) * span for p in range(count)]
    out = []
    for k in range(rows - 1):
        out.append([(c - k + 2 * j, -k) for c in centres for j in range(k + 1)])
    last = rows - 1
    out.append([(centres[0] - last + 2 * j, -last) for j in range(count * last + 1)])
    return out

def lattice(mask, layers, width=14, height=8, lift=0.0):
    """Cards on alternating half-offset lattices, kept where mask(u, v, layer) holds.
    Layers two apart share a lattice; `lift` raises each pair so the lower card still shows."""
    out = []
    for k in range(layers):
        par = k % 2
        cells = []
        for v in range(-height, height + 1):
            for u in range(-width, width + 1):
                if (u - par) % 2 or (v - par) % 2:
                    continue
                if mask(u, v, k):
                    cells.append((u, v + lift * (k // 2)))
        out.append(cells)
    return out

def diamond(a, b, layers, shrink):
    return lattice(lambda u, v, k: abs(u) / a + abs(v) / b <= 1.0 - shrink * k + 1e-9, layers)

def ring(a, b, layers, thick):
    def m(u, v, k):
        r = math.hypot(u / a, v / b)
        inner = max(0.0, 1.0 - thick - 0.18 * k)
        return inner - 1e-9 <= r <= 1.0 - 0.18 * k + 1e-9
    return lattice(m, layers)

def cross(arm, half, layers):
    def m(u, v, k):
        r = arm - k
        return (abs(u) <= half and abs(v) <= r) or (abs(v) <= half and abs(u) <= r + 2)
    return lattice(m, layers)

def heart(scale, layers, shrink):
    def m(u, v, k):
        x, y = u / scale, v / scale + 0.25
        s = 1.0 - shrink * k
        if s <= 0:
            return False
        x, y = x / s, y / s
        return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0
    return lattice(m, layers)

def wings(a, b, gap, layers, shrink):
    def m(u, v, k):
        s = 1.0 - shrink * k
        du = abs(u) - gap
        return du >= 0 and (du - a) ** 2 / (a * a) + (v * v) / (b * b) <= s * s + 1e-9
    return lattice(m, layers)

def towers(heights, spacing=2, step=1):
    """Columns like dealt piles: each card of a column lies a half step below the one before."""
    depth = max(heights)
    out = [[] for _ in range(depth)]
    left = -(len(heights) - 1) * spacing / 2
    for i, h in enumerate(heights):
        for k in range(h):
            out[k].append((left + i * spacing, (depth - 1) / 2 - k * step))
    return out

def bridge(span, pillar, layers):
    """Two pillars carrying a deck; the deck is laid last and opens first."""
    out = []
    for k in range(layers - 1):
        cells = []
        for v in range(pillar):
            for side in (-1, 1):
                cells.append((side * (span + (k % 2)), -2 * v + (k % 2) - 1))
        out.append(cells)
    out.append([(-span - 1 + 2 * j, 1) for j in range(span + 2)])
    return out

def arch(radius, layers, ring_gap=80.0, spread=150.0, squash=0.7):
    """Cards fanned along an arch, each tilted along the curve; inner arches lie on outer ones.
    `radius` in canvas units; as many cards per arch as fit without touching."""
    out = []
    for k in range(layers):
        r = radius - ring_gap * k
        cnt = max(1, int(math.radians(spread) * r / 100.0) + 1)
        while True:
            cells = []
            for j in range(cnt):
                t = math.radians(90 - spread / 2 + (spread * j / (cnt - 1) if cnt > 1 else spread / 2))
                x, y = r * math.cos(t), r * math.sin(t) * squash
                cells.append((x / DU, y / DV, round(math.degrees(t) - 90.0)))
            asc = [{"x": c[0] * DU, "y": c[1] * DV, "rotation": c[2]} for c in cells]
            if cnt == 1 or not any(overlap(asc[i], asc[i + 1]) for i in range(cnt - 1)):
                break
            cnt -= 1
        out.append(cells)
    return out

def hourglass(a, b, layers, shrink):
    """Wide at top and bottom, narrow at the waist."""
    def m(u, v, k):
        s = 1.0 - shrink * k
        return abs(v) <= b * s + 1e-9 and abs(u) <= a * s * (0.25 + 0.75 * abs(v) / b) + 1e-9
    return lattice(m, layers)

def zigzag(n, amp, layers):
    """A row that swings up and down; each layer rides on the one below, shifted a half step."""
    out = []
    for k in range(layers):
        cells = []
        for j in range(n - k):
            u = -(n - 1) + 2 * j + k
            v = (amp if (j + k) % 2 else -amp) + k
            cells.append((u, v))
        out.append(cells)
    return out

def stack(*shapes, offsets=None):
    """Shapes side by side (each a list of layers), merged layer by layer."""
    offsets = offsets or [(0, 0)] * len(shapes)
    depth = max(len(s) for s in shapes)
    out = [[] for _ in range(depth)]
    for s, (ou, ov) in zip(shapes, offsets):
        for k, layer in enumerate(s):
            out[k].extend((c[0] + ou, c[1] + ov) + tuple(c[2:]) for c in layer)
    return out

# ---------------------------------------------------------------- board building

def build(name, shape, layers_uv, values=None, scripted=None):
    layers_uv = [layer for layer in layers_uv if layer]  # a shape may shrink a layer to nothing
    cards = []
    for k, layer in enumerate(layers_uv):
        layer = sorted(layer, key=lambda c: (-c[1], c[0]))  # top row first, left to right
        for c in layer:
            cards.append({"x": c[0] * DU, "y": c[1] * DV, "rotation": float(c[2]) if len(c) > 2 else 0.0,
                          "layer": k})
    x0, y0, x1, y1 = bounds(cards)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    for c in cards:
        c["x"] = round(c["x"] - cx, 1)
        c["y"] = round(c["y"] - cy, 1)
        if c["x"] == int(c["x"]):
            c["x"] = int(c["x"])
        if c["y"] == int(c["y"]):
            c["y"] = int(c["y"])
    for i, a in enumerate(cards):
        for j, b in enumerate(cards):
            if i < j and a["layer"] == b["layer"] and overlap(a, b):
                raise SystemExit(f"{name}: cards {i} and {j} overlap in layer {a['layer']}")
        a["CardRelated"] = [j for j, b in enumerate(cards) if b["layer"] > a["layer"] and overlap(a, b)]
    if values:
        assert len(values) == len(cards), f"{name}: {len(values)} values for {len(cards)} cards"
        for c, v in zip(cards, values):
            c["cardType"], c["cardSuit"] = v
    board = {"name": name, "shape": shape, "layers": []}
    for k in range(len(layers_uv)):
        out = []
        for c in cards:
            if c["layer"] != k:
                continue
            e = {"x": c["x"], "y": c["y"]}
            if c["rotation"]:
                e["rotation"] = c["rotation"]
            e["CardRelated"] = c["CardRelated"]
            if "cardType" in c:
                e["cardType"], e["cardSuit"] = c["cardType"], c["cardSuit"]
            out.append(e)
        board["layers"].append({"cards": out})
    if scripted:
        board["scriptedDraw"] = {"cardType": scripted[0], "cardSuit": scripted[1]}
    x0, y0, x1, y1 = bounds(cards)
    w, h = x1 - x0, y1 - y0
    scale = min(1.0, PORTRAIT[0] / w, PORTRAIT[1] / h), min(1.0, LANDSCAPE[0] / w, LANDSCAPE[1] / h)
    return board, cards, (w, h, scale)

# ---------------------------------------------------------------- the content

RANKS = ["ACE", "DOUBLE", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN", "JACK", "LADY", "KING"]
SUITS = ["TAMBOURINE", "HEART", "CROSS", "PEAKS"]

def card(rank, suit):
    return (RANKS[rank - 1], SUITS[suit])

# Five groups, easiest first: the card count grows from ~16 to ~40 and the boards get deeper.
# One board per level in level order (NOOB serves levels 3..20, each other group the next
# twenty); tools/boards/retune.py chose them and writes this table.
GROUPS = {
    "NOOB": [
        ("noob_01_bridge", "bridge", bridge(3, 2, 3)),
        ("noob_02_ring", "ring", ring(6, 3, 2, 0.35)),
        ("noob_03_cross", "cross", cross(2, 1, 2)),
        ("noob_04_towers", "towers", towers([2, 3, 3, 3, 3, 2])),
        ("noob_05_heart", "heart", heart(4, 2, 0.35)),
        ("noob_06_zigzag", "zigzag", zigzag(9, 1, 2)),
        ("noob_07_pyramid", "pyramid", pyramid(11, 2)),
        ("noob_08_diamond", "diamond", diamond(8.0, 3, 2, 0.15)),
        ("noob_09_towers", "towers", towers([4, 4, 4, 4, 4, 4])),
        ("noob_10_ring", "ring", ring(7, 3, 3, 0.35)),
        ("noob_11_wings", "wings", wings(2.25, 3, 1, 2, 0.15)),
        ("noob_12_four_peaks", "peaks", peaks(4, 3)),
        ("noob_13_towers", "towers", towers([3, 4, 4, 4, 4, 3])),
        ("noob_14_arch", "arch", arch(420, 3)),
        ("noob_15_pyramid", "pyramid", pyramid(7, 3)),
        ("noob_16_twin_peaks", "peaks", peaks(2, 4)),
        ("noob_17_arch", "arch", arch(480, 3)),
        ("noob_18_arch", "arch", arch(450, 3)),
    ],
    "LOW": [
        ("low_01_pyramid", "pyramid", pyramid(6, 4)),
        ("low_02_three_peaks", "peaks", peaks(3, 3)),
        ("low_03_ring", "ring", ring(6, 3, 3, 0.45)),
        ("low_04_bridge", "bridge", bridge(3, 3, 4)),
        ("low_05_ring", "ring", ring(8, 3, 3, 0.35)),
        ("low_06_pyramid", "pyramid", pyramid(8, 3)),
        ("low_07_bridge", "bridge", bridge(5, 2, 5)),
        ("low_08_pyramid", "pyramid", pyramid(9, 3)),
        ("low_09_zigzag", "zigzag", zigzag(9, 1, 3)),
        ("low_10_zigzag", "zigzag", zigzag(10, 1, 3)),
        ("low_11_ring", "ring", ring(7, 3, 3, 0.45)),
        ("low_12_towers", "towers", towers([4, 4, 4, 4, 4, 4, 4])),
        ("low_13_diamond", "diamond", diamond(6.0, 3, 3, 0.25)),
        ("low_14_bridge", "bridge", bridge(3, 2, 5)),
        ("low_15_diamond", "diamond", diamond(4.0, 3, 3, 0.15)),
        ("low_16_towers", "towers", towers([3, 3, 3, 3, 3, 3, 3, 3])),
        ("low_17_pyramid", "pyramid", pyramid(7, 4)),
        ("low_18_bridge", "bridge", bridge(4, 3, 4)),
        ("low_19_arch", "arch", arch(500, 3)),
        ("low_20_towers", "towers", towers([3, 4, 4, 4, 3])),
    ],
    "MEDIUM": [
        ("medium_01_heart", "heart", heart(4.5, 3, 0.35)),
        ("medium_02_heart", "heart", heart(4, 3, 0.25)),
        ("medium_03_heart", "heart", heart(4, 3, 0.3)),
        ("medium_04_pyramid", "pyramid", pyramid(6, 5)),
        ("medium_05_ring", "ring", ring(6, 4, 3, 0.35)),
        ("medium_06_zigzag", "zigzag", zigzag(11, 1, 3)),
        ("medium_07_wings", "wings", wings(2.25, 3, 1, 3, 0.15)),
        ("medium_08_ring", "ring", ring(8, 4, 3, 0.35)),
        ("medium_09_heart", "heart", heart(5.0, 3, 0.35)),
        ("medium_10_pyramid", "pyramid", pyramid(7, 5)),
        ("medium_11_diamond", "diamond", diamond(7.0, 3, 4, 0.2)),
        ("medium_12_ring", "ring", ring(6, 4, 3, 0.45)),
        ("medium_13_pyramid", "pyramid", pyramid(10, 3)),
        ("medium_14_ring", "ring", ring(7, 4, 3, 0.35)),
        ("medium_15_zigzag", "zigzag", zigzag(9, 1, 4)),
        ("medium_16_arch", "arch", arch(480, 4)),
        ("medium_17_arch", "arch", arch(450, 4)),
        ("medium_18_towers", "towers", towers([4, 5, 5, 5, 5, 4])),
        ("medium_19_hourglass", "hourglass", hourglass(6, 3, 3, 0.1)),
        ("medium_20_pyramid", "pyramid", pyramid(8, 4)),
    ],
    "HARD": [
        ("hard_01_pyramid", "pyramid", pyramid(9, 4)),
        ("hard_02_diamond", "diamond", diamond(6.0, 3, 3, 0.15)),
        ("hard_03_twin_peaks", "peaks", peaks(2, 5)),
        ("hard_04_diamond", "diamond", diamond(8.0, 3, 3, 0.15)),
        ("hard_05_diamond", "diamond", diamond(4.0, 4, 5, 0.15)),
        ("hard_06_towers", "towers", towers([6, 6, 6, 6, 6])),
        ("hard_07_towers", "towers", towers([5, 6, 6, 6, 5])),
        ("hard_08_wings", "wings", wings(2.25, 3, 1, 4, 0.15)),
        ("hard_09_heart", "heart", heart(5.5, 2, 0.25)),
        ("hard_10_three_peaks", "peaks", peaks(3, 4)),
        ("hard_11_towers", "towers", towers([3, 4, 4, 4, 4, 4, 4, 3])),
        ("hard_12_bridge", "bridge", bridge(3, 3, 5)),
        ("hard_13_heart", "heart", heart(5, 4, 0.3)),
        ("hard_14_towers", "towers", towers([5, 5, 5, 5, 5, 5, 5, 5])),
        ("hard_15_bridge", "bridge", bridge(4, 3, 5)),
        ("hard_16_bridge", "bridge", bridge(6, 3, 5)),
        ("hard_17_wings", "wings", wings(2.0, 4.5, 1, 5, 0.45)),
        ("hard_18_cross", "cross", cross(2, 2, 3)),
        ("hard_19_pyramid", "pyramid", pyramid(10, 4)),
        ("hard_20_heart", "heart", heart(4.5, 4, 0.25)),
    ],
    "MASTER": [
        ("master_01_cross", "cross", cross(4, 1, 3)),
        ("master_02_wings", "wings", wings(2.5, 4.5, 1, 5, 0.3)),
        ("master_03_bridge", "bridge", bridge(7, 3, 5)),
        ("master_04_diamond", "diamond", diamond(6.5, 3, 4, 0.15)),
        ("master_05_hourglass", "hourglass", hourglass(7, 3, 4, 0.1)),
        ("master_06_diamond", "diamond", diamond(8.0, 4, 3, 0.15)),
        ("master_07_diamond", "diamond", diamond(8.0, 4, 5, 0.25)),
        ("master_08_wings", "wings", wings(2.5, 4.5, 1, 3, 0.15)),
        ("master_09_wings", "wings", wings(2.25, 4, 1, 4, 0.15)),
        ("master_10_pyramid", "pyramid", pyramid(9, 5)),
        ("master_11_hourglass", "hourglass", hourglass(6, 4, 3, 0.1)),
        ("master_12_zigzag", "zigzag", zigzag(11, 1, 4)),
        ("master_13_towers", "towers", towers([6, 6, 6, 6, 6, 6, 6])),
        ("master_14_bridge", "bridge", bridge(4, 4, 5)),
        ("master_15_pyramid", "pyramid", pyramid(11, 4)),
        ("master_16_bridge", "bridge", bridge(3, 4, 5)),
        ("master_17_bridge", "bridge", bridge(6, 4, 5)),
        ("master_18_towers", "towers", towers([4, 6, 6, 6, 6, 4])),
        ("master_19_wings", "wings", wings(2.5, 4, 1, 4, 0.2)),
        ("master_20_hourglass", "hourglass", hourglass(8, 3, 4, 0.15)),
    ],
}

# ---------------------------------------------------------------- the lessons
# Values are RealIndex = 4 * (rank - 1) + suit. The checks below play every order of plays
# the way the game's rules do, so a lesson that passes here cannot strand a beginner.

def rank_of(v):
    return v // 4 + 1

def neighbours(a, b):
    return abs(a - b) in (1, 12)

def plays_without_drawing(cards, values, waste):
    """Every order of plays from the first draw: (fewest plays, most plays, every end won)."""
    n = len(cards)
    covered_by = [c["CardRelated"] for c in cards]
    seen, ends = set(), []
    def walk(removed, w, plays):
        if (removed, w) in seen:
            return
        seen.add((removed, w))
        moved = False
        for i in range(n):
            if removed >> i & 1 or any(not removed >> j & 1 for j in covered_by[i]):
                continue
            if neighbours(rank_of(values[i]), w):
                moved = True
                walk(removed | 1 << i, rank_of(values[i]), plays + 1)
        if not moved:
            ends.append((plays, removed == (1 << n) - 1))
    walk(0, rank_of(waste), 0)
    return min(p for p, _ in ends), max(p for p, _ in ends), all(w for _, w in ends)

def first_draw_options(cards, values):
    """What the first draw of a hand-made board can give: with the helpful-draw chance at 100
    it takes, in the bank's random order, a card neighbouring the first open board card."""
    bank = [v for v in range(52) if v not in values]
    for i, c in enumerate(cards):
        if not c["CardRelated"]:
            opts = [v for v in bank if neighbours(rank_of(v), rank_of(values[i]))]
            if opts:
                return opts
    return bank

def lesson_zero():
    # A small pyramid; the scripted draw is the 6 of PEAKS and the board is one climbing run
    # 7, 8, .. K, A, 2, 3 from the apex down, so exactly one card plays at every step.
    layers = pyramid(4, 4)
    _, cards, _ = build("probe", "pyramid", layers)
    chain = [7, 8, 9, 10, 11, 12, 13, 1, 2, 3]
    suits = [1, 2, 0, 3, 1, 0, 2, 3, 1, 0]
    values = [0] * len(cards)
    for step, i in enumerate(reversed(range(len(cards)))):
        values[i] = 4 * (chain[step] - 1) + suits[step]
    scripted = 4 * (6 - 1) + 3
    lo, hi, won = plays_without_drawing(cards, values, scripted)
    assert won and lo == hi == len(cards), (lo, hi, won)
    return layers, values, scripted

def lesson_one():
    # Twin peaks. The first draw neighbours the leftmost open card, which starts a run of six;
    # after the sixth play nothing fits and the lesson shows the draw. Searched once with a
    # fixed seed, then proved for every possible first draw.
    import random
    layers = peaks(2, 4)
    _, cards, _ = build("probe", "peaks", layers)
    n = len(cards)
    rng = random.Random(7)
    for _ in range(200000):
        values = rng.sample(range(52), n)
        opts = first_draw_options(cards, values)
        if not opts:
            continue
        ok = True
        for d in opts:
            lo, hi, _ = plays_without_drawing(cards, values, d)
            if lo != 6 or hi != 6:
                ok = False
                break
        if ok:
            return layers, values
    raise SystemExit("lesson_1: no deal with six plays found")

def lesson_boards():
    """The two tutorial boards with fixed values."""
    def named(values):
        return [(RANKS[v // 4], SUITS[v % 4]) for v in values]
    l0, v0, s0 = lesson_zero()
    l1, v1 = lesson_one()
    return [("lesson_0", "pyramid", l0, named(v0), (RANKS[s0 // 4], SUITS[s0 % 4])),
            ("lesson_1", "peaks", l1, named(v1), None)]

def png(path, cards, w, h):
    """A tiny preview: one rectangle per card, darker the deeper its layer."""
    s = 0.5
    W, H = int(w * s) + 8, int(h * s) + 8
    x0, y0, x1, y1 = bounds(cards)
    pix = bytearray([30, 110, 70] * W * H)
    shades = [(245, 245, 245), (200, 220, 255), (255, 220, 180), (220, 255, 200), (255, 200, 230), (230, 230, 120)]
    for c in cards:
        col = shades[c["layer"] % len(shades)]
        ax = axes(c["rotation"])
        cx, cy = (c["x"] - x0) * s + 4, (y1 - c["y"]) * s + 4
        hx, hy = radius(ax, (1, 0)) * s, radius(ax, (0, 1)) * s
        for py in range(max(0, int(cy - hy)), min(H, int(cy + hy) + 1)):
            for px in range(max(0, int(cx - hx)), min(W, int(cx + hx) + 1)):
                dx, dy = (px - cx) / s, -(py - cy) / s
                (ux, uy), (vx, vy) = ax
                lu, lv = dx * ux + dy * uy, dx * vx + dy * vy
                if abs(lu) <= CARD_W / 2 and abs(lv) <= CARD_H / 2:
                    edge = abs(lu) > CARD_W / 2 - 3 or abs(lv) > CARD_H / 2 - 3
                    o = (py * W + px) * 3
                    pix[o:o + 3] = bytes((40, 40, 40) if edge else col)
    raw = b"".join(b"\x00" + bytes(pix[y * W * 3:(y + 1) * W * 3]) for y in range(H))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

# ---------------------------------------------------------------- candidates
# Shapes over a range of sizes, for the retune to pick from: `--candidates DIR` writes them
# as a library the board lab can measure (`rankfall-lab chances --assets DIR`). Each lands in
# the group its card count suggests; the retune may move a board one group up or down.

def home_group(cards):
    for limit, group in ((20, "NOOB"), (25, "LOW"), (30, "MEDIUM"), (36, "HARD")):
        if cards < limit:
            return group
    return "MASTER"

def candidate_shapes():
    """(name, shape, call) of every candidate; `call` is the shape call as GROUPS spells it."""
    out = []
    def add(name, shape, call):
        out.append((name, shape, call))
    for base in range(6, 13):
        for layers in range(2, 6):
            if layers < base:
                add(f"pyramid_{base}x{layers}", "pyramid", f"pyramid({base}, {layers})")
    for count in range(2, 6):
        for rows in range(3, 7):
            add(f"peaks_{count}x{rows}", "peaks", f"peaks({count}, {rows})")
    for a in (4.0, 5.0, 6.0, 7.0, 8.0):
        for b in (3, 4):
            for layers in range(2, 6):
                for shrink in (0.15, 0.25):
                    add(f"diamond_{a:g}x{b}x{layers}_{int(shrink * 100)}", "diamond", f"diamond({a}, {b}, {layers}, {shrink})")
    for cols in range(5, 9):
        for h in range(2, 7):
            add(f"towers_{cols}x{h}", "towers", f"towers({[h] * cols})")
            add(f"towers_{cols}x{h}_stepped", "towers", f"towers({[h - 1] + [h] * (cols - 2) + [h - 1]})")
    for scale in (4.0, 4.5, 5.0, 5.5):
        for layers in range(2, 5):
            for shrink in (0.25, 0.35):
                add(f"heart_{scale:g}x{layers}_{int(shrink * 100)}", "heart", f"heart({scale}, {layers}, {shrink})")
    for a in (6, 7, 8):
        for b in (3, 4):
            for layers in (2, 3):
                for thick in (0.35, 0.45):
                    add(f"ring_{a}x{b}x{layers}_{int(thick * 100)}", "ring", f"ring({a}, {b}, {layers}, {thick})")
    for a in (2.0, 2.25, 2.5):
        for b in (3, 4, 4.5):
            for layers in range(2, 6):
                for shrink in (0.15, 0.3):
                    add(f"wings_{a:g}x{b:g}x{layers}_{int(shrink * 100)}", "wings", f"wings({a}, {b}, 1, {layers}, {shrink})")
    for span in range(3, 8):
        for pillar in range(2, 5):
            for layers in range(3, 6):
                add(f"bridge_{span}x{pillar}x{layers}", "bridge", f"bridge({span}, {pillar}, {layers})")
    for n in range(9, 13):
        for layers in range(2, 5):
            add(f"zigzag_{n}x{layers}", "zigzag", f"zigzag({n}, 1, {layers})")
    for a in (6, 7, 8):
        for b in (3, 4):
            for layers in range(3, 6):
                for shrink in (0.1, 0.15):
                    add(f"hourglass_{a}x{b}x{layers}_{int(shrink * 100)}", "hourglass", f"hourglass({a}, {b}, {layers}, {shrink})")
    for radius in (420, 450, 480, 520):
        for layers in (3, 4):
            add(f"arch_{radius}x{layers}", "arch", f"arch({radius}, {layers})")
    for arm in range(2, 6):
        for half in (1, 2):
            for layers in (2, 3):
                add(f"cross_{arm}x{half}x{layers}", "cross", f"cross({arm}, {half}, {layers})")
    return out

def candidates():
    """(group, name, shape, layers) of the shipped boards and of every other candidate that
    fits the screen, one per distinct card arrangement."""
    seen, out = set(), []
    shipped = [(g, name, shape, layers) for g, boards in GROUPS.items() for name, shape, layers in boards]
    for g, name, shape, layers in shipped:
        _, cards, _ = build(name, shape, layers)
        seen.add(tuple(sorted((c["x"], c["y"], c["rotation"], c["layer"]) for c in cards)))
        out.append((g, name, shape, layers))
    for name, shape, call in candidate_shapes():
        layers = eval(call)  # calls of the shape functions above, written by this script
        try:
            board, cards, (w, h, (sp, sl)) = build(name, shape, layers)
        except SystemExit:
            continue  # cards of one layer overlap: not a board
        if not 13 <= len(cards) <= 45 or min(sp, sl) < MIN_SCALE or len(board["layers"]) < 2:
            continue
        key = tuple(sorted((c["x"], c["y"], c["rotation"], c["layer"]) for c in cards))
        if key in seen:
            continue
        seen.add(key)
        CALLS[name] = call
        SHAPE_OF[name] = shape
        out.append((home_group(len(cards)), name, shape, layers))
    return out


CALLS, SHAPE_OF = {}, {}  # candidate name -> its shape call and shape, filled by candidates()

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    ap.add_argument("--preview")
    ap.add_argument("--only", help="write only this group (designing)")
    ap.add_argument("--candidates", metavar="DIR", help="write the candidate library for the retune to DIR")
    args = ap.parse_args()
    if args.candidates:
        args.assets = args.candidates
    bdir = os.path.join(args.assets, "boards")
    index = {"manualLevels": [], "randomLevels": []}

    written = set()

    def emit(rel, board, cards, stats):
        path = os.path.join(bdir, rel)
        written.add(os.path.normpath(path))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(dump(board))
        w, h, (sp, sl) = stats
        print(f"{rel:40s} {len(cards):3d} cards {len(board['layers'])} layers {w:6.0f} x {h:4.0f}  scale {sp:.2f} / {sl:.2f}")
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            png(os.path.join(args.preview, os.path.basename(rel).replace(".json", ".png")), cards, w, h)

    for name, shape, layers, values, scripted in lesson_boards():
        board, cards, stats = build(name, shape, layers, values, scripted)
        rel = f"manual/{name}.json"
        emit(rel, board, cards, stats)
        index["manualLevels"].append(rel)
    groups = GROUPS
    if args.candidates:
        groups = {g: [] for g in GROUPS}
        for g, name, shape, layers in candidates():
            groups[g].append((name, shape, layers))
    for group, boards in groups.items():
        rels = []
        for name, shape, layers in boards:
            board, cards, stats = build(name, shape, layers)
            rel = f"{group.lower()}/{name}.json"
            emit(rel, board, cards, stats)
            rels.append(rel)
        index["randomLevels"].append({"group": group, "boards": rels})
    with open(os.path.join(bdir, "index.json"), "w") as f:
        f.write(json.dumps(index, indent=2) + "\n")
    # A board renamed or dropped leaves no file behind that the index does not list.
    for folder in ["manual"] + [g.lower() for g in GROUPS]:
        d = os.path.join(bdir, folder)
        for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
            path = os.path.normpath(os.path.join(d, name))
            if name.endswith(".json") and path not in written:
                os.remove(path)
                print(f"removed {os.path.relpath(path, bdir)}")

def dump(board):
    """JSON with one card per line: diffs stay readable."""
    lines = ["{", f'  "name": {json.dumps(board["name"])},', f'  "shape": {json.dumps(board["shape"])},']
    if "scriptedDraw" in board:
        lines.append(f'  "scriptedDraw": {json.dumps(board["scriptedDraw"])},')
    lines.append('  "layers": [')
    for li, layer in enumerate(board["layers"]):
        lines.append('    {"cards": [')
        for ci, c in enumerate(layer["cards"]):
            lines.append("      " + json.dumps(c) + ("," if ci + 1 < len(layer["cards"]) else ""))
        lines.append("    ]}" + ("," if li + 1 < len(board["layers"]) else ""))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"

if __name__ == "__main__":
    main()
