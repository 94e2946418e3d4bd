// Interface pieces (panels, buttons, bars, progress, badges) and the level map's badges.
// Sliced pieces are painted at their exact size with radii in canvas units, so a button
// stretched to 500 x 96 keeps the same corners as one of 200 x 88.
#include "app/paint/painter_internal.h"

namespace app {

namespace {

// Paints interface pieces and level map badges, each chosen by an exact name. PaintUi and PaintMap
// are the entry points: they match the name, draw through ctx.r, and return false with nothing
// drawn when no name fits. A piece is layered back to front, typically shadow, rim, face, then
// gloss, so the order of the calls decides what stays visible. Shapes are distance functions of a
// point, negative inside, so adding a positive amount pulls the edge inward. Sizes come from the
// body box, and the only data kept between calls is two constant button looks.
float Radius(Box b, float r) { return std::min({r, (b.x1 - b.x0) * 0.5f, (b.y1 - b.y0) * 0.5f}); }

// A raised button: soft shadow, a rim that shows as a lip under the face, a face
// gradient and a glossy highlight over its upper part. `round` makes it a disc.
struct ButtonLook {
    // Looks are filled in by position, so reordering these colours would silently repaint the
    // buttons.
    Rgba rimTop, rimBottom;
    Rgba faceTop, faceMid, faceBottom;
    // Below 1, Button clears the area under the face before filling it.
    float faceAlpha = 1;
    // Opacity of the gloss at its top edge; it fades to zero at the bottom.
    float highlight = 0.45f;
};

// The same steps serve both forms: `round` swaps the rounded rectangle for an ellipse fitted to
// the box, which is a true disc only when the box is square.
void Button(PaintCtx& ctx, const ButtonLook& look, bool round) {
    const Box b = ctx.Body();
    const float h = b.y1 - b.y0;
    const float R = round ? h * 0.5f : Radius(b, 30.0f);
    // Both scale with height inside limits: a body 88 units high gets a lip of 5.28 and an edge of
    // about 1.94, while very small or large buttons stop at the clamps.
    const float lip = std::clamp(h * 0.06f, 3.0f, 7.0f), edge = std::clamp(h * 0.022f, 1.5f, 2.5f);
    auto shape = [&](Box box, float r) {
        // Captures by value because the returned function outlives this call's `box` and `r`.
        return [=](Vec2 p) {
            if (round) {
                const Vec2 c{(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f};
                return sdf::Ellipse(p, c, (box.x1 - box.x0) * 0.5f, (box.y1 - box.y0) * 0.5f);
            }
            return sdf::RoundRect(p, box, r);
        };
    };
    const auto body = shape(b, R);
    ctx.r.Shadow(b, body, 4.5f, {0, 4.0f}, WithAlpha(kBlack, 0.28f));
    ctx.r.Fill(b, body, Linear{{0, b.y0}, {0, b.y1}, look.rimTop, look.rimBottom});
    // The bottom gives up the lip as well as the edge, which leaves the rim visible as a thicker
    // strip below the face. On a round button this makes the face slightly wider than high.
    const Box face{b.x0 + edge, b.y0 + edge, b.x1 - edge, b.y1 - edge - lip};
    const float fr = std::max(R - edge, 1.0f);
    const auto faceShape = shape(face, fr);
    // Without this the rim and shadow already painted would show through a translucent face and
    // tint it.
    if (look.faceAlpha < 1) ctx.r.Erase(face, faceShape);
    ctx.r.Fill(face, faceShape, Linear3{{0, face.y0}, {0, face.y1}, look.faceTop, look.faceMid, look.faceBottom},
               look.faceAlpha);
    // Gloss: a soft band over the upper ~45 % of the face.
    const float inset = std::max(edge * 1.6f, 2.5f);
    // Ends at 48 % of the face height, with side margins so the rim and a sliver of face stay
    // clear of the gloss.
    const Box gloss{face.x0 + inset, face.y0 + inset * 0.6f, face.x1 - inset, face.y0 + (face.y1 - face.y0) * 0.48f};
    // A tiny button leaves no room once the insets are taken, so the gloss is dropped unless over
    // 2 units remain both ways.
    if (gloss.y1 > gloss.y0 + 2 && gloss.x1 > gloss.x0 + 2) {
        // The ellipse ignores its radius argument, hence the 0 for round buttons.
        const auto band = round ? shape(gloss, 0) : shape(gloss, std::max(fr - inset, 1.0f));
        // Adding `inset` shrinks the face shape, so the band also keeps its distance from the
        // face's curved edge, not just from its box.
        auto glossShape = [&](Vec2 p) { return sdf::Intersect(band(p), faceShape(p) + inset); };
        ctx.r.Fill(gloss, glossShape,
                   Linear{{0, gloss.y0}, {0, gloss.y1}, WithAlpha(kWhite, look.highlight), WithAlpha(kWhite, 0.0f)});
    }
}

const ButtonLook kGoldButton{kGoldRim, Darker(kGoldRim, 0.18f), Hex(0xFFD866), kGold, Hex(0xEBAF2E), 1.0f, 0.5f};
// Greyscale so the game may tint it; the face is white at 90 %.
const ButtonLook kWhiteButton{Hex(0xD6D6D6), Hex(0xB8B8B8), kWhite, Hex(0xFAFAFA), Hex(0xEDEDED), 0.9f, 0.6f};

void Panel(PaintCtx& ctx) {
    const Box b = ctx.Body();
    const float R = Radius(b, 28.0f);
    auto body = [&](Vec2 p) { return sdf::RoundRect(p, b, R); };
    ctx.r.Shadow(b, body, 12.0f, {0, 6.0f}, WithAlpha(kBlack, 0.30f));
    ctx.r.Fill(b, body, kPanel);
    // Border 6 % darker than the paper, inside the edge.
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Outline(body(p) + 1.5f, 3.0f); }, Darker(kPanel, 0.06f));
}

void ProgressBg(PaintCtx& ctx) {
    const Box b = ctx.Body();
    // Half the shorter side gives fully rounded ends.
    const float R = (std::min(b.x1 - b.x0, b.y1 - b.y0)) * 0.5f;
    auto body = [&](Vec2 p) { return sdf::RoundRect(p, b, R); };
    ctx.r.Fill(b, body, WithAlpha(kBlack, 0.32f));
    // Inner shadow along the top: it reads as a groove the fill sits in.
    const float d = std::max((b.y1 - b.y0) * 0.12f, 1.5f);
    // Subtracting the shape moved down by `d` leaves a thin crescent along the top edge. A groove
    // 20 units high gets 2.4 units; a 10 unit one is held at the 1.5 minimum.
    const Box moved{b.x0, b.y0 + d, b.x1, b.y1 + d};
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Subtract(body(p), sdf::RoundRect(p, moved, R)); }, WithAlpha(kBlack, 0.22f));
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Outline(body(p) + 0.5f, 1.0f); }, WithAlpha(kWhite, 0.12f));
}

