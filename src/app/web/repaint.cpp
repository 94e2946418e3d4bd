/*
 * Works out how little of the output has to be painted again by comparing the last frame's blits
 * with the new ones. Blits that vanished or appeared are turned into pixel boxes, which are merged
 * into a short list of rects, and the new blits touching those rects are picked for drawing. It
 * falls back to a full repaint when there is no earlier frame, when surviving blits changed order
 * or when the rects cover too much. Nothing is kept between calls: the caller supplies both lists.
 */
#include "app/web/repaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace app {

namespace {

// A view of the blit's own memory, not a copy, so the vectors must stay unchanged while Plan holds
// these as keys.
std::string_view Bytes(const BlitCommand& b) { return {reinterpret_cast<const char*>(&b), sizeof b}; }
std::string_view Bytes(const TintedBlit& b) { return {reinterpret_cast<const char*>(&b), sizeof b}; }
static_assert(sizeof(TintedBlit) == sizeof(BlitCommand) + sizeof(uint32_t), "no padding: compared as bytes");
const BlitCommand& Geometry(const BlitCommand& b) { return b; }
const BlitCommand& Geometry(const TintedBlit& b) { return b.blit; }

// More rects than this cost more in clipping than they save.
constexpr int kMaxRects = 8;
// Past this share of the screen, repainting all of it is as cheap and simpler.
constexpr double kFullShare = 0.6;
// Rects this close are painted as one.
constexpr int kJoin = 24;

// Adds r, first swallowing rects nearer than kJoin on both axes. A gap of 20 pixels merges, a gap
// of 24 does not. The scan restarts after a merge because the grown r may now reach rects it had
// passed. Empty boxes, such as those of off-screen blits, are dropped.
void AddRect(std::vector<PixelRect>& rects, PixelRect r) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const PixelRect& o = rects[i];
            if (r.x0 - kJoin < o.x1 && o.x0 < r.x1 + kJoin && r.y0 - kJoin < o.y1 && o.y0 < r.y1 + kJoin) {
                r = {std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1), std::max(r.y1, o.y1)};
                rects.erase(rects.begin() + std::ptrdiff_t(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
    // A ninth rect collapses the list into one bounding box.
    if (int(rects.size()) > kMaxRects) {
        PixelRect all = rects.front();
        for (const PixelRect& o : rects)
            all = {std::min(all.x0, o.x0), std::min(all.y0, o.y0), std::max(all.x1, o.x1), std::max(all.y1, o.y1)};
        rects.assign(1, all);
    }
}

}  // namespace

// Turns the corners about (tx, ty) and boxes them. An unturned blit spanning x 90 to 110 yields 88
// to 112, the right end excluded. One wholly off the output clamps to an empty rect.
PixelRect BlitBounds(const BlitCommand& b, int outW, int outH) {
    const float cs = std::cos(b.angle), sn = std::sin(b.angle);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // A radial sweep clips to the whole quad around the pivot; the picture lies inside it.
    const float lx = b.radial != 0 ? -b.quadW * 0.5f : b.lx, ly = b.radial != 0 ? -b.quadH * 0.5f : b.ly;
    const float lw = b.radial != 0 ? b.quadW : b.lw, lh = b.radial != 0 ? b.quadH : b.lh;
    for (const float cx : {lx, lx + lw})
        for (const float cy : {ly, ly + lh}) {
            const float px = b.tx + cx * cs - cy * sn, py = b.ty + cx * sn + cy * cs;
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
    // Two pixels for the filter's reach past the edge.
    const auto clampX = [&](float v) { return std::clamp(int(v), 0, outW); };
    const auto clampY = [&](float v) { return std::clamp(int(v), 0, outH); };
    return {clampX(std::floor(x0) - 2), clampY(std::floor(y0) - 2), clampX(std::ceil(x1) + 2), clampY(std::ceil(y1) + 2)};
}

namespace {

template <class Blit>
Repaint Plan(const std::vector<Blit>& before, const std::vector<Blit>& now, int outW, int outH) {
    Repaint plan;
    // A full plan has no rects, so check full before reading them.
    auto everything = [&] {
        plan.full = true;
        plan.rects.clear();
        plan.blits.resize(now.size());
        for (size_t i = 0; i < now.size(); ++i) plan.blits[i] = int(i);
        return plan;
    };
    if (before.empty()) return everything();

    // Blits in both frames, matched one to one (a picture drawn twice counts twice).
    std::unordered_map<std::string_view, int> old;
    for (const Blit& b : before) ++old[Bytes(b)];
    std::vector<char> stays(now.size(), 0);
    std::vector<std::string_view> keptNow;
    for (size_t i = 0; i < now.size(); ++i) {
        auto it = old.find(Bytes(now[i]));
        // With one copy before and two now, the first stays and the second counts as new.
        if (it == old.end() || it->second == 0) continue;
        --it->second;
        stays[i] = 1;
        keptNow.push_back(Bytes(now[i]));
    }
    std::unordered_map<std::string_view, int> fresh;
    for (size_t i = 0; i < now.size(); ++i)
        if (stays[i]) ++fresh[Bytes(now[i])];
    std::vector<std::string_view> keptBefore;
    for (const Blit& b : before) {
        auto it = fresh.find(Bytes(b));
        if (it != fresh.end() && it->second > 0) {
            --it->second;
            keptBefore.push_back(Bytes(b));
        } else {
            AddRect(plan.rects, BlitBounds(Geometry(b), outW, outH));  // gone: its old place is uncovered
        }
    }
    // What stayed must stay in the same order, or overlaps would come out otherwise.
    if (keptNow != keptBefore) return everything();
    for (size_t i = 0; i < now.size(); ++i)
        if (!stays[i]) AddRect(plan.rects, BlitBounds(Geometry(now[i]), outW, outH));

    double area = 0;
    // Merging keeps the rects apart, so the sum counts no pixel twice.
    for (const PixelRect& r : plan.rects) area += r.Area();
    if (area > kFullShare * double(outW) * double(outH)) return everything();
    // Unchanged blits touching a rect are drawn again too, in list order, as the repainted area
    // needs its full stack. Identical frames leave rects and blits both empty.
    for (size_t i = 0; i < now.size() && !plan.rects.empty(); ++i) {
        const PixelRect b = BlitBounds(Geometry(now[i]), outW, outH);
        if (std::any_of(plan.rects.begin(), plan.rects.end(), [&](const PixelRect& r) { return r.Overlaps(b); }))
            plan.blits.push_back(int(i));
    }
    return plan;
}

}  // namespace

// Both lists are measured against one output size; after a resize, an empty before forces a full
// repaint.
Repaint PlanRepaint(const std::vector<BlitCommand>& before, const std::vector<BlitCommand>& now, int outW, int outH) {
    return Plan(before, now, outW, outH);
}

// The tint is part of the compared bytes, so a change of tint alone repaints the blit's area.
Repaint PlanRepaint(const std::vector<TintedBlit>& before, const std::vector<TintedBlit>& now, int outW, int outH) {
    return Plan(before, now, outW, outH);
}

}  // namespace app
