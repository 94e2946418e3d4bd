// Card faces (16 sets), backs (16 designs, cycling), the card shadow and the highlight glow.
//
// Faces are laid out on the design grid (about 100 x 140) as fractions of W and H so that a
// slightly different aspect still fills the card. Every set keeps the same reading order:
// big rank top-left, its pip under it, the same block upside down bottom-right.
#include <array>
#include <string>

#include "app/paint/painter_internal.h"

namespace app {

namespace {

// ---- face styles ------------------------------------------------------------------------

enum class Centre { BigPip, Layout, Large, Jumbo };
// DrawPip only tells Glyph, Outline and Duotone apart; Medallion falls through to its solid
// default, because the disc behind the pip is drawn by CentrePip. The corner indices use Glyph or
// Solid, whatever the style says.
enum class PipLook { Solid, Duotone, Outline, Glyph, Medallion };
enum class Corner { Plain, Tab };
enum class FrameLine { None, Line, Double, SuitLine };

// The member defaults are the complete look of set 0, so StyleFor lists only what a set changes. A
// change to a default here therefore shows in every set that does not override it.
struct FaceStyle {
    Rgba paper = kWhite;
    FontFace rankFont = FontFace::SansBold;
    FontFace courtFont = FontFace::SerifBold;
    std::array<Rgba, 4> suit = {kRed, kRed, kInk, kInk};  // diamonds, hearts, clubs, spades
    float indexCap = 0.205f;  // rank cap height, of H
    float indexPip = 0.115f;  // index pip height, of H
    Centre centre = Centre::BigPip;
    PipLook pip = PipLook::Solid;
    Corner corner = Corner::Plain;
    FrameLine frame = FrameLine::None;
    Rgba frameColour = Hex(0xC9B27C);
};

// Same order as FaceStyle::suit: blue diamonds, red hearts, green clubs, ink spades.
constexpr std::array<Rgba, 4> kFourColour = {Hex(0x1565C0), kRed, Hex(0x2E7D32), kInk};

// Starts from the defaults and overrides a few fields per set. Set 0, and any number without a
// case, keeps the defaults.
FaceStyle StyleFor(int set) {
    FaceStyle s;
    switch (set) {
        case 1: s.suit = kFourColour; break;
        case 2: s.centre = Centre::Large; break;
        case 3:
            s.paper = Hex(0xFFFCF2);
            s.rankFont = FontFace::SerifBold;
            s.frame = FrameLine::Line;
            s.frameColour = Hex(0xB9A77E);
            break;
        case 4:
            s.centre = Centre::Layout;
            // A cap height below 0.18 also makes CourtPortrait choose its wider frame, so this
            // value affects the court cards as well as the corners.
            s.indexCap = 0.14f;
            s.indexPip = 0.08f;
            break;
        case 5:
            s.centre = Centre::Large;
            s.suit = kFourColour;
            break;
        case 6: s.pip = PipLook::Duotone; break;
        case 7:
            s.paper = Hex(0xF5F8FF);
            s.rankFont = FontFace::MonoBold;
            s.suit = kFourColour;
            break;
        case 8: s.corner = Corner::Tab; break;
        case 9: s.pip = PipLook::Medallion; break;
        case 10:
            s.pip = PipLook::Glyph;
            s.rankFont = FontFace::Sans;
            break;
        case 11:
            s.paper = Hex(0xFFF5E1);
            s.rankFont = FontFace::SerifBold;
            s.frame = FrameLine::Double;
            s.frameColour = Hex(0xC8A96A);
            break;
        case 12:
            s.pip = PipLook::Outline;
            s.suit = kFourColour;
            break;
        case 13:
            s.centre = Centre::Jumbo;
            s.indexCap = 0.2f;
            break;
        case 14: s.frame = FrameLine::SuitLine; break;
        case 15:
            s.paper = Hex(0xFDFDFD);
            s.rankFont = FontFace::SerifBold;
            s.suit = {Hex(0xB71C1C), Hex(0xB71C1C), Hex(0x1A237E), Hex(0x1A237E)};
            s.pip = PipLook::Duotone;
            break;
        default: break;
    }
    return s;
}

// The empty first entry lets ranks 1 to 13 index the table directly; the clamp keeps any other
// number inside it.
const char* RankText(int rank) {
    static constexpr const char* kRanks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    return kRanks[std::clamp(rank, 1, 13)];
}

// The glyph order must match FaceStyle::suit. The mask keeps the index within 0..3.
const char* SuitGlyph(int suit) {
    static constexpr const char* kGlyphs[] = {"\u2666", "\u2665", "\u2663", "\u2660"};
    return kGlyphs[suit & 3];
}

// Mirror of p through the card's centre: the lower index is the upper one turned around.
inline Vec2 Mirror(const PaintCtx& ctx, Vec2 p) { return {ctx.W - p.x, ctx.H - p.y}; }
// The corners swap roles so that x0 <= x1 and y0 <= y1 still hold. On a card 100 wide, a box from
// x 5 to 20 becomes one from 80 to 95.
inline Box Mirror(const PaintCtx& ctx, Box b) { return {ctx.W - b.x1, ctx.H - b.y1, ctx.W - b.x0, ctx.H - b.y0}; }

// Fills a shape given in upright coordinates, optionally turned through the card centre.
template <class Dist, class Paint>
void FillTurned(PaintCtx& ctx, bool turned, Box bounds, const Dist& dist, const Paint& paint, float opacity = 1) {
    if (!turned) {
        ctx.r.Fill(bounds, dist, paint, opacity);
        return;
    }
    // Only the box is moved to the far corner; each pixel is then mapped back to upright
    // coordinates before distance and colour are asked for. Mirroring is its own inverse, so the
    // same function serves both ways, and a gradient turns together with its shape.
    ctx.r.Fill(Mirror(ctx, bounds), [&](Vec2 p) { return dist(Mirror(ctx, p)); },
               [&](Vec2 p) { return paint(Mirror(ctx, p)); }, opacity);
}

// ---- pips ---------------------------------------------------------------------------------

Box PipBounds(int suit, Vec2 c, float h) { return Inflate(Around(c, sdf::SuitWidth(suit, h) * 0.5f, h * 0.5f), 1.0f); }

// One pip; upsideDown turns it about its own centre (classic layouts), turned mirrors it
// through the card centre (the lower index).
void DrawPip(PaintCtx& ctx, const FaceStyle& st, int suit, Vec2 c, float h, PipLook look, bool upsideDown = false,
             bool turned = false) {
    // The suit indexes the array unchecked, so callers must pass 0..3, as PaintFace does with
    // value % 4.
    const Rgba col = st.suit[suit];
    // Turning the sample point about c turns the pip. The bounds are centred on c, so they need no
    // change for an upside-down pip.
    auto at = [=](Vec2 p) { return upsideDown ? Vec2{2 * c.x - p.x, 2 * c.y - p.y} : p; };
    const Box bounds = PipBounds(suit, c, h);
    if (look == PipLook::Glyph) {
        const AlphaMask* m = ctx.painter.Glyphs(FontFace::Sans, SuitGlyph(suit));
        // Size comes from the inked area of the glyph, not from the whole mask, so that h means
        // the visible height as it does for the drawn shapes. Ink of 90 x 100 at h = 20 gives a
        // width of 18.
        const int iw = m->inkX1 - m->inkX0, ih = m->inkY1 - m->inkY0;
        // A mask without ink, as when the font is missing, draws nothing; going on would divide by
        // zero.
        if (iw <= 0 || ih <= 0) return;
        const float w = h * float(iw) / float(ih);
        Box ink = Around(c, w * 0.5f, h * 0.5f);
        // Upside down and turned cancel each other, so the glyph is flipped only when exactly one
        // of them is set. Only turned moves the box, since the other rotation is about the pip's
        // own centre.
        const bool flip = upsideDown != turned;
        if (turned) ink = Mirror(ctx, ink);
        ctx.r.BlitInk(*m, ink, col, flip);
        return;
    }
    auto shape = [=](Vec2 p) { return sdf::Suit(suit, at(p), c, h); };
    switch (look) {
        case PipLook::Outline: {
            // The stroke has a floor of 1.6 units so that small pips stay readable: h = 19.6 would
            // give 1.47. Adding half the width to the distance puts the whole stroke inside the
            // pip, so an outlined pip is no larger than a solid one.
            const float w = std::max(h * 0.075f, 1.6f);
            FillTurned(ctx, turned, bounds, [&](Vec2 p) { return sdf::Outline(shape(p) + w * 0.5f, w); }, Solid{col});
            break;
        }
        case PipLook::Duotone: {
            // Solid pip with a lighter inner inlay: a printed, slightly embossed look.
            FillTurned(ctx, turned, bounds, shape, Solid{col});
            // Adding to a signed distance shrinks the shape, leaving a rim of the full suit colour
            // around the inlay.
            const float inset = h * 0.09f;
            FillTurned(ctx, turned, bounds, [&](Vec2 p) { return shape(p) + inset; },
                       Linear{{c.x, c.y - h * 0.5f}, {c.x, c.y + h * 0.5f}, Lighter(col, 0.35f), Lighter(col, 0.12f)});
            break;
        }
        default: FillTurned(ctx, turned, bounds, shape, Solid{col}); break;
    }
}

// ---- the blank card -----------------------------------------------------------------------

void CardBase(PaintCtx& ctx, Rgba paper) {
    const Box b = ctx.Body();
    // FrameLines and PaintBack repeat this 9 percent radius to follow the card's corners; change
    // them together.
    const float rad = (b.x1 - b.x0) * 0.09f;
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::RoundRect(p, b, rad); }, paper);
    // 1-unit hairline just inside the edge, #00000022.
    ctx.r.Fill(b, [&](Vec2 p) { return sdf::Outline(sdf::RoundRect(p, b, rad) + 0.5f, 1.0f); },
               WithAlpha(kBlack, 0x22 / 255.0f));
}

