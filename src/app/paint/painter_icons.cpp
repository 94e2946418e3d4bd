// Icons on a 96 x 96 grid. Line icons are one white silhouette (a single distance field,
// so joins have no seams) with 9-unit strokes and round caps; coloured icons are layered:
// a dark rim, a gradient face and a little gloss.
#include "app/paint/painter_internal.h"

namespace app {

namespace {

// Paints an icon chosen by name, building each shape from signed distances: negative inside,
// positive outside, so subtracting a constant grows a shape and adding one shrinks it. PaintIcon
// first searches a table of functions that map a point to a distance and fills the match in white
// in a single pass. Other names go to painters that stack shadows and fills, each layer covering
// the ones before it, so their statement order is the depth order. Angles are in degrees and y
// points down, so 270 is straight up. Nothing is kept between calls except constant tables.
constexpr float kStroke = 9.0f;
// Segments take the half-width of a stroke while arcs take the full width, so a matching pair
// needs both constants. Lock shows the same rule with its own sizes: an arc of 8 meets legs of 4.
constexpr float kR = kStroke * 0.5f;
const Box kGrid{0, 0, 96, 96};

// A triangular arrow head at `tip` pointing along unit vector dir.
float ArrowHead(Vec2 p, Vec2 tip, Vec2 dir, float len, float halfW) {
    // The normal to dir, used to step sideways to the two back corners. Both len and halfW are
    // scaled by the length of dir, so a direction that isn't unit length changes the size of the
    // head.
    const Vec2 n{-dir.y, dir.x};
    const Vec2 base = tip - dir * len;
    const Vec2 tri[3] = {tip, base + n * halfW, base - n * halfW};
    // Growing the triangle also makes the drawn head about 1.5 units larger on each side than len
    // and halfW say.
    return sdf::Polygon(p, tri) - 1.5f;  // soften the corners
}

// Rotates p about c into a frame turned by deg (so shapes can be drawn upright).
inline Vec2 Turn(Vec2 p, Vec2 c, float deg) { return Rotate(p, c, -deg); }

// ---- white line icons ---------------------------------------------------------------------

float Undo(Vec2 p) {
    // The sweep runs past 360 to keep the end angle above the start: 190 to 405 is 215 degrees,
    // ending at 45. It starts near (28.4, 49.8), and the arrow's base centre is near (27.4, 54),
    // so the head overlaps the start of the stroke and points down from it.
    const Vec2 c{52, 54};
    const float d = sdf::Arc(p, c, 24, 190, 405, kStroke);
    return sdf::Union(d, ArrowHead(p, {28.3f, 72}, {0.05f, 1}, 18, 14));
}

float Hint(Vec2 p) {
    const Vec2 c{48, 40};
    float d = sdf::Circle(p, c, 19);
    const Vec2 neck[4] = {{37, 52}, {59, 52}, {56, 66}, {40, 66}};
    // The smooth union rounds the corner where the neck leaves the glass. It comes before the
    // glint is cut, so the blend can't fill the cut again.
    d = sdf::SmoothUnion(d, sdf::Polygon(p, neck), 4);
    // A glint cut into the glass makes it read as a bulb, not a ball.
    d = sdf::Subtract(d, sdf::Arc(p, c, 12, 195, 255, 4));
    d = sdf::Union(d, sdf::Segment(p, {40, 72}, {56, 72}, 3.6f));
    d = sdf::Union(d, sdf::Segment(p, {42, 81}, {54, 81}, 3.6f));
    // Five rays spread over the upper half only, from left (180) through up (270) to right (360).
    // They start 26 units from the centre, which leaves clear space around the glass of radius 19.
    for (float a : {180.0f, 225.0f, 270.0f, 315.0f, 360.0f}) {
        const Vec2 dir{std::cos(Radians(a)), std::sin(Radians(a))};
        d = sdf::Union(d, sdf::Segment(p, c + dir * 26, c + dir * 33, 3.2f));
    }
    return d;
}

float Gear(Vec2 p) {
    const Vec2 c{48, 48};
    const Vec2 q = p - c;
    const float sector = 2 * kPi / 8;
    float a = std::atan2(q.y, q.x);
    // Folds the whole circle onto one sector, so a single tooth drawn along +x appears eight
    // times. A point at 100 degrees is nearest to 2 x 45 = 90 and becomes 10 degrees; its distance
    // from the centre is unchanged.
    a = a - sector * std::round(a / sector);
    const float len = Length(q);
    const Vec2 local{len * std::cos(a), len * std::sin(a)};  // tooth along +x
    float d = sdf::Circle(p, c, 28);
    // The tooth covers x from 28 to 44, starting right at the edge of the disc of radius 28. The
    // small blend closes that join and rounds the roots of the teeth.
    d = sdf::SmoothUnion(d, sdf::RoundRect(local, {36, 0}, {8, 7.5f}, 2.5f), 2.0f);
    return sdf::Subtract(d, sdf::Circle(p, c, 11));
}

float Palette(Vec2 p) {
    float d = sdf::Ellipse(p, {48, 50}, 39, 34);
    d = sdf::Subtract(d, sdf::Circle(p, {64, 68}, 8));
    // A bite out of the lower right edge. Its centre is about 20.9 units from that of the thumb
    // hole and the radii add up to 21, so the two cuts just meet; moving either one away leaves a
    // thin wall between them.
    d = sdf::Subtract(d, sdf::Circle(p, {84, 74}, 13));
    for (Vec2 w : {Vec2{28, 42}, Vec2{40, 28}, Vec2{58, 27}, Vec2{72, 39}, Vec2{34, 62}}) d = sdf::Subtract(d, sdf::Circle(p, w, 6));
    return d;
}

float Back(Vec2 p) {
    float d = sdf::Segment(p, {26, 48}, {74, 48}, kR);
    d = sdf::Union(d, sdf::Segment(p, {26, 48}, {46, 28}, kR));
    return sdf::Union(d, sdf::Segment(p, {26, 48}, {46, 68}, kR));
}

float Close(Vec2 p) {
    return sdf::Union(sdf::Segment(p, {27, 27}, {69, 69}, 5), sdf::Segment(p, {69, 27}, {27, 69}, 5));
}

float Lock(Vec2 p) {
    float d = sdf::RoundRect(p, Box{20, 42, 76, 86}, 8);
    // The shackle's ends fall at x = 48 - 17 = 31 and 48 + 17 = 65, which is where the legs stand.
    // The legs run down to y = 46, past the body's top at 42, to leave no gap.
    d = sdf::Union(d, sdf::Arc(p, {48, 38}, 17, 180, 360, 8));
    d = sdf::Union(d, sdf::Segment(p, {31, 38}, {31, 46}, 4));
    d = sdf::Union(d, sdf::Segment(p, {65, 38}, {65, 46}, 4));
    const Vec2 slot[4] = {{45, 62}, {51, 62}, {53, 76}, {43, 76}};
    const float hole = sdf::Union(sdf::Circle(p, {48, 60}, 6.5f), sdf::Polygon(p, slot) - 0.5f);
    // The keyhole is cut last so that it goes through the finished silhouette and shows the
    // background.
    return sdf::Subtract(d, hole);
}

float Play(Vec2 p) {
    const Vec2 tri[3] = {{38, 28}, {38, 68}, {72, 48}};
    // Growing the triangle by 5 gives it broad round corners. The three points average to about
    // (49.3, 48), so its weight sits close to the middle of the grid although the bounding box
    // does not.
    return sdf::Polygon(p, tri) - 5;
}

float Check(Vec2 p) {
    return sdf::Union(sdf::Segment(p, {22, 50}, {40, 68}, 5.5f), sdf::Segment(p, {40, 68}, {75, 30}, 5.5f));
}

float Chevron(Vec2 p, bool right) {
    // Mirrors the point instead of the strokes: the tip drawn at x = 34 shows up at 96 - 34 = 62.
    // p is a copy, so the caller's point is untouched.
    if (right) p.x = 96 - p.x;
    return sdf::Union(sdf::Segment(p, {58, 22}, {34, 48}, 6), sdf::Segment(p, {34, 48}, {58, 74}, 6));
}

float Speaker(Vec2 p) {
    // Shared by SoundOn and SoundOff, which add waves or a cross to its right. The cone ends near
    // x = 50 and the cross begins near 57, so a wider speaker would run into it.
    float d = sdf::RoundRect(p, Box{12, 36, 30, 60}, 3);
    const Vec2 cone[4] = {{28, 36}, {48, 20}, {48, 76}, {28, 60}};
    return sdf::Union(d, sdf::Polygon(p, cone) - 2);
}

float SoundOn(Vec2 p) {
    float d = Speaker(p);
    d = sdf::Union(d, sdf::Arc(p, {50, 48}, 13, -40, 40, 6.5f));
    return sdf::Union(d, sdf::Arc(p, {50, 48}, 26, -45, 45, 6.5f));
}

// Rotate with the device: an upright phone between two turning arrows.
float RotateIcon(Vec2 p) {
    float d = sdf::Outline(sdf::RoundRect(p, Box{35, 26, 61, 70}, 6), 6);
    d = sdf::Union(d, sdf::Segment(p, {45, 63}, {51, 63}, 2.5f));
    const Vec2 c{48, 48};
    d = sdf::Union(d, sdf::Arc(p, c, 38, 195, 250, 6.5f));
    // The tip lies on the same circle as the arc, 12 degrees past its end, and the direction is
    // the tangent there: (-sin 262, cos 262) is about (0.99, -0.14). The head is 14 long, roughly
    // 21 degrees of this circle, so its base reaches back over the end of the stroke.
    d = sdf::Union(d, ArrowHead(p, c + Vec2{std::cos(Radians(262)), std::sin(Radians(262))} * 38,
                                {0.99f, -0.14f}, 14, 10));
    // The first arrow turned by half a circle: 180 is added to its angles (195 to 375, which is
    // 15) and the direction changes sign. Change both arrows together to keep the icon symmetric.
    d = sdf::Union(d, sdf::Arc(p, c, 38, 15, 70, 6.5f));
    return sdf::Union(d, ArrowHead(p, c + Vec2{std::cos(Radians(82)), std::sin(Radians(82))} * 38,
                                   {-0.99f, 0.14f}, 14, 10));
}

// An open hand, palm towards the player; the right hand has its thumb on the left.
float OpenHand(Vec2 p, bool right) {
    // Drawn as a right hand, with the thumb on the left; the left hand is its mirror image about x
    // = 48.
    if (!right) p.x = 96 - p.x;
    float d = sdf::RoundRect(p, Box{32, 46, 72, 86}, 14);
    const float tips[4] = {22, 14, 16, 26};
    for (int i = 0; i < 4; ++i) {
        const float x = 37 + 10 * float(i);
        // Finger centres are 10 apart and each finger is 10.4 wide, so neighbours overlap slightly
        // and the blend would merge them into one slab without the cuts made below.
        d = sdf::SmoothUnion(d, sdf::Segment(p, {x, 52}, {x, tips[i]}, 5.2f), 2.5f);
    }
    d = sdf::SmoothUnion(d, sdf::Segment(p, {36, 70}, {18, 48}, 5.8f), 4);
    // Gaps between the fingers keep them apart at this size.
    for (int i = 0; i < 3; ++i) {
        // Halfway between two fingers: 42 lies between 37 and 47. The cuts stop at y = 44, just
        // above the palm's top edge at 46, so they don't slice into it.
        const float x = 42 + 10 * float(i);
        d = sdf::Subtract(d, sdf::Segment(p, {x, 10}, {x, 44}, 0.9f));
    }
    return d;
}

// Our page: a speech bubble with a heart cut out of it.
float Social(Vec2 p) {
    float d = sdf::RoundRect(p, Box{12, 16, 84, 68}, 16);
    const Vec2 tail[3] = {{26, 62}, {44, 62}, {24, 84}};
    d = sdf::SmoothUnion(d, sdf::Polygon(p, tail) - 1.5f, 3);
    return sdf::Subtract(d, sdf::Heart(p, {48, 42}, 30));
}

float SoundOff(Vec2 p) {
    float d = Speaker(p);
    d = sdf::Union(d, sdf::Segment(p, {62, 38}, {82, 58}, 4.5f));
    return sdf::Union(d, sdf::Segment(p, {82, 38}, {62, 58}, 4.5f));
}

float Calendar(Vec2 p) {
    // Taking the inner panel out leaves a frame with a solid header from y = 22 to 40. The day
    // squares are added back into the empty panel later.
    float d = sdf::Subtract(sdf::RoundRect(p, Box{14, 22, 82, 84}, 9), sdf::RoundRect(p, Box{21, 40, 75, 77}, 3));
    for (float x : {34.0f, 62.0f}) {
        // A wide notch is cut first and the narrower ring is put back inside it, leaving 7.5 - 4 =
        // 3.5 units clear around the ring. In the other order the cut would erase the ring.
        d = sdf::Subtract(d, sdf::Segment(p, {x, 12}, {x, 28}, 7.5f));
        d = sdf::Union(d, sdf::Segment(p, {x, 12}, {x, 28}, 4));
    }
    for (float x : {33.0f, 48.0f, 63.0f})
        for (float y : {51.0f, 66.0f}) d = sdf::Union(d, sdf::RoundRect(p, {x, y}, {4.5f, 4.5f}, 1.5f));
    return d;
}

float MapIcon(Vec2 p) {
    const Vec2 a[4] = {{16, 26}, {34, 18}, {34, 72}, {16, 80}};
    const Vec2 b[4] = {{39, 18}, {57, 26}, {57, 80}, {39, 72}};
    const Vec2 c[4] = {{62, 26}, {80, 18}, {80, 72}, {62, 80}};
    // Panels stand 5 units apart, for example from x = 34 to 39. Growing each by 1.5 takes 3 of
    // those, so a fold about 2 units wide remains; growing them by 2.5 would close it.
    return std::min({sdf::Polygon(p, a), sdf::Polygon(p, b), sdf::Polygon(p, c)}) - 1.5f;
}

float Rate(Vec2 p) { return sdf::Heart(p, {48, 50}, 66) ; }

float More(Vec2 p) {
    // A distance larger than any on the grid, so the first union simply yields the first square.
    float d = 1e9f;
    for (float x : {32.0f, 64.0f})
        for (float y : {32.0f, 64.0f}) d = sdf::Union(d, sdf::RoundRect(p, {x, y}, {12, 12}, 5));
    return d;
}

float Quit(Vec2 p) {
    // Runs clockwise from 302 to 598, which is 238 a turn later. The remaining gap of 64 degrees
    // is centred on 270, straight up, where the bar passes through.
    return sdf::Union(sdf::Arc(p, {48, 52}, 27, 302, 598, 8.5f), sdf::Segment(p, {48, 14}, {48, 46}, 4.5f));
}

float Share(Vec2 p) {
    float d = sdf::Segment(p, {28, 48}, {68, 24}, 3.5f);
    d = sdf::Union(d, sdf::Segment(p, {28, 48}, {68, 72}, 3.5f));
    for (Vec2 c : {Vec2{68, 24}, Vec2{28, 48}, Vec2{68, 72}}) d = sdf::Union(d, sdf::Circle(p, c, 11));
    return d;
}

// Privacy: a shield with a tick cut through it.
float Shield(Vec2 p) {
    const Vec2 outline[8] = {{48, 9}, {77, 20}, {76, 46}, {68, 64}, {48, 85}, {28, 64}, {20, 46}, {19, 20}};
    const float d = sdf::Polygon(p, outline) - 2;
    const float tick = sdf::Union(sdf::Segment(p, {33, 47}, {44, 58}, 4.5f), sdf::Segment(p, {44, 58}, {64, 36}, 4.5f));
    // Being a cut, the tick takes the colour of whatever lies behind the icon.
    return sdf::Subtract(d, tick);
}

// A post: a speech bubble with two lines of writing.
float Post(Vec2 p) {
    float d = sdf::RoundRect(p, Box{12, 16, 84, 64}, 14);
    const Vec2 tail[3] = {{26, 58}, {46, 58}, {22, 82}};
    d = sdf::Union(d, sdf::Polygon(p, tail) - 1);
    d = sdf::Subtract(d, sdf::Segment(p, {29, 33}, {67, 33}, 3.5f));
    return sdf::Subtract(d, sdf::Segment(p, {29, 47}, {55, 47}, 3.5f));
}

// No connection: the signal fan, struck through.
float NoSignal(Vec2 p) {
    const Vec2 c{48, 76};
    float d = sdf::Circle(p, c, 7);
    for (float r : {22.0f, 38.0f, 54.0f}) d = sdf::Union(d, sdf::Arc(p, c, r, 228, 312, 8));
    const float slash = sdf::Segment(p, {20, 18}, {78, 82}, 4.5f);
    // The fan is first cut by the slash widened by 5 and then the slash itself is added, leaving a
    // clear margin of 5 units on both sides. White on white, the slash would otherwise vanish
    // where it crosses the arcs.
    return sdf::Union(sdf::Subtract(d, slash - 5), slash);
}

float Video(Vec2 p) {
    const Vec2 tri[3] = {{41, 36}, {41, 60}, {61, 48}};
    return sdf::Subtract(sdf::RoundRect(p, Box{10, 22, 86, 74}, 13), sdf::Polygon(p, tri) - 2);
}

float Draw(Vec2 p) {
    // A card behind a card, and an arrow sweeping off the top of the stack.
    const Box front{14, 38, 50, 86}, back{24, 30, 60, 78};
    float d = sdf::RoundRect(p, front, 6);
    const float backRing = sdf::Outline(sdf::RoundRect(p, back, 6) + 2.5f, 5);
    // One silhouette has no front and back, so overlap is shown by cutting: the back card loses
    // the front card's area plus 3.5 units, which reads as a gap between them. The arrow's arc is
    // cut by the back card in the same way.
    d = sdf::Union(d, sdf::Subtract(backRing, sdf::RoundRect(p, front, 6) - 3.5f));
    const Vec2 c{56, 44};
    const float r = 22;
    const float a1 = 350;
    d = sdf::Union(d, sdf::Subtract(sdf::Arc(p, c, r, 210, a1, 6.5f), sdf::RoundRect(p, back, 6) - 3.5f));
    // Where the arc ends, about (77.7, 40.2), with the clockwise tangent there in dir. The head's
    // tip is put 9 units further on, near (79.2, 49); being 15 long, it covers the last 6 units or
    // so of the stroke. Both values follow a1, so the angle can change alone.
    const Vec2 end{c.x + r * std::cos(Radians(a1)), c.y + r * std::sin(Radians(a1))};
    const Vec2 dir{-std::sin(Radians(a1)), std::cos(Radians(a1))};
    return sdf::Union(d, ArrowHead(p, end + dir * 9, dir, 15, 11));
}

// ---- coloured icons -------------------------------------------------------------------------

struct Metal {
    // From top to bottom of the face come light, mid and deep; rim is the dark edge, also used for
    // emblems and lines on the metal.
    Rgba light, mid, deep, rim;
};
const Metal kGoldMetal{kGoldLight, kGold, kGoldDeep, kGoldRim};
const Metal kSilver{Hex(0xF7F9FA), Hex(0xCBD2D8), Hex(0xA3ADB6), Hex(0x6F7881)};
const Metal kBronze{Hex(0xF4C9A0), Hex(0xCD7F32), Hex(0xA5612A), Hex(0x6E4019)};
const Metal kNone{Hex(0xD0D4D8), Hex(0xAEB3B8), Hex(0x9499A0), Hex(0x777D84)};
// Light greys: the game tints this cup to the metal a month earned.
const Metal kTintMetal{Hex(0xFFFFFF), Hex(0xEBEBEB), Hex(0xCCCCCC), Hex(0x9E9E9E)};

// Rim, face gradient and a soft gloss for a solid shape (dist in units).
template <class Dist>
void Embossed(PaintCtx& ctx, const Dist& dist, const Metal& m, float rim = 2.5f, Box bounds = kGrid) {
    // The whole shape goes down in the rim colour and the face, shrunk by rim, covers all but its
    // border. Filling the face first would hide it.
    ctx.r.Fill(bounds, dist, m.rim);
    // The gradient spans the bounds, not the shape, so a shape that fills only part of them shows
    // only part of the range. Shapes painted with the default bounds therefore share one light.
    ctx.r.Fill(bounds, [&](Vec2 p) { return dist(p) + rim; }, Linear3{{0, bounds.y0}, {0, bounds.y1}, m.light, m.mid, m.deep});
}

float StarShape(Vec2 p) { return sdf::Star(p, {48, 51}, 42, 19, 5) - 2.5f; }

void Star(PaintCtx& ctx) {
    ctx.r.Shadow(kGrid, StarShape, 2.0f, {0, 2.5f}, WithAlpha(kBlack, 0.25f));
    ctx.r.Fill(kGrid, StarShape, kGoldRim);
    // Shrinking the star by 3.5 leaves a rim of that width. The gradient runs from y = 12 to 88,
    // close to the star's own height, to use its full range.
    ctx.r.Fill(kGrid, [](Vec2 p) { return StarShape(p) + 3.5f; },
               Linear3{{0, 12}, {0, 88}, Hex(0xFFE794), kGold, Hex(0xE8A91E)});
    // Facet light on the upper-left arms.
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Intersect(StarShape(p) + 7.0f, (p.x - 48) + (p.y - 51) * 0.6f); },
               WithAlpha(kWhite, 0.28f));
}

