#!/usr/bin/env python3
"""Designer script for the difficulty curve: gives every level from 3 to 100 a board of its
own and the chances to deal it with, so the greedy player's win rate falls level by level,
every level stays winnable for the solver, and the levels after the lessons keep their help.

It works on what the board lab measured for every board with every pair of chances:

    design_boards.py --candidates /tmp/cand          # shipped boards and many more shapes
    rankfall-lab chances --assets /tmp/cand --deals 2000 --no-solve > greedy.txt
    rankfall-lab chances --assets /tmp/cand --deals 300 > solver.txt
    retune.py greedy.txt solver.txt --write          # picks the boards, writes GROUPS and
    design_boards.py                                 #   ConfigGameBoard.json; writes the boards

Every shipped board keeps a level; candidates fill the others, a board moving at most one
group from the one its card count suggests. Then, on the shipped content, measure again
with many more deals (chance picks tuned on few deals carry their luck along) and only
retune the chances (boards of a group may still swap places):

    rankfall-lab chances --deals 40000 --no-solve > greedy.txt
    rankfall-lab chances --deals 300 > solver.txt
    retune.py greedy.txt solver.txt --keep-order --write && design_boards.py

A level that `rankfall-lab levels` then finds close to the solver floor is fixed by passing
that run back (`--levels levels.txt`, repeatable): its solver rates refine the grid's.

ConfigGameBoard.json gets one chance table (entry i helps 100 - 25 i percent, for the run
seeding and the helpful draw alike) and one level range per stretch of levels sharing
group and chances. Check the result with `rankfall-lab validate` and `rankfall-lab levels`.
"""
import argparse
import json
import os
import re
import sys

GROUPS = ["NOOB", "LOW", "MEDIUM", "HARD", "MASTER"]
STEPS = [0, 25, 50, 75, 100]
# Levels each group serves (level indexes; the player sees index + 1) and the greedy win
# rate the curve should pass through at both ends of the stretch.
BLOCKS = {
    "NOOB": (2, 20, 99.7, 96.5),
    "LOW": (20, 40, 96.0, 90.0),
    "MEDIUM": (40, 60, 89.0, 70.0),
    "HARD": (60, 80, 68.0, 43.0),
    "MASTER": (80, 100, 41.0, 14.0),
}
SOLVER_FLOOR = 97.0     # measured on few deals: keep a margin over the promised 95 %
NOOB_MIN_HELP = 50      # a first-time player keeps at least this helpful-draw chance
DROP = 0.3              # each level should be at least this much harder than the one before
STEP_WEIGHT = 1e5        # a step up costs far more than missing the target curve


def read(path):
    out = {}
    for line in open(path):
        if line.startswith("#") or not line.strip():
            continue
        g, board, cards, layers, q, k, deals, greedy, solver = line.split()[:9]
        out[(g, board, int(q), int(k))] = {
            "cards": int(cards), "greedy": float(greedy), "deals": int(deals),
            "solver": None if solver == "-" else float(solver),
        }
    return out


def merge_levels(path, greedy, solver):
    """Folds the solver rates of a `rankfall-lab levels` run into `solver`, weighted by deals:
    the levels' own chances get measured on more deals than the grid spends on each pair."""
    deals = None
    for line in open(path):
        f = line.split()
        if deals is None and len(f) > 3 and f[1] == "levels," and f[3] == "deals":
            deals = int(f[2])
        if len(f) < 9 or not f[0].isdigit() or f[1] not in GROUPS:
            continue
        g, board, (q, k), rate = f[1], f[2], map(int, f[5].split("/")), float(f[7])
        cell = solver.get((g, board, q, k))
        if cell is None or cell["solver"] is None or not deals:
            continue
        n = cell["deals"]
        cell["solver"] = (cell["solver"] * n + rate * deals) / (n + deals)
        cell["deals"] = n + deals


def target(level):
    for g, (lo, hi, a, z) in BLOCKS.items():
        if lo <= level < hi:
            t = (level - lo) / max(1, hi - lo - 1)
            return a + (z - a) * t
    raise ValueError(level)