// Draws the decorative lines inside the card edge. It runs after the blank card has been cached,
// since a SuitLine depends on the suit and must not end up in the shared layer.
void FrameLines(PaintCtx& ctx, const FaceStyle& st, int suit) {
    if (st.frame == FrameLine::None) return;
    const Box b = ctx.Body();
    const float rad = (b.x1 - b.x0) * 0.09f;
    auto line = [&](float inset, float width, Rgba c) {
        const Box in = Inflate(b, -inset);
        ctx.r.Fill(b, [&](Vec2 p) { return sdf::Outline(sdf::RoundRect(p, in, std::max(rad - inset, 1.0f)), width); }, c);
    };
    switch (st.frame) {
        case FrameLine::Line: line(3.0f, 0.7f, st.frameColour); break;
        case FrameLine::Double:
            line(2.4f, 0.9f, st.frameColour);
            line(4.0f, 0.45f, st.frameColour);
            break;
        case FrameLine::SuitLine: line(3.0f, 1.1f, WithAlpha(st.suit[suit], 0.4f)); break;
        default: break;
    }
}

// ---- index: rank and pip, top-left and (turned) bottom-right --------------------------------

void DrawIndices(PaintCtx& ctx, const FaceStyle& st, int rank, int suit) {
    // The rank is placed once in upright coordinates, the pip is centred under its ink, and both
    // are then drawn twice, the second time through the card centre.
    const float W = ctx.W, H = ctx.H;
    const float capH = st.indexCap * H;
    // A framed card starts its index further in, to make room for the lines along the edge.
    const float left = st.frame == FrameLine::None ? 0.05f * W : 0.065f * W;
    const float colX = left + capH * 0.42f;
    // Width limit handed to PlaceText, which matters most for the two-character 10. On a 100 x 140
    // card with the default cap height of 28.7 the limit is 26.
    const float maxW = std::max(capH * 0.8f, 0.26f * W);
    PlacedText t = PlaceText(ctx, st.rankFont, RankText(rank), capH, colX, 0.06f * H, 0.5f, maxW);
    // Without a text mask there is no ink to centre on, so the index pip is left out along with
    // the rank.
    if (!t.mask) return;
    // Centring a wide rank on colX can push its ink over the left margin. Both edges move by the
    // same amount, so the width is kept, and the pip below follows because cx is taken afterwards.
    if (t.ink.x0 < left) {
        const float shift = left - t.ink.x0;
        t.ink.x0 += shift;
        t.ink.x1 += shift;
    }
    const float cx = (t.ink.x0 + t.ink.x1) * 0.5f;
    const float pipH = st.indexPip * H;
    // The height is built from the nominal cap height and not from the measured ink, so index pips
    // line up across all ranks of a set. With H = 140 and default sizes: 8.4 + 28.7 + 3.92 + 8.05
    // = 49.07.
    const Vec2 pipC{cx, 0.06f * H + capH + 0.028f * H + pipH * 0.5f};
    const Rgba col = st.suit[suit];
    const PipLook pipLook = st.pip == PipLook::Glyph ? PipLook::Glyph : PipLook::Solid;
    for (bool turned : {false, true}) {
        Rgba textCol = col;
        if (st.corner == Corner::Tab) {
            // The panel's height uses capH from the top of the ink, while its width follows the
            // ink, so 10 gets a wider tab than 7.
            const Box tab{t.ink.x0 - 0.035f * W, t.ink.y0 - 0.028f * H, t.ink.x1 + 0.035f * W, t.ink.y0 + capH + 0.028f * H};
            FillTurned(ctx, turned, Inflate(tab, 1), [&](Vec2 p) { return sdf::RoundRect(p, tab, 0.05f * W); },
                       Linear{{0, tab.y0}, {0, tab.y1}, Lighter(col, 0.12f), Darker(col, 0.08f)});
            // The tab is filled with the suit colour, so the rank must change to white to be seen
            // on it. The pip lies below the tab and keeps the suit colour.
            textCol = kWhite;
        }
        DrawText(ctx, t, textCol, turned);
        DrawPip(ctx, st, suit, pipC, pipH, pipLook, false, turned);
    }
}