void ProgressFill(PaintCtx& ctx) {
    const Box b = ctx.Body();
    const float h = b.y1 - b.y0;
    // A short fill can be narrower than it is high, and then the width limits the radius.
    const float R = std::min(b.x1 - b.x0, h) * 0.5f;
    auto body = [&](Vec2 p) { return sdf::RoundRect(p, b, R); };
    ctx.r.Fill(b, body, kGoldRim);
    const float e = std::max(h * 0.07f, 1.0f);
    const Box face = Inflate(b, -e);
    // The floor keeps the radius positive when the rim uses up nearly all of a very short fill.
    ctx.r.Fill(face, [&](Vec2 p) { return sdf::RoundRect(p, face, std::max(R - e, 0.5f)); },
               Linear3{{0, face.y0}, {0, face.y1}, kGoldLight, kGold, kGoldDeep});
    const Box gloss{face.x0 + R * 0.5f, face.y0 + e * 0.6f, face.x1 - R * 0.5f, face.y0 + (face.y1 - face.y0) * 0.45f};
    // Short fills have no room for gloss: at 7 wide and 28 high, e is 1.96 and R is 3.5, so the
    // left edge lands at 3.71 and the right at 3.29, and it is skipped.
    if (gloss.x1 > gloss.x0)
        ctx.r.Fill(gloss, [&](Vec2 p) { return sdf::RoundRect(p, gloss, (gloss.y1 - gloss.y0) * 0.5f); },
                   Linear{{0, gloss.y0}, {0, gloss.y1}, WithAlpha(kWhite, 0.55f), WithAlpha(kWhite, 0.05f)});
}