class Tuner:
    def __init__(self, greedy, solver):
        self.g, self.s = greedy, solver
        self.boards = {g: [] for g in GROUPS}
        self.home = {}
        for (g, b, q, k) in greedy:
            if b not in self.boards[g]:
                self.boards[g].append(b)
                self.home[b] = g

    def options(self, group, board, home=None):
        """(greedy, queue, bank) the board can be dealt with in `group`, solver floor and help
        kept. `home`: the group it was measured in, when not `group`."""
        home = home or self.home[board]
        out = []
        for q in STEPS:
            for k in STEPS:
                if group == "NOOB" and k < NOOB_MIN_HELP:
                    continue
                s = self.s.get((home, board, q, k))
                if s is None or s["solver"] is None or s["solver"] < SOLVER_FLOOR:
                    continue
                out.append((self.g[(home, board, q, k)]["greedy"], q, k))
        return out

    def plan(self, order):
        """Best chances for every level with the boards of each group in `order` (one per
        level of the group's stretch): (cost, [(level, group, board, greedy, q, k)])."""
        seq = [(L, g, order[g][L - BLOCKS[g][0]]) for g in GROUPS for L in range(BLOCKS[g][0], BLOCKS[g][1])]
        opts = [self.options(g, b) for _, g, b in seq]
        if any(not o for o in opts):
            return float("inf"), None

        def step_cost(prev, v):
            up = v - prev + DROP
            return STEP_WEIGHT * up * up if up > 0 else 0.0

        cost = [[(v - target(seq[0][0])) ** 2 for v, _, _ in opts[0]]]
        back = [[None] * len(opts[0])]
        for i in range(1, len(seq)):
            row, brow = [], []
            for v, _, _ in opts[i]:
                best, arg = float("inf"), None
                for j, (pv, _, _) in enumerate(opts[i - 1]):
                    c = cost[-1][j] + step_cost(pv, v)
                    if c < best:
                        best, arg = c, j
                row.append(best + (v - target(seq[i][0])) ** 2)
                brow.append(arg)
            cost.append(row)
            back.append(brow)
        j = min(range(len(cost[-1])), key=lambda x: cost[-1][x])
        total = cost[-1][j]
        picks = []
        for i in range(len(seq) - 1, -1, -1):
            v, q, k = opts[i][j]
            L, g, b = seq[i]
            picks.append((L, g, b, v, q, k))
            j = back[i][j]
        picks.reverse()
        return total, picks


def hungarian(cost):
    """Assignment of rows to columns with the least total cost (square matrix); returns the
    column of each row."""
    n = len(cost)
    INF = float("inf")
    u, v, p, way = [0.0] * (n + 1), [0.0] * (n + 1), [0] * (n + 1), [0] * (n + 1)
    for i in range(1, n + 1):
        p[0], j0 = i, 0
        minv, used = [INF] * (n + 1), [False] * (n + 1)
        while True:
            used[j0] = True
            i0, delta, j1 = p[j0], INF, 0
            for j in range(1, n + 1):
                if not used[j]:
                    cur = cost[i0 - 1][j - 1] - u[i0] - v[j]
                    if cur < minv[j]:
                        minv[j], way[j] = cur, j0
                    if minv[j] < delta:
                        delta, j1 = minv[j], j
            for j in range(n + 1):
                if used[j]:
                    u[p[j]] += delta
                    v[j] -= delta
                else:
                    minv[j] -= delta
            j0 = j1
            if p[j0] == 0:
                break
        while True:
            j1 = way[j0]
            p[j0] = p[j1]
            j0 = j1
            if j0 == 0:
                break
    out = [0] * n
    for j in range(1, n + 1):
        out[p[j] - 1] = j - 1
    return out