// ---- centres --------------------------------------------------------------------------------

void ClassicLayout(PaintCtx& ctx, const FaceStyle& st, int rank, int suit) {
    // Column and row positions in 0..1 of the pip area; lower half pips stand on their heads.
    struct P {
        float x, y;
    };
    // Indexed by rank. Entries 0 and 1 are empty, and nothing above 10 exists, because PaintFace
    // sends aces and courts elsewhere before it calls this function. The table is built once on
    // first use, which the language makes thread-safe, and is only read afterwards.
    static const std::vector<P> kLayouts[11] = {
        {},
        {},
        {{0.5f, 0}, {0.5f, 1}},
        {{0.5f, 0}, {0.5f, 0.5f}, {0.5f, 1}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.25f}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.25f}, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.75f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0, 1 / 3.0f}, {1, 1 / 3.0f}, {0.5f, 0.5f}, {0, 2 / 3.0f}, {1, 2 / 3.0f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 1 / 6.0f}, {0, 1 / 3.0f}, {1, 1 / 3.0f}, {0, 2 / 3.0f}, {1, 2 / 3.0f}, {0.5f, 5 / 6.0f}, {0, 1}, {1, 1}},
    };
    const float W = ctx.W, H = ctx.H;
    const float pipH = 0.14f * H;
    // The area that holds the pip centres, not their edges: on a 100 x 140 card x runs from 32 to
    // 68 and y from 23.1 to 116.9. Pips extend half of pipH beyond it.
    const float x0 = 0.32f * W, x1 = 0.68f * W, y0 = 0.165f * H, y1 = 0.835f * H;
    for (const P& p : kLayouts[rank]) {
        const Vec2 c{x0 + (x1 - x0) * p.x, y0 + (y1 - y0) * p.y};
        // The threshold sits a little above one half so that pips on the middle row stay upright,
        // while the rows at 2/3, 0.75, 5/6 and 1 are turned.
        DrawPip(ctx, st, suit, c, pipH, st.pip, p.y > 0.55f);
    }
}

// A faint disc with a rim. The rim is centred 0.6 inside r and 1 unit wide, so it stays within the
// disc.
void Medallion(PaintCtx& ctx, Rgba col, Vec2 c, float r) {
    ctx.r.Fill(Around(c, r + 1, r + 1), [&](Vec2 p) { return sdf::Circle(p, c, r); }, WithAlpha(col, 0.08f));
    ctx.r.Fill(Around(c, r + 1, r + 1), [&](Vec2 p) { return sdf::Outline(sdf::Circle(p, c, r - 0.6f), 1.0f); },
               WithAlpha(col, 0.45f));
}

