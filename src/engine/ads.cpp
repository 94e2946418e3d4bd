// Sections: AdSdk events -> settings -> network state (init, load, show, banner) ->
// nodes (build, layout, refresh).
#include "engine/ads.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace eng {

// ---------------------------------------------------------------- AdSdk events

int AdSdk::Subscribe(std::function<void(const AdEvent&)> fn, Owner owner) {
    // Ids count up from 1 and are never handed out twice, so unsubscribing with an old id cannot
    // remove a later subscriber.
    subscribers_.push_back({nextId_, std::move(owner), std::move(fn)});
    return nextId_++;
}

void AdSdk::Unsubscribe(int id) {
    std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

void AdSdk::Raise(const AdEvent& e) {
    // A subscriber may subscribe or unsubscribe while we deliver.
    const size_t count = subscribers_.size();
    // The count is taken before delivery, so a subscriber added meanwhile first hears the next
    // event. The second test covers a list that got shorter.
    for (size_t i = 0; i < count && i < subscribers_.size(); ++i) {
        if (!subscribers_[i].owner.Alive()) continue;
        // Call a copy: the subscriber may add to or remove from the vector, which can move or
        // destroy the stored function while it runs.
        auto fn = subscribers_[i].fn;
        fn(e);
    }
    std::erase_if(subscribers_, [](const Subscriber& s) { return !s.owner.Alive(); });
}

bool SdkKeyWellFormed(const std::string& key) {
    // The length test also turns away an empty key, for which all_of would return true.
    if (key.size() != 86) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        // Ranges are spelled out because std::isalnum depends on the locale and is undefined for
        // negative char values.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

// ---------------------------------------------------------------- settings

namespace {

bool ParseDouble(const std::string& s, double& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops at the first character it can't use, so "5s" parses as 5 and only the end
    // test rejects it. It also accepts "inf" and "nan", hence isfinite.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out >= 0;
}

bool ParseInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // "50.5" stops at the dot and fails here, but `out` already holds 50 by then, so callers must
    // parse into a local.
    return ec == std::errc() && end == s.data() + s.size();
}

std::string Num(double v) {
    char buf[32];
    // %g drops trailing zeros: 60 prints as "60", where std::to_string would give "60.000000".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

constexpr Color kInk = Color::Rgb(0x3A2E22);
constexpr Color kMuted = Color::Rgb(0x8A7F70);
constexpr Color kCreative = Color::Rgb(0x2E8B57);
constexpr Color kBannerBg = Color::Rgb(0xFFF8EC);

Node* Child(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    Node* n = parent->CreateChild(name);
    n->SetPosition(pos);
    n->SetSize(size);
    return n;
}

Text* Label(Node* parent, const char* name, const std::string& text, float fontSize, Color color, Vec2 pos,
            Vec2 size, bool bold = false) {
    Node* n = Child(parent, name, pos, size);
    Text& t = n->AddComponent<Text>(text, fontSize);
    t.SetColor(color);
    t.SetBold(bold);
    return &t;
}

}  // namespace

SimulatedAdConfig SimulatedAdConfig::FromSettings(const Settings& settings, Platform* log) {
    SimulatedAdConfig c;
    auto report = [&](const char* key, const std::string& why) {
        if (log) log->Log(std::string("ad network: setting ") + key + " " + why + "; the default holds");
    };
    // Each number has a range: an advert that never closes freezes the game behind it.
    auto number = [&](const char* key, double& field, double lo, double hi) {
        // An absent key keeps its default without a log line; a bad or out-of-range value is
        // logged and leaves the field untouched.
        if (!settings.Has(key)) return;
        double v = 0;
        if (!ParseDouble(settings.Get(key), v))
            report(key, "is not a number of seconds");
        else if (v < lo || v > hi)
            report(key, "is outside " + Num(lo) + ".." + Num(hi) + " seconds");
        else
            field = v;
    };
    auto percent = [&](const char* key, int& field) {
        if (!settings.Has(key)) return;
        int v = 0;
        if (!ParseInt(settings.Get(key), v))
            report(key, "is not a whole percent");
        else if (v < 0 || v > 100)
            report(key, "is outside 0..100");
        else
            field = v;
    };
    number("ads.sim.init_latency", c.initLatency, 0, 30);
    number("ads.sim.load_latency", c.loadLatency, 0, 60);
    percent("ads.sim.fill_rate", c.fillRate);
    percent("ads.sim.display_fail_rate", c.displayFailRate);
    number("ads.sim.interstitial_seconds", c.interstitialSeconds, 0, 60);
    number("ads.sim.rewarded_seconds", c.rewardedSeconds, 0, 120);
    // The lower bound is 1, not 0, so a banner that finds no advert cannot retry on every
    // scheduler step.
    number("ads.sim.banner_retry_seconds", c.bannerRetrySeconds, 1, 600);
    return c;
}

// ---------------------------------------------------------------- network state

void SimulatedAdNetwork::Later(double seconds, std::function<void()> fn) {
    Invoke(std::move(fn), seconds, Clock::Real);
}

void SimulatedAdNetwork::RaiseLater(AdEvent e) {
    // Even with no delay the event goes through the scheduler, which keeps the AdSdk promise that
    // no event arrives inside the call that caused it. The lambda owns the event, so the caller's
    // strings may be gone by then.
    Later(0, [this, e = std::move(e)] { Raise(e); });
}

bool SimulatedAdNetwork::Chance(int percent) {
    // Certain outcomes draw nothing, so with the default rates the generator is never even seeded.
    if (percent >= 100) return true;
    if (percent <= 0) return false;
    // Our own stream, so adverts loading at odd moments never shift the game's draws.
    if (!rng_) rng_.emplace(uint32_t(GetEngine().GetPlatform().RandomInt(0, INT_MAX)));
    // The draw is 0..99 inclusive: at 30 percent, the 30 values 0..29 succeed.
    return int(std::uniform_int_distribution<int>(0, 99)(*rng_)) < percent;
}

void SimulatedAdNetwork::Initialize() {
    if (initStarted_) return;
    // Set before the key is checked, so the first call counts even when the key is unusable;
    // SetSdkKey has to come first.
    initStarted_ = true;
    if (!keyOk_) {
        // The key itself stays out of the log.
        GetEngine().Log("ad network: the SDK key is missing or malformed; adverts stay off");
        return;
    }
    Later(config_.initLatency, [this] {
        // Set before the event goes out, so a subscriber can start loading from its Initialized
        // handler.
        initialized_ = true;
        Raise({AdEventType::Initialized});
    });
}

void SimulatedAdNetwork::Load(AdFormat f, const std::string& unit) {
    if (!initialized_) {
        RaiseLater({AdEventType::LoadFailed, f, unit, kAdErrorNotInitialized});
        return;
    }
    UnitState& u = units_[{f, unit}];
    if (u.loading || u.ready) return;
    u.loading = true;
    // The timer outlives this call, so it captures the format and unit by value and looks the
    // state up again.
    Later(config_.loadLatency, [this, f, unit] {
        UnitState& s = units_[{f, unit}];
        // Cleared before either event is raised: a subscriber that loads again from its LoadFailed
        // handler would otherwise be ignored as still loading.
        s.loading = false;
        if (Chance(config_.fillRate)) {
            s.ready = true;
            Raise({AdEventType::Loaded, f, unit});
        } else {
            Raise({AdEventType::LoadFailed, f, unit, kAdErrorNoFill});
        }
    });
}

bool SimulatedAdNetwork::Ready(AdFormat f, const std::string& unit) const {
    auto it = units_.find({f, unit});
    // While a full-screen advert is up no unit counts as ready, though others keep their loaded
    // advert and become ready again after the close. find() is used because operator[] would add
    // an entry.
    return initialized_ && showing_ == AdFormat::None && it != units_.end() && it->second.ready;
}

void SimulatedAdNetwork::Show(AdFormat f, const std::string& unit) {
    if (!Ready(f, unit)) {
        RaiseLater({AdEventType::DisplayFailed, f, unit, kAdErrorNotReady});
        return;
    }
    units_[{f, unit}].ready = false;  // an advert is shown once
    // The loaded advert is spent by now, so a failed display needs a new load just as a successful
    // one does.
    if (Chance(config_.displayFailRate)) {
        RaiseLater({AdEventType::DisplayFailed, f, unit, kAdErrorDisplay});
        return;
    }
    // All four fields must be set before RefreshFullscreen, which derives the texts, progress bar
    // and close button from them; elapsed time or a reward left from the last advert would show
    // otherwise.
    showing_ = f;
    showingUnit_ = unit;
    elapsed_ = 0;
    rewardEarned_ = false;
    RefreshFullscreen();
    KeepOnTop();
    RaiseLater({AdEventType::Displayed, f, unit});
}

bool SimulatedAdNetwork::CanClose() const {
    if (showing_ == AdFormat::Rewarded) return true;  // early, the reward is forfeit
    // The epsilon absorbs rounding in the summed frame times, so the button is not held back a
    // frame when the sum lands just under the limit.
    return showing_ == AdFormat::Interstitial &&
           elapsed_ + Scheduler::kEpsilon >= config_.interstitialSeconds;
}

void SimulatedAdNetwork::Close() {
    if (!CanClose()) return;
    // Copied because the fields are cleared below while the events still need them. Clearing comes
    // first, so a Hidden handler can already show another advert.
    const AdFormat f = showing_;
    const std::string unit = showingUnit_;
    showing_ = AdFormat::None;
    showingUnit_.clear();
    RefreshFullscreen();
    // Queued ahead of Hidden so that the two arrive in that order. A rewarded video closed early
    // sends Hidden alone.
    if (f == AdFormat::Rewarded && rewardEarned_)
        RaiseLater(
            {AdEventType::RewardReceived, f, unit, kAdErrorNone, config_.rewardLabel, config_.rewardAmount});
    RaiseLater({AdEventType::Hidden, f, unit});
}

void SimulatedAdNetwork::ClickAd() {
    // The full-screen advert is tested first because a banner underneath it still counts as
    // visible.
    if (showing_ != AdFormat::None) {
        RaiseLater({AdEventType::Clicked, showing_, showingUnit_});
    } else if (BannerVisible()) {
        RaiseLater({AdEventType::Clicked, AdFormat::Banner, banner_->unit});
    }
}

// Replaces any earlier banner, and the new one starts hidden and unloaded. Call it only after
// Awake, as the layout and refresh below use the nodes built there.
void SimulatedAdNetwork::CreateBanner(const std::string& unit, BannerPosition position) {
    banner_ = Banner{unit, position};
    // Must come before LoadBanner, which captures the new number for its timer; timers of the
    // earlier banner then no longer match.
    ++bannerGeneration_;
    LoadBanner();
    LayoutNodes(GetEngine().Canvas());
    RefreshBanner();
}

void SimulatedAdNetwork::LoadBanner() {
    if (!banner_ || banner_->loading || banner_->loaded) return;
    banner_->loading = true;
    const uint64_t gen = bannerGeneration_;
    // Before initialization there is nothing to wait for, so the failure comes on the next step
    // and the retry takes over. With the defaults, a banner created just before Initialize fails
    // at once, retries after 10 s and loads at about 11 s.
    const double wait = initialized_ ? config_.loadLatency : 0;
    Later(wait, [this, gen] {
        if (!banner_ || gen != bannerGeneration_) return;  // destroyed or made again since
        banner_->loading = false;
        // Copied because a subscriber may destroy or replace the banner while the event is being
        // raised.
        const std::string unit = banner_->unit;
        if (!initialized_) {
            Raise({AdEventType::LoadFailed, AdFormat::Banner, unit, kAdErrorNotInitialized});
        } else if (Chance(config_.fillRate)) {
            banner_->loaded = true;
            RefreshBanner();
            Raise({AdEventType::Loaded, AdFormat::Banner, unit});
            return;
        } else {
            Raise({AdEventType::LoadFailed, AdFormat::Banner, unit, kAdErrorNoFill});
        }
        // Reached after both kinds of failure, so the retries go on until an advert is found or
        // the banner goes. If a subscriber has just replaced the banner, the old generation makes
        // this timer do nothing.
        Later(config_.bannerRetrySeconds, [this, gen] {
            if (banner_ && gen == bannerGeneration_) LoadBanner();
        });
    });
}

void SimulatedAdNetwork::ShowBanner(const std::string& unit) {
    if (!banner_ || banner_->unit != unit) return;
    // Only records the wish: the strip appears once the banner is both loaded and shown, whichever
    // happens first.
    banner_->shown = true;
    RefreshBanner();
}

void SimulatedAdNetwork::DestroyBanner(const std::string& unit) {
    if (!banner_ || banner_->unit != unit) return;
    banner_.reset();
    ++bannerGeneration_;
    RefreshBanner();
}

bool SimulatedAdNetwork::BannerVisible() const {
    return banner_ && banner_->loaded && banner_->shown;
}

void SimulatedAdNetwork::Update() {
    if (showing_ == AdFormat::None) return;
    elapsed_ += Time().unscaledDeltaTime;
    // Once set, the flag holds until the next Show. It is updated before RefreshFullscreen so that
    // the texts change in the same frame.
    if (showing_ == AdFormat::Rewarded && !rewardEarned_ &&
        elapsed_ + Scheduler::kEpsilon >= config_.rewardedSeconds) {
        rewardEarned_ = true;  // paid out when the player closes the video
    }
    RefreshFullscreen();
    KeepOnTop();  // above any screen built while it shows
}

// ---------------------------------------------------------------- nodes

void SimulatedAdNetwork::KeepOnTop() {
    Node& self = GetNode();
    Node* parent = self.Parent();
    // Reorders only when another sibling is last, since this runs each frame while an advert is
    // up.
    if (parent && parent->Child(parent->ChildCount() - 1) != &self) self.SetAsLastSibling();
}

void SimulatedAdNetwork::Awake() {
    // The nodes must exist before the layout and refresh calls, which use them unchecked. The two
    // refreshes then hide whatever has nothing to show.
    BuildNodes();
    LayoutNodes(GetEngine().Canvas());
    GetEngine().AddCanvasListener([this](const CanvasInfo& c) { LayoutNodes(c); }, this);
    RefreshFullscreen();
    RefreshBanner();
}

// Creation order is part of the contract: later siblings draw above earlier ones, and LayoutNodes
// finds the rule, dim, art, creative subtext and progress fill by child index. Many positions and
// sizes given here are replaced there.
void SimulatedAdNetwork::BuildNodes() {
    Node& root = GetNode();
    root.SetSize({GetEngine().Canvas().width, GetEngine().Canvas().height});

    // Banner first, so a full-screen advert covers it.
    bannerNode_ = Child(&root, "Banner", {}, {800, kBannerHeight});
    bannerNode_->AddComponent<Image>("ui/pixel", kBannerBg);
    bannerNode_->AddComponent<Button>().AddListener([this] { ClickAd(); }, this);
    Node* rule = Child(bannerNode_, "Rule", {0, kBannerHeight / 2 - 1}, {800, 2});
    rule->AddComponent<Image>("ui/pixel", Color::Rgb(0xE6DCCB));
    Node* badge = Child(bannerNode_, "AdBadge", {-352, 0}, {56, 34});
    badge->AddComponent<Image>("ui/rrect", Color::Rgb(0xF6C343));
    Label(badge, "Text", "Ad", 22, kInk, {}, {56, 34}, true);
    Node* icon = Child(bannerNode_, "Icon", {-278, 0}, {64, 64});
    icon->AddComponent<Image>("icon/star").SetPreserveAspect(true);
    bannerText_ = Label(bannerNode_, "Text", "Sample banner advert", 28, kInk, {-20, 12}, {420, 40}, true);
    bannerText_->SetAlign(TextAlign::Left);
    Text* sub = Label(bannerNode_, "Subtext", "Simulated ad network", 22, kMuted, {-20, -20}, {420, 30});
    sub->SetAlign(TextAlign::Left);
    Node* open = Child(bannerNode_, "OpenButton", {300, 0}, {150, 64});
    open->AddComponent<Image>("ui/button/gold");
    Label(open, "Text", "Open", 26, kInk, {0, 2}, {150, 40}, true);

    fullscreen_ = Child(&root, "Fullscreen", {}, {800, 1280});
    Node* dim = Child(fullscreen_, "Dim", {}, {800, 1280});
    dim->AddComponent<Image>("ui/dim", Color{1, 1, 1, 0.62f});  // takes every touch behind the advert
    panel_ = Child(fullscreen_, "Panel", {}, {800, 1280});
    panel_->AddComponent<Image>("ui/pixel", kBannerBg);

    kindText_ = Label(panel_, "Kind", "ADVERTISEMENT", 24, kMuted, {}, {360, 36}, true);
    kindText_->SetAlign(TextAlign::Left);
    countdownText_ = Label(panel_, "Countdown", "", 28, kInk, {}, {300, 40}, true);
    countdownText_->SetAlign(TextAlign::Right);
    closeButton_ = Child(panel_, "CloseButton", {}, {88, 88});
    closeButton_->AddComponent<Image>("ui/button/round_white");
    closeButton_->AddComponent<Button>().AddListener([this] { Close(); }, this);
    Child(closeButton_, "Icon", {}, {44, 44})->AddComponent<Image>("icon/close", kInk);

    creative_ = Child(panel_, "Creative", {}, {600, 520});
    creative_->AddComponent<Image>("ui/rrect", kCreative);
    creative_->AddComponent<Button>().AddListener([this] { ClickAd(); }, this);
    Node* art = Child(creative_, "Art", {0, 70}, {200, 200});
    creativeIcon_ = &art->AddComponent<Image>("icon/star");
    creativeIcon_->SetPreserveAspect(true);
    headline_ = Label(creative_, "Headline", "", 44, Color::Rgb(0xFFFFFF), {0, -90}, {560, 60}, true);
    headline_->SetShadow(true);
    // The two escaped bytes are a middle dot in UTF-8. The space after them ends the escape, which
    // would otherwise take in any hex digits that follow.
    Label(creative_, "Subtext", "Simulated ad network \xC2\xB7 test advert", 26, Color{1, 1, 1, 0.85f},
          {0, -145}, {560, 40});

    progressBg_ = Child(panel_, "Progress", {}, {560, 24});
    progressBg_->AddComponent<Image>("ui/progress_bg");
    Node* fill = Child(progressBg_, "Fill", {}, {560, 24});
    progressFill_ = &fill->AddComponent<Image>("ui/progress_fill");
    progressFill_->SetFill(FillMethod::Horizontal);

    footer_ = Label(panel_, "Footer", "", 28, kInk, {}, {600, 40});
    ctaButton_ = Child(panel_, "CtaButton", {}, {360, 104});
    ctaButton_->AddComponent<Image>("ui/button/gold");
    ctaButton_->AddComponent<Button>().AddListener([this] { ClickAd(); }, this);
    Label(ctaButton_, "Text", "Learn more", 40, kInk, {0, 2}, {360, 60}, true);
}

void SimulatedAdNetwork::LayoutNodes(const CanvasInfo& canvas) {
    const float w = canvas.width, h = canvas.height;
    GetNode().SetSize({w, h});
    fullscreen_->SetSize({w, h});
    fullscreen_->Child(0)->SetSize({w, h});  // the dim

    // A full-screen advert covers the whole screen, whatever its shape; what it shows keeps
    // to the safe area, the close button in its upper-right corner.
    panel_->SetSize({w, h});
    panel_->SetPosition({0, 0});
    const Insets& s = canvas.safe;
    // The origin is the canvas centre. For 800 x 1280 with no insets the edges are -400, 400, -640
    // and 640; uneven side insets move cx away from 0.
    const float L = -w / 2 + s.left, R = w / 2 - s.right, B = -h / 2 + s.bottom, T = h / 2 - s.top;
    const float pad = 36, cx = (L + R) / 2;
    // At 800 wide, 728 units are free and the column takes 720; wider screens add nothing to it.
    const float colW = std::min(720.f, R - L - 2 * pad);
    const float headerY = T - pad - 44;
    closeButton_->SetPosition({R - pad - 44, headerY});
    kindText_->GetNode().SetPosition({L + pad + 180, headerY});
    // Positions are node centres, so the offset is the padding, the 88-unit button, a gap of 16
    // and half of the text's own 300. With R = 400 the text spans -40..260 and the button
    // 276..364.
    countdownText_->GetNode().SetPosition({R - pad - 88 - 16 - 150, headerY});

    ctaButton_->SetPosition({cx, B + pad + 52});
    footer_->GetNode().SetPosition({cx, B + pad + 104 + 40});
    progressBg_->SetSize({colW - 40, 24});
    progressBg_->Child(0)->SetSize({colW - 40, 24});
    progressBg_->SetPosition({cx, B + pad + 104 + 96});

    // The creative takes what is left between the header and the progress bar.
    const float creativeTop = headerY - 44 - 32, creativeBottom = B + pad + 104 + 96 + 12 + 32;
    const float creativeH = std::max(160.f, std::min(900.f, creativeTop - creativeBottom));
    creative_->SetSize({colW, creativeH});
    creative_->SetPosition({cx, (creativeTop + creativeBottom) / 2});
    const float artSize = std::min(260.f, creativeH - 180);
    creative_->Child(0)->SetSize({artSize, artSize});
    creative_->Child(0)->SetPosition({0, 70});  // midway between the top and the headline
    headline_->GetNode().SetPosition({0, -creativeH / 2 + 110});
    creative_->Child(2)->SetPosition({0, -creativeH / 2 + 56});

    // The banner: its strip as wide as the screen on the chosen edge of the safe area, what
    // it shows in the middle 800 units.
    bannerNode_->SetSize({w, kBannerHeight});
    bannerNode_->Child(0)->SetSize({w, 2});  // the rule along its top
    // Without a banner the strip rests at the bottom; CreateBanner lays out again once the
    // position is known.
    const bool atTop = banner_ && banner_->position == BannerPosition::TopCenter;
    bannerNode_->SetPosition({0, atTop ? T - kBannerHeight / 2 : B + kBannerHeight / 2});
}

void SimulatedAdNetwork::RefreshFullscreen() {
    const bool up = showing_ != AdFormat::None;
    fullscreen_->SetActive(up);
    if (!up) return;
    const bool rewarded = showing_ == AdFormat::Rewarded;
    const double length = rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
    // Rounded up, so 4.8 s left reads 5. Taking off the epsilon makes the count reach 0 in the
    // same frame in which CanClose starts to allow an interstitial's close.
    const int left = int(std::ceil(std::max(0.0, length - elapsed_) - Scheduler::kEpsilon));
    kindText_->SetValue(rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT");
    headline_->SetValue(rewarded ? "Sample video advert" : "Sample advert");
    creativeIcon_->SetSprite(rewarded ? "icon/video" : "icon/star");
    if (rewarded) {
        countdownText_->SetValue(rewardEarned_ ? "Reward earned"
                                               : "Reward in " + std::to_string(left) + " s");
        footer_->SetValue(rewardEarned_ ? "Close the video to collect your reward"
                                        : "Watch to the end to earn the reward");
    } else {
        countdownText_->SetValue(left > 0 ? "Close in " + std::to_string(left) : "");
        footer_->SetValue(left > 0 ? "The advert can be closed in a moment" : "Thanks for watching");
    }
    // A zero length shows a full bar instead of dividing by zero. The cap matters because the
    // advert can stay up past its length until it is closed.
    progressFill_->SetFillAmount(length > 0 ? float(std::min(1.0, elapsed_ / length)) : 1.f);
    closeButton_->SetActive(CanClose());
}

void SimulatedAdNetwork::RefreshBanner() {
    bannerNode_->SetActive(BannerVisible());
    if (BannerVisible()) KeepOnTop();
}

}  // namespace eng
