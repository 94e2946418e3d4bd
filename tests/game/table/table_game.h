// The table in the real scene, with the adverts answered by the test: a rewarded video is
// watched to the end, closed early, or never comes back, as the test says.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "game/dialogs/tutorial_manager.h"
#include "game/game_fixture.h"

namespace rf::test {

struct FakeAds final : AdsService {
    enum class Video { Watched, ClosedEarly, Never };
    Video video = Video::Watched;
    bool ready = true;  // a rewarded video is loaded
    int rewarded = 0, interstitials = 0;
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
    void ShowInterstitial(Callback, Callback) override { ++interstitials; }
    bool IsAvailableRewardedAds() const override { return ready; }
    bool IsAvailableInterstitialAds() const override { return true; }
    void ShowBanner() override {}
    void HideBanner() override {}
    bool BannerCreated() const override { return false; }
    void AddBannerListener(std::function<void(bool)>, eng::Owner) override {}
    bool FullscreenShowing() const override { return false; }
};

struct TableGame : GameTest {
    FakeAds ads;
    void SetUp() override { adsStandIn = &ads; }

    int WasteRank() { return State().CardRight().CardIndex; }
    // First board card that plays on the waste now, or -1.
    int Playable() { return State().FirstPlayableCard(); }
    // Makes open board card `i` a neighbour of the waste (an upper one) by swapping values
    // with the bank, so every value stays on the table once.
    void MakePlayable(int i) {
        const int want = WasteRank() % 13 + 1;
        std::vector<int> bank = State().Bank();
        for (int& v : bank)
            if (CardIndexOf(v) == want) {
                const int old = State().Card(i).RealIndex;
                SetValue(i, v);
                v = old;
                State().SetBank(bank);
                return;
            }
    }
    // One move of a sensible player: a play when one fits, else a draw. Lets it land.
    void Step() {
        const int p = Playable();
        if (p >= 0)
            Card(p).OnCardClick();
        else
            Table().OnDrawClick();
        Advance(1.1);
    }
    TutorialManager& Tutorial() { return *Ctx().tutorial; }
};

}  // namespace rf::test
