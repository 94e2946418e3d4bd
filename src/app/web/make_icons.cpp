// Paints the page's icons (home screen, tab, maskable) with the game's own painter: two
// cards fanned on the felt. Built for node and run by the web build; no icon is kept in
// the repository.
//   make_icons <out-dir> <font-dir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "app/paint/painter.h"
#include "app/paint/stb_fonts.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using app::Pixels;

// Colour runs 0 to 255 but alpha 0 to 1. Unpack fills this with straight colour, Sample with
// colour already multiplied by alpha, and Blit has to treat the two differently.
struct Channels {
    float r, g, b, a;
};

// Alpha sits in the top byte, then red, green and blue: 0x80FF0000 gives r = 255 and a = 128/255,
// about 0.5.
Channels Unpack(uint32_t p) {
    return {float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF), float(p >> 24) / 255.0f};
}

// Bilinear sample of straight-alpha pixels, premultiplied; outside is transparent.
Channels Sample(const Pixels& s, float x, float y) {
    // Pixel centres lie at halves: x = 3.5 gives x0 = 3 and fx = 0, so pixel 3 alone, while x = 4
    // gives fx = 0.5, an even blend of 3 and 4.
    const int x0 = int(std::floor(x - 0.5f)), y0 = int(std::floor(y - 0.5f));
    const float fx = x - 0.5f - float(x0), fy = y - 0.5f - float(y0);
    Channels out{0, 0, 0, 0};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int sx = x0 + dx, sy = y0 + dy;
            // The weights are not rescaled for a skipped neighbour, so alpha fades out across the
            // border and a turned card gets a smooth edge.
            if (sx < 0 || sy < 0 || sx >= s.w || sy >= s.h) continue;
            const float w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const Channels c = Unpack(s.Row(sy)[sx]);
            out.r += c.r * c.a * w;
            out.g += c.g * c.a * w;
            out.b += c.b * c.a * w;
            out.a += c.a * w;
        }
    return out;
}

// Draws `s` centred at (cx, cy), turned by `degrees` clockwise, over `dst`.
void Blit(Pixels& dst, const Pixels& s, float cx, float cy, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f, cs = std::cos(a), sn = std::sin(a);
    // Half the diagonal covers the picture at whatever angle; the 2 leaves room for the soft edge.
    const float reach = std::hypot(float(s.w), float(s.h)) * 0.5f + 2;
    const int x0 = std::max(0, int(cx - reach)), x1 = std::min(dst.w, int(cx + reach) + 1);
    const int y0 = std::max(0, int(cy - reach)), y1 = std::min(dst.h, int(cy + reach) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = float(x) + 0.5f - cx, py = float(y) + 0.5f - cy;
            // Works backwards from output pixel to source point with the inverse turn, so no holes
            // appear. As y grows downwards, a positive angle is clockwise.
            const Channels c = Sample(s, px * cs + py * sn + s.w * 0.5f, -px * sn + py * cs + s.h * 0.5f);
            if (c.a <= 0) continue;
            uint32_t& d = dst.Row(y)[x];
            const Channels b = Unpack(d);
            const float k = 1 - c.a;
            const float outA = c.a + b.a * k;
            // src is premultiplied and back is not, so back alone is multiplied by its alpha; the
            // division returns to straight colour. White at half cover over an empty pixel gives
            // 127.5 / 0.5 = 255 with alpha 0.5, not grey.
            auto mix = [&](float src, float back) { return (src + back * b.a * k) / std::max(outA, 1e-6f); };
            const auto to8 = [](float v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
            d = (to8(outA * 255) << 24) | (to8(mix(c.r, b.r)) << 16) | (to8(mix(c.g, b.g)) << 8) | to8(mix(c.b, b.b));
        }
}

bool Write(const Pixels& p, const std::string& path) {
    std::vector<uint8_t> rgba;
    rgba.reserve(p.argb.size() * 4);
    for (uint32_t v : p.argb) {
        rgba.push_back(uint8_t(v >> 16));
        rgba.push_back(uint8_t(v >> 8));
        rgba.push_back(uint8_t(v));
        rgba.push_back(uint8_t(v >> 24));
    }
    if (!stbi_write_png(path.c_str(), p.w, p.h, 4, rgba.data(), p.w * 4)) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// `cardScale`: card height as a share of the icon (smaller for maskable icons, whose edge
// a launcher may cut away).
Pixels Icon(app::Painter& painter, int size, float cardScale) {
    Pixels icon = painter.Paint("bg/0", size, size);
    // Sizes and offsets derive from the icon size, so the layout holds at each resolution: 180 at
    // 0.62 gives cards 112 high and 80 wide.
    const int h = int(std::lround(size * cardScale)), w = int(std::lround(h * 5.0f / 7.0f));
    const Pixels back = painter.Paint("card/back/3", w, h);
    const Pixels face = painter.Paint("card/face/0/3", w, h);  // the ace of spades
    const Pixels shadow = painter.Paint("card/shadow", int(w * 1.12f), int(h * 152.0f / 140.0f));
    const float c = size * 0.5f, dx = size * cardScale * 0.16f;
    // Back to front: the second shadow must come after the card back to fall on it.
    Blit(icon, shadow, c - dx, c + size * 0.02f, -12);
    Blit(icon, back, c - dx, c, -12);
    Blit(icon, shadow, c + dx, c + size * 0.03f, 9);
    Blit(icon, face, c + dx, c + size * 0.01f, 9);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <out-dir> <font-dir>\n");
        return 2;
    }
    const std::string out = argv[1];
    setenv("RF_FONT_DIR", argv[2], 1);
    app::StbFonts fonts;
    app::StbGlyphSource glyphs(fonts);
    app::Painter painter(glyphs);
    bool ok = true;
    // Write stands left of && so that one failed file does not stop the rest; the failure still
    // reaches the exit code.
    for (int size : {180, 192, 512}) ok = Write(Icon(painter, size, 0.62f), out + "/icon-" + std::to_string(size) + ".png") && ok;
    ok = Write(Icon(painter, 512, 0.46f), out + "/icon-maskable-512.png") && ok;
    return ok ? 0 : 1;
}