void StarEmpty(PaintCtx& ctx) {
    ctx.r.Fill(kGrid, StarShape, WithAlpha(Hex(0x5F6368), 0.35f));
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Outline(StarShape(p) + 2.5f, 5.0f); }, kLockedGrey);
}

// The tutorial hand, drawn pointing straight up, then turned to point up-left.
float HandShape(Vec2 q) {
    // Parts are joined from the index finger on, with the blend set per joint: 3 melts the palm
    // into the finger, while 1.5 keeps the curled fingers apart as knuckles. PaintHand and its
    // crease lines use these same coordinates, so moving a finger means moving its creases.
    float d = sdf::Segment(q, {42, 14}, {42, 50}, 8.5f);                          // index finger
    d = sdf::SmoothUnion(d, sdf::RoundRect(q, {55, 65}, {20, 17}, 12), 3);        // palm
    d = sdf::SmoothUnion(d, sdf::Segment(q, {56, 47}, {58, 50}, 7.5f), 1.5f);      // curled fingers
    d = sdf::SmoothUnion(d, sdf::Segment(q, {67, 50}, {68, 53}, 7.0f), 1.5f);
    d = sdf::SmoothUnion(d, sdf::Segment(q, {76, 55}, {76, 58}, 6.0f), 1.5f);
    d = sdf::SmoothUnion(d, sdf::Segment(q, {37, 70}, {26, 56}, 7.0f), 2.5f);      // thumb
    return d;
}

