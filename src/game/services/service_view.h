// What the services' popups are made of: a dim over the whole screen, a panel that springs
// in and fits any screen shape, titles, body texts and buttons in the look of the result
// popups. Every button is at least 96 canvas units tall.
#pragma once

#include <string>

#include "engine/engine.h"

namespace rf {

inline constexpr eng::Color kServiceSoftText = eng::Color::Rgb(0x6B7785);

struct ServiceButton {
    eng::Node* node = nullptr;
    eng::Button* button = nullptr;
    eng::Text* caption = nullptr;
    eng::Image* icon = nullptr;
};

struct ServicePopupFrame {
    eng::Node* root = nullptr;  // fills the screen; shown by its group
    eng::CanvasGroup* group = nullptr;
    eng::Animator* animator = nullptr;
    eng::Node* fit = nullptr;    // centred; scaled down when the screen is too small for the panel
    eng::Node* panel = nullptr;  // what the show and hide clips move
    eng::Vec2 panelSize;
};

// A hidden popup under `parent`. `showClip` springs the panel in; `hideClip` shrinks and
// fades it and calls the cue `hideEndCue` at its end. The panel fits the canvas from now on.
ServicePopupFrame MakePopupFrame(eng::Node* parent, const std::string& name, eng::Vec2 panelSize,
                                 const std::string& showClip, const std::string& hideClip,
                                 const std::string& hideEndCue);
// The scale that keeps a panel of `size` inside the canvas's safe area with a margin.
float PanelFitScale(eng::Vec2 size, const eng::CanvasInfo& canvas);

eng::Text& AddPanelText(eng::Node* panel, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                        const std::string& text, float fontSize, bool bold, eng::Color color);
// A wide button, 104 tall: gold for the way forward, white for the way out.
ServiceButton AddWideButton(eng::Node* panel, const std::string& name, eng::Vec2 pos, float width,
                            const std::string& text, bool primary, float height = 104);
// A round white button with a dark icon and a caption under it.
ServiceButton AddRoundButton(eng::Node* panel, const std::string& name, eng::Vec2 pos, const std::string& icon,
                             const std::string& caption, float size = 100);

}  // namespace rf
