// The treasure chest in parts, for its rig: base, closed lid, open lid (seen from inside),
// the treasure inside, the lock; in two skins (wood for the chest screen, royal lacquer for
// the gift). Light for the opening (glow, rays), the chest's shadow, and the locked-card
// tiles of the catalogues.
//
// Each part is drawn on its own grid (its natural size in units, y down) so the rig can
// place it at that size; where parts meet (the base's top rim, the lid's lower band) they
// overlap by a few units so no seam shows while the lid moves.
#include "app/paint/painter_internal.h"

namespace app {

namespace {

struct Skin {
    Rgba light, dark, line;   // body: gradient top to bottom, and its outline/plank lines
    Rgba trimLight, trim, trimDeep, trimRim;  // bands, straps, corners, the lock
    Rgba inside;              // the dark of the open box and of the lid's underside
    bool gem = false;         // a gem on the lock
    bool grain = true;        // wood grain (the lacquer is smooth)
};

const Skin kWood{Hex(0xC07A3A), Hex(0x7A431D), Hex(0x4A2811),
                 kGoldLight, kGold, kGoldDeep, kGoldRim, Hex(0x2A1507), false, true};
const Skin kRoyal{Hex(0x7E57C2), Hex(0x3A1F7A), Hex(0x1F0F45),
                  Hex(0xFFE8A3), Hex(0xF6C343), Hex(0xD9A21E), Hex(0xA9780A), Hex(0x160A2C), true, false};

const Skin* SkinNamed(std::string_view s) {
    if (s == "wood") return &kWood;
    if (s == "royal") return &kRoyal;
    return nullptr;
}

// A gold strip, lit from above, with a darker rim.
template <class Dist>
void Trim(PaintCtx& ctx, const Skin& k, Box bounds, const Dist& dist, float y0, float y1) {
    ctx.r.Fill(bounds, [&](Vec2 p) { return dist(p) - 0.9f; }, k.trimRim);
    ctx.r.Fill(bounds, dist, Linear3{{0, y0}, {0, y1}, k.trimLight, k.trim, k.trimDeep});
}

void Rivet(PaintCtx& ctx, const Skin& k, Vec2 c, float r) {
    ctx.r.Fill(Around(c, r + 1, r + 1), [&](Vec2 p) { return sdf::Circle(p, c, r); }, k.trimRim);
    ctx.r.Fill(Around(c, r + 1, r + 1), [&](Vec2 p) { return sdf::Circle(p, c, r * 0.7f); },
               Radial{{c.x - r * 0.3f, c.y - r * 0.3f}, r, k.trimLight, k.trimDeep});
}

// Faint wavy grain inside `shape`, following the planks.
template <class Dist>
void Grain(PaintCtx& ctx, const Skin& k, Box b, const Dist& shape, float period) {
    if (!k.grain) return;
    ctx.r.FillDense(b,
                    [&](Vec2 p) {
                        const float wave = p.y + 1.6f * std::sin(p.x * 0.09f + p.y * 0.3f) + 0.8f * std::sin(p.x * 0.23f);
                        const float d = std::fabs(wave - period * std::round(wave / period)) - 0.45f;
                        return std::max(d, shape(p) + 2.0f);
                    },
                    Solid{WithAlpha(k.line, 0.22f)});
}

// ---- base: the box below the lid ---------------------------------------------------------

void Base(PaintCtx& ctx, const Skin& k) {
    const Box all = ctx.All();
    const Box box{6, 6, ctx.W - 6, ctx.H - 4};
    auto shape = [&](Vec2 p) { return sdf::RoundRect(p, box, 9); };
    ctx.r.Fill(all, [&](Vec2 p) { return shape(p) - 2.4f; }, k.line);
    ctx.r.Fill(all, shape, Linear{{0, box.y0}, {0, box.y1}, k.light, k.dark});
    Grain(ctx, k, all, shape, 9.5f);
    // Plank joints.
    for (float y : {box.y0 + (box.y1 - box.y0) * 0.42f, box.y0 + (box.y1 - box.y0) * 0.72f})
        ctx.r.Fill(all, [&](Vec2 p) { return std::max(std::fabs(p.y - y) - 0.8f, shape(p) + 2); }, WithAlpha(k.line, 0.55f));
    // Light on the upper planks, shade at the foot.
    ctx.r.Fill(all, [&](Vec2 p) { return std::max(shape(p) + 3, p.y - (box.y0 + 30)); }, WithAlpha(kWhite, 0.08f));
    // Rim band along the top (the lid closes on it) and a foot band.
    const Box rim{box.x0 - 1, box.y0, box.x1 + 1, box.y0 + 12};
    Trim(ctx, k, all, [&](Vec2 p) { return sdf::RoundRect(p, rim, 3); }, rim.y0, rim.y1);
    const Box foot{box.x0 + 2, box.y1 - 11, box.x1 - 2, box.y1};
    Trim(ctx, k, all, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, foot, 3), shape(p)); }, foot.y0, foot.y1);
    // Straps, rivets and corner plates.
    for (float x : {box.x0 + 34, box.x1 - 34}) {
        const Box strap{x - 8, rim.y1 - 1, x + 8, foot.y0 + 1};
        Trim(ctx, k, all, [&](Vec2 p) { return sdf::RoundRect(p, strap, 1.5f); }, strap.y0, strap.y1);
        for (float y : {strap.y0 + 12, strap.y1 - 12}) Rivet(ctx, k, {x, y}, 3.2f);
    }
    for (bool right : {false, true}) {
        const float x0 = right ? box.x1 - 20 : box.x0, x1 = right ? box.x1 : box.x0 + 20;
        const Box plate{x0, box.y1 - 24, x1, box.y1};
        Trim(ctx, k, all, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, plate, 4), shape(p)); }, plate.y0, plate.y1);
        Rivet(ctx, k, {right ? box.x1 - 9 : box.x0 + 9, box.y1 - 14}, 2.6f);
    }
}

