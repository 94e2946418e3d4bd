// Pictures turned, scaled, flipped and tinted in one pass onto a surface: placed as SDL's
// renderer places them, inside their clip and bounds only.
#include "app/sdl/turn_blit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "pixels.h"

namespace app {
namespace {

using test::SurfacePtr;

// A smooth picture with nothing symmetric about it: red grows rightwards, green downwards,
// so a wrong turn or flip shows everywhere, and no fine detail for two resamplers to
// disagree on.
std::vector<uint32_t> Gradient(int w, int h, uint8_t alpha = 255) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = uint32_t(alpha) << 24 | uint32_t(x * 255 / (w - 1)) << 16 |
                                    uint32_t(y * 255 / (h - 1)) << 8 | 0x40;
    return px;
}

SurfacePtr Backdrop(int w, int h, Uint32 format) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] =
                (format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u) | uint32_t((x * 3) & 0xFF) << 16 | 0x2000 |
                uint32_t((y * 5) & 0xFF);
    return s;
}

uint32_t Get(SDL_Surface* s, int x, int y) { return static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x]; }

int Diff(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return most;
}

// Whether pixel (x, y) lies `margin` or more inside `d` turned `degrees` clockwise about its middle.
bool Inside(const SDL_FRect& d, double degrees, int x, int y, double margin) {
    const double t = degrees * M_PI / 180, cx = d.x + d.w / 2, cy = d.y + d.h / 2;
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    const double lx = std::cos(t) * dx + std::sin(t) * dy, ly = -std::sin(t) * dx + std::cos(t) * dy;
    return std::fabs(lx) <= d.w / 2 - margin && std::fabs(ly) <= d.h / 2 - margin;
}

TEST(TurnBlend, PlacesTurnsFlipsAndTintsAsSdlDoes) {
    struct Case {
        int w, h;  // the picture
        SDL_FRect to;
        double degrees;
        int flip;
        SDL_Color mod;
    };
    const Case cases[] = {
        {60, 84, {70, 40, 60, 84}, 17, SDL_FLIP_NONE, {255, 255, 255, 255}},
        {120, 168, {50, 30, 78, 109}, -33, SDL_FLIP_NONE, {255, 255, 255, 255}},  // scaled down
        {40, 56, {60, 50, 80, 112}, 90, SDL_FLIP_HORIZONTAL, {255, 255, 255, 255}},  // scaled up
        {60, 84, {70, 40, 60, 84}, -163, SDL_FLIP_VERTICAL, {200, 150, 90, 160}},  // tinted and faded
        {60, 84, {70, 40, 60, 84}, 0, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL, {255, 255, 255, 255}},
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888})
        for (const Case& c : cases) {
            const std::vector<uint32_t> pic = Gradient(c.w, c.h);
            SurfacePtr ours = Backdrop(200, 200, format), sdls = Backdrop(200, 200, format);
            ASSERT_TRUE(TurnBlend(pic.data(), c.w, c.h, c.w * 4, ours.get(), SDL_Rect{0, 0, 200, 200},
                                  {c.to, c.degrees, c.flip, c.mod}));
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdls.get());
            SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pic.data()), c.w, c.h, 32, c.w * 4,
                                                                   SDL_PIXELFORMAT_ARGB8888);
            SDL_Texture* tex = SDL_CreateTextureFromSurface(r, view);
            SDL_FreeSurface(view);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
            SDL_SetTextureColorMod(tex, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(tex, c.mod.a);
            SDL_RenderCopyExF(r, tex, nullptr, &c.to, c.degrees, nullptr, SDL_RendererFlip(c.flip));
            SDL_RenderFlush(r);
            SDL_DestroyTexture(tex);
            SDL_DestroyRenderer(r);
            int inside = 0, most = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x) {
                    const int d = Diff(Get(ours.get(), x, y), Get(sdls.get(), x, y));
                    if (Inside(c.to, c.degrees, x, y, 1.5)) {
                        ++inside;
                        most = std::max(most, d);
                    } else if (!Inside(c.to, c.degrees, x, y, -1.5)) {
                        EXPECT_EQ(d, 0) << "outside, at " << x << "," << y << " turned " << c.degrees;
                    }
                }
            EXPECT_GT(inside, 1000);
            // The picture steps about 3 a pixel: a wrong turn, flip or place is far more.
            EXPECT_LE(most, 6) << SDL_GetPixelFormatName(format) << " turned " << c.degrees << " flip " << c.flip;
            if (format == SDL_PIXELFORMAT_RGB888) {
                EXPECT_EQ(Get(ours.get(), 100, 70) >> 24, 0u) << "the spare byte stays 0";
            }
        }
}