void CentrePip(PaintCtx& ctx, const FaceStyle& st, int suit, float h) {
    const Vec2 c{ctx.W * 0.5f, ctx.H * 0.5f};
    if (st.pip == PipLook::Medallion) {
        // The pip shrinks to fit its disc: for h = 40.6 the disc has a radius of about 25.2 and
        // the pip a height of about 33.3, a half height of 16.6.
        Medallion(ctx, st.suit[suit], c, h * 0.62f);
        DrawPip(ctx, st, suit, c, h * 0.82f, PipLook::Solid);
        return;
    }
    DrawPip(ctx, st, suit, c, h, st.pip);
}

// The ace: a large pip ringed by a fine outline over a faint halo.
void AcePip(PaintCtx& ctx, const FaceStyle& st, int suit) {
    const Vec2 c{ctx.W * 0.5f, ctx.H * 0.5f};
    const float h = 0.31f * ctx.H;
    const Rgba col = st.suit[suit];
    const float haloR = h * 0.8f;
    // The gradient reaches zero alpha exactly at haloR, so the edge of the circle cannot be seen.
    ctx.r.Fill(Around(c, haloR + 1, haloR + 1), [&](Vec2 p) { return sdf::Circle(p, c, haloR); },
               Radial{c, haloR, WithAlpha(col, 0.10f), WithAlpha(col, 0.0f)});
    // The ring lies outside the pip and needs a larger box than the pip alone. Its outer edge is
    // 0.0725 h away, about 3.1 units for h = 43.4, so a margin of 5 holds it; a larger gap or
    // stroke needs a larger margin.
    const Box bounds = Inflate(PipBounds(suit, c, h), 5);
    const float gap = h * 0.06f;
    ctx.r.Fill(bounds, [&](Vec2 p) { return sdf::Outline(sdf::Suit(suit, p, c, h) - gap, h * 0.025f); }, col);
    // DrawPip would paint Medallion as a plain solid pip, and the ace already has its own halo and
    // ring, so it takes the two-tone look instead.
    const PipLook look = st.pip == PipLook::Medallion ? PipLook::Duotone : st.pip;
    DrawPip(ctx, st, suit, c, h, look);
}

// ---- courts: a framed letter portrait ---------------------------------------------------------

// Crown, tiara or cap above the letter in the frame's upper half; gold with a dark rim.
void CourtOrnament(PaintCtx& ctx, int rank, Vec2 c, float w, bool turned) {
    // The box is twice as wide as it is high; CourtPortrait relies on this ratio when it places
    // the ornament and the letter below it.
    const float h = w * 0.5f;
    auto shape = [=](Vec2 p) -> float {
        const float x = p.x - c.x, y = p.y - c.y;  // c = centre of the ornament box
        const Vec2 q{x, y};
        if (rank == 13) {  // king: three-pointed crown with balls
            const Vec2 poly[7] = {{-w * 0.5f, h * 0.5f}, {-w * 0.5f, -h * 0.22f}, {-w * 0.25f, h * 0.08f}, {0, -h * 0.42f},
                                  {w * 0.25f, h * 0.08f}, {w * 0.5f, -h * 0.22f}, {w * 0.5f, h * 0.5f}};
            float d = sdf::Polygon(q, poly);
            for (float bx : {-0.5f, 0.0f, 0.5f}) {
                // Puts a ball on each tip of the polygon above, so these heights must follow its
                // points. Comparing floats for equality is exact here because bx comes straight
                // from the literal list.
                const float by = bx == 0.0f ? -h * 0.42f : -h * 0.22f;
                d = sdf::Union(d, sdf::Circle(q, {bx * w, by}, w * 0.075f));
            }
            return d;
        }
        if (rank == 12) {  // queen: a diadem, five soft points on a curved band
            float d = sdf::RoundRect(q, {0, h * 0.32f}, {w * 0.48f, h * 0.18f}, h * 0.12f);
            for (int i = 0; i < 5; ++i) {
                const float fx = (i - 2) * w * 0.22f;
                // Tip heights fall off evenly on both sides of the middle: 0.45 h for the centre
                // point, 0.22 h for its neighbours and 0.02 h for the outer two.
                const float top = -h * (i == 2 ? 0.45f : (i == 1 || i == 3) ? 0.22f : 0.02f);
                const Vec2 tri[3] = {{fx - w * 0.1f, h * 0.2f}, {fx, top}, {fx + w * 0.1f, h * 0.2f}};
                d = sdf::Union(d, sdf::Polygon(q, tri));
                d = sdf::Union(d, sdf::Circle(q, {fx, top}, w * 0.05f));
            }
            return d;
        }
        // jack: a soft cap on a brim, a plume sweeping up from its side
        float d = sdf::Intersect(sdf::Ellipse(q, {-w * 0.04f, h * 0.3f}, w * 0.34f, h * 0.62f), q.y - h * 0.3f);
        d = sdf::Union(d, sdf::RoundRect(q, {0, h * 0.36f}, {w * 0.46f, h * 0.12f}, h * 0.12f));
        // The sample point is turned about the plume's centre instead of the shape, so the ellipse
        // below can be written upright and still come out slanted.
        const Vec2 f = Rotate(q, {w * 0.3f, -h * 0.05f}, -40.0f);
        d = sdf::Union(d, sdf::Ellipse(f, {w * 0.3f, -h * 0.05f}, w * 0.07f, h * 0.55f));
        d = sdf::Union(d, sdf::Circle(q, {w * 0.2f, h * 0.2f}, h * 0.12f));
        return d;
    };
    // Larger than the ornament box because parts stick out of it: the king's side balls reach
    // 0.575 w from the centre, and the rim adds another 0.7.
    const Box bounds = Inflate(Around(c, w * 0.6f, h * 0.65f), 1);
    // The dark shape is grown by 0.7 and the gold on top is shrunk by 0.5, which leaves a rim
    // about 1.2 units wide. The order matters, as the gold covers the middle of the dark shape.
    FillTurned(ctx, turned, bounds, [&](Vec2 p) { return shape(p) - 0.7f; }, Solid{kGoldRim});
    FillTurned(ctx, turned, bounds, [&](Vec2 p) { return shape(p) + 0.5f; },
               Linear{{c.x, c.y - h * 0.5f}, {c.x, c.y + h * 0.5f}, kGoldLight, kGoldDeep});
}

