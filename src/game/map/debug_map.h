// The development build's level panel on the home screen: complete the current level, or
// jump to a typed level with every level before it completed. Digits are typed on the
// keyboard (or with the - and + buttons) while the home screen is up.
#pragma once

#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/menu_widgets.h"

namespace rf {

class DebugMap final : public eng::Behaviour {
public:
    explicit DebugMap(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    static constexpr int kMaxLevel = 99;

    eng::Text* input = nullptr;  // the level number typed, as the player reads it
    ui::UiButton jumpBtn, completeBtn, toggleBtn, minusBtn, plusBtn;
    bool isShowDebug = true;  // the complete button is shown

    void Start() override;  // wires the controls

    void onJumpToBtn();
    void onBtnComplete();
    void onShowDebugToggle();
    void SetInput(const std::string& text);
    std::string Input() const;

    // Builds the panel under `parent` (the home screen's safe-area panel).
    static DebugMap& Build(GameContext& ctx, eng::Node* parent);

private:
    void Complete(int level);
    void OnKey(const std::string& key);
    void Nudge(int by);
    void Redraw(int level);
};

}  // namespace rf
