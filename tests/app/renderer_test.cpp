// The renderer, offscreen through SDL's software renderer: where things land, how they
// turn, fill, tint and align, and what the texture cache repaints.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/sdl/fonts.h"
#include "app/sdl/png_file.h"
#include "app/sdl/renderer.h"
#include "pixels.h"
#include "support/mapped_file.h"

namespace app {
namespace {

using test::At;
using test::Px;
using test::SurfacePtr;

eng::DrawItem Sprite(const char* name, float cx, float cy, float w, float h, eng::Color c = {}) {
    eng::DrawItem it;
    it.sprite = name;
    it.cx = cx;
    it.cy = cy;
    it.w = w;
    it.h = h;
    it.color = c;
    return it;
}

eng::DrawItem Text(const char* text, float cx, float cy, float w, float h, float size) {
    eng::DrawItem it;
    it.kind = eng::DrawItem::Kind::Text;
    it.text = text;
    it.cx = cx;
    it.cy = cy;
    it.w = w;
    it.h = h;
    it.fontSize = size;
    return it;
}

// Whether pixel (x, y) lies `margin` pixels or more inside `d` turned `degrees` clockwise
// about its middle: away from the edges, where turners may differ in how they smooth them.
bool InsideTurned(const SDL_FRect& d, float degrees, int x, int y, float margin) {
    const float t = degrees * float(M_PI) / 180.0f, cx = d.x + d.w * 0.5f, cy = d.y + d.h * 0.5f;
    const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
    const float lx = std::cos(t) * dx + std::sin(t) * dy, ly = -std::sin(t) * dx + std::cos(t) * dy;
    return std::fabs(lx) <= d.w * 0.5f - margin && std::fabs(ly) <= d.h * 0.5f - margin;
}

// A software renderer drawing into a surface we can read back.
class Offscreen {
public:
    Offscreen(int w, int h, Renderer::Options o = {}, Uint32 format = SDL_PIXELFORMAT_ARGB8888)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)),
          sdl_(SDL_CreateSoftwareRenderer(surface_.get())),
          renderer_(sdl_, o) {
        renderer_.DrawsOn(surface_.get());
    }
    ~Offscreen() {
        renderer_.DropCaches();
        SDL_DestroyRenderer(sdl_);
    }
    // Draws and returns the frame as RGBA32.
    SurfacePtr Draw(const eng::DrawList& list) {
        renderer_.Draw(list, surface_->w, surface_->h);
        SDL_RenderFlush(sdl_);
        return test::AsRgba(surface_.get());
    }
    Renderer& R() { return renderer_; }
    SDL_Renderer* Sdl() { return sdl_; }

private:
    SurfacePtr surface_;
    SDL_Renderer* sdl_;
    Renderer renderer_;
};

eng::DrawList Square(float canvas) {
    eng::DrawList list;
    list.canvasW = list.canvasH = canvas;
    list.items.push_back(Sprite("ui/dim", 0, 0, canvas, canvas));
    return list;
}

TEST(CanvasMapping, FitsTheCanvasCentredWithOneScale) {
    struct Case {
        float cw, ch;
        int ow, oh;
        float x, y;    // canvas point
        float px, py;  // expected pixel
        float scale;
    };
    const Case cases[] = {
        {800, 1280, 400, 640, 0, 0, 200, 320, 0.5f},        // portrait, exact fit
        {800, 1280, 400, 640, 400, 640, 400, 0, 0.5f},      // top-right corner
        {800, 1280, 400, 640, -400, -640, 0, 640, 0.5f},    // bottom-left corner
        {800, 1280, 1280, 800, 0, 0, 640, 400, 0.625f},     // portrait canvas, landscape window: pillarbox
        {800, 1280, 1280, 800, -400, 640, 390, 0, 0.625f},
        {1280, 800, 2560, 1600, 640, 400, 2560, 0, 2.0f},   // landscape on a HiDPI output
        {1280, 800, 1280, 1280, 0, -400, 640, 1040, 1.0f},  // letterbox above and below
    };
    for (const Case& c : cases) {
        const CanvasMapping m = FitCanvas(c.cw, c.ch, c.ow, c.oh);
        EXPECT_FLOAT_EQ(m.scale, c.scale);
        EXPECT_FLOAT_EQ(m.PixelX(c.x), c.px) << c.cw << "x" << c.ch << " on " << c.ow << "x" << c.oh;
        EXPECT_FLOAT_EQ(m.PixelY(c.y), c.py) << c.cw << "x" << c.ch << " on " << c.ow << "x" << c.oh;
    }
    const CanvasMapping m = FitCanvas(800, 1280, 1280, 800);
    EXPECT_EQ(m.viewX, 390);
    EXPECT_EQ(m.viewW, 500);
    EXPECT_EQ(m.viewH, 800);
}

TEST(Screenshot, WritesTheTableAsAPng) {
    eng::DrawList list;  // 800 x 1280 portrait
    list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
    for (int i = 0; i < 3; ++i) list.items.push_back(Sprite("card/face/0/20", -250.0f + 250 * i, 200, 150, 210));
    list.items.push_back(Text("Rankfall", 0, -300, 600, 100, 80));
    list.items.back().bold = true;
    const std::string path = std::string(RF_BINARY_DIR) + "/screenshot_test.png";
    std::string error;
    ASSERT_TRUE(SaveScreenshot(list, 400, 640, path, &error)) << error;
    SurfacePtr png = test::LoadPng(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 400);
    EXPECT_EQ(png->h, 640);
    const CanvasMapping m = FitCanvas(800, 1280, 400, 640);
    // Left of each card's centre pip, below its index: plain paper.
    for (int i = 0; i < 3; ++i) {
        const float cx = -250.0f + 250 * i - 150 * 0.35f;
        const Px paper = At(png.get(), int(m.PixelX(cx)), int(m.PixelY(200)));
        EXPECT_TRUE(test::Near(paper, 255, 255, 255, 12)) << "card " << i;
    }
    const Px felt = At(png.get(), int(m.PixelX(0)), int(m.PixelY(-100)));
    EXPECT_GT(felt.g, felt.r + 40);
    EXPECT_GT(felt.g, felt.b + 20);
    int white = 0;
    for (int x = int(m.PixelX(-300)); x < int(m.PixelX(300)); ++x)
        for (int y = int(m.PixelY(-270)); y < int(m.PixelY(-330)); ++y) white += test::Near(At(png.get(), x, y), 255, 255, 255, 30);
    EXPECT_GT(white, 200) << "the title's letters";
    EXPECT_FALSE(SaveScreenshot(list, 400, 640, "/nonexistent-dir/x.png", &error));
    EXPECT_FALSE(error.empty());
}