// The lesson hand in whatever pose `at` turns the drawing's points into.
template <class Pose>
void PaintHand(PaintCtx& ctx, Pose at, float shadowAlpha) {
    const Rgba outline = Hex(0x8A5534), skin = Hex(0xFCD5B0), skinShade = Hex(0xF0B58A);
    // at takes a point on the canvas back into the upright drawing, so it is the inverse of the
    // movement seen. Shadow offset and gradients stay in canvas coordinates, so the light keeps
    // its direction in any pose.
    auto hand = [&](Vec2 p) { return HandShape(at(p)); };
    auto cuff = [&](Vec2 p) { return sdf::RoundRect(at(p), {58, 87}, {19, 8}, 3.5f); };
    ctx.r.Shadow(kGrid, [&](Vec2 p) { return std::min(hand(p), cuff(p)); }, 2.5f, {2.5f, 3.0f}, WithAlpha(kBlack, shadowAlpha));
    ctx.r.Fill(kGrid, [&](Vec2 p) { return hand(p) - 2.6f; }, outline);
    ctx.r.Fill(kGrid, hand, Linear{{30, 20}, {70, 80}, skin, skinShade});
    // Creases between the curled fingers and along the thumb.
    auto crease = [&](Vec2 p) {
        const Vec2 q = at(p);
        float d = sdf::Segment(q, {51, 52}, {49, 58}, 0.9f);
        d = sdf::Union(d, sdf::Segment(q, {62, 55}, {61, 60}, 0.9f));
        d = sdf::Union(d, sdf::Segment(q, {72, 60}, {71, 64}, 0.9f));
        d = sdf::Union(d, sdf::Segment(q, {37, 64}, {42, 70}, 0.9f));
        // Keeps the creases at least 1.5 units inside the hand, so they never cross the outline.
        return sdf::Intersect(d, HandShape(q) + 1.5f);
    };
    ctx.r.Fill(kGrid, crease, WithAlpha(outline, 0.85f));
    // Fingernail on the pointing finger.
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(at(p), {42, 17}, {4, 4.5f}, 3); }, WithAlpha(kWhite, 0.55f));
    // The cuff is painted after the hand to cover the open lower edge of the palm and its outline.
    ctx.r.Fill(kGrid, [&](Vec2 p) { return cuff(p) - 2.4f; }, Hex(0x2B5C8A));
    ctx.r.Fill(kGrid, cuff, Linear{{0, 76}, {0, 96}, Hex(0x7FB3E0), Hex(0x4A86C0)});
}