void Badge(PaintCtx& ctx) {
    const Box b = ctx.Body();
    const Vec2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    const float r = std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.5f;
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Circle(p, c, r); }, kWhite);
    // Covering 80 % of the radius leaves a white ring, 4 units wide when r is 20.
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Circle(p, c, r * 0.8f); },
               Linear{{0, c.y - r}, {0, c.y + r}, Hex(0xF05545), Hex(0xC62828)});
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Ellipse(p, {c.x, c.y - r * 0.38f}, r * 0.45f, r * 0.22f); },
               WithAlpha(kWhite, 0.35f));
}

// The sound switch: a pill track with a white knob, gold and knob right when on, a grey
// groove and knob left when off.
void Switch(PaintCtx& ctx, bool on) {
    const Box b = ctx.Body();
    // The radius follows height alone, so the body must be at least as wide as it is high.
    const float h = b.y1 - b.y0, R = h * 0.5f;
    auto track = [&](Vec2 p) { return sdf::RoundRect(p, b, R); };
    ctx.r.Shadow(b, track, 3.0f, {0, 2.5f}, WithAlpha(kBlack, 0.22f));
    if (on) {
        ctx.r.Fill(b, track, kGoldRim);
        const Box face = Inflate(b, -2.5f);
        ctx.r.Fill(face, [&](Vec2 p) { return sdf::RoundRect(p, face, R - 2.5f); },
                   Linear3{{0, face.y0}, {0, face.y1}, kGoldLight, kGold, kGoldDeep});
    } else {
        ctx.r.Fill(b, track, Hex(0x6F757B));
        const Box face = Inflate(b, -2.5f);
        ctx.r.Fill(face, [&](Vec2 p) { return sdf::RoundRect(p, face, R - 2.5f); },
                   Linear{{0, face.y0}, {0, face.y1}, Hex(0x8E949A), Hex(0xB4B9BE)});
    }
    // Inner shade along the top: the knob sits in a groove.
    const Box moved{b.x0, b.y0 + 4, b.x1, b.y1 + 4};
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Subtract(track(p), sdf::RoundRect(p, moved, R)); }, WithAlpha(kBlack, 0.14f));
    // Leaves 6 units of track around the knob: a track 64 high has R 32 and a knob radius of 26.
    // The height must exceed 12 for a knob to exist.
    const float kr = R - 6;
    // Sitting R from the end centres the knob on the track's rounded cap.
    const Vec2 c{on ? b.x1 - R : b.x0 + R, (b.y0 + b.y1) * 0.5f};
    auto knob = [&](Vec2 p) { return sdf::Circle(p, c, kr); };
    // Drawn after the groove shade, so that shade does not darken the knob.
    ctx.r.Shadow(b, knob, 3.0f, {0, 2.5f}, WithAlpha(kBlack, 0.3f));
    ctx.r.Fill(b, knob, Linear{{0, c.y - kr}, {0, c.y + kr}, kWhite, Hex(0xE8E8E8)});
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Ellipse(p, {c.x, c.y - kr * 0.45f}, kr * 0.6f, kr * 0.3f); },
               WithAlpha(kWhite, 0.6f));
}