def choose(t, mandatory, shape_of, reach=1, most_of_a_shape=4):
    """One board per level: every level of a group's stretch gets a board of its own, placed
    where its chances can meet the curve. Boards in `mandatory` (the shipped ones) must all
    find a level; the other candidates fill the rest. A board moves at most `reach` groups
    from the one its card count suggests, and a group holds at most `most_of_a_shape` boards
    of one shape unless the shipped ones alone are more (a shape too frequent is made dearer
    for the candidates and the placing run again)."""
    boards = [b for g in GROUPS for b in t.boards[g]]
    slots = [(g, L) for g in GROUPS for L in range(BLOCKS[g][0], BLOCKS[g][1])]
    spare = len(boards) - len(slots)
    if spare < 0:
        raise SystemExit(f"{len(boards)} boards for {len(slots)} levels")
    BIG = 1e7
    base = []
    for b in boards:
        home = GROUPS.index(t.home[b])
        row = []
        for g, L in slots:
            opts = t.options(g, b) if abs(GROUPS.index(g) - home) <= reach else []
            row.append(min(((v - target(L)) ** 2 for v, _, _ in opts), default=BIG))
        base.append(row)
    penalty = {}  # (group, shape) -> extra cost of a candidate of that shape in that group
    for _ in range(60):
        cost = []
        for b, row in zip(boards, base):
            extra = 0.0 if b in mandatory else None
            cost.append([c + (extra if extra is not None else penalty.get((g, shape_of[b]), 0.0)) for c, (g, L) in zip(row, slots)]
                        + [BIG if b in mandatory else 0.0] * spare)
        pick = hungarian(cost)
        order = {g: [None] * (BLOCKS[g][1] - BLOCKS[g][0]) for g in GROUPS}
        for i, b in enumerate(boards):
            if pick[i] < len(slots):
                g, L = slots[pick[i]]
                order[g][L - BLOCKS[g][0]] = b
            elif b in mandatory:
                raise SystemExit(f"{b}: no level fits it")
        crowded = False
        for g in GROUPS:
            counts, added = {}, set()
            for b in order[g]:
                counts[shape_of[b]] = counts.get(shape_of[b], 0) + 1
                if b not in mandatory:
                    added.add(shape_of[b])
            for shape, n in counts.items():
                if n > most_of_a_shape and shape in added:
                    penalty[(g, shape)] = penalty.get((g, shape), 0.0) + 2.0
                    crowded = True
        if not crowded:
            break
    # Two boards of one shape side by side look alike: swap one with a near board of the same
    # group when that costs the curve little.
    slot_of = {s: i for i, s in enumerate(slots)}
    row_of = {b: i for i, b in enumerate(boards)}
    for g in GROUPS:
        o, lo = order[g], BLOCKS[g][0]
        def fit(b, k):
            return base[row_of[b]][slot_of[(g, lo + k)]]
        def clash(seq, k):
            return any(0 <= j < len(seq) and j != k and shape_of[seq[j]] == shape_of[seq[k]] for j in (k - 1, k + 1))
        for k in range(1, len(o)):
            if shape_of[o[k]] != shape_of[o[k - 1]]:
                continue
            best, swap = 12.0, None
            for j in range(max(0, k - 4), min(len(o), k + 5)):
                if j in (k, k - 1):
                    continue
                trial = list(o)
                trial[k], trial[j] = trial[j], trial[k]
                if clash(trial, k) or clash(trial, j):
                    continue
                extra = fit(trial[k], k) + fit(trial[j], j) - fit(o[k], k) - fit(o[j], j)
                if extra < best:
                    best, swap = extra, j
            if swap is not None:
                o[k], o[swap] = o[swap], o[k]
    return order


