// The whole game with adverts answered by the test: a rewarded video is watched to the
// end, closed early, or never comes back, as the test says.
#pragma once

#include <functional>

#include "game/economy/chest_game_button.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/chest_game_screen.h"
#include "game/economy/fly_currency.h"
#include "game/game_fixture.h"

namespace rf::test {

struct EconomyAds final : AdsService {
    enum class Video { Watched, ClosedEarly, Never };
    Video video = Video::Watched;
    bool ready = true;
    int rewarded = 0;
    Callback heldCompleted, heldUncompleted;  // a video that never came back
    void ShowRewarded(Callback completed, Callback uncompleted, Callback) override {
        ++rewarded;
        if (video == Video::Watched && completed) completed();
        if (video == Video::ClosedEarly && uncompleted) uncompleted();
        if (video == Video::Never) {
            heldCompleted = std::move(completed);
            heldUncompleted = std::move(uncompleted);
        }
    }
    void ShowInterstitial(Callback, Callback) override {}
    bool IsAvailableRewardedAds() const override { return ready; }
    bool IsAvailableInterstitialAds() const override { return true; }
    void ShowBanner() override {}
    void HideBanner() override {}
    bool BannerCreated() const override { return false; }
    void AddBannerListener(std::function<void(bool)>, eng::Owner) override {}
    bool FullscreenShowing() const override { return false; }
};

struct EconomyGame : GameTest {
    EconomyAds ads;
    void SetUp() override { adsStandIn = &ads; }

    ChestGameManager& Economy() { return *Ctx().economy; }
    ChestGameScreen& Chests() { return *Economy().chestScreen; }
    ChestGameButton& Chest(int i) { return *Chests().chestButtons[size_t(i)]; }
    int StoredInt(const char* key, int def = -12345) { return prefs.GetInt(key, def); }

    // Opens the chest screen with three keys and lets the chests appear.
    void OpenChestScreen() {
        Economy().AddKey(3);
        bool shown = false;
        ASSERT_TRUE(Economy().CheckShowChestMiniGame(shown));
        Advance(1);
    }
    // Taps chest i through the engine's input, as a player would.
    void TapChest(int i) {
        eng::Node& n = Chest(i).GetNode();
        const eng::Vec2 p = n.WorldPosition();
        engine->GetInput().PointerDown(p.x, p.y);
        engine->Frame(1.0 / 60);
        engine->GetInput().PointerUp(p.x, p.y);
        engine->Frame(1.0 / 60);
    }
};

}  // namespace rf::test
