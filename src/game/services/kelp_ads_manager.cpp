// Sections: creation and start -> showing -> banner -> SDK events -> freezing -> placeholder.
#include "game/services/kelp_ads_manager.h"

#include "engine/audio.h"
#include "engine/platform.h"

namespace rf {
namespace {

constexpr double kRetryDelay = 2;     // after every use or failure
constexpr double kNotReadyDelay = 3;  // after a show with nothing ready
constexpr double kBannerDelay = 1;

constexpr eng::Color kInk = eng::Color::Rgb(0x3A2E22);

// Runs a slot's callback after emptying it, so a callback that asks for the next advert
// keeps its request.
void RunOnce(KelpAdsManager::Callback& slot) {
    if (!slot) return;
    KelpAdsManager::Callback fn = std::move(slot);
    // A moved-from std::function is left in an unspecified state, so the slot is set to null by
    // hand.
    slot = nullptr;
    fn();
}

}  // namespace

// The SDK is reached through Sdk(), which answers null once sdkLifetime_ is no longer alive. That
// can happen between two calls, so delayed work asks Sdk() afresh instead of holding the pointer.
KelpAdsManager::KelpAdsManager(GameContext& c, eng::AdSdk* sdk, eng::Owner sdkLifetime)
    : ctx(c), sdk_(sdk), sdkLifetime_(std::move(sdkLifetime)) {}

// ---------------------------------------------------------------- creation and start

void KelpAdsManager::Awake() {
    if (ctx.adsManager && ctx.adsManager != this) {
        // Start tests this flag too, so a duplicate that still gets that far does not subscribe or
        // initialise the SDK a second time.
        duplicate_ = true;  // the first one serves; this one goes
        GetEngine().Destroy(&GetNode());
        return;
    }
    ctx.adsManager = this;
    if (!ctx.ads) ctx.ads = this;
    const eng::Settings& settings = GetEngine().GetPlatform().GetSettings();
    interstitialUnit = settings.Get("ads.interstitial_unit");
    rewardedUnit = settings.Get("ads.rewarded_unit");
    bannerUnit = settings.Get("ads.banner_unit");

    // Must come before the lookup below: it creates AdCanvas when the scene has none, so from here
    // on both cases are wired alike. The canvas is then hidden, which keeps FakeAdShown() false
    // until ShowFakeAd.
    BuildPlaceholder();
    adCanvas = GetNode().Find("AdCanvas");
    fakeMessageText = adCanvas ? adCanvas->FindByName("FakeMessageText")->GetComponent<eng::Text>() : nullptr;
    eng::Node* close = adCanvas ? adCanvas->FindByName("CloseButton") : nullptr;
    closeButton = close ? close->GetComponent<eng::Button>() : nullptr;
    if (closeButton) closeButton->AddListener([this] { CloseFakeAd(); }, this);
    if (adCanvas) adCanvas->SetActive(false);
    // Back does nothing under a full-screen advert; the development build's placeholder is a
    // popup that back closes.
    ctx.navigator.AddBackBlocker([this] { return FullscreenShowing(); }, this);
    if (adCanvas)
        ctx.navigator.RegisterModal(
            {"AdCanvas", adCanvas, [this] { return FakeAdShown(); }, [this] { CloseFakeAd(); }}, this);
}

void KelpAdsManager::Start() {
    if (duplicate_ || !sdkSwitch || !Sdk()) return;
    // Subscribed before Initialize, because the Initialized event is what sets initialized_ and
    // asks for the first adverts. If it were missed, OnSdkEvent would drop every later unit event
    // as well.
    Sdk()->Subscribe([this](const eng::AdEvent& e) { OnSdkEvent(e); }, this);
    // The key goes from the settings straight to the SDK: it is never kept, logged or shown.
    Sdk()->SetSdkKey(GetEngine().GetPlatform().GetSettings().Get("ads.sdk_key"));
    Sdk()->Initialize();
}

bool KelpAdsManager::IsAvailableRewardedAds() const {
    return Sdk() && Sdk()->IsRewardedReady(rewardedUnit);
}
bool KelpAdsManager::IsAvailableInterstitialAds() const {
    return Sdk() && Sdk()->IsInterstitialReady(interstitialUnit);
}

// ---------------------------------------------------------------- showing

void KelpAdsManager::ShowInterstitial(Callback completed, Callback clicked) {
    interstitialCompleted = std::move(completed);
    interstitialClicked = std::move(clicked);
    if (GetEngine().GetPlatform().DevBuild()) {
        // A development build counts the advert as completed at once, before the placeholder
        // appears. Nothing is frozen, so FullscreenShowing() stays false and back can close the
        // placeholder. The slots are emptied before done() runs, so a request made inside it is
        // not wiped.
        Callback done = std::move(interstitialCompleted);
        ClearInterstitialEvents();
        if (done) done();
        ShowFakeAd("Interstitial Ads");
        return;
    }
    if (IsAvailableInterstitialAds()) {
        // Frozen before the SDK is called: a DisplayFailed or Hidden event that arrived during the
        // call would otherwise unfreeze first, and the late Freeze would leave the game stopped
        // and mute.
        Freeze();
        Sdk()->ShowInterstitial(interstitialUnit);
        return;
    }
    ClearInterstitialEvents();  // nothing to show: the caller hears nothing
    RequestInterstitial(kNotReadyDelay);
}

void KelpAdsManager::ShowRewarded(Callback completed, Callback uncompleted, Callback clicked) {
    rewardComplited = std::move(completed);
    rewardUnComplited = std::move(uncompleted);
    rewardClicked = std::move(clicked);
    if (GetEngine().GetPlatform().DevBuild()) {
        Callback done = std::move(rewardComplited);
        ClearRewardEvents();
        if (done) done();
        ShowFakeAd("Rewarded Video Ads");
        return;
    }
    if (IsAvailableRewardedAds()) {
        Freeze();
        Sdk()->ShowRewarded(rewardedUnit);
        return;
    }
    // Unlike an interstitial, a rewarded request with nothing ready answers its caller, through
    // uncompleted and at once. The slots are cleared first, so a new ShowRewarded made from that
    // callback keeps its own.
    Callback failed = std::move(rewardUnComplited);
    ClearRewardEvents();
    if (failed) failed();
    RequestRewarded(kNotReadyDelay);
}

void KelpAdsManager::ClearRewardEvents() {
    rewardComplited = rewardUnComplited = rewardClicked = nullptr;
}
void KelpAdsManager::ClearInterstitialEvents() {
    interstitialCompleted = interstitialClicked = nullptr;
}

// Sdk() is asked when the delay ends, not when the load is scheduled, since the SDK may be gone by
// then. Requests are not merged: two events close together schedule two loads.
void KelpAdsManager::RequestInterstitial(double delay) {
    Invoke(
        [this] {
            if (Sdk()) Sdk()->LoadInterstitial(interstitialUnit);
        },
        delay);
}

void KelpAdsManager::RequestRewarded(double delay) {
    Invoke(
        [this] {
            if (Sdk()) Sdk()->LoadRewarded(rewardedUnit);
        },
        delay);
}

// ---------------------------------------------------------------- banner

void KelpAdsManager::ShowBanner() {
    if (!isNeedBanner) return;
    Invoke([this] { CreateBanner(); }, kBannerDelay);
}

void KelpAdsManager::CreateBanner() {
    if (!Sdk()) return;
    Sdk()->CreateBanner(bannerUnit, bannerPosition);
    Sdk()->ShowBanner(bannerUnit);
    bannerCreated_ = true;
    NotifyBanner();
}

void KelpAdsManager::HideBanner() {
    if (Sdk()) Sdk()->DestroyBanner(bannerUnit);
    // Listeners hear false only if a banner was there; a second HideBanner repeats the SDK call
    // but tells nobody.
    const bool was = bannerCreated_;
    bannerCreated_ = false;
    if (was) NotifyBanner();
}

// Nothing is called on registration: a newcomer hears the next change and must read
// BannerCreated() for the present state.
void KelpAdsManager::AddBannerListener(std::function<void(bool)> fn, eng::Owner owner) {
    bannerListeners_.push_back({owner, std::move(fn)});
}

void KelpAdsManager::NotifyBanner() {
    // Listeners whose owner is gone are dropped before the calls, since their functions may refer
    // to it. One added during the loop goes into bannerListeners_ but not into the copy, so it
    // first hears the following change.
    std::erase_if(bannerListeners_, [](const BannerListener& l) { return !l.owner.Alive(); });
    const auto listeners = bannerListeners_;  // a listener may add another
    for (const auto& l : listeners) l.fn(bannerCreated_);
}

// ---------------------------------------------------------------- SDK events

void KelpAdsManager::OnSdkEvent(const eng::AdEvent& e) {
    if (e.type == eng::AdEventType::Initialized) {
        initialized_ = true;
        RequestInterstitial(0);
        RequestRewarded(0);
        return;
    }
    if (!initialized_) return;  // the unit events are ours only once the SDK is up
    if (e.format == eng::AdFormat::Interstitial && e.unit == interstitialUnit)
        OnInterstitialEvent(e);
    else if (e.format == eng::AdFormat::Rewarded && e.unit == rewardedUnit)
        OnRewardedEvent(e);
}

void KelpAdsManager::OnInterstitialEvent(const eng::AdEvent& e) {
    using T = eng::AdEventType;
    switch (e.type) {
        case T::LoadFailed:
            RequestInterstitial(kRetryDelay);
            break;
        case T::DisplayFailed:
            Unfreeze();
            RequestInterstitial(kRetryDelay);
            break;
        // The order matters. The callback is taken out and the slots cleared, so that a
        // ShowInterstitial made inside it keeps its callbacks. Unfreeze comes before the call,
        // because afterwards it would undo the Freeze of that new advert and set the game running
        // underneath.
        case T::Hidden: {
            Callback done = std::move(interstitialCompleted);
            ClearInterstitialEvents();
            Unfreeze();
            if (done) done();
            RequestInterstitial(kRetryDelay);
            break;
        }
        case T::Clicked:
            RunOnce(interstitialClicked);
            RequestInterstitial(kRetryDelay);
            break;
        default:
            break;
    }
}

void KelpAdsManager::OnRewardedEvent(const eng::AdEvent& e) {
    using T = eng::AdEventType;
    switch (e.type) {
        // A failed load and a video now on screen both lead to a request for the next one. While
        // the game is frozen the time scale is 0, so a delay counted in game time runs on only
        // after Unfreeze.
        case T::LoadFailed:
        case T::Displayed:
            RequestRewarded(kRetryDelay);
            break;
        case T::DisplayFailed:
            // The video never showed: the game must not stay frozen and silent.
            Unfreeze();
            RequestRewarded(kRetryDelay);
            break;
        // One branch serves both outcomes. Watched to the reward: RewardReceived runs
        // rewardComplited and empties the slots. Closed early: Hidden comes alone and runs
        // rewardUnComplited.
        case T::RewardReceived:
        case T::Hidden: {
            // After a reward the slots are empty, so the Hidden that follows runs nothing.
            Callback fn = std::move(e.type == T::RewardReceived ? rewardComplited : rewardUnComplited);
            ClearRewardEvents();
            Unfreeze();
            if (fn) fn();
            RequestRewarded(kRetryDelay);
            break;
        }
        case T::Clicked:
            RunOnce(rewardClicked);
            RequestRewarded(kRetryDelay);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- freezing

void KelpAdsManager::Freeze() {
    // A plain flag, not a count, so a second Unfreeze for the same advert, as when Hidden follows
    // RewardReceived, just repeats the same settings.
    fullscreen_ = true;
    GetEngine().GetAudio().SetMasterVolume(0);
    GetEngine().SetTimeScale(0);
}

void KelpAdsManager::Unfreeze() {
    fullscreen_ = false;
    // Back to the player's own setting: a player who switched sound off keeps silence.
    GetEngine().GetAudio().SetMasterVolume(ctx.prefs.IsOnAudio() ? 1.f : 0.f);
    GetEngine().SetTimeScale(1);
}

// ---------------------------------------------------------------- placeholder

void KelpAdsManager::ShowFakeAd(const std::string& message) {
    if (!adCanvas) return;
    if (fakeMessageText) fakeMessageText->SetValue(message);
    adCanvas->SetActive(true);
    GetNode().SetAsLastSibling();  // over every screen
}

void KelpAdsManager::CloseFakeAd() {
    if (adCanvas) adCanvas->SetActive(false);
    // Back does nothing under a full-screen advert; the development build's placeholder is a
    // popup that back closes.
    ctx.navigator.AddBackBlocker([this] { return FullscreenShowing(); }, this);
    if (adCanvas)
        ctx.navigator.RegisterModal(
            {"AdCanvas", adCanvas, [this] { return FakeAdShown(); }, [this] { CloseFakeAd(); }}, this);
}

void KelpAdsManager::Update() {
    if (!FakeAdShown()) return;
    // A screen added after the placeholder would become the parent's last child and cover it. The
    // node moves only when it is not last already: with four children, Child(3) is compared with
    // this node.
    eng::Node* parent = GetNode().Parent();
    if (parent && parent->Child(parent->ChildCount() - 1) != &GetNode()) GetNode().SetAsLastSibling();
}

bool KelpAdsManager::FakeAdShown() const {
    return adCanvas && adCanvas->ActiveSelf();
}

std::string KelpAdsManager::FakeAdMessage() const {
    // The text object keeps its last message after closing, so the message is reported only while
    // the placeholder is up.
    return FakeAdShown() && fakeMessageText ? fakeMessageText->Value() : "";
}

void KelpAdsManager::BuildPlaceholder() {
    if (GetNode().Find("AdCanvas")) return;  // the scene brought its own
    // The placeholder covers the whole screen whatever its shape, also after a turn.
    if (GetNode().Parent() == &GetEngine().Root()) GetNode().SetAnchor(eng::Anchor::Fill());
    eng::Node* root = GetNode().CreateChild("AdCanvas");
    root->SetAnchor(eng::Anchor::Fill());
    eng::Node* dim = root->CreateChild("Dim");
    dim->SetAnchor(eng::Anchor::Fill());
    dim->AddComponent<eng::Image>("ui/dim", eng::Color{1, 1, 1, 0.6f});

    eng::Node* panel = root->CreateChild("Panel");
    panel->SetSize({600, 440});
    panel->AddComponent<eng::Image>("ui/panel");
    auto text = [&](const char* name, const char* value, float size, eng::Color color, float y, bool bold) {
        eng::Node* n = panel->CreateChild(name);
        n->SetPosition({0, y});
        // The box is one and a half times the letter size high: size 56 gives 84, size 24 gives
        // 36.
        n->SetSize({540, size * 1.5f});
        auto& t = n->AddComponent<eng::Text>(value, size);
        t.SetColor(color);
        t.SetBold(bold);
        return &t;
    };
    text("Title", "DEVELOPMENT BUILD", 24, eng::Color::Rgb(0x8A7F70), 160, true);
    // Awake finds this text and CloseButton by name, so the names must match the ones used there.
    // It starts empty; ShowFakeAd fills it.
    text("FakeMessageText", "", 56, kInk, 80, true);
    text("Note", "An advert would show here", 30, kInk, 0, false);

    eng::Node* close = panel->CreateChild("CloseButton");
    close->SetPosition({0, -130});
    close->SetSize({320, 104});
    close->AddComponent<eng::Image>("ui/button/gold");
    close->AddComponent<eng::Button>();
    eng::Node* label = close->CreateChild("Text");
    label->SetPosition({0, 2});
    label->SetSize({320, 60});
    auto& t = label->AddComponent<eng::Text>("Close", 40);
    t.SetColor(kInk);
    t.SetBold(true);
}

}  // namespace rf