void Hand(PaintCtx& ctx) {
    const Vec2 pivot{50, 56};
    const float turn = -28;  // counter-clockwise on screen
    PaintHand(ctx, [&](Vec2 p) { return Turn(p, pivot, turn); }, 0.22f);
}

// The lesson pointer: the same hand held straight up, its fingertip at (48, 5.5) so the game
// can stand it on what it points at.
void Pointer(PaintCtx& ctx) {
    // Subtracting 6 moves the picture right by 6, taking the finger from x = 42 to 48. Its top is
    // the segment's end less its radius, 14 - 8.5 = 5.5; changing the index finger in HandShape
    // moves this anchor too.
    PaintHand(ctx, [](Vec2 p) { return p - Vec2{6, 0}; }, 0.25f);
}

constexpr Rgba kWoodLight = Hex(0xB87436), kWoodDark = Hex(0x7D4620), kWoodLine = Hex(0x4A2811);

float ChestBody(Vec2 p) { return sdf::RoundRect(p, Box{12, 46, 84, 86}, 4); }
float ChestLid(Vec2 p) {
    // The ellipse only trims the shoulders. Its top is at y = 18, above the box's top at 20, so a
    // flat stretch of about 28 units remains in the middle. The lid ends at y = 48, 2 units below
    // the body's top, so no seam opens between them.
    return sdf::Intersect(sdf::RoundRect(p, Box{10, 20, 86, 48}, 10), sdf::Ellipse(p, {48, 52}, 42, 34));
}

