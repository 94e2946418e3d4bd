/*
 * Offers a gift after certain levels and runs its popup from the offer to its removal. The service
 * picks the level, records the offer and keeps one popup at a time. In the popup, a watched video
 * leads to GetReward, the chest's opening clip to GiveReward, and the card's clip to an enabled
 * collect button; cues in the animators drive the later steps. Two flags guard the flow: opened_
 * lets the reward start once, closing_ stops everything once the popup is leaving. One listener id
 * is shared by the idle and opening clips.
 */
#include "game/economy/gift_popup.h"

#include "engine/ads.h"
#include "game/core/ads_service.h"
#include "game/core/game_context.h"
#include "game/core/pref_keys.h"
#include "game/economy/chest_game_view.h"
#include "game/dialogs/audio_controller.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/fly_currency.h"
#include "game/economy/money_update.h"
#include "game/economy/string_parser.h"

namespace rf {

// ---------------------------------------------------------------- the service

bool GiftPopupService::IsGiftLevel(int level) const {
    // Levels 9, 19, 29 and so on qualify, as (9 + 1) % 10 is 0. 999 would fit the pattern too and
    // is excluded by name, and the test for a positive level keeps out -1, for which the remainder
    // is also 0.
    return level != 0 && level != 999 && level > 0 && (level + 1) % 10 == 0 &&
           ctx.prefs.GetInt(keys::GetGift(level)) != 1;
}

bool GiftPopupService::OfferFor(int level) {
    if (!IsGiftLevel(level)) return false;
    // Marked before the popup shows, so a declined gift is not offered again for this level.
    ctx.prefs.SetInt(keys::GetGift(level), 1);
    ShowGift();
    return true;
}

GiftPopup& GiftPopupService::ShowGift() {
    // A second request returns the popup already up, so two never overlap.
    if (GiftPopup* up = Current()) return *up;
    auto view = std::make_unique<GiftPopupView>();
    view->Build(&GetEngine().Root(), rig_);
    // Taken before the unique_ptr moves into the popup. It stays valid because the popup owns the
    // view from then on.
    GiftPopupView* v = view.get();
    auto& popup = v->root->AddComponent<GiftPopup>(ctx, std::move(view));
    if (ctx.economy) popup.counter = &v->goldValue->GetNode().AddComponent<MoneyUpdate>(ctx.economy, v->goldValue);
    eng::Engine& engine = GetEngine();
    // Room for a banner is kept in portrait only. The lambda captures by value what is local here,
    // since the canvas listener calls it after this function has returned.
    auto layout = [v, &engine, c = &ctx] {
        const eng::CanvasInfo& canvas = engine.Canvas();
        const bool banner = !canvas.landscape && c->ads && c->ads->BannerCreated();
        v->Layout(canvas, banner ? eng::SimulatedAdNetwork::kBannerHeight : 0);
    };
    layout();
    engine.AddCanvasListener([layout](const eng::CanvasInfo&) { layout(); }, &popup);
    ctx.navigator.RegisterModal({"GiftPopup", v->root, [&popup] { return popup.IsShown(); },
                                 [&popup] {
                                     // Back declines once declining is offered, or collects.
                                     if (popup.DeclineShown()) popup.NoThanks();
                                     else if (popup.view->btnCollect.button->IsInteractable()) popup.CollectBtn();
                                 }},
                                &popup);
    v->root->SetAsLastSibling();
    v->animator->Play("GiftShow");
    PlaySound(ctx, "window_open");
    current_ = eng::Handle<GiftPopup>(&popup);
    return popup;
}

GiftPopup* GiftPopupService::Current() const {
    GiftPopup* p = current_.Get();
    // A node marked destroyed can still be reached through its handle, so both are checked.
    return p && !p->GetNode().IsDestroyed() ? p : nullptr;
}

// ---------------------------------------------------------------- the popup: buttons

GiftPopup::GiftPopup(GameContext& c, std::unique_ptr<GiftPopupView> v)
    : ctx(c), view(v.get()), ownedView_(std::move(v)) {}

void GiftPopup::Awake() {
    view->btnGet.button->AddListener([this] { OpenChest(); }, this);
    view->btnCollect.button->AddListener([this] { CollectBtn(); }, this);
    view->btnNoThanks.button->AddListener([this] { NoThanks(); }, this);
    // The cue names must match those in the view's clips letter for letter, spelling included;
    // otherwise the collect button stays locked.
    view->cardAnimator->OnCue("SetInteactable", [this] { SetInteactable(); }, this);
    view->cardAnimator->OnCue("EndAnimation", [this] { EndAnimation(); }, this);
    view->animator->OnCue("Hidden", [this] { DestroyPopup(); }, this);
    view->animator->OnCue("ShowScreen", [this] { ShowScreen(); }, this);
    view->btnCollect.button->SetInteractable(true);
    // The opening state offers the video alone: collecting waits for the reward and declining for
    // its delay.
    view->btnCollect.node->SetActive(false);
    view->btnGet.node->SetActive(true);
    view->btnNoThanks.node->SetActive(false);
    StartIdleAnim();
}

void GiftPopup::Start() {
    // The chest may have been opened in the frame the popup was made.
    if (!opened_ && !closing_) StartDeclineDelay();
}

void GiftPopup::StartDeclineDelay() {
    // Restarting replaces the running timer, so at most one is pending. An id of 0 means none.
    if (declineDelay_) CancelInvoke(declineDelay_);
    declineDelay_ = Invoke(
        [this] {
            declineDelay_ = 0;
            ShowDecline();
        },
        kDeclineDelay);
}

void GiftPopup::ShowDecline() {
    // Update calls this every frame while no video is ready; without the DeclineShown test the
    // fade would restart each time.
    if (opened_ || closing_ || DeclineShown()) return;
    view->btnNoThanks.node->SetActive(true);
    view->btnNoThanks.button->SetInteractable(true);
    view->noThanksAnimator->Play("NoThanksFade");
}

bool GiftPopup::DeclineShown() const {
    // NoThanks disables the button, so this turns false as soon as the popup starts to leave.
    return view->btnNoThanks.node->ActiveSelf() && view->btnNoThanks.button->Interactable();
}

bool GiftPopup::IsShown() const {
    return !closing_ && !GetNode().IsDestroyed();
}

void GiftPopup::Update() {
    // A development build counts as ready even without an ad.
    const bool ready = (ctx.ads && ctx.ads->IsAvailableRewardedAds()) || GetEngine().GetPlatform().DevBuild();
    view->btnGet.button->SetInteractable(ready && !opened_);
    view->btnGet.face->SetAlpha(ready ? 1.f : 0.55f);
    // Nothing to watch: the way out is offered at once rather than after the wait.
    if (!ready && !opened_) ShowDecline();
}

void GiftPopup::OpenChest() {
    if (opened_ || closing_) return;
    if (declineDelay_) CancelInvoke(declineDelay_);
    declineDelay_ = 0;
    PlaySound(ctx, "button");
    PlaySound(ctx, "open_chest");
    if (!ctx.ads) {
        // Without an ad service no video can come, so declining is offered right away.
        ShowDecline();
        return;
    }
    eng::Owner self(this);
    // Both callbacks can arrive after the popup has gone, hence the owner check. If the reward
    // comes before this call returns, opened_ is already set and no decline timer is started
    // below.
    ctx.ads->ShowRewarded(
        [this, self] {
            if (self.Alive()) GetReward();
        },
        [this, self] {
            if (self.Alive()) ShowDecline();  // closed early or none to show: the way out now
        },
        nullptr);
    // A video that never comes back still leaves a way out, the usual wait after it.
    if (!opened_) StartDeclineDelay();
}

void GiftPopup::OpenChestDaily() {
    // Gives the gift without a video; opened_ still limits it to one reward.
    GetReward();
}

void GiftPopup::GetReward() {
    if (opened_ || closing_) return;
    // Set before anything else, so a second reward callback ends at the test above.
    opened_ = true;
    if (declineDelay_) CancelInvoke(declineDelay_);
    declineDelay_ = 0;
    OpenChestButton();
    eng::SkeletonAnimation* s = view->skeleton;
    // A rig without the clip, such as the still picture from LoadRig, would never report
    // completion, so the reward is given at once.
    if (!s || !s->HasClip("open_chest")) {
        GiveReward();
        return;
    }
    // The idle may still be counting its rounds under this id; it must be removed before the id is
    // overwritten.
    if (completeListener_) s->RemoveCompleteListener(completeListener_);
    completeListener_ = s->OnComplete(
        [this](const std::string& clip) {
            if (clip == "open_chest") GiveReward();
        },
        this);
    s->Play("open_chest", 1, 1);
}

void GiftPopup::OpenChestButton() {
    view->btnCollect.node->SetActive(true);
    // Visible but locked until the card's clip reaches its cue, so the card cannot be collected
    // before it has appeared.
    view->btnCollect.button->SetInteractable(false);
    view->btnGet.node->SetActive(false);
    view->btnNoThanks.node->SetActive(false);
}

// ---------------------------------------------------------------- the chest and the card

void GiftPopup::GiveReward() {
    // Removed first, so a later completion of the clip cannot give the reward again.
    if (completeListener_ && view->skeleton) view->skeleton->RemoveCompleteListener(completeListener_);
    completeListener_ = 0;
    const int back = ctx.looks.UnlockNextGiftBack();
    // A negative result means there was no back left to unlock; 0 is a valid back.
    if (back >= 0) {
        wonBack_ = back;
        ctx.prefs.isNewCardBacks(true);  // only when a back was really won
        view->cardBackAnimated->SetSprite(Looks::BackSprite(back));
        view->cardBackAnimated->SetPreserveAspect(false);
        view->cardCaption->SetValue("");
        view->title->SetValue("A new card back!");
        view->subtitle->SetValue("Wear it from Customise");
    } else {
        // Every back is open already: this gift is gold, flown into the counter.
        paidGold_ = true;
        const int gold = ctx.economy ? ctx.economy->config.giftGold : 0;
        view->cardBackAnimated->SetSprite("icon/coin");
        view->cardBackAnimated->SetPreserveAspect(true);
        view->cardCaption->SetValue("+" + StringParser::GetMoneyStringFormat(gold));
        view->title->SetValue("Every back is yours!");
        view->subtitle->SetValue("This gift is gold");
        // The counter must be up before the coins launch, since they fly to the coin in it.
        view->goldCounter->SetActive(true);
        if (ctx.economy && ctx.coins) {
            ChestGameManager* economy = ctx.economy;
            // The gold is added when the burst ends, not here. The callback holds the manager and
            // the amount but not the popup, so closing the popup early still pays.
            ctx.coins->OnRewardTween([economy, gold] { economy->AddGold(gold); }, view->chest, view->coinTarget,
                                     view->panel, 5, false);
        } else if (ctx.economy) {
            // With no coin service the gold is added directly.
            ctx.economy->AddGold(gold);
        }
    }
    view->animationContainer->SetActive(true);
    view->animationContainer->SetAsLastSibling();
    view->cardAnimator->Play("CardInChest");
    PlaySound(ctx, "whoosh");
}

void GiftPopup::SetInteactable() {
    view->btnCollect.button->SetInteractable(true);
}

void GiftPopup::CollectBtn() {
    // The button's own state is the lock: it is disabled below before the clip plays, so a double
    // tap collects once.
    if (closing_ || !view->btnCollect.button->Interactable()) return;
    PlaySound(ctx, "button");
    PlaySound(ctx, "whoosh");
    view->btnCollect.button->SetInteractable(false);
    view->cardAnimator->Play("CardCollect");
}

void GiftPopup::EndAnimation() {
    // Reached from the card animator's cue. The card is hidden first, then the popup's own closing
    // begins.
    view->animationContainer->SetActive(false);
    HideScreenEvent();
}

void GiftPopup::NoThanks() {
    if (closing_) return;  // once, however it is reached
    // Set before the sounds and clips, so IsShown is false from here on and a late video reward is
    // ignored by GetReward.
    closing_ = true;
    if (declineDelay_) CancelInvoke(declineDelay_);
    declineDelay_ = 0;
    PlaySound(ctx, "button");
    view->btnNoThanks.button->SetInteractable(false);
    view->btnGet.button->SetInteractable(false);
    // The "Hidden" cue destroys the popup later. The next step after the level is released
    // straight away, without waiting for that.
    view->animator->Play("HideGiftPopup");
    // What follows the won level goes on: rate-us, the chest screen, or the way home.
    ctx.afterWin.Done("gift");
}

void GiftPopup::ShowScreen() {
    if (!ctx.ads) return;
    // Chosen anew when the cue fires, so ads disabled in the meantime take the banner away.
    if (ctx.prefs.IsAdsDisable()) ctx.ads->HideBanner();
    else ctx.ads->ShowBanner();
}

void GiftPopup::DestroyPopup() {
    GetEngine().Destroy(&GetNode());
}

void GiftPopup::StartIdleAnim() {
    eng::SkeletonAnimation* s = view->skeleton;
    if (!s) return;
    // Clears any earlier listener, because IdleThenRest stores its own id in the same member and
    // resets it to 0 when the rounds are over.
    if (completeListener_) s->RemoveCompleteListener(completeListener_);
    completeListener_ = 0;
    // A rig without this clip simply stands still.
    if (!s->HasClip("idle_chest")) return;
    // A popup waiting for its answer would otherwise take a third of a core.
    IdleThenRest(*s, "idle_chest", kIdleRounds, completeListener_, this);
}

}  // namespace rf
