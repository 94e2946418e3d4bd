// The home screen: the level journey with the player marker, the play button labelled with
// the next level, and the daily, map, settings, customise, rate, more-games and quit buttons.
// Screens that are not built yet answer with a short note instead of opening.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

struct HomeView;

class HomeController final : public eng::Behaviour {
public:
    static constexpr const char* kCustomizeAttention = "CustmizeAttenionView";

    HomeController(GameContext& ctx, std::unique_ptr<HomeView> view);
    ~HomeController() override;
    // Builds the home screen (hidden) with its journey under `parent`, and the development
    // panel in a development build.
    static HomeController& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    HomeView* view = nullptr;
    eng::CanvasGroup* Alpha = nullptr;  // its own node's group when not set
    eng::CanvasGroup* Daily = nullptr;  // the daily panel; none in this layout
    bool isPlayGame = false;            // reached from the table; handed back by back navigation
    bool IsShowing = false;
    std::string MoreGameURL;

    void Awake() override;
    void Start() override;

    void ShowHome(bool isplay);
    void HideHome();
    void SetLevelTextInBtn(int level);  // `level` as the player reads it (index + 1)
    std::string PlayButtonText() const;

    // ---- buttons
    void OnButtonArcadeClick();  // play
    void ButtonDailyClick();
    void ButtonSettingClick();
    void ButtonCustomizeClick();
    void OnRateGameClick();
    void OnButtonMoreClick();
    void ButtonHomeClick();
    void ButtonBackClick();  // quit
    void OnDailyClick();
    void ButtonMapClick();  // opens the map boxes screen

    void ApplyLayout();
    void ShowToast(const std::string& text, double seconds = 1.6);

private:
    void RegisterScreen();
    bool BannerRoom() const;
    eng::TweenId toastTween_ = 0;
    eng::InvokeId toastCall_ = 0;
    std::unique_ptr<HomeView> ownedView_;
};

}  // namespace rf