// A check mark in a rounded box: an empty white box, or gold with a white tick.
void Tick(PaintCtx& ctx, bool on) {
    const Box b = ctx.Body();
    const float R = (b.x1 - b.x0) * 0.24f;
    auto box = [&](Vec2 p) { return sdf::RoundRect(p, b, R); };
    ctx.r.Shadow(b, box, 3.0f, {0, 2.0f}, WithAlpha(kBlack, 0.22f));
    const Box face = Inflate(b, -3.0f);
    // Reducing the radius by the same 3 units as the box keeps both corners concentric and the rim
    // even.
    auto faceShape = [&](Vec2 p) { return sdf::RoundRect(p, face, R - 3.0f); };
    if (on) {
        ctx.r.Fill(b, box, kGoldRim);
        ctx.r.Fill(face, faceShape, Linear3{{0, face.y0}, {0, face.y1}, kGoldLight, kGold, kGoldDeep});
        const float w = b.x1 - b.x0;
        // Maps fractions of the width on both axes, so the tick keeps its proportions; it is
        // placed for a square body.
        auto at = [&](float x, float y) { return Vec2{b.x0 + w * x, b.y0 + w * y}; };
        // Two strokes share the point (0.43, 0.69), which joins them without a gap.
        auto tick = [&](Vec2 p) {
            return sdf::Union(sdf::Segment(p, at(0.26f, 0.52f), at(0.43f, 0.69f), w * 0.075f),
                              sdf::Segment(p, at(0.43f, 0.69f), at(0.75f, 0.33f), w * 0.075f));
        };
        ctx.r.Shadow(b, tick, 1.5f, {0, 1.5f}, WithAlpha(kGoldRim, 0.6f));
        ctx.r.Fill(b, tick, kWhite);
    } else {
        ctx.r.Fill(b, box, Hex(0xB8B8B8));
        ctx.r.Fill(face, faceShape, Linear{{0, face.y0}, {0, face.y1}, Hex(0xF3F3F3), kWhite});
    }
}

// ---- map badges ---------------------------------------------------------------------------

void LevelBadge(PaintCtx& ctx, int kind) {  // 0 locked, 1 open, 2 current
    const Box b = ctx.Body();
    const Vec2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    const float r = std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.5f;
    // Returns a disc of any radius about the badge centre, holding its values by copy so it can be
    // passed on directly.
    auto disc = [&](float rr) { return [=](Vec2 p) { return sdf::Circle(p, c, rr); }; };
    const Box all = ctx.All();
    if (kind == 2) {
        // The glow has no offset and starts 3 units outside the disc, so it surrounds the badge
        // evenly and relies on the bleed for space.
        ctx.r.Shadow(b, disc(r + 3), 6.0f, {0, 0}, WithAlpha(Hex(0xFFE27A), 0.95f));
    } else {
        ctx.r.Shadow(b, disc(r), 3.5f, {0, 4.0f}, WithAlpha(kBlack, 0.3f));
    }
    // With r at 40 the rim is 4.8 units wide and the inner disc has radius 35.2.
    const float rim = r * 0.12f;
    switch (kind) {
        case 0:
            ctx.r.Fill(all, disc(r), Linear{{0, c.y - r}, {0, c.y + r}, Hex(0x8E949A), Hex(0x6F757B)});
            ctx.r.Fill(all, disc(r - rim), Linear{{0, c.y - r}, {0, c.y + r}, Hex(0xB4B9BE), kLockedGrey});
            break;
        case 1:
            ctx.r.Fill(all, disc(r), Linear{{0, c.y - r}, {0, c.y + r}, kGold, kGoldRim});
            ctx.r.Fill(all, disc(r - rim), Linear{{0, c.y - r}, {0, c.y + r}, kWhite, Hex(0xF3EEE4)});
            break;
        default:
            ctx.r.Fill(all, disc(r), Linear{{0, c.y - r}, {0, c.y + r}, Hex(0xD9A21A), kGoldRim});
            ctx.r.Fill(all, disc(r - rim), Linear3{{0, c.y - r}, {0, c.y + r}, kGoldLight, kGold, kGoldDeep});
            // A thin light ring whose line runs 3 units inside the inner disc's edge.
            ctx.r.Fill(all, [&](Vec2 p) { return sdf::Outline(sdf::Circle(p, c, r - rim - 3.0f), 1.6f); },
                       WithAlpha(kWhite, 0.55f));
            break;
    }
    // A soft gloss on the top half.
    ctx.r.Fill(all, [&](Vec2 p) { return sdf::Ellipse(p, {c.x, c.y - r * 0.42f}, r * 0.58f, r * 0.32f); },
               Linear{{0, c.y - r * 0.75f}, {0, c.y - r * 0.1f}, WithAlpha(kWhite, 0.45f), WithAlpha(kWhite, 0.0f)});
}