// ---- the lid, closed: a low dome ----------------------------------------------------------

float LidShape(Vec2 p, float W, float H) {
    const Box b{8, 6, W - 8, H - 2};
    return sdf::Intersect(sdf::RoundRect(p, b, 12), sdf::Ellipse(p, {W * 0.5f, H * 1.08f}, W * 0.56f, H * 1.02f));
}

void Lid(PaintCtx& ctx, const Skin& k) {
    const Box all = ctx.All();
    const float W = ctx.W, H = ctx.H;
    auto shape = [&](Vec2 p) { return LidShape(p, W, H); };
    ctx.r.Fill(all, [&](Vec2 p) { return shape(p) - 2.4f; }, k.line);
    ctx.r.Fill(all, shape, Linear{{0, 6}, {0, H}, Lighter(k.light, 0.12f), k.dark});
    Grain(ctx, k, all, shape, 8.5f);
    // A highlight along the curve of the dome.
    ctx.r.Fill(all, [&](Vec2 p) { return std::max(shape(p) + 5, -(shape(p) + 13)); }, WithAlpha(kWhite, 0.14f));
    // The lower band the lid closes with, and the straps over the dome.
    const Box band{6, H - 16, W - 6, H - 2};
    Trim(ctx, k, all, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, band, 3), shape(p) - 2.4f); }, band.y0, band.y1);
    for (float x : {W * 0.5f - 56, W * 0.5f + 56}) {  // over the base's straps
        const Box strap{x - 8, 0, x + 8, H - 15};
        Trim(ctx, k, all, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, strap, 1.5f), shape(p) - 1.0f); }, 0, H);
        Rivet(ctx, k, {x, H * 0.46f}, 3.0f);
    }
}

// ---- the lid, thrown back: its underside faces us -------------------------------------------

void LidOpen(PaintCtx& ctx, const Skin& k) {
    const Box all = ctx.All();
    const float W = ctx.W, H = ctx.H;
    const Box outer{6, 4, W - 6, H - 4};
    auto shape = [&](Vec2 p) { return sdf::RoundRect(p, outer, 14); };
    ctx.r.Fill(all, [&](Vec2 p) { return shape(p) - 2.4f; }, k.line);
    ctx.r.Fill(all, shape, Linear{{0, outer.y0}, {0, outer.y1}, k.dark, k.light});
    const Box inner = Inflate(outer, -10);
    ctx.r.Fill(all, [&](Vec2 p) { return sdf::RoundRect(p, inner, 8); },
               Radial{{W * 0.5f, H * 0.75f}, W * 0.55f, Lighter(k.inside, 0.25f), k.inside});
    ctx.r.Fill(all, [&](Vec2 p) { return sdf::Outline(sdf::RoundRect(p, inner, 8), 1.4f); }, WithAlpha(k.line, 0.8f));
    // The gold edge of the lid, now at its far side, catches the light.
    const Box band{outer.x0, outer.y0, outer.x1, outer.y0 + 8};
    Trim(ctx, k, all, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, band, 3), shape(p)); }, band.y0, band.y1);
    // Warm light from the treasure on the underside.
    ctx.r.Fill(all, [&](Vec2 p) { return sdf::RoundRect(p, inner, 8); },
               Radial{{W * 0.5f, H}, W * 0.5f, WithAlpha(Hex(0xFFD54F), 0.35f), WithAlpha(Hex(0xFFD54F), 0.0f)});
}