void CourtPortrait(PaintCtx& ctx, const FaceStyle& st, int rank, int suit) {
    const float W = ctx.W, H = ctx.H;
    const Rgba col = st.suit[suit];
    // The frame's width does not follow the rank, so J, Q and K match; the narrow index
    // of the traditional set leaves room for a wider portrait.
    const float fx0 = st.indexCap < 0.18f ? 0.25f * W : 0.33f * W;
    // Symmetric about the card centre in both directions, so the frame is drawn once and suits the
    // upright and the turned half alike.
    const Box frame{fx0, 0.06f * H, W - fx0, H - 0.06f * H};
    const float fr = 0.05f * W;
    auto rr = [&](Vec2 p) { return sdf::RoundRect(p, frame, fr); };
    ctx.r.Fill(Inflate(frame, 1), rr,
               Linear{{0, frame.y0}, {0, frame.y1}, Lerp(st.paper, kGold, 0.10f), Lerp(st.paper, kGold, 0.22f)});
    ctx.r.Fill(Inflate(frame, 1), [&](Vec2 p) { return sdf::Outline(rr(p) + 0.8f, 1.6f); }, col);
    const Box inner = Inflate(frame, -2.6f);
    ctx.r.Fill(Inflate(frame, 1), [&](Vec2 p) { return sdf::Outline(sdf::RoundRect(p, inner, fr * 0.6f), 0.6f); },
               WithAlpha(col, 0.5f));

    // Upper half: ornament over letter; the lower half is the same turned around.
    const float fw = frame.x1 - frame.x0;
    // Limited by the frame and by the card. At W = 100 the narrow frame is 34 wide and gives 26.5;
    // the wide one is 50 and the card limit holds it at 34.
    const float ornW = std::min(fw * 0.78f, 0.34f * W);
    const float ornTop = frame.y0 + 0.03f * H;
    // The ornament is half as high as it is wide, so its centre lies a quarter of its width below
    // its top, and the letter starts after half its width plus a small gap.
    const Vec2 ornC{W * 0.5f, ornTop + ornW * 0.25f};
    const float capH = std::min(0.16f * H, fw * 0.6f);
    const PlacedText letter = PlaceText(ctx, st.courtFont, RankText(rank), capH, W * 0.5f, ornTop + ornW * 0.5f + 0.02f * H, 0.5f);
    for (bool turned : {false, true}) {
        CourtOrnament(ctx, rank, ornC, ornW, turned);
        DrawText(ctx, letter, col, turned);
    }
    // Drawn once and upright, in the gap between the two halves; it is the one part of the
    // portrait without a turned twin.
    DrawPip(ctx, st, suit, {W * 0.5f, H * 0.5f}, 0.085f * H, st.pip == PipLook::Glyph ? PipLook::Glyph : PipLook::Solid);
}

// ---- the large-index set: a huge rank and suit, nothing else --------------------------------

void LargeIndexFace(PaintCtx& ctx, const FaceStyle& st, int rank, int suit) {
    const float W = ctx.W, H = ctx.H;
    const Rgba col = st.suit[suit];
    const float capH = 0.3f * H;
    const PlacedText t = PlaceText(ctx, st.rankFont, RankText(rank), capH, 0.07f * W, 0.06f * H, 0.0f, 0.58f * W);
    DrawText(ctx, t, col);
    const float pipH = 0.2f * H;
    // When the rank could not be rendered, a nominal right edge still gives the suit pip a
    // sensible place.
    const float right = t.mask ? t.ink.x1 : 0.4f * W;
    // The pip goes right of the rank with a gap, but never left of 0.76 W, so narrow ranks share
    // one pip position. The min in the call below then keeps a 0.06 W margin at the right edge,
    // and that margin wins over the gap if the rank is too wide for both.
    const float pipX = std::max(right + 0.05f * W + sdf::SuitWidth(suit, pipH) * 0.5f, 0.76f * W);
    DrawPip(ctx, st, suit, {std::min(pipX, W - 0.06f * W - sdf::SuitWidth(suit, pipH) * 0.5f), 0.06f * H + capH * 0.5f},
            pipH, PipLook::Solid);
    DrawPip(ctx, st, suit, {W * 0.5f, 0.7f * H}, 0.4f * H, PipLook::Solid);
}

// ---- faces ------------------------------------------------------------------------------------

