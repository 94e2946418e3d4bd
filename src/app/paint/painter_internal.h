// Shared between the painter's family files (cards, icons, ui); not for other callers.
#pragma once

#include <string>
#include <string_view>

#include "app/paint/painter.h"
#include "app/paint/raster.h"

namespace app {

// One paint job: the raster already maps units to pixels; W x H is the whole texture in
// units, the body sits inside it `bleed` units from every edge.
struct PaintCtx {
    Raster& r;
    Painter& painter;
    float W = 0, H = 0;
    float bleed = 0;
    Box Body() const { return {bleed, bleed, W - bleed, H - bleed}; }
    Box All() const { return {0, 0, W, H}; }
};

// Palette shared by every family so the screens read as one game.
inline constexpr Rgba kGold = Hex(0xF6C343);
inline constexpr Rgba kGoldRim = Hex(0xB8860B);
inline constexpr Rgba kGoldLight = Hex(0xFFE08A);
inline constexpr Rgba kGoldDeep = Hex(0xE0A526);
inline constexpr Rgba kWhite = Hex(0xFFFFFF);
inline constexpr Rgba kBlack = Hex(0x000000);
inline constexpr Rgba kLockedGrey = Hex(0x9AA0A6);
inline constexpr Rgba kRed = Hex(0xD32F2F);
inline constexpr Rgba kInk = Hex(0x1B1B1B);
inline constexpr Rgba kPanel = Hex(0xFFF8EC);

// Text placed by its cap height so ranks line up whatever their descenders.
struct PlacedText {
    const AlphaMask* mask = nullptr;
    Box ink;  // units
};
// anchorX: 0 = ink starts at x, 0.5 = ink centred on x, 1 = ink ends at x.
// maxW > 0 squeezes the ink horizontally to fit (for "10").
PlacedText PlaceText(PaintCtx& ctx, FontFace face, const std::string& text, float capH, float x, float capTop,
                     float anchorX, float maxW = 0);
// rotate180: drawn upside down, mirrored through the body's centre (the lower index).
void DrawText(PaintCtx& ctx, const PlacedText& t, Rgba c, bool rotate180 = false);

// Family painters. Each returns false for a name it does not know.
bool PaintCard(PaintCtx& ctx, std::string_view rest);  // after "card/"
bool PaintUi(PaintCtx& ctx, std::string_view rest);    // after "ui/"
bool PaintIcon(PaintCtx& ctx, std::string_view rest);  // after "icon/"
bool PaintMap(PaintCtx& ctx, std::string_view rest);   // after "map/"
bool PaintChest(PaintCtx& ctx, std::string_view rest); // after "chest/"
bool PaintLockedCard(PaintCtx& ctx, bool veil);        // "card/locked", "card/veil"
bool PaintCheckBadge(PaintCtx& ctx);                   // "ui/check_badge"
bool PaintDaily(PaintCtx& ctx, std::string_view rest); // after "daily/"

// Parses a non-negative decimal; -1 when rest is not one.
int ParseIndex(std::string_view rest);

}  // namespace app
