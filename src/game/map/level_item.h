// One level on the home screen's journey: its number, a locked, open or current look, up to
// three stars and, on gift levels, a closed chest. Everything it shows comes from the level's
// "status_level_" and "star_count_level_" keys; a touch sends the player marker here, or
// starts the level when the marker already stands on it.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class LevelItem final : public eng::Behaviour {
public:
    explicit LevelItem(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    static constexpr const char* kSpawnStars = "SpawnStars";
    static constexpr const char* kChangeStateStar = "ChangeStateStar";

    // ---- designer references (built by the journey view)
    eng::Text* levelIndex = nullptr;
    eng::Image* star1 = nullptr;
    eng::Image* star2 = nullptr;
    eng::Image* star3 = nullptr;
    eng::Node* stars = nullptr;              // holder of the three stars
    eng::Animator* starsAnimator = nullptr;  // on `stars`: "SpawnStars", "ChangeStateStar"
    eng::Node* unlockedUI = nullptr;
    eng::Node* lockedUI = nullptr;
    eng::Node* currentUI = nullptr;
    eng::Node* chest = nullptr;  // only gift levels carry one
    eng::Button* button = nullptr;
    eng::Image* touchArea = nullptr;  // the item's own picture: what takes the touches
    std::string starOn = "icon/star";
    std::string starOff = "icon/star_empty";
    bool isCurrent = false;  // lets a touch through before the level is opened

    // ---- state
    int packNum = 0;
    int levelNum = 0;
    bool isOpened = false;
    std::function<void()> onClickItem, onStartMoveAction;  // kept, never run

    void Start() override;  // wires the button

    int LevelNumber() const { return levelNum; }
    eng::Node* From() const { return currentUI; }

    // The first fill, from the pack. `current_lvl` is the level the scene starts on.
    void SetData(int pack, int level, int current_lvl, bool show_complete, std::function<void()> callback);
    // Redraws from the keys; a level opened since takes touches, the others keep theirs.
    void UpdateUI();
    // count -1 pops the stars in one frame later; 1..3 earned stars hide the chest.
    void SetStars(int count, bool unlocked, bool show_complete);
    void OnClick();
    void ShowLevel();  // stops the menu music and fades to the table

private:
    eng::Routine SpawnStarsNextFrame();
    int SceneLevel() const;
};

}  // namespace rf