// Every channel of every pixel comes back as written, alpha and row padding included; a
// file that cannot be written whole is a failure, a full disk too.
TEST(Png, WrittenPixelsReadBackExactly) {
    const int w = 3, h = 2, pitch = 5 * 4;
    std::vector<uint32_t> rows(size_t(pitch / 4) * h, 0xDEADBEEF);  // padding must not leak in
    const uint32_t px[h][w] = {{0xFF102030, 0x80FF0000, 0x00000000}, {0xFFFFFFFF, 0x4000FF7F, 0xC0123456}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[size_t(y) * (pitch / 4) + x] = px[y][x];
    const std::string path = std::string(RF_BINARY_DIR) + "/png_roundtrip.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, rows.data(), w, h, pitch, &error)) << error;
    SurfacePtr png = test::LoadPng(path);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->w, w);
    ASSERT_EQ(png->h, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px got = At(png.get(), x, y);
            const uint32_t want = px[y][x];
            EXPECT_EQ(got.a, int(want >> 24)) << x << "," << y;
            EXPECT_EQ(got.r, int((want >> 16) & 0xFF)) << x << "," << y;
            EXPECT_EQ(got.g, int((want >> 8) & 0xFF)) << x << "," << y;
            EXPECT_EQ(got.b, int(want & 0xFF)) << x << "," << y;
        }
    for (const char* bad : {"/nonexistent-dir/x.png", "/dev/full"}) {
        error.clear();
        EXPECT_FALSE(WritePng(bad, rows.data(), w, h, pitch, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

TEST(Screenshot, AScreenshotterPaintsOnceForManyShots) {
    eng::DrawList list;
    list.items.push_back(Sprite("bg/2", 0, 0, 800, 1280));
    list.items.push_back(Sprite("card/back/5", 0, 0, 200, 280));
    Screenshotter shot;
    const std::string a = std::string(RF_BINARY_DIR) + "/shot_a.png", b = std::string(RF_BINARY_DIR) + "/shot_b.png";
    std::string error;
    ASSERT_TRUE(shot.Save(list, 200, 320, a, &error)) << error;
    ASSERT_TRUE(shot.Save(list, 200, 320, b, &error)) << error;
    EXPECT_EQ(shot.GetStats()->spritePaints, 2);
    SurfacePtr ra = test::LoadPng(a), rb = test::LoadPng(b);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(test::MeanDiff(ra.get(), rb.get()), 0.0);
    ASSERT_TRUE(shot.Save(list, 100, 160, a, &error)) << error;  // a new size starts afresh
    SurfacePtr small = test::LoadPng(a);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->w, 100);
}

// A warm start's first frame comes from the files the last one left: the same picture with
// nothing painted or rendered again; a file cut short is painted afresh; later frames are
// never read from files.
TEST(Renderer, TheFirstFrameComesBackFromThePaintCache) {
    const std::string dir = std::string(RF_BINARY_DIR) + "/paint-cache-test";
    std::filesystem::remove_all(dir);
    eng::DrawList list;  // 800 x 1280 portrait
    list.items.push_back(Sprite("bg/1", 0, 0, 800, 1280));                  // scaled copy at rest
    list.items.push_back(Sprite("card/face/0/11", -150, 100, 150, 210));    // at rest
    list.items.push_back(Sprite("card/face/0/24", 150, 100, 150, 210));
    list.items.back().rotation = 14;                                         // turned
    list.items.push_back(Text("Rankfall", 0, -300, 600, 100, 80));
    auto draw = [&](int* reads, int* paints) {
        Offscreen out(400, 640);
        out.R().UsePaintCache(dir);
        SurfacePtr first = out.Draw(list);
        out.Draw(list);  // a second frame reads nothing
        *reads = out.R().GetStats().cacheReads;
        *paints = out.R().GetStats().spritePaints + out.R().GetStats().textRenders;
        return first;
    };
    int reads = 0, made = 0;
    SurfacePtr fresh = draw(&reads, &made);
    EXPECT_EQ(reads, 0);
    ASSERT_GE(made, 4);
    int cached = 0, kept = 0;
    SurfacePtr warm = draw(&cached, &kept);
    EXPECT_EQ(test::MeanDiff(fresh.get(), warm.get()), 0.0);
    EXPECT_GE(cached, made) << "every picture, its scaled copy and the text from files";

    std::filesystem::path victim;
    for (const auto& build : std::filesystem::directory_iterator(dir))
        for (const auto& f : std::filesystem::directory_iterator(build.path()))
            if (f.path().filename().string().rfind("card_face_0_11.", 0) == 0) victim = f.path();
    ASSERT_FALSE(victim.empty());
    std::filesystem::resize_file(victim, std::filesystem::file_size(victim) / 2);
    int partly = 0, again = 0;
    SurfacePtr mended = draw(&partly, &again);
    EXPECT_EQ(test::MeanDiff(fresh.get(), mended.get()), 0.0);
    EXPECT_LT(partly, cached);
    EXPECT_GT(partly, 0);
}

// Rotation is counter-clockwise on screen for a positive angle in the y-up canvas.
TEST(Renderer, PositiveRotationTurnsCounterClockwise) {
    Offscreen out(400, 400);
    eng::DrawList list = Square(800);
    list.items.push_back(Sprite("ui/pixel", 0, 0, 300, 24, eng::Color{1, 0, 0, 1}));
    list.items.back().rotation = 30;
    SurfacePtr img = out.Draw(list);
    const CanvasMapping m = FitCanvas(800, 800, 400, 400);
    const float ex = 130 * std::cos(30 * float(M_PI) / 180), ey = 130 * std::sin(30 * float(M_PI) / 180);
    EXPECT_TRUE(test::Near(At(img.get(), int(m.PixelX(ex)), int(m.PixelY(ey))), 255, 0, 0, 40)) << "right end raised";
    EXPECT_TRUE(test::Near(At(img.get(), int(m.PixelX(ex)), int(m.PixelY(-ey))), 0, 0, 0, 10));
    EXPECT_TRUE(test::Near(At(img.get(), int(m.PixelX(-ex)), int(m.PixelY(-ey))), 255, 0, 0, 40)) << "left end lowered";
}

TEST(Renderer, FillAmountShowsThePartFromItsOrigin) {
    struct Case {
        eng::FillMethod method;
        float amount;
        float shownX, shownY, hiddenX, hiddenY;  // canvas points
    };
    const Case cases[] = {
        {eng::FillMethod::Horizontal, 0.5f, -50, 0, 50, 0},   // from the left
        {eng::FillMethod::Vertical, 0.5f, 0, -50, 0, 50},     // from the bottom
        {eng::FillMethod::Radial, 0.25f, 50, 80, -50, 80},    // clockwise from 12 o'clock
        {eng::FillMethod::Radial, 0.25f, 80, 50, 80, -50},
        {eng::FillMethod::Radial, 0.75f, -50, -80, -50, 80},
        {eng::FillMethod::Horizontal, 0.0f, -500, 0, -90, 0},  // nothing shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.method));
        SCOPED_TRACE(c.amount);
        Offscreen out(400, 400);
        eng::DrawList list = Square(400);
        list.items.push_back(Sprite("ui/pixel", 0, 0, 200, 200));
        list.items.back().fill = c.method;
        list.items.back().fillAmount = c.amount;
        SurfacePtr img = out.Draw(list);
        const CanvasMapping m = FitCanvas(400, 400, 400, 400);
        if (c.amount > 0) {
            EXPECT_TRUE(test::Near(At(img.get(), int(m.PixelX(c.shownX)), int(m.PixelY(c.shownY))), 255, 255, 255, 10));
        }
        EXPECT_TRUE(test::Near(At(img.get(), int(m.PixelX(c.hiddenX)), int(m.PixelY(c.hiddenY))), 0, 0, 0, 10));
    }
}

TEST(Renderer, TintsAndFadesWhiteSprites) {
    Offscreen out(200, 200);
    eng::DrawList list = Square(200);
    list.items.push_back(Sprite("ui/rrect", -50, 0, 80, 80, eng::Color{1, 0.5f, 0, 1}));
    list.items.push_back(Sprite("ui/pixel", 50, 0, 80, 80, eng::Color{0, 0, 1, 0.5f}));
    SurfacePtr img = out.Draw(list);
    EXPECT_TRUE(test::Near(At(img.get(), 50, 100), 255, 128, 0, 3));
    EXPECT_TRUE(test::Near(At(img.get(), 150, 100), 0, 0, 128, 3));
}

TEST(Renderer, LetterboxTakesTheBackgroundEdgeColourAndNothingSpillsIntoIt) {
    for (bool withBackground : {true, false}) {
        Offscreen out(640, 400);  // a portrait canvas in a landscape window
        eng::DrawList list;
        if (withBackground) list.items.push_back(Sprite("bg/1", 0, 0, 800, 1280));
        list.items.push_back(Sprite("ui/pixel", 0, 0, 3000, 100));
        SurfacePtr img = out.Draw(list);
        const Px side = At(img.get(), 5, 200);
        if (withBackground) {
            EXPECT_TRUE(test::Near(side, 0x0E, 0x1B, 0x2E, 0));
        } else {
            EXPECT_LT(std::max({side.r, side.g, side.b}), 20);
        }
        EXPECT_TRUE(test::Near(At(img.get(), 320, 200), 255, 255, 255, 0));
    }
}

// Columns where white ink appears in the frame's middle band.
std::pair<int, int> InkColumns(const SDL_Surface* s, int y0, int y1) {
    int lo = s->w, hi = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < s->w; ++x)
            if (At(s, x, y).r > 128) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

TEST(Renderer, TextAlignsInItsRect) {
    struct Case {
        eng::TextAlign align;
        int lo, hi;  // expected ink columns (+- 6 px); -1 = don't care
    };
    // The rect spans pixels 100..500 of a 600 px wide frame.
    const Case cases[] = {{eng::TextAlign::Left, 100, -1}, {eng::TextAlign::Right, -1, 500}, {eng::TextAlign::Center, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        Offscreen out(600, 200);
        eng::DrawList list = Square(600);
        list.canvasH = 200;
        list.items.push_back(Text("HHHH", 0, 0, 400, 100, 40));
        list.items.back().align = c.align;
        SurfacePtr img = out.Draw(list);
        const auto [lo, hi] = InkColumns(img.get(), 80, 120);
        ASSERT_LT(lo, hi);
        if (c.lo >= 0) {
            EXPECT_NEAR(lo, c.lo, 6);
        }
        if (c.hi >= 0) {
            EXPECT_NEAR(hi, c.hi, 6);
        }
        if (c.align == eng::TextAlign::Center) {
            EXPECT_NEAR(lo + hi, 600, 6);
        }
    }
}

TEST(Renderer, TextBreaksLinesAndDropsItsShadowDownward) {
    Offscreen out(300, 300);
    eng::DrawList list = Square(300);
    list.items[0].sprite = "ui/pixel";
    list.items[0].color = eng::Color{0.5f, 0.5f, 0.5f, 1};
    list.items.push_back(Text("H\nH", 0, 0, 200, 200, 40));
    list.items.back().shadow = true;
    SurfacePtr img = out.Draw(list);
    // Rows with white ink: two runs separated by a gap.
    std::vector<int> rows;
    int darkBelow = 0;
    for (int y = 0; y < 300; ++y) {
        bool ink = false;
        for (int x = 0; x < 300; ++x) {
            const Px p = At(img.get(), x, y);
            ink |= p.r > 200;
            if (p.r < 110) ++darkBelow;
        }
        if (ink) rows.push_back(y);
    }
    ASSERT_FALSE(rows.empty());
    int runs = 1;
    for (size_t i = 1; i < rows.size(); ++i) runs += rows[i] > rows[i - 1] + 1;
    EXPECT_EQ(runs, 2);
    EXPECT_GT(darkBelow, 20) << "shadow pixels";
    // The shadow sits under the glyphs: the row just below each line's ink is darker than grey.
    const int afterFirst = [&] {
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i] > rows[i - 1] + 1) return rows[i - 1] + 1;
        return -1;
    }();
    ASSERT_GT(afterFirst, 0);
    int darkOnRow = 0;
    for (int x = 0; x < 300; ++x) darkOnRow += At(img.get(), x, afterFirst).r < 110;
    EXPECT_GT(darkOnRow, 5);
}

TEST(Renderer, CacheReusesNearSizesAndRepaintsRealChanges) {
    Offscreen out(400, 640);
    auto table = [](float scale) {
        eng::DrawList list;
        list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
        for (int i = 0; i < 5; ++i) {
            list.items.push_back(Sprite("card/face/0/0", -300.0f + 150 * i, 0, 100 * scale, 140 * scale));
            list.items.back().sprite = "card/face/0/" + std::to_string(i);
        }
        list.items.push_back(Text("Level 1", 0, 500, 400, 60, 40));
        return list;
    };
    out.Draw(table(1.0f));
    const Renderer::Stats first = out.R().GetStats();
    EXPECT_EQ(first.spritePaints, 6);
    EXPECT_EQ(first.textRenders, 1);
    out.Draw(table(1.0f));
    out.Draw(table(1.03f));  // a press or tween step
    EXPECT_EQ(out.R().GetStats().spritePaints, 6);
    EXPECT_EQ(out.R().GetStats().textRenders, 1);
    out.Draw(table(1.25f));
    EXPECT_EQ(out.R().GetStats().spritePaints, 11);
}

TEST(Renderer, EvictsBeyondItsBudgetButKeepsWhatTheFrameUses) {
    Renderer::Options small;
    small.textureBudgetBytes = 600 * 1024;
    Offscreen out(400, 640, small);
    for (int n = 0; n < 20; ++n) {
        eng::DrawList list;
        list.items.push_back(Sprite("card/back/0", 0, 0, 300, 420));
        list.items.back().sprite = "card/back/" + std::to_string(n);  // ~ 150 x 210 px each
        list.items.push_back(Sprite("card/face/0/0", 0, 0, 300, 420));
        out.Draw(list);
        EXPECT_LE(out.R().GetStats().textureBytes, small.textureBudgetBytes);
    }
    const int paints = out.R().GetStats().spritePaints;
    EXPECT_EQ(paints, 21) << "the face, used every frame, is never evicted";
    // A frame needing more than the budget still draws everything it needs.
    eng::DrawList big;
    big.items.push_back(Sprite("card/face/0/5", 0, 0, 800, 1120));  // 400 x 560 px, ~ 900 kB
    SurfacePtr img = out.Draw(big);
    EXPECT_GT(out.R().GetStats().textureBytes, small.textureBudgetBytes);
    EXPECT_TRUE(test::Near(At(img.get(), 200, 320), 0xD3, 0x2F, 0x2F, 8)) << "the heart in the middle";
}

// A screen gone still keeps only the pictures its frame uses; the gone ones are painted
// again if they come back.
TEST(Renderer, ReleasingWhatTheLastFrameDidNotUseKeepsTheScreen) {
    Offscreen out(400, 640);
    eng::DrawList both, one;
    both.items.push_back(Sprite("card/back/3", -80, 0, 150, 210));
    both.items.push_back(Sprite("card/face/0/7", 80, 0, 150, 210));
    one.items.push_back(both.items[1]);
    out.Draw(both);
    const SurfacePtr shown = out.Draw(one);
    EXPECT_EQ(out.R().GetStats().cachedTextures, 2);
    out.R().ReleaseUnused();
    EXPECT_EQ(out.R().GetStats().cachedTextures, 1);
    const int paints = out.R().GetStats().spritePaints;
    out.R().Invalidate();
    const SurfacePtr again = out.Draw(one);
    EXPECT_EQ(out.R().GetStats().spritePaints, paints) << "what the screen shows was kept";
    EXPECT_EQ(test::MeanDiff(shown.get(), again.get()), 0.0);
    out.Draw(both);
    EXPECT_EQ(out.R().GetStats().spritePaints, paints + 1) << "the back comes back painted";
}

// A picture at rest at an angle is turned once and then copied; it must look as the same
// picture turned afresh each frame does (in flight), wherever it lands, tinted or faded,
// flipped or not: within 3 in 255, the rounding of keeping the turn in a texture of its own.
TEST(Renderer, APictureRestingAtAnAngleLooksAsItDoesTurning) {
    struct Case {
        float angle;
        bool flipX;
        eng::Color colour;
        float cx, cy;
    };
    const Case cases[] = {
        {17, false, {1, 1, 1, 1}, 0, 0},
        {-25, false, {1, 0.8f, 0.6f, 0.7f}, 33.3f, -41.7f},
        {90, false, {1, 1, 1, 1}, -310, 500},  // partly off the output
        {0, true, {1, 1, 1, 1}, 10, 10},
        {-163, true, {1, 1, 1, 0.5f}, 120.4f, 7.9f},
    };
    for (const Case& c : cases) {
        auto frame = [&](float angle) {
            eng::DrawList list;
            list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
            list.items.push_back(Sprite("card/face/0/12", c.cx, c.cy, c.flipX ? -200 : 200, 280, c.colour));
            list.items.back().rotation = angle;
            list.items.back().nodeId = 7;
            return list;
        };
        Offscreen resting(400, 640);
        SurfacePtr still = resting.Draw(frame(c.angle));
        resting.Draw(frame(c.angle));
        EXPECT_EQ(resting.R().GetStats().turnedMade, c.angle == 0 && !c.flipX ? 0 : 1) << c.angle;
        Offscreen turning(400, 640);
        turning.Draw(frame(c.angle + 5));
        turning.R().Invalidate();
        SurfacePtr moving = turning.Draw(frame(c.angle));
        EXPECT_EQ(turning.R().GetStats().turnedMade, 1) << "turning, drawn afresh: " << c.angle;
        int differ = 0, most = 0;
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 400; ++x) {
                const Px a = At(still.get(), x, y), b = At(moving.get(), x, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                differ += d > 0;
                most = std::max(most, d);
            }
        EXPECT_LE(most, 3) << "angle " << c.angle << ": " << differ << " pixels differ";
    }
}

// A picture tinted or faded (covered card backs, the bank's shades, shadows, a road's
// segments) is drawn from a copy tinted once per tint, upright or turned. Upright and opaque
// that is exactly the picture tinted as it is drawn; at its soft edges the two round apart by
// at most 2 in 255, turned by at most 3.
TEST(Renderer, APictureRestingTintedIsTintedOnceAndLooksTheSame) {
    const CanvasMapping m = FitCanvas(800, 1280, 400, 640);
    // A size whose texture is drawn 1:1, so SDL can draw the same picture tinted as it goes.
    float cardW = 100;
    int tw = 0, th = 0;
    for (;; cardW += 1) {
        const SpriteRequest r = RequestSprite(Sprite("card/back/0", 0, 0, cardW, cardW * 1.4f), m);
        tw = TextureBucket(r.texW), th = TextureBucket(r.texH);
        if (std::fabs(r.dstW - float(tw)) < 0.01f && std::fabs(r.dstH - float(th)) < 0.01f) break;
        ASSERT_LT(cardW, 200);
    }
    struct Case {
        eng::Color colour;
        float rotation;
    };
    const Case cases[] = {{{0.92f, 0.92f, 0.92f, 1}, 0},
                          {{1, 1, 1, 0.85f}, 0},
                          {{0.86f, 0.7f, 0.5f, 0.6f}, 0},
                          {{0.92f, 0.92f, 0.92f, 1}, 17},
                          {{0.08f, 0.16f, 0.27f, 0.7f}, -101}};
    for (const Case& c : cases) {
        auto frame = [&](bool card) {
            eng::DrawList list;
            list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
            if (card) list.items.push_back(Sprite("card/back/0", 0, 0, cardW, cardW * 1.4f, c.colour));
            if (card) list.items.back().rotation = c.rotation;
            return list;
        };
        Offscreen ours(400, 640);
        SurfacePtr a = ours.Draw(frame(true));
        ours.R().Invalidate();
        a = ours.Draw(frame(true));
        // Turned, the tint goes into the turned copy.
        EXPECT_EQ(ours.R().GetStats().tintedMade, c.rotation != 0 ? 0 : 1) << "one copy, drawn again";
        EXPECT_EQ(ours.R().GetStats().turnedMade, c.rotation != 0 ? 1 : 0);
        // The reference: the painted picture blended by SDL with the tint applied as it draws.
        Offscreen sdl(400, 640);
        sdl.Draw(frame(false));
        const Pixels painted = sdl.R().GetPainter().Paint("card/back/0", tw, th, 0);
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(painted.argb.data()), tw, th, 32,
                                                               tw * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl.Sdl(), view);
        SDL_FreeSurface(view);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);  // as the renderer's pictures are
        SDL_SetTextureColorMod(tex, uint8_t(std::lround(c.colour.r * 255)), uint8_t(std::lround(c.colour.g * 255)),
                               uint8_t(std::lround(c.colour.b * 255)));
        SDL_SetTextureAlphaMod(tex, uint8_t(std::lround(c.colour.a * 255)));
        const int x0 = int(std::lround(m.PixelX(0) - tw * 0.5f)), y0 = int(std::lround(m.PixelY(0) - th * 0.5f));
        const SDL_FRect d{float(x0), float(y0), float(tw), float(th)};
        SDL_RenderCopyExF(sdl.Sdl(), tex, nullptr, &d, -c.rotation, nullptr, SDL_FLIP_NONE);
        SDL_RenderFlush(sdl.Sdl());
        SDL_DestroyTexture(tex);
        SurfacePtr b = sdl.Draw(frame(false));  // the list is unchanged: nothing drawn over the card
        int opaqueDiffer = 0, most = 0, soft = 0;
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 400; ++x) {
                const Px p = At(a.get(), x, y), q = At(b.get(), x, y);
                const int diff = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                const bool inside = x >= x0 && x < x0 + tw && y >= y0 && y < y0 + th;
                const bool opaque = inside && (painted.argb[size_t((y - y0) * tw + (x - x0))] >> 24) == 0xFF;
                if (opaque && c.colour.a == 1 && c.rotation == 0) opaqueDiffer += diff > 0;
                soft += inside && !opaque;
                // SDL leaves a turned picture's edges hard; ours fade them.
                if (c.rotation == 0 || InsideTurned(d, -c.rotation, x, y, 1.5f)) most = std::max(most, diff);
            }
        EXPECT_EQ(opaqueDiffer, 0) << c.colour.r << " " << c.colour.a;
        EXPECT_LE(most, c.rotation != 0 ? 3 : 2) << c.colour.r << " " << c.colour.a << " turned " << c.rotation;
        EXPECT_GT(soft, 0) << "the card's rounded corners";
    }
}

