/*
 * Runs the services that sit beside the game and makes their popups from templates. Init has to
 * come before Start, which reads the switches and templates to begin the connectivity check and
 * build the optional objects under this node. The check runs as a routine that ends by setting
 * connectivity_, perhaps making a popup, and calling the caller back. The consent answer goes
 * through SetUserAcceptGDPR, which keeps the flag and the gate in step. The consent and
 * no-internet popups are held by node handles, so one already destroyed reads as not shown.
 */
#include "game/services/kelp_unified_control.h"

#include <charconv>

#include "engine/platform.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/services/gdpr_popup.h"
#include "game/services/no_internet_popup.h"
#include "game/services/pop_up_rate_controller.h"
#include "game/services/rate_game_controller.h"
#include "game/services/service_links.h"

namespace rf {
namespace {

constexpr double kDefaultTimeout = 5;

double TimeoutSetting(const eng::Settings& s) {
    const std::string text = s.Get(std::string(setting::kConnectivityTimeout));
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number above 0 and at most 60, otherwise the default holds: "12.5"
    // gives 12.5, while "5s", "0", "61" and an empty text all give 5.
    return ec == std::errc() && end == text.data() + text.size() && v > 0 && v <= 60 ? v : kDefaultTimeout;
}

}  // namespace

const char* ConnectivityName(Connectivity c) {
    switch (c) {
        case Connectivity::Unchecked:
            return "unchecked";
        case Connectivity::Checking:
            return "checking";
        case Connectivity::Success:
            return "success";
        case Connectivity::Fail:
            return "fail";
        case Connectivity::NoAddress:
            return "no address";
    }
    return "";
}

KelpUnifiedControl::KelpUnifiedControl(GameContext& c) : ctx(c), gate_(c.engine.GetPlatform()) {}

KelpUnifiedControl::~KelpUnifiedControl() {
    // Each pointer is cleared only if it still leads here, so a later control that took its place
    // keeps it. gate_ is a member and goes with this object.
    if (ctx.services == this) ctx.services = nullptr;
    if (ctx.consent == &gate_) ctx.consent = nullptr;
    if (rateUs_ && ctx.rateUs == rateUs_) ctx.rateUs = nullptr;
}

// ---------------------------------------------------------------- start-up

void KelpUnifiedControl::Init(ServiceTemplates t, ServiceSwitches s) {
    templates = std::move(t);
    switches = s;
    initialised_ = true;
    // A stored answer above 0 opens the gate at once; 0 or less leaves it closed.
    SetUserAcceptGDPR(ctx.prefs.GetInt(keys::USER_ACCEPT_GDPR) > 0);
}

void KelpUnifiedControl::Awake() {
    GetEngine().Log("KelpUnifiedControl awake");
    ctx.services = this;
    ctx.consent = &gate_;
}

void KelpUnifiedControl::Start() {
    if (switches.checkInternetConnection && templates.noInternet) TryInternetConnection(true, nullptr);
    Make(templates.presentation);
    if (switches.useRateUs) {
        if (eng::Node* n = Make(templates.rateUs)) {
            if (eng::Node* p = n->Find("PopUpRate")) rateUs_ = p->GetComponent<PopUpRateController>();
            if (rateUs_) ctx.rateUs = rateUs_;
            if (eng::Node* p = n->Find("RateGame")) ratePanel_ = p->GetComponent<RateGameController>();
        }
    }
    if (switches.useCrossPromo) Make(templates.crossPromo);
    if (switches.useChestMiniGame) Make(templates.chestMiniGame);
    Make(templates.attribution);
    Make(templates.appMetrics);
}

void KelpUnifiedControl::PlaySound(const std::string& id) const {
    if (hooks.playSound) hooks.playSound(id);
}

void KelpUnifiedControl::ShowMapTutorial() const {
    if (hooks.showMapTutorial) hooks.showMapTutorial();
}

eng::Node* KelpUnifiedControl::Make(const ServiceTemplate& t) { return t ? t(&GetNode()) : nullptr; }

// ---------------------------------------------------------------- connectivity

void KelpUnifiedControl::TryInternetConnection(bool showPopup, std::function<void(bool)> onResult) {
    GetEngine().Log("KelpUnified: Try internet connection..");
    const eng::Settings& settings = GetEngine().GetPlatform().GetSettings();
    const std::string url = settings.Get(std::string(setting::kConnectivityUrl));
    if (url.empty()) {
        // Nothing to ask, so nothing to report to the player either.
        connectivity_ = Connectivity::NoAddress;
        GetEngine().Log("KelpUnified: no connection address set, nothing checked");
        if (onResult) onResult(false);
        return;
    }
    // Set before the routine begins, as that waits a frame before fetching; until then the state
    // already reads checking.
    connectivity_ = Connectivity::Checking;
    StartRoutine(CheckConnection(url, TimeoutSetting(settings), showPopup, std::move(onResult)));
}

// The parameters are taken by value because the routine goes on after its caller has returned;
// references could then point at nothing.
eng::Routine KelpUnifiedControl::CheckConnection(std::string url, double timeout, bool showPopup,
                                                 std::function<void(bool)> onResult) {
    co_await eng::NextFrame();
    if (!fetch_) fetch_ = std::make_unique<eng::WebFetch>();
    // Shared with the fetch's callback, so the place for the answer lives as long as either side
    // still holds it.
    auto answer = std::make_shared<std::optional<eng::FetchResult>>();
    fetch_->Get(url, timeout, [answer](const eng::FetchResult& r) { *answer = r; });
    // Polled at the pace the fetch asks for, not every frame: a still screen wakes for the
    // transfer and nothing more, and once it is over nothing is left to wake for.
    while (!answer->has_value()) {
        const std::optional<double> poll = fetch_->NextPollIn();
        // No next poll and no answer ends the wait too; the check then counts as failed, with "no
        // answer" in the log.
        if (!poll) break;
        co_await eng::WaitSecondsRealtime(*poll);
        fetch_->Poll();
    }
    const bool ok = answer->has_value() && (*answer)->ok;
    connectivity_ = ok ? Connectivity::Success : Connectivity::Fail;
    GetEngine().Log(std::string("KelpUnified: connection is ") + (ok ? "success" : "fail"));
    if (!ok) GetEngine().Log("KelpUnified: " + (answer->has_value() ? (*answer)->error : std::string("no answer")));
    // A popup still standing from an earlier check is not doubled.
    if (showPopup && !ok && templates.noInternet && !noInternet_.Valid()) {
        // At the top of the scene, over whatever is up.
        GetNode().SetAsLastSibling();
        if (eng::Node* popup = Make(templates.noInternet)) noInternet_ = popup->Handle();
    }
    // Called last, so the callback finds the state and the popup already settled.
    if (onResult) onResult(ok);
}

eng::Node* KelpUnifiedControl::NoInternetShown() const {
    eng::Node* n = noInternet_.Get();
    // The handle may still give a node already marked destroyed, so both are tested.
    if (!n || n->IsDestroyed()) return nullptr;
    const NoInternetPopup* p = n->GetComponent<NoInternetPopup>();
    return p && p->IsShown() ? n : nullptr;
}

// ---------------------------------------------------------------- consent

void KelpUnifiedControl::SetUserAcceptGDPR(bool accepted) {
    userAcceptGDPR_ = accepted;
    gate_.SetOpen(accepted);
}

void KelpUnifiedControl::ShowGDPR(std::function<void(bool, bool)> onComplete) {
    // While the question is up a second request is dropped, and its onComplete is not called.
    if (GDPRShown() || !templates.gdpr) return;
    eng::Node* n = Make(templates.gdpr);
    GDPRPopup* popup = n ? n->GetComponent<GDPRPopup>() : nullptr;
    if (!popup) return;
    // Counted only once a node with a GDPRPopup on it exists, so a template that builds nothing
    // does not raise the number.
    ++gdprAsked_;
    gdprPopup_ = n->Handle();
    GetNode().SetAsLastSibling();
    popup->Init(std::move(onComplete), GetEngine().GetPlatform().GetSettings().Get(std::string(setting::kPrivacyUrl)));
}

bool KelpUnifiedControl::GDPRShown() const {
    eng::Node* n = gdprPopup_.Get();
    if (!n || n->IsDestroyed()) return false;
    const GDPRPopup* p = n->GetComponent<GDPRPopup>();
    return p && p->IsShown();
}

// ---------------------------------------------------------------- gift

bool KelpUnifiedControl::ShowGift(std::function<void()> onComplete) {
    (void)onComplete;  // the popup's own close goes on from there
    if (!templates.gift) return false;
    GetNode().SetAsLastSibling();
    eng::Node* n = Make(templates.gift);
    if (!n) return false;
    PlaySound("window_open");
    return true;
}

// ---------------------------------------------------------------- what the driver reads

nlohmann::json KelpUnifiedControl::StateJson() const {
    nlohmann::json j = {
        {"consentShown", GDPRShown()},
        {"consentAsked", gdprAsked_},
        {"consentAccepted", userAcceptGDPR_},
        {"gateOpen", gate_.Open()},
        {"reportsSent", gate_.Sent()},
        {"connectivity", ConnectivityName(connectivity_)},
        {"noInternetShown", NoInternetShown() != nullptr},
    };
    // Objects that were not made report false, or 0 for the count, so the keys are the same in
    // every state.
    j["rateUsShown"] = rateUs_ && rateUs_->isSHow;
    j["rateUsTimesShown"] = rateUs_ ? rateUs_->TimesShown() : 0;
    j["ratePanelShown"] = ratePanel_ && ratePanel_->IsShown();
    return j;
}

}  // namespace rf
