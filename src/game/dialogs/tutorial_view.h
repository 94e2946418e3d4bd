// The five lesson overlays as built nodes, children of the tutorial's own node in lesson
// order. Each overlay: a dim that catches every touch while the lesson wants one control
// only, a holder the lifted control is moved into (drawn over the dim), the pointing hand
// and a two-line caption. The first lesson's overlay also carries the highlight that moves
// into the table's shadow layer.
#pragma once

#include <array>
#include <string>

#include "engine/engine.h"

namespace rf {

// The pointing hand. Its node stands on the fingertip, so turning and pulsing it keep the
// tip where it points; the picture hangs below the tip at 0 degrees.
struct TutorialHand {
    eng::Node* node = nullptr;
    eng::CanvasGroup* group = nullptr;  // its opacity
    eng::Animator* animator = nullptr;  // "HandFocus"
    static constexpr float kSize = 180;  // tall enough to be seen on a phone, small beside a card
};

// Sits on each overlay: the cue at the end of an overlay's hide puts the overlay away.
class TutorialEvents final : public eng::Component {
public:
    void Awake() override;
    void EndAnimation();  // the "EndAnimation" cue
};

struct TutorialOverlay {
    eng::Node* node = nullptr;  // activated while the lesson shows
    eng::Animator* animator = nullptr;
    eng::Node* dim = nullptr;
    eng::CanvasGroup* dimGroup = nullptr;  // catches touches only while the lesson wants one control
    eng::Node* content = nullptr;          // the second child: the first lesson's highlight sits first in it
    eng::Node* lift = nullptr;             // where a lifted control is drawn over the dim
    TutorialHand hand;
    eng::Node* caption = nullptr;
    eng::CanvasGroup* captionGroup = nullptr;
    std::array<eng::Text*, 2> lines{};
};

struct TutorialView {
    std::array<TutorialOverlay, 5> overlays{};  // in lesson order
    eng::Node* highlight = nullptr;              // the first lesson's shade for the table
    eng::CanvasGroup* highlightGroup = nullptr;

    // Builds the overlays (inactive) under `root`, which spans the canvas.
    void Build(eng::Node* root);
    void SetCaption(int overlay, const std::string& first, const std::string& second);
};

}  // namespace rf