void PaintFace(PaintCtx& ctx, int set, int value) {
    const FaceStyle st = StyleFor(set);
    // Values run rank by rank with the four suits together: 0 is the ace of diamonds, 37 gives
    // rank 10 and suit 1, the ten of hearts, and 51 is the king of spades.
    const int rank = value / 4 + 1, suit = value % 4;
    // Every face of a size starts from the same blank card.
    const std::string key = "card/" + std::to_string(ctx.r.Width()) + "x" + std::to_string(ctx.r.Height()) + "/" +
                            std::to_string(st.paper.r + st.paper.g * 2 + st.paper.b * 4);
    // A kept layer is used only if its pixels can be copied onto this canvas; otherwise the blank
    // is painted anew.
    if (const auto blank = ctx.painter.Layer(key); !blank || !ctx.r.CopyPixels(*blank)) {
        CardBase(ctx, st.paper);
        // Must come before anything else is drawn: whatever is on the canvas now becomes the
        // background of later cards with this key.
        ctx.painter.KeepLayer(key, ctx.r);
    }
    FrameLines(ctx, st, suit);
    // This style returns before the indices and the court branch, so its jacks, queens and kings
    // are huge letters without a portrait.
    if (st.centre == Centre::Large) {
        LargeIndexFace(ctx, st, rank, suit);
        return;
    }
    DrawIndices(ctx, st, rank, suit);
    // Courts and aces are tested before the centre style, so the remaining branches see only ranks
    // 2 to 10, the range ClassicLayout's table covers.
    if (rank >= 11) {
        CourtPortrait(ctx, st, rank, suit);
    } else if (rank == 1) {
        AcePip(ctx, st, suit);
    } else if (st.centre == Centre::Layout) {
        ClassicLayout(ctx, st, rank, suit);
    } else {
        CentrePip(ctx, st, suit, (st.centre == Centre::Jumbo ? 0.4f : 0.29f) * ctx.H);
    }
}

// ---- backs ------------------------------------------------------------------------------------

struct BackDesign {
    // Hue in degrees, saturation and lightness from 0 to 1. This is the dark tone; PaintBack
    // derives the light one from it.
    float hue, sat, light;
};

// Indexed by design number, the same number that selects the case in BackPattern, so an entry and
// its pattern belong together.
constexpr BackDesign kBacks[16] = {
    {212, 0.62f, 0.33f}, {356, 0.62f, 0.36f}, {148, 0.50f, 0.27f}, {272, 0.42f, 0.34f},
    {226, 0.55f, 0.24f}, {22, 0.72f, 0.40f},  {178, 0.55f, 0.26f}, {338, 0.55f, 0.32f},
    {95, 0.40f, 0.27f},  {36, 0.60f, 0.33f},  {205, 0.22f, 0.32f}, {8, 0.55f, 0.26f},
    {305, 0.42f, 0.32f}, {44, 0.80f, 0.40f},  {190, 0.65f, 0.29f}, {250, 0.45f, 0.33f},
};

// Distance to the nearest multiple of `period` (0 on the lines).
inline float ToGrid(float v, float period) { return std::fabs(v - period * std::round(v / period)); }