void PathDot(PaintCtx& ctx) {
    const Box b = ctx.Body();
    const Vec2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    const float r = std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.5f;
    // Solid core with a soft falloff, so a row of them reads as a dotted trail.
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Circle(p, c, r); },
               [&](Vec2 p) {
                   // t is 0 up to 55 % of the radius and reaches 1 at the edge. With r at 10,
                   // opacity is full at 5.5, 0.75 at 7.75 and zero at 10.
                   const float t = std::clamp((Length(p - c) - r * 0.55f) / (r * 0.45f), 0.0f, 1.0f);
                   return WithAlpha(kWhite, 1.0f - t * t);
               });
}

}  // namespace

bool PaintUi(PaintCtx& ctx, std::string_view rest) {
    const Box b = ctx.Body();
    if (rest == "pixel") {
        // A hugely negative distance puts every point deep inside the shape, so the whole texture,
        // bleed included, is filled with no soft edge.
        ctx.r.Fill(ctx.All(), [](Vec2) { return -1e6f; }, kWhite);
    } else if (rest == "dim") {
        ctx.r.Fill(ctx.All(), [](Vec2) { return -1e6f; }, kBlack);
    } else if (rest == "rrect") {
        ctx.r.Fill(b, [&](Vec2 p) { return sdf::RoundRect(p, b, Radius(b, 16.0f)); }, kWhite);
    } else if (rest == "circle") {
        const Vec2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
        // Uses both half sizes, so a body that is not square gives an ellipse filling it.
        ctx.r.Fill(b, [&](Vec2 p) { return sdf::Ellipse(p, c, (b.x1 - b.x0) * 0.5f, (b.y1 - b.y0) * 0.5f); }, kWhite);
    } else if (rest == "bar") {
        // Fills the body only, unlike the two full-texture fills above.
        ctx.r.Fill(b, [](Vec2) { return -1e6f; }, WithAlpha(Hex(0x0B1014), 0.42f));
        // Faint light edges: whichever side faces the table catches the lamp.
        ctx.r.Fill(b, [&](Vec2 p) { return std::min(std::fabs(p.y - b.y0 - 0.5f), std::fabs(b.y1 - 0.5f - p.y)) - 0.5f; },
                   WithAlpha(kWhite, 0.08f));
    } else if (rest == "toast") {
        ctx.r.Fill(b, [&](Vec2 p) { return sdf::RoundRect(p, b, (b.y1 - b.y0) * 0.5f); }, WithAlpha(Hex(0x1E1E1E), 0.75f));
    } else if (rest == "panel") {
        Panel(ctx);
    } else if (rest == "button/gold") {
        Button(ctx, kGoldButton, false);
    } else if (rest == "button/white") {
        Button(ctx, kWhiteButton, false);
    } else if (rest == "button/round_gold") {
        Button(ctx, kGoldButton, true);
    } else if (rest == "button/round_white") {
        Button(ctx, kWhiteButton, true);
    } else if (rest == "progress_bg") {
        ProgressBg(ctx);
    } else if (rest == "progress_fill") {
        ProgressFill(ctx);
    } else if (rest == "badge") {
        Badge(ctx);
    } else if (rest == "switch/on" || rest == "switch/off") {
        // The branch admits just these two names, so one comparison settles the state.
        Switch(ctx, rest == "switch/on");
    } else if (rest == "tick/on" || rest == "tick/off") {
        Tick(ctx, rest == "tick/on");
    } else {
        return false;
    }
    return true;
}

// Turns the level names into the kind numbers LevelBadge switches on; the two must change
// together.
bool PaintMap(PaintCtx& ctx, std::string_view rest) {
    if (rest == "level/locked") LevelBadge(ctx, 0);
    else if (rest == "level/open") LevelBadge(ctx, 1);
    else if (rest == "level/current") LevelBadge(ctx, 2);
    else if (rest == "path_dot") PathDot(ctx);
    else return false;
    return true;
}

}  // namespace app
