// The full-screen fader between the home screen and the table, the navigator's: "ViewFade"
// covers the screen and, at its "EndFader" cue, the navigator switches the screens under it;
// "HideFade" uncovers it again. One animation serves both directions: a "ViewFade" played on
// its own switches to the other side. Screens are changed through the navigator
// (EnterTable, GoHome), which also holds a change that comes while the fader runs.
#pragma once

#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class ScreenFader final : public eng::Behaviour {
public:
    enum class Area { MENU = 0, GAME = 1 };  // which side is up

    static constexpr float kViewFadeSeconds = 0.35f;
    static constexpr float kHideFadeSeconds = 0.3f;

    Area area = Area::MENU;             // the navigator's side, for the driver
    eng::Animator* animator = nullptr;  // on this node: "ViewFade", "HideFade"
    eng::CanvasGroup* group = nullptr;  // on this node: the cover's alpha, touches while covered

    explicit ScreenFader(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    void Awake() override;
    void Start() override;

    // "ViewFade" or "HideFade". A second "ViewFade" while one runs is ignored (one switch per
    // fade); "HideFade" does nothing while nothing covers the screen, so showing a screen
    // that was not faded to never flashes.
    void Play(const std::string& clip);
    bool Covering() const;  // a fade is running or the cover is up
    void EndFader();

    // Builds the cover node (last child of `parent`, on top of every screen) with its clips.
    static ScreenFader& Build(GameContext& ctx, eng::Node* parent);
};

}  // namespace rf
