// The draw list: what the engine hands a front end each frame.
// Front ends only rasterise it; nothing here changes game state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color Rgb(uint32_t rgb, float alpha = 1.0f) {
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
    }
    bool operator==(const Color&) const = default;
};

enum class TextAlign : uint8_t { Left, Center, Right };

// How an image's fill amount clips it (0..1 of the sprite is shown).
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial };

struct DrawItem {
    enum class Kind : uint8_t { Sprite, Text };
    Kind kind = Kind::Sprite;
    // Canvas units, origin at the canvas centre, y up. (cx, cy) is the centre of the
    // rectangle; w and h already include the world scale; rotation in degrees, counter-clockwise.
    float cx = 0, cy = 0, w = 0, h = 0, rotation = 0;
    Color color;              // tint; color.a already multiplied by canvas-group alpha
    std::string sprite;       // Sprite: sprite name (the front end paints it by name)
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;     // Sprite: 0..1, from the left / bottom / clockwise from top
    std::string text;         // Text: UTF-8
    float fontSize = 32;      // Text: canvas units
    bool bold = false;        // Text
    TextAlign align = TextAlign::Center;
    bool shadow = false;      // Text: 2-unit drop shadow at 35 % black
    uint32_t nodeId = 0;      // for the driver: which node drew this
};

struct DrawList {
    float canvasW = 800, canvasH = 1280;  // reference canvas of this frame
    std::vector<DrawItem> items;          // back to front
    uint64_t revision = 0;                // changes whenever the content changes
};

}  // namespace eng