// The renderer draws a frame in parts, each clipped: a part must be the whole drawing there,
// and nothing may land outside it or past the turned picture's own bounds.
TEST(TurnBlend, KeepsInsideTheClipAndTheTurnedBounds) {
    const std::vector<uint32_t> pic = Gradient(60, 84, 200);
    const TurnedPlacement at{{70.3f, 40.6f, 61, 83}, 23, SDL_FLIP_NONE, {255, 255, 255, 255}};
    SurfacePtr whole = Backdrop(200, 200, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(TurnBlend(pic.data(), 60, 84, 60 * 4, whole.get(), SDL_Rect{0, 0, 200, 200}, at));
    const SDL_Rect clip{90, 75, 37, 29};
    SurfacePtr part = Backdrop(200, 200, SDL_PIXELFORMAT_ARGB8888);
    SurfacePtr before = Backdrop(200, 200, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(TurnBlend(pic.data(), 60, 84, 60 * 4, part.get(), clip, at));
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool in = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            const uint32_t want = in ? Get(whole.get(), x, y) : Get(before.get(), x, y);
            EXPECT_EQ(Get(part.get(), x, y), want) << x << "," << y;
            if (Get(whole.get(), x, y) != Get(before.get(), x, y)) {
                ++changed;
                EXPECT_TRUE(Inside(at.to, at.degrees, x, y, -1.0)) << "past the bounds at " << x << "," << y;
            }
        }
    EXPECT_GT(changed, 4000);
}

// A picture blown up far and turned a hair off a right angle steps through its texels so
// slowly that rounding decides which are read: the sanitizers catch any read outside it.
TEST(TurnBlend, ReadsOnlyThePicturesOwnTexels) {
    for (const double degrees : {90.0005, -0.0003, 179.9996, 45.0}) {
        const std::vector<uint32_t> pic = Gradient(4, 3, 180);
        SurfacePtr out = Backdrop(400, 400, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(TurnBlend(pic.data(), 4, 3, 4 * 4, out.get(), SDL_Rect{0, 0, 400, 400},
                              {{20, 40, 360, 300}, degrees, SDL_FLIP_NONE, {255, 255, 255, 255}}));
        EXPECT_NE(Get(out.get(), 200, 190), Get(Backdrop(400, 400, SDL_PIXELFORMAT_ARGB8888).get(), 200, 190));
    }
}

TEST(TurnBlend, UprightAndUnscaledItIsThePictureItself) {
    std::vector<uint32_t> pic = Gradient(30, 20);
    pic[5] = 0x00FFFFFF;  // a clear texel shows what is under it
    SurfacePtr out = Backdrop(64, 64, SDL_PIXELFORMAT_ARGB8888), under = Backdrop(64, 64, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(TurnBlend(pic.data(), 30, 20, 30 * 4, out.get(), SDL_Rect{0, 0, 64, 64},
                          {{10, 7, 30, 20}, 0, SDL_FLIP_NONE, {255, 255, 255, 255}}));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint32_t want = (y == 0 && x == 5) ? Get(under.get(), 15, 7) : pic[size_t(y) * 30 + x];
            ASSERT_EQ(Get(out.get(), 10 + x, 7 + y), want) << x << "," << y;
        }
    EXPECT_EQ(Get(out.get(), 9, 7), Get(under.get(), 9, 7));
    EXPECT_EQ(Get(out.get(), 40, 26), Get(under.get(), 40, 26));
}

TEST(TurnBlend, OtherFormatsAreLeftToSdlAndClearStaysClear) {
    const std::vector<uint32_t> pic = Gradient(8, 8);
    SurfacePtr other(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ABGR8888));
    std::memset(other->pixels, 0x5A, size_t(other->pitch) * 16);
    EXPECT_FALSE(TurnBlend(pic.data(), 8, 8, 32, other.get(), SDL_Rect{0, 0, 16, 16}, {{0, 0, 8, 8}, 30, 0, {255, 255, 255, 255}}));
    EXPECT_EQ(static_cast<uint8_t*>(other->pixels)[0], 0x5A);

    // Half-covered red at the edge, premultiplied, comes back as red at half alpha.
    uint32_t px[3] = {0x80800000u, 0xFF102030u, 0};
    Unpremultiply(px, 3);
    EXPECT_EQ(px[0], 0x80FF0000u);
    EXPECT_EQ(px[1], 0xFF102030u);
    EXPECT_EQ(px[2], 0u);
}

}  // namespace
}  // namespace app
