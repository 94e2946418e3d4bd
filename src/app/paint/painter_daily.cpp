// The daily challenge's pieces: a day tile of the calendar, the veil that greys or marks it,
// the solved tick and the glow behind a cup just won.
#include "app/paint/painter_internal.h"

namespace app {

namespace {

constexpr float kCellRadius = 20.0f;

// A paper tile lifted off the panel: soft shadow, a warm face lit from above, a hairline.
void Cell(PaintCtx& ctx) {
    const Box b = ctx.Body();
    auto body = [&](Vec2 p) { return sdf::RoundRect(p, b, kCellRadius); };
    ctx.r.Shadow(b, body, 3.0f, {0, 2.5f}, WithAlpha(kBlack, 0.22f));
    ctx.r.Fill(b, body, Linear{{0, b.y0}, {0, b.y1}, kWhite, Hex(0xF1EADC)});
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Outline(body(p) + 0.75f, 0.75f); }, WithAlpha(kBlack, 0.12f));
    // The upper edge catches the light.
    const Box gloss{b.x0 + 8, b.y0 + 4, b.x1 - 8, b.y0 + (b.y1 - b.y0) * 0.42f};
    ctx.r.Fill(gloss, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, gloss, 14), body(p) + 4); },
               Linear{{0, gloss.y0}, {0, gloss.y1}, WithAlpha(kWhite, 0.7f), WithAlpha(kWhite, 0.0f)});
}

// The same outline as the tile, flat white: the game tints it grey or red.
void Veil(PaintCtx& ctx) {
    const Box b = ctx.Body();
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::RoundRect(p, b, kCellRadius); }, kWhite);
}

// A green seal with a white tick, in place of the day's number.
void Tick(PaintCtx& ctx) {
    const Box b = ctx.Body();
    const Vec2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    const float r = std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.42f;
    ctx.r.Shadow(b, [&](Vec2 p) { return sdf::Circle(p, c, r); }, 2.0f, {0, 2.0f}, WithAlpha(kBlack, 0.25f));
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Circle(p, c, r); }, Linear{{0, c.y - r}, {0, c.y + r}, Hex(0x2E7D32), Hex(0x1B5E20)});
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Circle(p, c, r - 3.0f); },
               Linear{{0, c.y - r}, {0, c.y + r}, Hex(0x66BB6A), Hex(0x2E7D32)});
    const float k = r / 40.0f;
    auto check = [&](Vec2 p) {
        return sdf::Union(sdf::Segment(p, {c.x - 19 * k, c.y + 1 * k}, {c.x - 5 * k, c.y + 15 * k}, 5.5f * k),
                          sdf::Segment(p, {c.x - 5 * k, c.y + 15 * k}, {c.x + 20 * k, c.y - 14 * k}, 5.5f * k));
    };
    ctx.r.Fill(b, [&](Vec2 p) { return check(p - Vec2{0, 1.5f * k}); }, WithAlpha(kBlack, 0.18f));
    ctx.r.Fill(b, check, kWhite);
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Ellipse(p, {c.x - r * 0.25f, c.y - r * 0.55f}, r * 0.5f, r * 0.22f); },
               WithAlpha(kWhite, 0.28f));
}

// Warm light with soft rays, for the cup of the cup-won flash.
void Glow(PaintCtx& ctx) {
    const Box b = ctx.Body();
    const Vec2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    const float r = std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.5f;
    constexpr int kRays = 12;
    for (int i = 0; i < kRays; ++i) {
        const float a = Radians(360.0f * float(i) / kRays);
        const Vec2 dir{std::cos(a), std::sin(a)};
        const Vec2 n{-dir.y, dir.x};
        const Vec2 tri[3] = {c, c + dir * r + n * (r * 0.16f), c + dir * r - n * (r * 0.16f)};
        ctx.r.Fill(b, [&](Vec2 p) { return sdf::Polygon(p, tri); }, Radial{c, r, WithAlpha(Hex(0xFFF3C4), 0.55f), WithAlpha(Hex(0xFFF3C4), 0.0f)});
    }
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Circle(p, c, r * 0.62f); },
               Radial{c, r * 0.62f, WithAlpha(Hex(0xFFF8E1), 0.85f), WithAlpha(Hex(0xFFE082), 0.0f)});
}

}  // namespace

bool PaintDaily(PaintCtx& ctx, std::string_view rest) {
    if (rest == "cell") Cell(ctx);
    else if (rest == "veil") Veil(ctx);
    else if (rest == "tick") Tick(ctx);
    else if (rest == "glow") Glow(ctx);
    else return false;
    return true;
}

}  // namespace app