// The light-tone features of pattern n around the back's centre (q relative to it).
float BackPattern(int n, Vec2 q) {
    // One over the square root of two: it keeps the diagonal axes u and v at true length, so
    // periods and line widths on them are real units.
    constexpr float r2 = 0.70710678f;
    switch (n) {
        case 0: {  // diagonal lattice
            const float u = (q.x + q.y) * r2, v = (q.x - q.y) * r2;
            return std::min(ToGrid(u, 10), ToGrid(v, 10)) - 1.1f;
        }
        case 1: {  // dots, staggered
            const float sx = 10, sy = 8.66f;
            // Two rectangular grids, the second shifted by half a column and one row, make the
            // stagger; the nearer dot counts. Since 8.66 is 10 times 0.866, each dot is 10 units
            // from its neighbours in every direction.
            const Vec2 a{q.x - sx * std::round(q.x / sx), q.y - 2 * sy * std::round(q.y / (2 * sy))};
            const Vec2 b{q.x - sx * 0.5f - sx * std::round((q.x - sx * 0.5f) / sx),
                         q.y - sy - 2 * sy * std::round((q.y - sy) / (2 * sy))};
            return std::min(Length(a), Length(b)) - 2.5f;
        }
        case 2: {  // waves
            const float k = 2 * kPi / 18.0f;
            const float yy = q.y + 2.4f * std::sin(q.x * k);
            const float slope = 2.4f * k * std::cos(q.x * k);
            // ToGrid measures vertically, which would make the line thinner where it is steep.
            // Dividing by the slope's length gives an approximate perpendicular distance and an
            // even stroke.
            return (ToGrid(yy, 8) - 1.3f) / std::sqrt(1 + slope * slope);
        }
        case 3: {  // chevrons
            const float v = q.y - 0.9f * ToGrid(q.x, 14);
            // The factor is about 1 / sqrt(1 + 0.9 * 0.9), which turns the vertical offset from a
            // slanted line into a perpendicular distance.
            return (ToGrid(v, 11) - 2.2f) * 0.74f;
        }
        case 4: {  // stars
            const float sx = 16, sy = 14;
            const Vec2 a{q.x - sx * std::round(q.x / sx), q.y - 2 * sy * std::round(q.y / (2 * sy))};
            const Vec2 b{q.x - sx * 0.5f - sx * std::round((q.x - sx * 0.5f) / sx),
                         q.y - sy - 2 * sy * std::round((q.y - sy) / (2 * sy))};
            return std::min(sdf::Star(a, {0, 0}, 4.6f, 2.0f, 5), sdf::Star(b, {0, 0}, 2.6f, 1.1f, 5));
        }
        case 5: {  // diagonal checks
            const float u = (q.x + q.y) * r2, v = (q.x - q.y) * r2, c = 8;
            const float dist = std::min(ToGrid(u, c), ToGrid(v, c));
            // The parity of the two cell numbers colours the board, and the low bit also works for
            // negative sums. For u = 3, v = 12 the cells are 0 and 1, an odd sum, so the result is
            // +3: dark, 3 units from the nearest edge.
            const bool even = ((int(std::floor(u / c)) + int(std::floor(v / c))) & 1) == 0;
            return even ? -dist : dist;
        }
        case 6: {  // interlocking rings
            const float s = 12;
            const float gx = std::floor(q.x / s), gy = std::floor(q.y / s);
            float d = 1e9f;
            // Testing the four corners of the cell is enough: rings centred further away are at
            // least 12 units off, beyond their radius of 7.5. The radius exceeds half the spacing,
            // so neighbouring rings cross.
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) d = std::min(d, std::fabs(Length(q - Vec2{(gx + i) * s, (gy + j) * s}) - 7.5f));
            return d - 0.8f;
        }
        case 7: {  // scales: each row overlaps the one above
            const float R = 7;
            const int row = int(std::floor(q.y / R));
            // Rows are tried from the bottom up and the first circle that holds the point decides,
            // which is what makes a lower scale cover the one above. Reversing the loop would
            // reverse the overlap.
            for (int r = row + 1; r >= row - 1; --r) {
                const float off = (r & 1) ? R : 0;
                const float cx = off + 2 * R * std::round((q.x - off) / (2 * R));
                const float len = Length(q - Vec2{cx, r * R});
                if (len < R) return std::fabs(R - len - 1.3f) - 0.8f;
            }
            return 1.0f;
        }
        case 8: {  // argyle
            const float u = q.x / 7 + q.y / 10, v = q.x / 7 - q.y / 10;
            const float dist = std::min(ToGrid(u - 0.5f, 1), ToGrid(v - 0.5f, 1)) * 5.7f;
            const bool even = ((int(std::floor(u)) + int(std::floor(v))) & 1) == 0;
            return even ? -dist : dist;
        }
        case 9: {  // broad diagonal stripes
            return ToGrid((q.x - q.y) * r2, 12) - 3.2f;
        }
        case 10: {  // honeycomb
            const float size = 7;
            const float px = q.x / size, py = q.y / size;
            const float sx = 1.0f, sy = 1.7320508f;
            const float ax = px - (std::floor(px / sx) + 0.5f) * sx, ay = py - (std::floor(py / sy) + 0.5f) * sy;
            const float bx = px - (std::floor((px - 0.5f) / sx) + 1.0f) * sx, by = py - (std::floor((py - 1.0f) / sy) + 1.0f) * sy;
            const bool useA = ax * ax + ay * ay < bx * bx + by * by;
            const float lx = std::fabs(useA ? ax : bx), ly = std::fabs(useA ? ay : by);
            // Measures from the nearer cell centre so that 0.5 falls on the border of a hexagon
            // one unit wide. The next line turns the gap to that border into canvas units and
            // draws it as a thin wall.
            const float hexd = std::max(lx * 0.5f + ly * 0.8660254f, lx);
            return std::fabs(0.5f - hexd) * size - 0.65f;
        }
        case 11: {  // linen
            return std::min(ToGrid(q.x, 7), ToGrid(q.y, 7)) - 0.75f;
        }
        case 12: {  // plaid: broad bands, drawn twice at half strength elsewhere
            // Only the fine lines come from here; PaintBack lays the broad translucent bands
            // first, with the same period of 20, so the lines run along the middle of the bands.
            return std::min(ToGrid(q.x, 20), ToGrid(q.y, 20)) - 0.6f;
        }
        case 13: {  // sunburst
            const float len = Length(q);
            const float step = 2 * kPi / 32.0f;
            const float th = std::atan2(q.y, q.x);
            // Multiplying the angle by the radius gives an arc length in units, with a floor of 1
            // near the centre. Half of each of the 32 steps is light. The seam of atan2 at plus
            // and minus pi is a whole multiple of the step, so it does not show.
            return (ToGrid(th, step) - step * 0.25f) * std::max(len, 1.0f);
        }
        case 14: {  // fine zigzags
            const float v = q.y - 0.85f * ToGrid(q.x, 8);
            return (ToGrid(v, 7) - 1.1f) * 0.76f;
        }
        default: {  // concentric diamonds
            const float m = std::fabs(q.x) + std::fabs(q.y) * 0.72f;
            return (ToGrid(m, 8) - 1.7f) * 0.8f;
        }
    }
}

// Designs eight apart share an emblem. The factors on r differ because the star and circle shapes
// take a radius while the suits take a height.
float Emblem(int n, Vec2 p, Vec2 c, float r) {
    switch (n % 8) {
        case 0: return sdf::Star(p, c, r, r * 0.42f, 5);
        case 1: return sdf::Spade(p, c, r * 1.7f);
        case 2: return sdf::Heart(p, c, r * 1.6f);
        case 3: return sdf::Club(p, c, r * 1.7f);
        case 4: return sdf::Diamond(p, c, r * 1.9f);
        case 5: return sdf::Star(p, c, r, r * 0.62f, 8);
        case 6: return sdf::Union(sdf::Outline(sdf::Circle(p, c, r * 0.78f), r * 0.22f), sdf::Circle(p, c, r * 0.3f));
        default: return sdf::Star(p, c, r, r * 0.3f, 4);
    }
}

