// The table's game with handles on the economy: the key counter, the chest screen and its
// chests.
#pragma once

#include "game/economy/chest_game_button.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/chest_game_screen.h"
#include "game/economy/fly_currency.h"
#include "game/table/table_game.h"

namespace rf::test {

struct EconomyGame : TableGame {
    ChestGameManager& Economy() { return *Ctx().economy; }
    ChestGameScreen& Chests() { return *Economy().chestScreen; }
    ChestGameButton& Chest(int i) { return *Chests().chestButtons[size_t(i)]; }
    int StoredInt(const char* key, int def = -12345) { return prefs.GetInt(key, def); }

    // Opens the chest screen with three keys and lets the chests appear.
    void OpenChestScreen() {
        Economy().AddKey(3);
        bool shown = false;
        ASSERT_TRUE(Economy().CheckShowChestMiniGame(shown));
        Advance(1);
    }
    // Taps chest i through the engine's input, as a player would.
    void TapChest(int i) { Tap(Chest(i).GetNode()); }
};

}  // namespace rf::test
