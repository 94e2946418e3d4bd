// The one owner of screen changes. Screens, popups, the fader and the journey register here;
// the navigator shows and hides them, so no controller calls another screen to change what
// is up.
//
// - Entering the table and going home are one call each (EnterTable, GoHome). The fader
//   covers the screen and the switch happens under it; a change asked for while the fader
//   runs waits and is applied once the screen is uncovered.
// - Popups (modal screens) register once (RegisterModal); back closes the topmost open one
//   before any screen rule applies.
// - Back is ignored while the fader covers the screen and while a registered blocker says so
//   (the loading screen, a full-screen advert).
//
// Sections: screens | modal screens | the fader and the journey | the navigator (the table's
// mode | screens | changes | modal screens | back | what the driver reads).
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_data.h"

namespace rf {

class Progress;

// ---- screens ----
enum class Screen {
    // Hidden at scene start, in this order:
    Home,
    Settings,
    CardPack,
    Table,
    RateUs,
    MapBoxes,
    Daily,
    // Not hidden at scene start:
    Loading,
    BackGround,
    CardFace,
    Customize,
};

// How a screen is shown, hidden and asked whether it is open. A screen not registered
// counts as closed; the ops die with the registration's owner.
struct ScreenOps {
    std::function<bool()> isOpen;  // its canvas group's alpha is exactly 1
    std::function<void()> hide;
    std::function<void(bool isPlayGame)> show;  // isPlayGame: opened from the table
    std::function<bool()> rememberedPlayGame;   // the flag it was last shown with
};

// ---- modal screens ----
struct ModalOps {
    std::string name;              // for the driver's state and logs: "PopupWin"
    eng::Node* root = nullptr;     // the popup's root: the one drawn last is on top
    std::function<bool()> isOpen;  // shown now
    std::function<void()> close;   // what back does to it
};

// ---- the fader and the journey ----
struct FaderOps {
    std::function<void()> cover;           // "ViewFade"; its end calls OnFaderCovered
    std::function<void()> uncover;         // "HideFade"; its end calls OnFaderUncovered
    std::function<bool()> covering;        // a fade runs or the cover is up
    std::function<void(bool table)> side;  // told which side is up now
};

struct JourneyOps {
    std::function<void()> standOnCurrent;     // the marker on the level to play, at once
    std::function<void(float delay)> walkOn;  // the marker walks to the next level after `delay`
    std::function<void()> arrived;            // home is up: show the level to play
};

enum class HomeArrival {
    Stay,          // home as it is
    WalkOn,        // the way back from a won level: the marker walks on a second after the request
    Calendar,      // home with the daily calendar open over it
    CalendarDone,  // the same after a finished daily board: a cup just won shows
};

class Navigator {
public:
    explicit Navigator(eng::Engine& engine, Progress& progress);

    // ---- the table's mode (kept in memory only)
    GameMode Mode() const { return mode_; }
    void SetMode(GameMode mode) { mode_ = mode; }
    // The suffix of the saved-game keys: 2 for the daily board, else 0.
    int GameModeSave() const { return mode_ == GameMode::Daily ? 2 : 0; }
    bool IsArcade() const { return mode_ == GameMode::Arcade; }

    // ---- screens
    void RegisterScreen(Screen screen, ScreenOps ops, eng::Owner owner);  // replaces an earlier one
    bool HasScreen(Screen screen) const;
    bool IsOpen(Screen screen) const;
    void HideScreen(Screen screen);
    void ShowScreen(Screen screen, bool isPlayGame);
    bool RememberedPlayGame(Screen screen) const;
    bool TableUp() const { return tableSide_; }  // the table's side is up (or the fader is taking it there)

    // ---- changes: one call each. Under the fader the menu screens go and the table comes
    // (or the other way), and the journey is told.
    void EnterTable(int level, GameMode mode = GameMode::Arcade);
    void GoHome(HomeArrival arrival = HomeArrival::Stay);
    // A change is asked for or under way: the fader runs or a change waits for it.
    bool Changing() const;

    // ---- modal screens: one call per popup, made once (usually when it starts)
    void RegisterModal(ModalOps ops, eng::Owner owner);
    // The open popups, bottom to top.
    std::vector<std::string> OpenModals() const;

    // ---- back
    // Ignored while `blocks` answers true; dropped with `owner`.
    void AddBackBlocker(std::function<bool()> blocks, eng::Owner owner);
    bool BackBlocked() const;
    void OnButtonBackNativeClick();

    // ---- the fader and the journey register here
    void RegisterFader(FaderOps ops, eng::Owner owner);
    void RegisterJourney(JourneyOps ops, eng::Owner owner);
    void OnFaderCovered();    // the switch happens here
    void OnFaderUncovered();  // a waiting change starts here
    // The side that is up, without a fade: start-up, and a table opened directly.
    void SetTableSide(bool table);

    // ---- what the driver reads
    nlohmann::json StateJson() const;

private:
    struct Change {
        bool toTable = false;
        int level = 0;
        GameMode mode = GameMode::Arcade;
        HomeArrival arrival = HomeArrival::Stay;
    };
    void Request(const Change& change);
    void Begin(const Change& change);
    void SwitchToTable();
    void SwitchToHome(bool fromTable);
    template <class Ops>
    struct Registered {
        Ops ops;
        eng::Owner owner;
    };
    const Registered<ScreenOps>* Find(Screen s) const;
    const FaderOps* Fader() const;
    const JourneyOps* Journey() const;

    eng::Engine& engine_;
    Progress& progress_;
    GameMode mode_ = GameMode::Arcade;
    bool tableSide_ = false;
    std::optional<Change> running_;  // the change the fader is making
    std::optional<Change> waiting_;  // asked for while the fader ran
    std::map<Screen, Registered<ScreenOps>> screens_;
    std::vector<Registered<ModalOps>> modals_;
    std::vector<Registered<std::function<bool()>>> blockers_;
    std::optional<Registered<FaderOps>> fader_;
    std::optional<Registered<JourneyOps>> journey_;
};

}  // namespace rf