void PaintBack(PaintCtx& ctx, int n) {
    // Any non-negative number gives a back: 17 is painted as design 1. Negative numbers must be
    // kept out by the caller, as they would stay negative here and index before the table.
    n %= 16;
    const BackDesign& d = kBacks[n];
    const Rgba dark = Hsl(d.hue, d.sat, d.light), light = Hsl(d.hue, d.sat * 0.9f, d.light + 0.14f);
    CardBase(ctx, kWhite);
    const Box body = ctx.Body();
    const float rad = (body.x1 - body.x0) * 0.09f;
    const Box inner = Inflate(body, -6);
    // Follows the card corner inward but never gets sharper than 3: on a body 100 wide, 9 - 5
    // gives 4.
    const float ir = std::max(rad - 5.0f, 3.0f);
    // The larger of two signed distances is their intersection, so taking the max with clip keeps
    // the pattern inside the inner panel and leaves the white border untouched.
    auto clip = [&](Vec2 p) { return sdf::RoundRect(p, inner, ir); };
    ctx.r.Fill(inner, clip, dark);
    const Vec2 c{(inner.x0 + inner.x1) * 0.5f, (inner.y0 + inner.y1) * 0.5f};
    if (n == 12) {
        // Plaid: translucent bands crossing, then fine lines on top.
        auto bands = [&](Vec2 p, bool vertical) {
            const Vec2 q = p - c;
            return ToGrid(vertical ? q.x : q.y, 20) - 4.5f;
        };
        ctx.r.Fill(inner, [&](Vec2 p) { return std::max(bands(p, false), clip(p)); }, WithAlpha(light, 0.55f));
        // The second pass lies over the first, so crossings come out stronger: two layers at 0.55
        // cover about 0.80 of the dark ground.
        ctx.r.Fill(inner, [&](Vec2 p) { return std::max(bands(p, true), clip(p)); }, WithAlpha(light, 0.55f));
    }
    // Waves, scales and rays are not true distances: those evaluate every pixel.
    auto pattern = [&](Vec2 p) { return std::max(BackPattern(n, p - c), clip(p)); };
    if (n == 2 || n == 7 || n == 13) ctx.r.FillDense(inner, pattern, Solid{light});
    else ctx.r.Fill(inner, pattern, light);
    // A fine light line just inside the pattern, and the emblem on a plain medallion.
    ctx.r.Fill(inner, [&](Vec2 p) { return sdf::Outline(sdf::RoundRect(p, Inflate(inner, -2.2f), std::max(ir - 2.2f, 1.5f)), 0.9f); },
               light);
    const float mr = (inner.x1 - inner.x0) * 0.17f;
    const Box mb = Around(c, mr + 3, mr + 3);
    // Covers the pattern with a disc 2.2 wider than the ring, so a dark band separates the two.
    // Ring, inner disc and emblem follow in painting order, each on top of the last.
    ctx.r.Fill(mb, [&](Vec2 p) { return sdf::Circle(p, c, mr + 2.2f); }, dark);
    ctx.r.Fill(mb, [&](Vec2 p) { return sdf::Outline(sdf::Circle(p, c, mr), 1.4f); }, light);
    ctx.r.Fill(mb, [&](Vec2 p) { return sdf::Circle(p, c, mr - 2.2f); }, Darker(dark, 0.12f));
    ctx.r.Fill(mb, [&](Vec2 p) { return Emblem(n, p, c, mr * 0.6f); }, light);
}

// ---- shadow and glow --------------------------------------------------------------------------

void PaintShadow(PaintCtx& ctx) {
    // The card sits 6 units inside; the blur keeps within the texture.
    const Box card = Inflate(ctx.All(), -7.0f);
    const float rad = 9.0f;
    ctx.r.Shadow(card, [&](Vec2 p) { return sdf::RoundRect(p, card, rad); }, 2.4f, {0, 0}, WithAlpha(kBlack, 0.5f));
}

void PaintGlow(PaintCtx& ctx) {
    const Box card = Inflate(ctx.All(), -8.0f);
    const float rad = 9.0f;
    auto ring = [&](Vec2 p) {
        const float d = sdf::RoundRect(p, card, rad);
        return sdf::Outline(d - 1.4f, 3.6f);  // from 0.4 inside the card edge to 3.2 out
    };
    // The blurred shape is 3.5 units larger than the card on every side, with its corner radius
    // grown by the same amount to keep the corners parallel.
    ctx.r.Shadow(card, [&](Vec2 p) { return sdf::RoundRect(p, Inflate(card, 3.5f), rad + 3.5f); }, 2.4f, {0, 0},
                 WithAlpha(Hex(0xFFD54F), 1.0f));
    // The glow must not veil the card it rings: clear the inside, then the bright ring.
    ctx.r.Erase(card, [&](Vec2 p) { return sdf::RoundRect(p, card, rad) + 0.5f; });
    // Filled over the whole texture because the ring reaches 3.2 units beyond the card box, which
    // would cut it off.
    ctx.r.Fill(ctx.All(), ring, Linear{{0, card.y0}, {0, card.y1}, Hex(0xFFF0A8), kGold});
}

}  // namespace

// Paints the card sprite that rest names and returns true, or returns false without drawing when
// the name is not one it knows.
bool PaintCard(PaintCtx& ctx, std::string_view rest) {
    if (rest == "shadow") {
        PaintShadow(ctx);
        return true;
    }
    if (rest == "glow") {
        PaintGlow(ctx);
        return true;
    }
    if (rest.substr(0, 5) == "face/") {
        rest.remove_prefix(5);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return false;
        // For example, face/3/17 is set 3 and value 17, which PaintFace reads as rank 5, suit 1:
        // the five of hearts.
        const int set = ParseIndex(rest.substr(0, slash)), v = ParseIndex(rest.substr(slash + 1));
        // PaintFace and the functions it calls index tables without checks, so these bounds are
        // what guarantees rank 1..13 and suit 0..3.
        if (set < 0 || set > 15 || v < 0 || v > 51) return false;
        PaintFace(ctx, set, v);
        return true;
    }
    if (rest.substr(0, 5) == "back/") {
        const int n = ParseIndex(rest.substr(5));
        // There is no upper limit here, as PaintBack wraps the number around its 16 designs.
        if (n < 0) return false;
        PaintBack(ctx, n);
        return true;
    }
    return false;
}

}  // namespace app