// A road is one node drawing many segments; a scroll view culls those that have left it, so
// from one frame to the next a segment sits a place or two further along the node's items.
// Segments that only moved along are neither changing size nor turning (they keep their
// turned copies); a card that does turn or grow still does.
TEST(SizeMotion, ItemsShiftedAlongTheirNodeAreNotChanging) {
    auto road = [](int first, float scroll) {
        eng::DrawList list;
        for (int i = first; i < first + 12; ++i) {
            eng::DrawItem seg = Sprite("ui/rrect", 20.0f * float(i), 300 + scroll, 30 + float(i % 3), 10);
            seg.rotation = 5.0f * float(i);
            seg.nodeId = 4;
            list.items.push_back(seg);
        }
        eng::DrawItem card = Sprite("card/back/0", 0, 0, 100 + scroll, 140);
        card.rotation = scroll;
        card.nodeId = 9;
        list.items.push_back(card);
        return list;
    };
    SizeMotion motion;
    const eng::DrawList a = road(0, 0), b = road(2, 7);
    motion.Next(a);
    motion.Next(b);
    for (size_t i = 0; i + 1 < b.items.size(); ++i) {
        const bool fresh = i >= 10;  // the two segments that came into view
        EXPECT_EQ(motion.Turning(b.items[i]), fresh) << i;
        EXPECT_EQ(motion.Moving(b.items[i]), fresh) << i;
    }
    EXPECT_TRUE(motion.Turning(b.items.back()));
    EXPECT_TRUE(motion.Moving(b.items.back()));
    motion.Next(b);
    for (const eng::DrawItem& it : b.items) EXPECT_FALSE(motion.Turning(it) || motion.Moving(it));
}

