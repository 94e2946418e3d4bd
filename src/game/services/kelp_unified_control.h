// The services beside the game: the connectivity check with its no-internet popup, the
// consent question and the gate that keeps every report back until it is answered, the
// optional service objects (rate-us, cross-promotion, chest mini-game, attribution, app
// metrics), and the gift popup. One per game, in the context; KelpUnifiedCreator hands it the
// designer's switches and templates.
//
// Sections: templates and switches | the control (start-up | connectivity | consent | gift |
// what the driver reads).
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"
#include "engine/web_fetch.h"
#include "game/core/consent_gate.h"
#include "game/core/game_context.h"

namespace rf {

class GDPRPopup;
class PopUpRateController;
class RateGameController;

// ---- templates and switches

// Builds one service object under `parent` and returns its root (null: nothing built).
using ServiceTemplate = std::function<eng::Node*(eng::Node* parent)>;

struct ServiceTemplates {
    ServiceTemplate noInternet;     // shown when the connectivity check fails
    ServiceTemplate gdpr;           // the consent popup (a GDPRPopup on its root)
    ServiceTemplate presentation;   // an extra object made at start
    ServiceTemplate rateUs;         // the rate-us manager: a PopUpRateController and a RateGameController
    ServiceTemplate crossPromo;     // the cross-promotion canvas
    ServiceTemplate chestMiniGame;  // the chest mini-game module
    ServiceTemplate attribution;    // reporting objects, through the consent gate
    ServiceTemplate appMetrics;
    ServiceTemplate gift;  // the gift popup, made for each offer
};

struct ServiceSwitches {
    bool checkInternetConnection = true;
    bool requestGDPR = true;  // kept; nothing reads it
    bool useTestAds = false;  // kept; nothing reads it
    bool useCrossPromo = false;
    bool useRateUs = true;
    bool useChestMiniGame = true;
};

// What the services ask of the screens beside them, handed over by whoever builds them.
struct ServiceHooks {
    std::function<void(const std::string& id)> playSound;
    std::function<void()> showMapTutorial;  // Agree leads into the map lesson
};

enum class Connectivity { Unchecked, Checking, Success, Fail, NoAddress };
const char* ConnectivityName(Connectivity c);

// ---- the control

class KelpUnifiedControl final : public eng::Behaviour {
public:
    explicit KelpUnifiedControl(GameContext& ctx);
    ~KelpUnifiedControl() override;
    GameContext& ctx;

    ServiceTemplates templates;
    ServiceSwitches switches;

    ServiceHooks hooks;

    // ---- start-up
    // The creator's templates and switches; reads the stored consent.
    void Init(ServiceTemplates t, ServiceSwitches s);
    void PlaySound(const std::string& id) const;
    void ShowMapTutorial() const;
    bool Initialised() const { return initialised_; }
    void Awake() override;
    void Start() override;   // the connectivity check, then the optional objects

    // ---- connectivity
    // Fetches the test address (setting "services.connectivity_url") a frame later, with the
    // time-out of "services.connectivity_timeout" seconds, never blocking a frame. A failure
    // shows the no-internet popup when `showPopup`. With no address set nothing is fetched
    // and nothing shown, and `onResult` hears false (nothing confirmed a connection).
    void TryInternetConnection(bool showPopup, std::function<void(bool)> onResult);
    Connectivity ConnectionState() const { return connectivity_; }

    // ---- consent
    bool UserAcceptGDPR() const { return userAcceptGDPR_; }
    // The player's answer: the gate opens with it. Storing it is the asker's business.
    void SetUserAcceptGDPR(bool accepted);
    // Shows the consent popup; `onComplete(userClick, result)` hears the answer.
    void ShowGDPR(std::function<void(bool userClick, bool result)> onComplete);
    bool GDPRShown() const;
    int GDPRAsked() const { return gdprAsked_; }
    ConsentGate& Gate() { return gate_; }

    // ---- gift: false when there is no gift template to make it from
    bool ShowGift(std::function<void()> onComplete);

    // ---- the optional objects made at start (null when not made)
    PopUpRateController* RateUs() const { return rateUs_; }
    RateGameController* RatePanel() const { return ratePanel_; }
    eng::Node* NoInternetShown() const;

    nlohmann::json StateJson() const;

private:
    eng::Routine CheckConnection(std::string url, double timeout, bool showPopup, std::function<void(bool)> onResult);
    eng::Node* Make(const ServiceTemplate& t);

    ConsentGate gate_;
    std::unique_ptr<eng::WebFetch> fetch_;
    Connectivity connectivity_ = Connectivity::Unchecked;
    bool initialised_ = false, userAcceptGDPR_ = false;
    int gdprAsked_ = 0;
    eng::NodeHandle gdprPopup_, noInternet_;
    PopUpRateController* rateUs_ = nullptr;
    RateGameController* ratePanel_ = nullptr;
};

// A sound of the services' popups, through the control's hooks.
inline void PlayServiceSound(const GameContext& ctx, const std::string& id) {
    if (ctx.services) ctx.services->PlaySound(id);
}

}  // namespace rf
