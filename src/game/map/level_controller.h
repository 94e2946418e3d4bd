// One level button of the map boxes screen: open or locked face, the level number written
// digit by digit, its stars, and on every fifth level the gift it holds (closed until won).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/map_data.h"

namespace rf {

class LevelController final : public eng::Behaviour {
public:
    explicit LevelController(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    // ---- designer references (built by the map view)
    std::vector<eng::Image*> StarList;  // three, left to right
    // Earned stars 1 to 3 at 0..2, empty stars 1 to 3 at 3..5.
    std::array<std::string, 6> StarSprite{"icon/star",       "icon/star",       "icon/star",
                                          "icon/star_empty", "icon/star_empty", "icon/star_empty"};
    // The digit pictures: here the glyphs a digit slot shows.
    std::array<std::string, 10> Number{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    std::vector<eng::Text*> LevelText;  // digit slots, left to right
    eng::Image* Main = nullptr;         // the face
    std::string Block = "ui/button/white", UnBlock = "ui/button/white";
    eng::Node* lockIcon = nullptr;   // part of the locked face
    eng::Node* GiftBlock = nullptr;  // frame of a collected gift
    eng::Image* Gift = nullptr;      // the closed gift
    eng::Image* GiftBack = nullptr;
    eng::Image* GiftFace = nullptr;
    eng::Image* GiftBg = nullptr;
    eng::Text* StageText = nullptr;  // the caption over the number
    eng::Button* ButtonLevel = nullptr;

    // ---- state
    bool IsLock = true;
    int Level = 0;  // level index
    int Star = 0;
    int MapLevel = 0;
    std::optional<MapData> mapData;

    void Awake() override;  // finds its button
    void Start() override;  // wires it

    void InitData(const MapData& record, int index);
    void OnThisLevelClick();
    void setBlock();
    // Places the face's parts for a cell of `cell` canvas units.
    void Arrange(eng::Vec2 cell, bool compact);

    // The digits written in the slots, "" for an empty slot.
    std::vector<std::string> Digits() const;

private:
    void CenterDigits();
    void ShowGiftPreview();
    float digitWidth_ = 34;
};

}  // namespace rf