// ---- the treasure in the open box ------------------------------------------------------------

void Inside(PaintCtx& ctx, const Skin& k) {
    const Box all = ctx.All();
    const float W = ctx.W;
    const float rim = 30;  // the base's top edge, in this sprite
    // The open mouth of the box.
    ctx.r.Fill(all, [&](Vec2 p) { return sdf::Ellipse(p, {W * 0.5f, rim + 2}, W * 0.47f, 11); }, k.inside);
    // A heap of coins rising out of it, lit from above; nothing spills over the front.
    struct C {
        float x, y, r;
    };
    static const C kHeap[] = {{26, 30, 10}, {44, 24, 11}, {64, 20, 12}, {88, 16, 13}, {112, 20, 12}, {132, 24, 11},
                              {150, 30, 10}, {36, 33, 9},  {58, 30, 10}, {80, 27, 11}, {100, 27, 11}, {120, 30, 10},
                              {140, 34, 9},  {72, 12, 9},  {104, 11, 9}, {88, 6, 8}};
    auto clip = [&](Vec2 p) { return p.y - (rim + 7); };
    for (const C& c : kHeap) {
        const float x = c.x * W / 176;
        const Vec2 ctr{x, c.y};
        ctx.r.Fill(all, [&](Vec2 p) { return std::max(sdf::Ellipse(p, ctr, c.r, c.r * 0.62f), clip(p)); }, kGoldRim);
        ctx.r.Fill(all, [&](Vec2 p) { return std::max(sdf::Ellipse(p, ctr, c.r - 1.4f, c.r * 0.62f - 1.4f), clip(p)); },
                   Linear{{0, c.y - c.r * 0.6f}, {0, c.y + c.r * 0.6f}, kGoldLight, kGoldDeep});
        ctx.r.Fill(all, [&](Vec2 p) { return std::max(sdf::Outline(sdf::Ellipse(p, ctr, c.r * 0.62f, c.r * 0.36f), 0.9f), clip(p)); },
                   WithAlpha(kGoldRim, 0.55f));
    }
    // A red and a green gem in the heap, and sparkles above it.
    struct Gem {
        Vec2 c;
        Rgba col;
    };
    for (const Gem& g : {Gem{{W * 0.36f, 18}, Hex(0xE53935)}, Gem{{W * 0.66f, 14}, Hex(0x43A047)}}) {
        ctx.r.Fill(all, [&](Vec2 p) { return sdf::Diamond(p, g.c, 14); }, Darker(g.col, 0.35f));
        ctx.r.Fill(all, [&](Vec2 p) { return sdf::Diamond(p, g.c, 11); },
                   Linear{{0, g.c.y - 6}, {0, g.c.y + 6}, Lighter(g.col, 0.35f), g.col});
    }
    struct Sparkle {
        Vec2 c;
        float r;
    };
    for (const Sparkle& sp : {Sparkle{{W * 0.22f, 8}, 6}, Sparkle{{W * 0.52f, 4}, 7.5f}, Sparkle{{W * 0.8f, 9}, 5.5f}}) {
        ctx.r.Fill(all, [&](Vec2 p) { return sdf::Star(p, sp.c, sp.r, sp.r * 0.22f, 4); }, WithAlpha(kWhite, 0.95f));
    }
    // The front of the rim passes in front of the heap.
    const Box band{2, rim, W - 2, rim + 9};
    Trim(ctx, k, all, [&](Vec2 p) { return sdf::RoundRect(p, band, 3); }, band.y0, band.y1);
}

// ---- the lock plate ----------------------------------------------------------------------

float LockShape(Vec2 p, float W, float H) {
    const Box top{3, 3, W - 3, H * 0.72f};
    const Vec2 tip[3] = {{3, H * 0.6f}, {W - 3, H * 0.6f}, {W * 0.5f, H - 3}};
    return sdf::SmoothUnion(sdf::RoundRect(p, top, 7), sdf::Polygon(p, tip), 3);
}