// Dims and faders are blended over the output by our own fill; it must be SDL's blended fill
// to the bit, for every alpha, colour and pixel beneath, on both 32-bit layouts a window has.
TEST(Renderer, OurBlendedFillIsSdlsToTheBit) {
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SurfacePtr ours(SDL_CreateRGBSurfaceWithFormat(0, 256, 4, 32, format));
        SurfacePtr sdls(SDL_CreateRGBSurfaceWithFormat(0, 256, 4, 32, format));
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdls.get());
        auto beneath = [&](SDL_Surface* s) {  // every value in every channel
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 256; ++x) {
                    const Uint32 v = Uint32(x), w = Uint32((x * 7 + y * 61) & 0xFF);
                    static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                        (format == SDL_PIXELFORMAT_ARGB8888 ? w << 24 : 0) | v << 16 | (255 - v) << 8 | w;
                }
        };
        int differ = 0;
        for (int a = 1; a < 255; ++a)
            for (const SDL_Color c : {SDL_Color{0, 0, 0, 0}, SDL_Color{255, 255, 255, 0}, SDL_Color{20, 42, 69, 0},
                                      SDL_Color{128, 7, 250, 0}}) {
                beneath(ours.get());
                beneath(sdls.get());
                const SDL_Rect rect{0, 0, 256, 3};  // the last row untouched
                ASSERT_TRUE(BlendFillRect(ours.get(), rect, SDL_Color{c.r, c.g, c.b, Uint8(a)}));
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r, c.r, c.g, c.b, Uint8(a));
                SDL_RenderFillRect(r, &rect);
                SDL_RenderFlush(r);
                differ += std::memcmp(ours->pixels, sdls->pixels, size_t(ours->pitch) * 4) != 0;
            }
        EXPECT_EQ(differ, 0) << SDL_GetPixelFormatName(format);
        SDL_DestroyRenderer(r);
    }
    SurfacePtr other(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888));
    EXPECT_FALSE(BlendFillRect(other.get(), SDL_Rect{0, 0, 8, 8}, SDL_Color{0, 0, 0, 100})) << "left to SDL";
}

