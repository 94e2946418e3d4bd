// The gift every tenth level: a closed chest, opened by a rewarded video; a new card back
// flies out and is collected (it joins the customise popup, whose buttons then show a
// marker). Once every back is open the gift pays gold instead. The decline button comes
// after 5 s, or at once when there is no video to watch or a video never pays. Each level's
// gift is offered once; the popup is made for the offer and goes when it closes, and the
// steps after the won level go on from there.
// Sections: the service (when to offer) -> the popup (buttons -> the chest and the card ->
// closing).
#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/skeleton.h"
#include "game/economy/gift_popup_view.h"

namespace rf {

struct GameContext;
class MoneyUpdate;

class GiftPopup final : public eng::Behaviour {
public:
    GiftPopup(GameContext& ctx, std::unique_ptr<GiftPopupView> view);
    GameContext& ctx;
    GiftPopupView* view = nullptr;
    MoneyUpdate* counter = nullptr;
    static constexpr double kDeclineDelay = 5;

    void Awake() override;   // the buttons, the animations' events, the chest's idle
    void Start() override;   // the decline delay
    void Update() override;  // the get button follows whether a video is ready

    // ---- buttons
    void OpenChest();       // the get button: a rewarded video
    void OpenChestDaily();  // the chest without a video
    void GetReward();       // the video paid
    void OpenChestButton();
    void CollectBtn();
    void NoThanks();
    // ---- the chest and the card (the rig's and the card's events)
    void GiveReward();
    void SetInteactable();
    void EndAnimation();
    void HideScreenEvent() { NoThanks(); }
    void ShowScreen();
    void DestroyPopup();
    void StartIdleAnim();

    bool IsShown() const;
    bool DeclineShown() const;
    int WonBack() const { return wonBack_; }  // -1 before a back was opened, or when gold was paid
    bool PaidGold() const { return paidGold_; }

private:
    void ShowDecline();
    void StartDeclineDelay();
    eng::InvokeId declineDelay_ = 0;
    int completeListener_ = 0;
    static constexpr int kIdleRounds = 3;  // of the chest's idle, before it rests
    int wonBack_ = -1;
    bool paidGold_ = false, opened_ = false, closing_ = false;
    std::unique_ptr<GiftPopupView> ownedView_;
};

// When to offer the gift, and making its popup.
class GiftPopupService final : public eng::Behaviour {
public:
    GiftPopupService(GameContext& ctx, eng::SkeletonData rig) : ctx(ctx), rig_(std::move(rig)) {}
    GameContext& ctx;

    // A gift is owed for winning `level`: not 0 nor 999, level + 1 a multiple of ten, not
    // offered before.
    bool IsGiftLevel(int level) const;
    // Stores the offer and opens the popup (Next's gift step); false when none is owed.
    bool OfferFor(int level);
    // KelpUnifiedControl.ShowGift: the popup, at once.
    GiftPopup& ShowGift();
    GiftPopup* Current() const;  // the popup up now, or null

private:
    eng::SkeletonData rig_;
    eng::Handle<GiftPopup> current_;
};

}  // namespace rf
