/*
 * Runs the chest screen's visits. Build creates the view with this component on its root, hands
 * the screen to the manager and leaves it inactive until Open. Start builds the chests once, and
 * later activations reuse them through ResetVisit, with isStart telling the two cases apart.
 * During a visit the chests call back into SetReward and UpdateInfo; when the keys run out, the
 * video button and a delayed close button appear. CloseScreen settles coins in flight before it
 * hides the root and reports the step as done.
 */
#include "game/economy/chest_game_screen.h"

#include "engine/ads.h"
#include "game/core/ads_service.h"
#include "game/core/game_context.h"
#include "game/dialogs/audio_controller.h"
#include "game/economy/chest_game_button.h"
#include "game/economy/fly_currency.h"
#include "game/economy/money_update.h"

namespace rf {

// The raw pointer has to be taken before ownedView_ moves from v, so view must be declared ahead
// of ownedView_.
ChestGameScreen::ChestGameScreen(GameContext& c, ChestGameManager& m, std::unique_ptr<ChestGameView> v,
                                 eng::SkeletonData rig)
    : ctx(c), manager(m), view(v.get()), ownedView_(std::move(v)), rig_(std::move(rig)) {}

ChestGameScreen& ChestGameScreen::Build(GameContext& ctx, ChestGameManager& manager, eng::Node* parent,
                                        const eng::SkeletonData& rig) {
    auto view = std::make_unique<ChestGameView>();
    view->Build(parent, manager.config.chestCount);
    // Moving the unique_ptr into the screen does not move the view itself, so this pointer stays
    // good for the code and the layout callbacks below.
    ChestGameView* v = view.get();
    eng::Node* root = v->root;
    auto& screen = root->AddComponent<ChestGameScreen>(ctx, manager, std::move(view), rig);
    screen.counter = &v->goldValue->GetNode().AddComponent<MoneyUpdate>(&manager, v->goldValue);
    manager.chestScreen = &screen;
    eng::Engine& engine = root->GetEngine();
    auto layout = [v, &ctx, &engine] {
        const eng::CanvasInfo& c = engine.Canvas();
        // Room for a banner along the bottom of a portrait screen.
        const bool banner = !c.landscape && ctx.ads && ctx.ads->BannerCreated();
        v->Layout(c, banner ? eng::SimulatedAdNetwork::kBannerHeight : 0);
    };
    layout();
    // The layout callbacks are registered with the screen as their owner because they use its
    // view.
    engine.AddCanvasListener([layout](const eng::CanvasInfo&) { layout(); }, &screen);
    if (ctx.ads) ctx.ads->AddBannerListener([layout](bool) { layout(); }, &screen);
    ctx.navigator.RegisterModal({"ChestGame", root, [&screen] { return screen.IsOpen(); },
                                 [&screen] { screen.CloseScreen(); }},
                                &screen);
    root->SetActive(false);
    return screen;
}

// ---------------------------------------------------------------- opening and closing

void ChestGameScreen::Start() {
    for (eng::Node* slot : view->chestContent) {
        eng::Node* chest = BuildChestNode(slot, rig_, "wood");
        auto& b = chest->AddComponent<ChestGameButton>(ctx, manager);
        b.skeleton = chest->GetComponent<eng::SkeletonAnimation>();
        b.chestGameButton = chest->GetComponent<eng::Button>();
        b.needAKeyText = chest->Find("NeedKey");
        b.needAKeyGroup = b.needAKeyText->GetCanvasGroup();
        b.moneyIcon = chest->Find("MoneyIcon");
        b.minReward = manager.config.minReward;
        b.maxReward = manager.config.maxReward;
        // The parts are filled in first: Init hooks the tap onto chestGameButton, and PlayScaleUp
        // needs both the button and the skeleton.
        b.Init([this](bool isMoney) { UpdateInfo(isMoney); }, [this] { SetReward(); }, view->coinsEndAnimation);
        b.PlayScaleUp();
        b.isOpened = false;
        chestButtons.push_back(&b);
    }
    view->rewardAdsButton.button->AddListener([this] { ShowRewardAds(); }, this);
    view->closeButton.button->AddListener(
        [this] {
            PlaySound(ctx, "button");
            CloseScreen();
        },
        this);
    manager.AddMoneyListener(this, this);
    smoothMoney.Init(manager.ChestMoney);
    AdsButtonsEnable(false);
    isStart = true;
    manager.GenerateChanceBestReward(isPlaneBestReward, isDanceBest);
    isPlaneBestReceived = false;
    // Has to follow AdsButtonsEnable(false), which paints every key icon as held; this puts the
    // real count back.
    CheckKey();
}

void ChestGameScreen::OnEnable() {
    if (isStart) ResetVisit();
}

void ChestGameScreen::ResetVisit() {
    AdsButtonsEnable(false);
    for (ChestGameButton* b : chestButtons) {
        b->PlayScaleUp();
        b->isOpened = false;
    }
    // Each visit draws a new cap for its rewards.
    manager.GenerateChanceBestReward(isPlaneBestReward, isDanceBest);
    isPlaneBestReceived = false;
    CheckKey();
}

void ChestGameScreen::Open() {
    eng::Node* root = view->root;
    // Last among its siblings, the screen is drawn over them. The visit flags are not touched
    // here; the manager clears them before it calls Open.
    root->SetAsLastSibling();
    root->SetActive(true);
    PlaySound(ctx, "window_open");
}

bool ChestGameScreen::IsOpen() const {
    return view->root->ActiveSelf() && !view->root->IsDestroyed();
}

void ChestGameScreen::CloseScreen() {
    // The close button, the navigator and the manager's delayed call can all end a visit. Only the
    // first gets past this, so the step after a win is reported once.
    if (!IsOpen()) return;
    view->closeButton.node->SetActive(false);
    if (closeCall_) CancelInvoke(closeCall_);
    closeCall_ = 0;
    // Coins still in the air are credited now: the gold is the player's, seen or not.
    manager.isCloseScreen = true;
    // Finishing the bursts runs their credits, which reach ChestReward. With isCloseScreen already
    // true, that does not schedule another close.
    if (ctx.coins) ctx.coins->FinishBurstsUnder(view->root);
    view->root->SetActive(false);
    ctx.afterWin.Done("chest");
}

// ---------------------------------------------------------------- chests and keys

void ChestGameScreen::SetReward() {
    int reward = 0;
    // The local value is not used further: the chest picks its reward up from manager.RewardValue,
    // so the draw has to come before the hook is raised.
    manager.GenerateReward(reward);
    manager.RaiseChestOpenedMoneyAnimation();
}

void ChestGameScreen::UpdateInfo(bool isMoney) {
    CheckKey();
    // The video is offered only when a chest has just used the last key and this visit has not had
    // its offer. Calls with false merely refresh the icons.
    if (isMoney && manager.GetCurrentKey() <= 0 && !manager.IsGetKeyAds) AdsButtonsEnable(true);
}

void ChestGameScreen::CheckKey() {
    // With 2 keys, icons 0 and 1 are lit and the rest are greyed.
    for (size_t i = 0; i < view->keyList.size(); ++i)
        view->keyList[i]->SetColor(int(i) < manager.GetCurrentKey() ? keyEnableColor : keyDisableColor);
}

bool ChestGameScreen::AllOpened() const {
    for (const ChestGameButton* b : chestButtons)
        if (!b->isOpened) return false;
    // No chests counts as not all opened, so a screen that has not built them yet is never taken
    // for a finished visit.
    return !chestButtons.empty();
}

// ---------------------------------------------------------------- the video keys

void ChestGameScreen::Update() {
    // A video may be offered once a visit; after that the button only shows what was.
    const bool ready = (ctx.ads && ctx.ads->IsAvailableRewardedAds()) || GetEngine().GetPlatform().DevBuild();
    // Set on every update because a video can become available, or stop being so, while the screen
    // is open.
    view->rewardAdsButton.button->SetInteractable(ready && !manager.IsGetKeyAds);
    view->rewardAdsButton.face->SetAlpha(ready && !manager.IsGetKeyAds ? 1.f : 0.5f);
}

void ChestGameScreen::AdsButtonsEnable(bool isEnable) {
    ui::UiButton& video = view->rewardAdsButton;
    if (isEnable) {
        if (video.node) {
            // A scaling still under way is stopped first, or two routines would set the same
            // node's scale.
            if (scaleIn_) StopRoutine(scaleIn_);
            scaleIn_ = StartRoutine(ScaleObject(video.node->Handle()));
        }
        ShowCloseButton();
    } else {
        if (video.node) video.node->SetActive(false);
        view->closeButton.node->SetActive(false);
        // Without this cancel, a close button scheduled earlier would pop up during the new round
        // of chests.
        if (closeCall_) CancelInvoke(closeCall_);
        closeCall_ = 0;
        if (blink_) StopRoutine(blink_);
        blink_ = {};
    }
    for (eng::Image* key : view->keyList) {
        // The key slots and the video offer take turns: the slots are hidden while the button is
        // shown.
        key->GetNode().Parent()->SetActive(!isEnable);
        key->SetColor(isEnable ? keyDisableColor : keyEnableColor);
    }
}

void ChestGameScreen::ShowRewardAds() {
    if (manager.IsGetKeyAds) return;  // once a visit, taken or not
    PlaySound(ctx, "button");
    // With no ad service the tap counts as a declined video. A development build can get here,
    // since its button is enabled regardless.
    if (!ctx.ads) {
        CloseAfterAdKeys();
        return;
    }
    // The answer may come after the screen is gone, so both callbacks check the owner before they
    // touch it.
    eng::Owner self(this);
    ctx.ads->ShowRewarded(
        [this, self] {
            if (self.Alive()) SetKeyAds();
        },
        [this, self] {
            if (self.Alive()) CloseAfterAdKeys();
        },
        nullptr);
}

void ChestGameScreen::SetKeyAds() {
    view->closeButton.node->SetActive(false);
    manager.AddKey(3);
    manager.IsGetKeyAds = true;
    CheckKey();
    AdsButtonsEnable(false);
    // Now that there are keys, this call cancels any running key hint and hides it.
    for (ChestGameButton* b : chestButtons) b->CheckShowNeedAKeyText();
    // Keys with no chest left to open end the visit as the last coins would.
    if (AllOpened()) manager.ChestReward();
}

void ChestGameScreen::CloseAfterAdKeys() {
    // Uses up the visit's only offer without giving keys. The player leaves by the close button,
    // which was scheduled together with the offer.
    manager.IsGetKeyAds = true;
    UpdateInfo(false);
}

void ChestGameScreen::OnMoneyChange(int64_t newMoney, int64_t oldMoney) {
    (void)oldMoney;
    smoothMoney.SetNewValue(newMoney);
}

// ---------------------------------------------------------------- timed effects

eng::Routine ChestGameScreen::ScaleObject(eng::NodeHandle object) {
    eng::Node* n = object.Get();
    if (!n) co_return;
    // Scaled to nothing before it is activated, so the button does not flash at full size.
    n->SetScale(0);
    n->SetActive(true);
    double elapsed = 0;
    while (elapsed < 0.5) {
        co_await eng::NextFrame();
        // Looked up again after every wait, because the node may have been destroyed in between.
        n = object.Get();
        if (!n) co_return;
        elapsed += Time().deltaTime;
        // Grows evenly to full size in half a second: at 0.25 s the scale is 0.5. The min holds
        // back a long last frame.
        n->SetScale(float(std::min(1.0, 2.0 * elapsed)));
    }
    n->SetScale(1);
}

void ChestGameScreen::ShowCloseButton() {
    view->closeText->SetAlpha(0);
    if (closeCall_) CancelInvoke(closeCall_);
    closeCall_ = Invoke(
        [this] {
            // The call has been used up, so its id is dropped and later code has nothing stale to
            // cancel.
            closeCall_ = 0;
            view->closeButton.node->SetActive(true);
            view->closeButton.face->SetAlpha(0.9f);
            view->closeText->SetAlpha(1);
            if (blink_) StopRoutine(blink_);
            blink_ = StartRoutine(AnimationColor());
        },
        2.0);
}

eng::Routine ChestGameScreen::AnimationColor() {
    // The label breathes while it shows, a second down, a second up, a few times; then it
    // stays lit, so a screen left open goes still.
    float a = 1;
    for (int breath = 0; breath < kCloseBreaths; ++breath) {
        while (a > 0) {
            co_await eng::NextFrame();
            // Hiding the close button, by closing the screen or by a new round of keys, ends the
            // routine here.
            if (!view->closeButton.node->ActiveSelf()) co_return;
            // The clamp lands on exactly 0, so the way up starts from there: frames of 0.4 s give
            // 0.6, 0.2, then 0 instead of -0.2.
            a = std::max(0.f, a - float(Time().deltaTime));
            view->closeText->SetAlpha(a);
        }
        while (a < 1) {
            co_await eng::NextFrame();
            if (!view->closeButton.node->ActiveSelf()) co_return;
            a = std::min(1.f, a + float(Time().deltaTime));
            view->closeText->SetAlpha(a);
        }
    }
}

}  // namespace rf
