// The lessons: five tutorials, each with its overlay, hand and stored progress. The map
// lesson points at home's play button; the first and second lessons point at the next card
// to play on level indexes 0 and 1 (the second, after six cards, at the bank); the event
// lessons point at undo after a wasted draw and at hint after a while without action.
//
// The screens that own the controls register them (SetTarget) and the table its shadow layer;
// a lesson lifts a control into its overlay, over the dim, and always puts it back where it
// was, on every hide and stop path. Leaving the table or showing home puts the board lessons
// away without counting them as done.
//
// Sections: stored state | controls the lessons use | showing and hiding | the hands |
// the no-action timer | what the driver reads | the steps of each lesson.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

struct TutorialView;
struct TutorialHand;

enum class TutorialFor { MAP = 0, FIRST_LEVEL = 1, SECOND_LEVEL = 2, EVENT_SKIP = 3, EVENT_NO_ACTION = 4 };
inline constexpr int kTutorialCount = 5;
std::string_view TutorialName(TutorialFor t);  // "MAP", "FIRST_LEVEL", ...

// The controls a lesson may lift into its overlay.
enum class TutorialTarget { PlayButton = 0, BankButton = 1, UndoButton = 2, HintButton = 3 };
inline constexpr int kTutorialTargetCount = 4;
std::string_view TutorialTargetName(TutorialTarget t);  // "PlayButton", ...

class TutorialManager final : public eng::Behaviour {
public:
    explicit TutorialManager(GameContext& ctx);
    ~TutorialManager() override;
    // Builds the tutorial's node ("Tutorial", spanning the canvas) with its five overlays
    // under `parent`, and the manager on it.
    static TutorialManager& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    TutorialView* view = nullptr;  // none for a manager added bare: then only the state is kept

    // ---- stored state: stage and maximum per tutorial, in enum order
    std::array<int, kTutorialCount> stage{};
    std::array<int, kTutorialCount> maxStage{1, 1, 3, 1, 1};
    std::array<bool, kTutorialCount> isShow{};  // on screen

    TutorialFor typeTutorial = TutorialFor::MAP;
    bool isPlayGameBoard = false;
    float timeToShowEventNoAction = 5;
    float bufferTimeToShowEventNoAction = 5;
    eng::NodeHandle nextPositionHandler;  // the card the hand should point at
    float timeToHint = 2;                 // wait before the hand fades in on its target
    int countCardToShowTutorialBank = 6;
    float openingDelay = 4;  // the first lesson's hand comes this long after the lesson
    bool stopUpdate = false;
    bool paused = false;  // the card-pointing hands fade out and wait

    void Start() override;
    void Update() override;  // the no-action timer; lifted controls follow their places

    bool CheckNeedShowTutorial(TutorialFor t);
    void ShowTutorial(TutorialFor t);  // shows T if it still needs showing
    void HideTutorial(TutorialFor t);  // hides T and advances its progress
    int LoadStateTutorial(TutorialFor t) const;
    void SaveStateTutorial(TutorialFor t, int value);  // 0 also stores stage 0
    int LoadStageTutorial(TutorialFor t) const;
    int GetStageTutorial(TutorialFor t) const { return LoadStageTutorial(t); }
    void SaveStageTutorial(TutorialFor t, int value);
    // One stage on from the stored stage (never lower); at the maximum it marks T finished.
    void SaveProgressTutorial(TutorialFor t);

    int CountCard() const { return countCard_; }
    void CountCard(int n);  // reaching countCardToShowTutorialBank moves the second lesson to the bank
    void UpdateTime() { timeToShowEventNoAction = bufferTimeToShowEventNoAction; }
    void SetGameBoardArea(bool isGameBoard) { isPlayGameBoard = isGameBoard; }
    bool AnyShown() const;
    bool IsShown(TutorialFor t) const { return isShow[size_t(t)]; }

    // ---- controls the lessons use, registered by the screens that own them. `reveal`
    // makes a hidden control visible and gives it its place (the event lessons' controls
    // may be hidden on the level shown). Both die with `owner`.
    void SetTarget(TutorialTarget t, eng::Node* control, std::function<void()> reveal, eng::Owner owner);
    void SetShadowLayer(eng::Node* layer);  // the table's layer under the cards

    // ---- pausing and stopping
    void PauseAllTutorialCorutine() { paused = true; }
    void ContinuellTutorialCorutins() { paused = false; }
    // The way out of a board: hands pause, lifted controls go home at once, and a second
    // later every routine stops, the overlays go and the pause ends. Progress is kept as it is.
    void StopAllTutorialCorutine();
    // The board lessons (first, second and both event lessons) go at once without counting
    // as done: the table is left or home is shown.
    void PutAwayBoardTutorials();
    // The no-action lesson's own show (true) and hide (false) steps.
    void ShowEventNoActionTutorial(bool show);

    // ---- what the driver reads
    nlohmann::json StateJson() const;

    // A control lifted into an overlay, with where it came from.
    struct Lifted {
        TutorialFor tutorial;
        TutorialTarget target;
        eng::NodeHandle node, oldParent;
        int childNumOld = 0;  // its place among its siblings
        float handAngle = 0;  // the lesson's hand points at it at this turn
        bool placed = false;  // and has been put on it
    };
    std::vector<Lifted> listBufferOldParents;
    std::vector<eng::RoutineId> listCoroutins;  // the card-pointing hands' routines

private:
    struct Target {
        eng::NodeHandle node;
        std::function<void()> reveal;
        eng::Owner owner;
    };
    // lesson steps
    void ShowMap();
    void HideMap();
    void ShowFirstLevel();
    void HideFirstLevel();
    void ShowSecondLevel();
    void HideSecondLevel();
    void ShowEvent(TutorialFor t);
    void HideEvent(TutorialFor t);
    // overlays, lifting, hands
    void Activate(TutorialFor t);
    void SetDim(TutorialFor t, bool on);
    bool Lift(TutorialFor t, TutorialTarget target);
    void ReturnLifted(TutorialFor t);
    void SyncLiftHolders();
    void HighlightIn();
    bool HighlightOut();  // false when it was not in the shadow layer
    void PutAway(TutorialFor t);
    void PlaceHandOn(TutorialHand& hand, const eng::Node& control, float angle) const;
    void PointAtLifted(TutorialFor t, float angle);
    void PlaceCaptions();
    // `at`, or the nearest place for a caption of half size `half` that hides no open card,
    // pile, `control` or `hand` of the table.
    eng::Vec2 ClearOfTheTable(eng::Vec2 at, eng::Vec2 half, const TutorialHand* hand,
                              const eng::Node* control) const;
    eng::Node* TargetNode(TutorialTarget t) const;
    TutorialHand* Hand(TutorialFor t) const;
    void StartHandRoutine(TutorialFor t);
    void StopHandRoutine(TutorialFor t);
    eng::Routine OpeningRoutine(float delay);
    eng::Routine ShowHintToSelectCard(TutorialFor t);
    // analytics
    void Report(int value);
    void ReportStep();

    std::array<Target, kTutorialTargetCount> targets_{};
    eng::NodeHandle shadowLayer_;
    std::array<eng::RoutineId, kTutorialCount> handRoutine_{};
    eng::RoutineId openingRoutine_;
    eng::InvokeId stopCall_ = 0;
    int countCard_ = 0;
    std::unique_ptr<TutorialView> ownedView_;
};

}  // namespace rf
