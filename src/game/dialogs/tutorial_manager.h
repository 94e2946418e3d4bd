// Tutorial progress and the flags the table reads and writes. The overlays and hands are
// built on top of this state; here are the stored stages, the need test and the timers.
#pragma once

#include <array>
#include <string_view>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

enum class TutorialFor { MAP = 0, FIRST_LEVEL = 1, SECOND_LEVEL = 2, EVENT_SKIP = 3, EVENT_NO_ACTION = 4 };
inline constexpr int kTutorialCount = 5;
std::string_view TutorialName(TutorialFor t);  // "MAP", "FIRST_LEVEL", ...

class TutorialManager final : public eng::Behaviour {
public:
    explicit TutorialManager(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    // Stage and maximum per tutorial, in enum order.
    std::array<int, kTutorialCount> stage{};
    std::array<int, kTutorialCount> maxStage{1, 1, 3, 1, 1};
    std::array<bool, kTutorialCount> isShow{};

    TutorialFor typeTutorial = TutorialFor::MAP;
    bool isPlayGameBoard = false;
    float timeToShowEventNoAction = 5;
    float bufferTimeToShowEventNoAction = 5;
    eng::NodeHandle nextPositionHandler;  // the card the hand should point at
    float timeToHint = 2;
    int countCardToShowTutorialBank = 6;
    bool stopUpdate = false;
    bool paused = false;

    void Start() override;
    void Update() override;  // the no-action timer

    bool CheckNeedShowTutorial(TutorialFor t);
    void ShowTutorial(TutorialFor t);
    void HideTutorial(TutorialFor t);
    int LoadStateTutorial(TutorialFor t) const;
    void SaveStateTutorial(TutorialFor t, int value);
    int LoadStageTutorial(TutorialFor t) const;
    int GetStageTutorial(TutorialFor t) const { return LoadStageTutorial(t); }
    void SaveStageTutorial(TutorialFor t, int value);
    void SaveProgressTutorial(TutorialFor t);

    int CountCard() const { return countCard_; }
    void CountCard(int n);
    void UpdateTime() { timeToShowEventNoAction = bufferTimeToShowEventNoAction; }
    void SetGameBoardArea(bool isGameBoard) { isPlayGameBoard = isGameBoard; }
    bool AnyShown() const;

private:
    int countCard_ = 0;
};

}  // namespace rf