// The same tinted, tilted picture scaled from a larger texture (the home map's dusky cards):
// at rest, from its turned copy, it is within 3 in 255 of the picture drawn turning.
TEST(Renderer, ATintedPictureTurnedAndScaledLooksTheSame) {
    for (float rot : {-17.0f, 12.0f, 23.0f}) {
        auto frame = [&](float angle) {
            eng::DrawList list;
            list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
            eng::DrawItem c = Sprite("card/face/0/13", 33.3f, 71.1f, 84 * 0.8f, 118 * 0.8f, eng::Color{0x56 / 255.f, 0x65 / 255.f, 0x7A / 255.f, 1});
            c.rotation = angle;
            c.nodeId = 5;
            list.items.push_back(c);
            return list;
        };
        Offscreen resting(390, 624);
        SurfacePtr a = resting.Draw(frame(rot));
        Offscreen turning(390, 624);
        turning.Draw(frame(rot + 3));
        turning.R().Invalidate();
        SurfacePtr b = turning.Draw(frame(rot));
        const CanvasMapping m = FitCanvas(800, 1280, 390, 624);
        const SpriteRequest r = RequestSprite(frame(rot).items[1], m);
        EXPECT_NE(TextureBucket(r.texW), int(std::round(r.dstW))) << "drawn scaled";
        EXPECT_EQ(resting.R().GetStats().turnedMade, 1);
        EXPECT_GT(turning.R().GetStats().directDraws, 0) << "drawn turning";
        int most = 0;
        for (int y = 0; y < 624; ++y)
            for (int x = 0; x < 390; ++x) {
                const Px p = At(a.get(), x, y), q = At(b.get(), x, y);
                most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        EXPECT_LE(most, 3) << "turned " << rot;
    }
}

// A screen laid over another with an opaque backdrop hides it: what lies under is left out,
// whole frames and partial ones alike, and the picture is the one the top screen makes alone.
TEST(Renderer, NothingUnderAnOpaqueBackdropIsDrawn) {
    auto frame = [](float topX, bool under) {
        eng::DrawList list;
        if (under) {
            list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
            for (int i = 0; i < 5; ++i) list.items.push_back(Sprite("card/back/0", -300.0f + 150 * i, 0, 100, 140));
        }
        list.items.push_back(Sprite("bg/chest", 0, 0, 800, 1280));
        list.items.push_back(Sprite("card/face/0/3", topX, 100, 100, 140));
        list.items.back().nodeId = 3;
        return list;
    };
    Offscreen layered(400, 640), alone(400, 640);
    for (float x : {0.0f, 60.0f}) {
        const int hidden = layered.R().GetStats().hiddenSkipped;
        SurfacePtr a = layered.Draw(frame(x, true)), b = alone.Draw(frame(x, false));
        EXPECT_GT(layered.R().GetStats().hiddenSkipped, hidden) << x;
        int differ = 0;
        for (int y = 0; y < 640; ++y)
            for (int px = 0; px < 400; ++px) {
                const Px p = At(a.get(), px, y), q = At(b.get(), px, y);
                differ += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        EXPECT_EQ(differ, 0) << x;
    }
    EXPECT_EQ(layered.R().GetStats().partFrames, 1) << "the card moved on a still backdrop";
}

// Text comes in dozens of sizes; the font cache keeps one font per face, sized to each
// call, and a font it hands out works (at its size) until the next one is asked for.
TEST(FontCache, OneFontPerFaceAtTheSizeAskedFor) {
    FontCache fonts;
    int lastHeight = 0;
    for (int size = 10; size < 40; ++size) {
        TTF_Font* f = fonts.Get(FontFace::Sans, size);
        ASSERT_NE(f, nullptr);
        SDL_Surface* s = RenderTextBlended(f, "00:00:35");
        ASSERT_NE(s, nullptr) << size;
        EXPECT_EQ(s->h, FontHeight(f));
        EXPECT_GT(s->h, lastHeight) << "rendered at " << size << " px";
        lastHeight = s->h;
        SDL_FreeSurface(s);
        ASSERT_NE(fonts.Get(FontFace::SansBold, 44), nullptr);
        EXPECT_EQ(fonts.Open(), 2u);
    }
    // Back at a size used before: as a face opened at that size draws it.
    FontCache fresh;
    SDL_Surface* a = RenderTextBlended(fonts.Get(FontFace::Sans, 17), "12:34");
    SDL_Surface* b = RenderTextBlended(fresh.Get(FontFace::Sans, 17), "12:34");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    SDL_LockSurface(a);
    SDL_LockSurface(b);
    int differ = 0;
    for (int y = 0; y < a->h; ++y)
        differ += std::memcmp(static_cast<const uint8_t*>(a->pixels) + size_t(y) * a->pitch,
                              static_cast<const uint8_t*>(b->pixels) + size_t(y) * b->pitch, size_t(a->w) * 4) != 0;
    EXPECT_EQ(differ, 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

// A still screen's trim hands the font files' pages back; text drawn after it is the same.
TEST(FontCache, FontPagesGoBackAndTextIsTheSame) {
    FontCache fonts;
    auto render = [&](int size) {
        SDL_Surface* s = RenderTextBlended(fonts.Get(FontFace::Sans, size), "Rankfall 0123456789");
        EXPECT_NE(s, nullptr);
        SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        return std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>(out, &SDL_FreeSurface);
    };
    const auto before = render(30);
    const std::string file = FontFileName(FontFace::Sans);
    ASSERT_GT(testsupport::FileMappingRssKb(file), 0) << file << " is read from its mapping";
    ReleaseFontPages();
    EXPECT_EQ(testsupport::FileMappingRssKb(file), 0);
    render(31);  // a size afresh: its glyphs are read from the file again
    const auto after = render(30);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->w, after->w);
    ASSERT_EQ(before->h, after->h);
    EXPECT_EQ(std::memcmp(before->pixels, after->pixels, size_t(before->pitch) * before->h), 0);
}

// A veil fading over a screen (the fader between screens) is drawn over a layer kept from its
// first frame and drawn again only where something under the veil changed; each frame is
// still the one drawn whole.
TEST(Renderer, AVeilFadingOverAStillScreenLooksAsDrawnWhole) {
    auto frame = [](float alpha, float cardX) {
        eng::DrawList list;
        list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
        for (int i = 0; i < 4; ++i) {
            list.items.push_back(Sprite("card/back/0", -300.0f + 150 * i, 100, 100, 140, eng::Color{0.8f, 0.8f, 0.8f, 1}));
            list.items.back().rotation = float(i * 7);
        }
        list.items.push_back(Sprite("card/face/0/9", cardX, -200, 100, 140));
        list.items.push_back(Text("Level 6", 0, 500, 400, 60, 40));
        list.items.push_back(Sprite("ui/dim", 0, 0, 800, 1280, eng::Color{1, 1, 1, alpha}));
        return list;
    };
    Offscreen fading(400, 640);
    const struct {
        float alpha, cardX;
    } steps[] = {{0.1f, 0}, {0.3f, 0}, {0.55f, 0}, {0.8f, 40}, {0.9f, 40}};
    for (const auto& st : steps) {
        SurfacePtr a = fading.Draw(frame(st.alpha, st.cardX));
        Offscreen whole(400, 640);
        SurfacePtr b = whole.Draw(frame(st.alpha, st.cardX));
        int differ = 0;
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 400; ++x) {
                const Px p = At(a.get(), x, y), q = At(b.get(), x, y);
                differ += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        EXPECT_EQ(differ, 0) << "veil " << st.alpha;
    }
    EXPECT_EQ(fading.R().GetStats().veiledFrames, 4) << "all but the first; the card moved under the veil on the fourth";
}

// The software target keeps its pixels, so a frame after the first draws only where it
// differs: whatever moved, turned, faded, changed its text, came or went, the picture must be
// the one a whole frame makes, pixel for pixel.
TEST(Renderer, AFrameDrawnWhereItChangedIsTheFrameDrawnWhole) {
    auto table = [](int step) {
        eng::DrawList list;
        list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
        for (int i = 0; i < 6; ++i) {
            if (step == 2 && i == 4) continue;  // a card played away
            list.items.push_back(Sprite("card/face/0/0", -250.0f + 100 * i, 200.0f - 30 * i, 100, 140));
            list.items.back().sprite = "card/face/0/" + std::to_string(i);
            list.items.back().nodeId = uint32_t(10 + i);
        }
        if (step >= 1) {  // one card in flight: moved, turned, scaled, fading
            eng::DrawItem& c = list.items[2];
            c.cx += 37.3f * float(step);
            c.cy -= 51.7f;
            c.rotation = 17.0f * float(step);
            c.w *= 1.1f;
            c.h *= 1.1f;
            c.color.a = 0.8f;
        }
        eng::DrawItem clock = Text(step == 0 ? "00:00:07" : "00:00:08", 250, 560, 260, 60, 44);
        clock.shadow = true;
        list.items.push_back(clock);
        list.items.push_back(Sprite("ui/pixel", -200, -500, 300, 20, eng::Color{0.2f, 0.6f, 0.3f, 1}));
        list.items.back().fill = eng::FillMethod::Horizontal;
        list.items.back().fillAmount = step == 0 ? 0.3f : 0.55f;
        return list;
    };
    Offscreen partly(400, 640);
    partly.Draw(table(0));
    for (int step = 1; step <= 2; ++step) {
        SurfacePtr part = partly.Draw(table(step));
        EXPECT_EQ(partly.R().GetStats().fullFrames, 1) << "only the first frame is drawn whole";
        EXPECT_LT(partly.R().GetStats().lastShare, 0.6);
        // The same frames drawn whole: the same textures (a card in flight borrows one), all pixels.
        Offscreen whole(400, 640);
        for (int before = 0; before < step; ++before) whole.Draw(table(before));
        whole.R().Invalidate();
        SurfacePtr all = whole.Draw(table(step));
        int differ = 0, x0 = 999, y0 = 999, x1 = -1, y1 = -1, most = 0;
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 400; ++x) {
                const Px a = At(part.get(), x, y), b = At(all.get(), x, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                if (d == 0) continue;
                ++differ;
                most = std::max(most, d);
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        EXPECT_EQ(differ, 0) << "step " << step << ": pixels " << x0 << ".." << x1 << " x " << y0 << ".." << y1
                             << " differ by up to " << most;
    }
    partly.Draw(table(2));
    EXPECT_EQ(partly.R().GetStats().partFrames, 2) << "an unchanged frame draws nothing";
}

// A window's surface has no alpha, so opaque pictures and the veil's layer are kept in its
// format there (a plain copy of rows, not a conversion per pixel): every frame must look as
// it does on a surface with alpha.
TEST(Renderer, AWindowWithoutAlphaShowsTheSameFrames) {
    auto frame = [](int step) {
        eng::DrawList list;
        list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
        for (int i = 0; i < 4; ++i) {
            list.items.push_back(Sprite("card/back/0", -300.0f + 150 * i, 100, 100, 140, eng::Color{0.8f, 0.8f, 0.8f, 1}));
            list.items.back().rotation = float(i * 7);
            list.items.back().nodeId = uint32_t(1 + i);
        }
        list.items.push_back(Sprite("card/face/0/9", 20.0f * step, -200, 100, 140));
        list.items.back().rotation = 9.0f * step;  // in flight
        list.items.back().nodeId = 9;
        list.items.push_back(Text("Level 6", 0, 500, 400, 60, 40));
        if (step >= 2) list.items.push_back(Sprite("ui/dim", 0, 0, 800, 1280, eng::Color{1, 1, 1, 0.2f * float(step)}));
        return list;
    };
    Offscreen withAlpha(400, 640), without(400, 640, {}, SDL_PIXELFORMAT_RGB888);
    for (int step = 0; step < 5; ++step) {
        SurfacePtr a = withAlpha.Draw(frame(step)), b = without.Draw(frame(step));
        int differ = 0;
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 400; ++x) {
                const Px p = At(a.get(), x, y), q = At(b.get(), x, y);
                differ += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        EXPECT_EQ(differ, 0) << "step " << step;
    }
    EXPECT_GT(without.R().GetStats().veiledFrames, 0);
    EXPECT_GT(without.R().GetStats().directDraws, 0);
}

}  // namespace
}  // namespace app