def config(levels):
    """ConfigGameBoard with one range per stretch of levels sharing group and chances."""
    names = GROUPS
    table = [{"complexity": n, "chanceBank": 100 - 25 * i, "chanceQueueCard": 100 - 25 * i} for i, n in enumerate(names)]
    ranges = []
    for level, group, q, k in levels:
        entry = {"useForRangeLevels": True, "rangeMinLevel": level, "rangeMaxLevel": level + 1,
                 "levelBank": names[(100 - k) // 25], "leevelGameBoard": group, "levelQueueCard": names[(100 - q) // 25]}
        last = ranges[-1] if ranges else None
        if last and last["rangeMaxLevel"] == level and all(last[f] == entry[f] for f in ("levelBank", "leevelGameBoard", "levelQueueCard")):
            last["rangeMaxLevel"] = level + 1
        else:
            ranges.append(entry)
    lines = ["{", '  "levelsSetting": [']
    lines += ["    " + json.dumps(r) + ("," if i + 1 < len(ranges) else "") for i, r in enumerate(ranges)]
    lines += ["  ],", '  "complexitySetting": [']
    lines += ["    " + json.dumps(t) + ("," if i + 1 < len(table) else "") for i, t in enumerate(table)]
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


PEAKS = {2: "twin", 3: "three", 4: "four", 5: "five"}


def shipped_calls(script):
    """name -> (shape, call text) of every board GROUPS of design_boards.py lists."""
    out = {}
    for m in re.finditer(r'^\s*\("(\w+)", "(\w+)", (.+)\),\s*$', open(script).read(), re.M):
        out[m.group(1)] = (m.group(2), m.group(3))
    return out


def rewrite_groups(script, order, calls):
    """GROUPS of design_boards.py in the new order, each board named by its group and place."""
    import design_boards
    lines = ["GROUPS = {"]
    for g in GROUPS:
        lines.append(f'    "{g}": [')
        for k, b in enumerate(order[g]):
            if b in calls:
                shape, call = calls[b]
                label = b.split("_", 2)[2]
            else:
                shape, call = design_boards.SHAPE_OF[b], design_boards.CALLS[b]
                label = shape
                if shape == "peaks":
                    label = PEAKS.get(int(b.split("_")[1].split("x")[0]), "many") + "_peaks"
            lines.append(f'        ("{g.lower()}_{k + 1:02d}_{label}", "{shape}", {call}),')
        lines.append("    ],")
    lines.append("}")
    text = open(script).read()
    a = text.index("GROUPS = {")
    b = text.index("\n}\n", a) + 3
    with open(script, "w") as f:
        f.write(text[:a] + "\n".join(lines) + "\n" + text[b:])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    ap = argparse.ArgumentParser()
    ap.add_argument("greedy")
    ap.add_argument("solver")
    ap.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    ap.add_argument("--write", action="store_true", help="write ConfigGameBoard.json (and GROUPS of design_boards.py)")
    ap.add_argument("--levels", action="append", default=[], metavar="FILE",
                    help="a `rankfall-lab levels` run whose solver rates refine those of the grid")
    ap.add_argument("--keep-order", action="store_true",
                    help="the measured boards are the shipped ones in their order: only pick each level's chances")
    args = ap.parse_args()
    script = os.path.join(here, "design_boards.py")
    calls = shipped_calls(script)
    import design_boards
    design_boards.candidates()
    shape_of = dict(design_boards.SHAPE_OF)
    shape_of.update({b: shape for b, (shape, _) in calls.items()})
    t = Tuner(read(args.greedy), read(args.solver))
    for path in args.levels:
        merge_levels(path, t.g, t.s)
    if args.keep_order:
        order = {g: list(t.boards[g]) for g in GROUPS}
    else:
        order = choose(t, set(calls), shape_of)
    # Boards of a group swap places while that makes the curve cheaper (a step up goes).
    cost, picks = t.plan(order)
    improved = True
    while improved:
        improved = False
        for g in GROUPS:
            n = len(order[g])
            for k in range(n):
                for j in range(k + 1, n):
                    trial = dict(order)
                    trial[g] = list(order[g])
                    trial[g][k], trial[g][j] = trial[g][j], trial[g][k]
                    c, p = t.plan(trial)
                    if c < cost - 1e-9:
                        order, cost, picks, improved = trial, c, p, True
    levels, before = [], None
    print("level  group   board                        queue/bank  greedy %  target")
    for L, group, board, v, q, k in picks:
        flag = "  step up" if before is not None and v > before else ""
        print(f"{L + 1:5d}  {group:7s} {board:28s} {q:5d}/{k:<4d}  {v:7.1f}  {target(L):6.1f}{flag}")
        levels.append((L, group, q, k))
        before = v
    cards = {b: v["cards"] for (g, b, q, k), v in t.g.items()}
    print("mean cards per group: " + ", ".join(f"{g} {sum(cards[b] for b in order[g]) / len(order[g]):.1f}" for g in GROUPS))
    if args.write:
        path = os.path.join(args.assets, "ConfigGameBoard.json")
        with open(path, "w") as f:
            f.write(config(levels))
        print(f"wrote {path}")
        if not args.keep_order or any(order[g] != t.boards[g] for g in GROUPS):
            rewrite_groups(script, order, calls)
            print(f"wrote GROUPS of {script}: run design_boards.py next")


if __name__ == "__main__":
    main()