void GoldStraps(PaintCtx& ctx, Box area, float top) {
    for (float x : {27.0f, 69.0f}) {
        const Box strap{x - 4.5f, top, x + 4.5f, area.y1};
        // Clipping to the body shrunk by 0.5 keeps the gold from spilling over the dark outline.
        // The fill area is 2 units larger than the strap to leave room for its soft edge.
        ctx.r.Fill(Inflate(strap, 2), [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, strap, 1), ChestBody(p) + 0.5f); },
                   Linear{{0, top}, {0, area.y1}, kGoldLight, kGoldDeep});
    }
}

void Chest(PaintCtx& ctx, bool open) {
    ctx.r.Shadow(kGrid, [](Vec2 p) { return sdf::RoundRect(p, Box{12, 80, 84, 88}, 4); }, 3.0f, {0, 3}, WithAlpha(kBlack, 0.3f));
    if (open) {
        // Light spilling out behind the lid.
        ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Circle(p, {48, 40}, 44); },
                   Radial{{48, 44}, 44, WithAlpha(Hex(0xFFF3B0), 0.85f), WithAlpha(Hex(0xFFE27A), 0.0f)});
        // The lid tipped back: we see its dark inside under a wooden edge.
        const Box lid{14, 8, 82, 30};
        ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, lid, 8) - 2.2f; }, kWoodLine);
        ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, lid, 8); }, Linear{{0, 8}, {0, 30}, kWoodLight, kWoodDark});
        ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, Inflate(lid, -5), 4); }, Hex(0x4E2A12));
        ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, Box{14, 26, 82, 31}, 2); },
                   Linear{{0, 26}, {0, 31}, kGoldLight, kGoldDeep});
    }
    ctx.r.Fill(kGrid, [](Vec2 p) { return ChestBody(p) - 2.2f; }, kWoodLine);
    ctx.r.Fill(kGrid, ChestBody, Linear{{0, 46}, {0, 86}, kWoodLight, kWoodDark});
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Intersect(std::fabs(p.y - 66) - 0.7f, ChestBody(p) + 1); }, WithAlpha(kWoodLine, 0.6f));
    // The open state is handled in two places because of depth: glow and tipped lid belong behind
    // the body, painted just before, while the treasure belongs in front of it.
    if (open) {
        // Treasure heaped above the rim.
        ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Ellipse(p, {48, 47}, 34, 6); }, Hex(0x3A1E0B));
        // Later coins cover earlier ones, so the lower row at y = 45 and 46 comes last and appears
        // nearer. The straps and gold rim are painted after the heap and cross in front of it.
        for (Vec2 c : {Vec2{30, 42}, Vec2{44, 38}, Vec2{58, 40}, Vec2{70, 43}, Vec2{38, 45}, Vec2{52, 45}, Vec2{64, 46}}) {
            ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Circle(p, c, 7.5f); }, kGoldRim);
            ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Circle(p, c, 6.0f); }, Linear{{0, c.y - 6}, {0, c.y + 6}, kGoldLight, kGoldDeep});
        }
        GoldStraps(ctx, {12, 46, 84, 86}, 46);
        ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::RoundRect(p, Box{12, 46, 84, 51}, 1.5f); }, Linear{{0, 46}, {0, 51}, kGoldLight, kGoldDeep});
    } else {
        ctx.r.Fill(kGrid, [](Vec2 p) { return ChestLid(p) - 2.2f; }, kWoodLine);
        ctx.r.Fill(kGrid, ChestLid, Linear{{0, 20}, {0, 48}, Hex(0xC98445), kWoodDark});
        for (float x : {27.0f, 69.0f}) {
            const Box strap{x - 4.5f, 18, x + 4.5f, 86};
            // Clipping to the union of body and lid lets each strap run over both in one piece
            // with one gradient. The gold band painted next crosses the straps and hides the line
            // where the lid meets the body.
            ctx.r.Fill(kGrid,
                       [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, strap, 1), std::min(ChestBody(p), ChestLid(p)) + 0.5f); },
                       Linear{{0, 18}, {0, 86}, kGoldLight, kGoldDeep});
        }
        ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::RoundRect(p, Box{12, 44, 84, 49}, 1.5f); }, Linear{{0, 44}, {0, 49}, kGoldLight, kGoldDeep});
        // Lock plate with a keyhole.
        const Box plate{40, 40, 56, 60};
        ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, plate, 3) - 1.2f; }, kGoldRim);
        ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, plate, 3); }, Linear{{0, 40}, {0, 60}, kGoldLight, kGold});
        const Vec2 slot[4] = {{46.5f, 50}, {49.5f, 50}, {50.5f, 56}, {45.5f, 56}};
        ctx.r.Fill(kGrid, [&](Vec2 p) { return std::min(sdf::Circle(p, {48, 48}, 3), sdf::Polygon(p, slot)); }, Hex(0x3A1E0B));
    }
    // Gloss on the wood.
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Intersect(ChestBody(p) + 4, p.y - 56); }, WithAlpha(kWhite, 0.1f));
}