void LockPlate(PaintCtx& ctx, const Skin& k) {
    const Box all = ctx.All();
    const float W = ctx.W, H = ctx.H;
    auto shape = [&](Vec2 p) { return LockShape(p, W, H); };
    ctx.r.Shadow(all, shape, 1.5f, {0, 1.5f}, WithAlpha(kBlack, 0.35f));
    ctx.r.Fill(all, shape, k.trimRim);
    ctx.r.Fill(all, [&](Vec2 p) { return shape(p) + 1.8f; }, Linear3{{0, 0}, {0, H}, k.trimLight, k.trim, k.trimDeep});
    ctx.r.Fill(all, [&](Vec2 p) { return sdf::Outline(shape(p) + 5, 0.8f); }, WithAlpha(k.trimRim, 0.6f));
    if (k.gem) {
        const Vec2 c{W * 0.5f, H * 0.27f};
        ctx.r.Fill(all, [&](Vec2 p) { return sdf::Circle(p, c, 6.5f); }, Hex(0x7F0000));
        ctx.r.Fill(all, [&](Vec2 p) { return sdf::Circle(p, c, 5.2f); }, Radial{{c.x - 1.5f, c.y - 2}, 6, Hex(0xFF8A80), Hex(0xC62828)});
        ctx.r.Fill(all, [&](Vec2 p) { return sdf::Circle(p, {c.x - 1.8f, c.y - 2}, 1.5f); }, WithAlpha(kWhite, 0.9f));
    }
    const Vec2 hole{W * 0.5f, H * (k.gem ? 0.55f : 0.45f)};
    const Vec2 slot[4] = {{hole.x - 2, hole.y}, {hole.x + 2, hole.y}, {hole.x + 3.4f, hole.y + 11}, {hole.x - 3.4f, hole.y + 11}};
    ctx.r.Fill(all, [&](Vec2 p) { return std::min(sdf::Circle(p, hole, 4.4f), sdf::Polygon(p, slot)); }, Hex(0x2A1507));
}

// ---- light and shadow -----------------------------------------------------------------------

void Glow(PaintCtx& ctx) {
    const Vec2 c{ctx.W * 0.5f, ctx.H * 0.5f};
    const float r = std::min(ctx.W, ctx.H) * 0.5f;
    ctx.r.Fill(ctx.All(), [&](Vec2 p) { return sdf::Circle(p, c, r); }, [&](Vec2 p) {
        const float t = std::clamp(Length(p - c) / r, 0.0f, 1.0f);
        const float a = (1 - t) * (1 - t);
        return WithAlpha(Lerp(Hex(0xFFFBE6), Hex(0xFFC845), std::min(1.0f, t * 1.6f)), 0.95f * a);
    });
}

void Rays(PaintCtx& ctx) {
    const Vec2 c{ctx.W * 0.5f, ctx.H * 0.5f};
    const float r = std::min(ctx.W, ctx.H) * 0.5f;
    constexpr int kRays = 12;
    const float step = 2 * kPi / kRays;
    ctx.r.FillDense(ctx.All(),
                    [&](Vec2 p) {
                        const Vec2 q = p - c;
                        const float len = Length(q);
                        const float a = std::atan2(q.y, q.x);
                        const float off = std::fabs(a - step * std::round(a / step));
                        // Wedges that widen outwards, soft at their sides, gone at the rim.
                        return std::max((off - step * 0.2f) * std::max(len, 1.0f), len - r);
                    },
                    [&](Vec2 p) {
                        const float t = std::clamp(Length(p - c) / r, 0.0f, 1.0f);
                        return WithAlpha(Hex(0xFFE9A6), 0.8f * (1 - t) * std::min(1.0f, t * 4));
                    });
}

void ChestShadow(PaintCtx& ctx) {
    const Box all = ctx.All();
    const Vec2 c{ctx.W * 0.5f, ctx.H * 0.5f};
    ctx.r.Shadow(all, [&](Vec2 p) { return sdf::Ellipse(p, c, ctx.W * 0.4f, ctx.H * 0.22f); }, 5.0f, {0, 0},
                 WithAlpha(kBlack, 0.45f));
}

}  // namespace

bool PaintChest(PaintCtx& ctx, std::string_view rest) {
    if (rest == "glow") return Glow(ctx), true;
    if (rest == "rays") return Rays(ctx), true;
    if (rest == "shadow") return ChestShadow(ctx), true;
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    const Skin* k = SkinNamed(rest.substr(0, slash));
    const std::string_view part = rest.substr(slash + 1);
    if (!k) return false;
    if (part == "base") Base(ctx, *k);
    else if (part == "lid") Lid(ctx, *k);
    else if (part == "lid_open") LidOpen(ctx, *k);
    else if (part == "inside") Inside(ctx, *k);
    else if (part == "lock") LockPlate(ctx, *k);
    else return false;
    return true;
}

