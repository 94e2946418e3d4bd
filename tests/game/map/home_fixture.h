// The whole game on a headless engine, started the way a player starts it (no level asked
// for), with handles on the menu side: loading, home, the journey, the marker and the map.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "game/core/game_context.h"
#include "game/core/pref_keys.h"
#include "game/core/scene_manager.h"
#include "game/game.h"
#include "game/game_fixture.h"
#include "game/map/level_item.h"
#include "game/map/map_controller.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"
#include "game/shell/home_controller.h"
#include "game/shell/home_view.h"
#include "game/shell/loading_controller.h"
#include "game/shell/screen_fader.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf::test {

struct HomeGame : GameTest {
    // The player has been through the map lesson, which otherwise takes every touch on home
    // but Play's. Tests of the lesson clear it.
    bool mapLessonDone = true;
    // The player agreed to the consent text on an earlier run, so it does not cover the
    // home screen; consent tests clear it. Asked, a new player agrees (BootHome) unless
    // agreeWhenAsked is cleared.
    bool consentGiven = true;
    bool agreeWhenAsked = true;

    // Builds the game and runs its first frame. Keys stored before this are what a player
    // left from earlier runs.
    void Boot(std::optional<int> level = std::nullopt, int screenW = 800, int screenH = 1280) {
        if (mapLessonDone && !prefs.HasKey("tutorial_MAP")) prefs.SetInt("tutorial_MAP", 1);
        if (consentGiven && !prefs.HasKey(keys::USER_ACCEPT_GDPR)) prefs.SetInt(std::string(keys::USER_ACCEPT_GDPR), 1);
        platform.GetSettings().MergeFile(std::string(RF_ASSETS_DIR) + "/settings.json");
        GameStart start;
        start.level = level;
        Build(start, screenW, screenH, 11);
    }
    // Boots and waits out the loading screen: the home screen is up.
    void BootHome() {
        Boot();
        Advance(1.5);
        // A new player is asked for consent first, and agrees; that leads into the map lesson.
        eng::Node* agree = engine->Find("Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn");
        if (agreeWhenAsked && agree && agree->ActiveInHierarchy()) {
            Advance(0.3);  // the popup has sprung in
            Tap(*agree);
            Advance(0.4);
        }
    }

    HomeController& Home() { return *Ctx().home; }
    HomeView& View() { return *Home().view; }
    PlayerMark& Mark() { return *Ctx().marker; }
    SliderMenuOld& Slider() { return *Ctx().slider; }
    MapController& Map() { return *Ctx().map; }
    ScreenFader& Fader() { return *Ctx().fader; }
    LevelItem& Item(int level) { return *Slider().Item(level); }

    int Status(int level) { return prefs.GetInt(keys::StatusLevel(level), 0); }
    int LastLevelPlay() { return prefs.GetInt(std::string(keys::LAST_LEVEL_PLAY), -1); }
    bool HomeUp() { return Home().IsShowing && Home().Alpha->Alpha() == 1.f; }
    bool TableUp() { return Table().isShow && Table().view && Ctx().navigator.IsOpen(Screen::Table); }
};

}  // namespace rf::test