void Gift(PaintCtx& ctx) {
    const Box box{18, 46, 78, 86}, lid{13, 34, 83, 49};
    const Rgba edge = Hex(0x9E1B1B), ribbonEdge = Hex(0xB07D00);
    ctx.r.Shadow(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, box, 4); }, 3.0f, {0, 3}, WithAlpha(kBlack, 0.28f));
    // Bow: two loops and a knot, behind the lid.
    auto loop = [](Vec2 p, Vec2 c, float deg) { return sdf::Ellipse(Turn(p, c, deg), c, 14, 8); };
    // The loops mirror each other about x = 48, with opposite turns. Each ellipse turns about its
    // own centre, so changing the angle doesn't move it.
    auto bow = [&](Vec2 p) { return std::min(loop(p, {34, 28}, 28), loop(p, {62, 28}, -28)); };
    ctx.r.Fill(kGrid, [&](Vec2 p) { return bow(p) - 2; }, ribbonEdge);
    ctx.r.Fill(kGrid, bow, Linear{{0, 16}, {0, 40}, Hex(0xFFE27A), Hex(0xF4B400)});
    ctx.r.Fill(kGrid, [&](Vec2 p) { return std::min(loop(p, {36, 28}, 28) + 4.5f, loop(p, {60, 28}, -28) + 4.5f); },
               WithAlpha(ribbonEdge, 0.7f));
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, box, 4) - 2; }, edge);
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, box, 4); }, Linear{{0, 46}, {0, 86}, Hex(0xEF5350), Hex(0xC62828)});
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, lid, 4) - 2; }, edge);
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::RoundRect(p, lid, 4); }, Linear{{0, 34}, {0, 49}, Hex(0xFF6F61), Hex(0xE53935)});
    const Box band{42, 34, 54, 86};
    // The ribbon is clipped to box and lid together, so it follows both outlines. It must come
    // after both are painted, and the knot after it, since the knot covers its upper end.
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, band, 1), std::min(sdf::RoundRect(p, box, 4), sdf::RoundRect(p, lid, 4))); },
               Linear{{42, 0}, {54, 0}, Hex(0xFFE27A), Hex(0xF4B400)});
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Circle(p, {48, 32}, 7) - 1.5f; }, ribbonEdge);
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Circle(p, {48, 32}, 7); }, Linear{{0, 25}, {0, 39}, Hex(0xFFE994), Hex(0xF4B400)});
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Intersect(sdf::RoundRect(p, Inflate(lid, -3), 2), p.y - 40); }, WithAlpha(kWhite, 0.25f));
}

