// The loading screen: the first thing a player sees. Fills its bar over one second, puts the
// journey on the current level, hands over to the home screen and fades itself out.
#pragma once

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class LoadingController final : public eng::Behaviour {
public:
    static constexpr float kFillSeconds = 1;
    static constexpr float kFadePerSecond = 3;  // 0.05 a frame at 60 frames a second

    // ---- the screen (built by Build)
    eng::CanvasGroup* Loading = nullptr;
    eng::Image* LoadingBar = nullptr;  // filled from the left, 0..1
    bool isLoadGame = false;

    explicit LoadingController(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    void Awake() override;
    void Start() override;
    void Update() override;  // the fade-out

    void ShowLoading(bool loadGame);
    void UpdateLoading(float amount);
    void HideLoading();
    bool Fading() const { return fading_; }

    // Builds the loading screen under `parent` with this controller on it.
    static LoadingController& Build(GameContext& ctx, eng::Node* parent);

private:
    void Layout(const eng::CanvasInfo& canvas);
    bool fading_ = false;
};

}  // namespace rf