// ---- locked tiles ------------------------------------------------------------------------------

// "card/locked": a card-shaped tile standing for an item not yet unlocked; "card/veil": the
// same padlock over a picture that shows through.
bool PaintLockedCard(PaintCtx& ctx, bool veil) {
    const Box b = ctx.Body();
    const float rad = (b.x1 - b.x0) * 0.09f;
    auto card = [&](Vec2 p) { return sdf::RoundRect(p, b, rad); };
    if (veil) {
        ctx.r.Fill(b, card, WithAlpha(Hex(0x1B2430), 0.55f));
    } else {
        ctx.r.Fill(b, card, Linear{{0, b.y0}, {0, b.y1}, Hex(0xB7BCC2), Hex(0x8E949B)});
        // A fine lattice, so the tile reads as a card face down in grey.
        const Box in = Inflate(b, -6);
        ctx.r.Fill(in, [&](Vec2 p) {
            const float u = (p.x + p.y) * 0.7071f, v = (p.x - p.y) * 0.7071f;
            const float d = std::min(std::fabs(u - 9 * std::round(u / 9)), std::fabs(v - 9 * std::round(v / 9))) - 0.6f;
            return std::max(d, sdf::RoundRect(p, in, std::max(rad - 5, 2.0f)));
        }, WithAlpha(kWhite, 0.18f));
        ctx.r.Fill(b, [&](Vec2 p) { return sdf::Outline(card(p) + 0.5f, 1.0f); }, WithAlpha(kBlack, 0x22 / 255.0f));
    }
    // The padlock: a shackle over a body with a keyhole, white with a soft shadow.
    const float W = b.x1 - b.x0, H = b.y1 - b.y0;
    const Vec2 c{b.x0 + W * 0.5f, b.y0 + H * 0.52f};
    const float s = W / 100;  // the lock is drawn for a 100-wide card
    const Box body{c.x - 19 * s, c.y - 2 * s, c.x + 19 * s, c.y + 26 * s};
    auto lock = [&](Vec2 p) {
        const float shackle = sdf::Arc(p, {c.x, c.y - 2 * s}, 12 * s, 180, 360, 6 * s);
        const float legs = std::min(sdf::Segment(p, {c.x - 12 * s, c.y - 2 * s}, {c.x - 12 * s, c.y + 4 * s}, 3 * s),
                                    sdf::Segment(p, {c.x + 12 * s, c.y - 2 * s}, {c.x + 12 * s, c.y + 4 * s}, 3 * s));
        return std::min({shackle, legs, sdf::RoundRect(p, body, 4 * s)});
    };
    ctx.r.Shadow(b, lock, 1.5f, {0, 1.5f}, WithAlpha(kBlack, 0.3f));
    ctx.r.Fill(b, lock, kWhite);
    ctx.r.Fill(b, [&](Vec2 p) {
        return std::min(sdf::Circle(p, {c.x, c.y + 9 * s}, 3.4f * s),
                        sdf::RoundRect(p, {c.x, c.y + 15 * s}, {1.6f * s, 5 * s}, 1.2f * s));
    }, Hex(0x6B7785));
    return true;
}

// "ui/check_badge": the chosen item's mark, a white tick on a gold disc.
bool PaintCheckBadge(PaintCtx& ctx) {
    const Vec2 c{ctx.W * 0.5f, ctx.H * 0.5f};
    const float r = std::min(ctx.W, ctx.H) * 0.5f - 3;
    ctx.r.Shadow(ctx.All(), [&](Vec2 p) { return sdf::Circle(p, c, r); }, 1.5f, {0, 1.5f}, WithAlpha(kBlack, 0.3f));
    ctx.r.Fill(ctx.All(), [&](Vec2 p) { return sdf::Circle(p, c, r); }, kGoldRim);
    ctx.r.Fill(ctx.All(), [&](Vec2 p) { return sdf::Circle(p, c, r - 2.2f); }, Linear3{{0, c.y - r}, {0, c.y + r}, kGoldLight, kGold, kGoldDeep});
    const float k = r / 24;
    ctx.r.Fill(ctx.All(), [&](Vec2 p) {
        return std::min(sdf::Segment(p, {c.x - 10 * k, c.y + 1 * k}, {c.x - 3 * k, c.y + 8 * k}, 3.4f * k),
                        sdf::Segment(p, {c.x - 3 * k, c.y + 8 * k}, {c.x + 11 * k, c.y - 8 * k}, 3.4f * k));
    }, kWhite);
    return true;
}

}  // namespace app