float KeyShape(Vec2 p) {
    // Drawn along a diagonal: bow top-left, bit bottom-right.
    const Vec2 q = Turn(p, {48, 48}, 45);
    // The hole is cut from the bow before the shaft is added, so that the cut can't reach the
    // shaft. The bit's two teeth are then added on one side only.
    float d = sdf::Subtract(sdf::Circle(q, {48, 20}, 18), sdf::Circle(q, {48, 18}, 7.5f));
    d = sdf::Union(d, sdf::RoundRect(q, {48, 58}, {6.5f, 28}, 3));
    d = sdf::Union(d, sdf::RoundRect(q, {59, 74}, {7, 4.5f}, 1.5f));
    d = sdf::Union(d, sdf::RoundRect(q, {58, 84}, {6, 4}, 1.5f));
    return d;
}

void Key(PaintCtx& ctx) {
    ctx.r.Shadow(kGrid, KeyShape, 2.0f, {1.5f, 2.5f}, WithAlpha(kBlack, 0.25f));
    Embossed(ctx, KeyShape, kGoldMetal, 2.8f);
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Intersect(KeyShape(p) + 5, (p.x - 48) + (p.y - 48)); }, WithAlpha(kWhite, 0.22f));
}

void Coin(PaintCtx& ctx) {
    const Vec2 c{48, 48};
    ctx.r.Shadow(kGrid, [&](Vec2 p) { return sdf::Circle(p, c, 40); }, 2.0f, {0, 2.5f}, WithAlpha(kBlack, 0.25f));
    // A disc of radius 41 with a rim of 4 leaves a face of radius 37; the engraved ring at 29 and
    // the star lie inside it.
    Embossed(ctx, [&](Vec2 p) { return sdf::Circle(p, c, 41); }, kGoldMetal, 4.0f);
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Outline(sdf::Circle(p, c, 29), 2.4f); }, WithAlpha(kGoldRim, 0.7f));
    // Embossed star: a light offset under a deeper face.
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Star(p, {c.x + 1, c.y + 2}, 18, 8, 5) - 1; }, WithAlpha(kGoldLight, 0.9f));
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Star(p, {c.x, c.y + 1}, 18, 8, 5) - 1; }, kGoldDeep);
    ctx.r.Fill(kGrid, [&](Vec2 p) { return sdf::Ellipse(p, {c.x - 10, c.y - 22}, 16, 7); }, WithAlpha(kWhite, 0.3f));
}

float CupShape(Vec2 p) {
    float d = sdf::Intersect(sdf::Ellipse(p, {48, 22}, 25, 36), p.y - 52);  // bowl
    // Removes the part of the ellipse above y = 14, leaving an open bowl between 14 and 52. Both
    // cuts come before the other parts are joined, otherwise they would also slice off the top of
    // the lip, which starts at 12, and the whole foot.
    d = sdf::Intersect(d, 14 - p.y);
    d = sdf::Union(d, sdf::RoundRect(p, Box{20, 12, 76, 19}, 3));            // lip
    d = sdf::Union(d, sdf::Arc(p, {23, 30}, 11, 95, 265, 5.5f));            // handles
    // The left handle mirrored about x = 48: 95 and 265 become 85 and -85, written as 445 and 275
    // to keep the end above the start.
    d = sdf::Union(d, sdf::Arc(p, {73, 30}, 11, 275, 445, 5.5f));
    const Vec2 stem[4] = {{43, 50}, {53, 50}, {56, 70}, {40, 70}};
    d = sdf::SmoothUnion(d, sdf::Polygon(p, stem), 3);
    d = sdf::Union(d, sdf::RoundRect(p, Box{31, 68, 65, 76}, 2));
    d = sdf::Union(d, sdf::RoundRect(p, Box{25, 76, 71, 88}, 3));
    return d;
}

