// One game's shared state and services. BuildGame makes exactly one per game and hands it to
// every controller's constructor; controllers reach each other only through it. Nothing in
// the game is static, so two games built in one process never touch.
//
// Sections: the context | what it holds.
#pragma once

#include "engine/engine.h"
#include "game/core/after_win.h"
#include "game/core/looks.h"
#include "game/core/navigator.h"
#include "game/core/prefs.h"
#include "game/core/progress.h"
#include "game/game.h"

namespace rf {

class AdsService;
class AudioController;
class DailyController;
class DailyDeals;
class CatalogueController;
class ChestGameManager;
class CustmizePopup;
class FlyCurrencyAfterCollect;
class GiftPopupService;
class ConfigController;
class ConsentGate;
class HomeController;
class KelpAdsManager;
class KelpUnifiedControl;
class LoadingController;
class LosePopup;
class MapController;
class PlayerMark;
class PlayGameController;
class PopupController;
class RateUsService;
class SafeAreaDetection;
class SceneManager;
class ScreenFader;
class SliderMenuOld;
class SoundManager;
class TutorialManager;

struct GameContext {
    GameContext(eng::Engine& engine, const GameStart& start);
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    eng::Engine& engine;
    const GameStart start;  // what the command line (or a test) asked for
    Prefs prefs;            // the game's view of the engine's store
    Progress progress;      // the level to play, records, stars, times: the one owner
    Navigator navigator;    // screen changes, popups, back: the one owner
    AfterWinSteps afterWin; // what follows a won level's Next: gift, rate-us, chest, then home
    Looks looks;            // the worn card back, face set and background, and their unlocks

    // ---- services, set by BuildGame as it makes them; null in a scene built without one
    SceneManager* scene = nullptr;
    ConfigController* config = nullptr;
    AdsService* ads = nullptr;             // the ads manager, or a test's stand-in
    KelpAdsManager* adsManager = nullptr;  // the ads manager itself, for the driver's state
    AudioController* audio = nullptr;
    SoundManager* sound = nullptr;
    TutorialManager* tutorial = nullptr;
    SafeAreaDetection* safeArea = nullptr;
    ChestGameManager* economy = nullptr;        // keys, gold, the chest screen
    FlyCurrencyAfterCollect* coins = nullptr;   // coin bursts into the gold counters
    GiftPopupService* gifts = nullptr;          // the gift every tenth level
    CustmizePopup* customize = nullptr;         // the card backs won as gifts; the worn back
    KelpUnifiedControl* services = nullptr;  // consent, connectivity, rate-us, the optional objects
    ConsentGate* consent = nullptr;          // every report goes through it; shut until consent
    RateUsService* rateUs = nullptr;         // the prompt after a won level, when the game has one

    // ---- screens. A controller that wants another screen shown goes through the
    // navigator; these are for the builders, the driver's state and tests.
    PlayGameController* table = nullptr;
    PopupController* winPopup = nullptr;
    LosePopup* losePopup = nullptr;
    HomeController* home = nullptr;
    LoadingController* loading = nullptr;
    ScreenFader* fader = nullptr;
    MapController* map = nullptr;
    PlayerMark* marker = nullptr;
    SliderMenuOld* slider = nullptr;
    CatalogueController* cardPack = nullptr;    // the three catalogues
    CatalogueController* cardFace = nullptr;
    CatalogueController* backGround = nullptr;
    DailyController* daily = nullptr;  // the calendar
    DailyDeals* dailyDeals = nullptr;  // proves the day's deal
};

}  // namespace rf
