// The table's calls out to the scene manager, the ads manager and analytics, in one place,
// so the table and its popups also run where one of them is missing (a bare test scene).
#pragma once

#include <functional>

#include "engine/engine.h"
#include "game/map/map_data.h"

namespace rf::links {

// Level index in play (the scene manager's CurrentLevel; 0 without one).
int CurrentLevel();
void SetCurrentLevel(int level);
int GameModeSave();
bool IsArcade();
bool IsS8_2();  // screens of 2 : 1 or longer

// What the table asks of the ads manager. The game's ads manager serves by default; a test
// puts its own in with UseAds (nullptr gives the ads manager back).
class Ads {
public:
    virtual ~Ads() = default;
    virtual void ShowRewarded(std::function<void()> rewardCompleted) = 0;
    virtual void ShowInterstitial() = 0;
};
void UseAds(Ads* ads);

// A rewarded video; `rewardCompleted` runs only when the reward is earned, and not once
// `owner` is gone. Without an ads manager nothing is shown and nothing is given.
void ShowRewarded(eng::Owner owner, std::function<void()> rewardCompleted);
// An interstitial with no callbacks.
void ShowInterstitial();
// The scene manager's timed interstitial at a deal or a resume.
void ShowIntertitialBanner();

// Progress record of level index `level`; SavePoint makes `record` the scene's
// CurrentMapData and stores it (the level won is the scene's CurrentLevel).
MapData GetMapData(int level);
void SavePoint(const MapData& record);

}  // namespace rf::links

namespace rf::links {

// The analytics level-up event of a win (level number as the player sees it), sent only
// with the player's consent.
void LogLevelUp(eng::Engine& engine, int levelNumber);

}  // namespace rf::links