void Cup(PaintCtx& ctx, const Metal& m, bool trophy) {
    ctx.r.Shadow(kGrid, CupShape, 2.0f, {0, 2.5f}, WithAlpha(kBlack, 0.25f));
    Embossed(ctx, CupShape, m, 2.6f);
    // Light down the left of the bowl, and an emblem on its front.
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Intersect(sdf::Ellipse(p, {36, 30}, 6, 15), CupShape(p) + 3); }, WithAlpha(kWhite, 0.4f));
    if (trophy) {
        ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Star(p, {50, 33}, 12, 5.2f, 5) - 0.8f; }, m.rim);
        // Shrinking by 0.6 over a star grown by 0.8 leaves a dark border of about 1.4 units around
        // the emblem.
        ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Star(p, {50, 33}, 12, 5.2f, 5) + 0.6f; }, m.light);
    } else {
        ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Outline(sdf::Circle(p, {50, 32}, 8), 2.2f); }, m.rim);
    }
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::RoundRect(p, Box{30, 80, 66, 84}, 1); }, WithAlpha(m.rim, 0.6f));
}

float PinShape(Vec2 p) {
    const Vec2 tri[3] = {{27, 48}, {69, 48}, {48, 88}};
    // The blend of 6 fills the corners between the round head and the point, giving one smooth
    // drop shape.
    return sdf::SmoothUnion(sdf::Circle(p, {48, 36}, 27), sdf::Polygon(p, tri), 6);
}

void Marker(PaintCtx& ctx) {
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Ellipse(p, {48, 89}, 15, 4.5f); }, WithAlpha(kBlack, 0.25f));
    ctx.r.Shadow(kGrid, PinShape, 2.0f, {0, 2}, WithAlpha(kBlack, 0.25f));
    ctx.r.Fill(kGrid, [](Vec2 p) { return PinShape(p) - 1.2f; }, Hex(0xC9C2B5));
    ctx.r.Fill(kGrid, PinShape, kWhite);
    ctx.r.Fill(kGrid, [](Vec2 p) { return PinShape(p) + 5; }, kGoldRim);
    ctx.r.Fill(kGrid, [](Vec2 p) { return PinShape(p) + 7; }, Linear3{{0, 10}, {0, 80}, kGoldLight, kGold, kGoldDeep});
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Circle(p, {48, 36}, 11.5f); }, kGoldRim);
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Circle(p, {48, 36}, 10); }, kWhite);
    ctx.r.Fill(kGrid, [](Vec2 p) { return sdf::Ellipse(p, {38, 22}, 9, 5); }, WithAlpha(kWhite, 0.35f));
}

}  // namespace

// Returns true once something is painted and false for an unknown name, leaving the canvas
// untouched. Names must match exactly, including case.
bool PaintIcon(PaintCtx& ctx, std::string_view rest) {
    using Shape = float (*)(Vec2);
    struct Line {
        std::string_view name;
        Shape shape;
    };
    // Built once and shared by later calls. The lambdas capture nothing, so they convert to plain
    // function pointers like the named shapes; a capturing one would not compile here.
    static const Line kLines[] = {
        {"undo", Undo},
        {"hint", Hint},
        {"settings", Gear},
        {"customize", Palette},
        {"back", Back},
        {"close", Close},
        {"lock", Lock},
        {"play", Play},
        {"check", Check},
        {"arrow_left", [](Vec2 p) { return Chevron(p, false); }},
        {"arrow_right", [](Vec2 p) { return Chevron(p, true); }},
        {"sound_on", SoundOn},
        {"sound_off", SoundOff},
        {"calendar", Calendar},
        {"map", MapIcon},
        {"rate", Rate},
        {"more", More},
        {"quit", Quit},
        {"share", Share},
        {"shield", Shield},
        {"post", Post},
        {"no_signal", NoSignal},
        {"video", Video},
        {"draw", Draw},
        {"rotate", RotateIcon},
        {"hand_left", [](Vec2 p) { return OpenHand(p, false); }},
        {"hand_right", [](Vec2 p) { return OpenHand(p, true); }},
        {"social", Social},
    };
    // The table is searched before the coloured names, so a name present in both would give the
    // white icon.
    for (const Line& l : kLines) {
        if (l.name == rest) {
            ctx.r.Fill(kGrid, l.shape, kWhite);
            return true;
        }
    }
    if (rest == "star") Star(ctx);
    else if (rest == "star_empty") StarEmpty(ctx);
    else if (rest == "hand") Hand(ctx);
    else if (rest == "pointer") Pointer(ctx);
    else if (rest == "chest") Chest(ctx, false);
    else if (rest == "chest_open") Chest(ctx, true);
    else if (rest == "gift") Gift(ctx);
    else if (rest == "key") Key(ctx);
    else if (rest == "coin") Coin(ctx);
    else if (rest == "trophy") Cup(ctx, kGoldMetal, true);
    else if (rest == "marker") Marker(ctx);
    else if (rest == "cup/1") {
        // No cup won yet: the same cup, greyed and faded so it reads as an empty slot.
        Cup(ctx, kNone, false);
        // Has to follow Cup, since it fades what has been painted.
        ctx.r.Fade(0.6f);
    }
    else if (rest == "cup") Cup(ctx, kTintMetal, false);
    else if (rest == "cup/2") Cup(ctx, kBronze, false);
    else if (rest == "cup/3") Cup(ctx, kSilver, false);
    else if (rest == "cup/4") Cup(ctx, kGoldMetal, false);
    else return false;
    return true;
}

}  // namespace app
