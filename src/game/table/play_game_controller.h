// The table: shows the board of the current level, deals, takes plays and draws, counts
// moves and seconds, finds the game won or lost, and animates all of it. The rules are in
// TableState and the generator; this class drives them and moves the pictures.
// Sections: screen references -> state -> entering and dealing -> plays and draws -> undo
// -> hints -> saved game -> end of game -> clock and texts -> animations.
// The undo, hint, saved-game and end-of-game units live in play_game_undo.cpp,
// play_game_hint.cpp, play_game_save.cpp and play_game_end.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/table_screen.h"
#include "game/table/card_controller.h"
#include "game/table/table_state.h"

namespace rf {

struct PlayGameView;
class PopupController;
class LosePopup;
class RectangeAnim;

// What a daily board asks of the daily challenge, which sets these when it is built (empty in
// a game without one: a daily board then deals from the game's source).
struct DailyTableHooks {
    // The random source of a new daily deal of `board` with `settings`: the table deals from
    // it and draws on it.
    std::function<RandomInt(const BoardLayout& board, const GenerationSettings& settings)> dealSource;
    // The same source where it stood in a resumed game, `drawsMade` draws on.
    std::function<RandomInt(const BoardLayout& board, const GenerationSettings& settings, int drawsMade)>
        resumeSource;
    // The time recorded for day `dayOfYear`, 0 for none.
    std::function<int(int dayOfYear)> dayTime;
};

class PlayGameController final : public eng::Behaviour, public TableScreen {
public:
    static constexpr int TOTAL_VALUE = 13;
    static constexpr float TIME_ANIM = 0.4f;  // undo flight
    static constexpr float TIME_DRAW = 0.2f;  // draw flight
    float jumpHeight = 50;  // height of the played card's arc
    float timeDrop = 1;     // flight time of a played card

    GameContext& ctx;

    // --- screen references (built by the view, which this controller owns)
    PlayGameView* view = nullptr;
    std::vector<CardController*> allCardListCustom;  // board cards, then bank, then waste
    CardController* CardLeft = nullptr;
    CardController* CardRight = nullptr;
    LosePopup* LosePopUp = nullptr;       // the lose screen (dialogs)
    RectangeAnim* rectangeAnim = nullptr; // the win animation over the EndAnim cards

    // --- state
    TableState state;
    // The designer's boards, read on first use: no screen before the table needs them, and
    // reading them all is a good part of a start.
    const BoardLibrary& Library();
    const BoardLayout* board = nullptr;  // layout in play
    int CurrentLevel = 0;                // level number shown (index + 1)
    bool ShowAds = false;
    bool isEndGame = false;
    bool isHinting = false;
    bool isAnimDraw = false;
    bool isShow = false;
    bool isWin = false;
    bool isShowWin = false, isShowLose = false;
    std::string CurrentDaily;  // "day/month/year" of the daily board chosen
    DailyTableHooks daily;

    PlayGameController(GameContext& ctx, std::unique_ptr<PlayGameView> view);
    ~PlayGameController() override;

    // Builds the table's view under `parent` with its controller, and loads the boards.
    static PlayGameController& Build(GameContext& ctx, eng::Node* parent);

    void Awake() override;
    void Start() override;
    void Update() override;  // a slide to the other hand waits for the settings to close

    // --- settings
    void ButtonSettingClick();  // the settings control: the panel over the table
    void OnSettingClick();      // the settings as the whole screen; back resumes the board

    // --- entering and dealing
    void ShowPlayGame(bool isSetting, bool isNewGame);
    void HidePlayGame();
    void StartGame();
    void NewGame(bool isRetr) override;
    void SetSettingGeneration();
    void ChooseGameBoard();
    void FillListCard();
    void OnInitNewCardValue();

    // --- plays and draws
    void OnCardClick(CardController& card);
    void OnDrawClick();
    int GetIndexSelectCardBank();
    bool CheckWin() const { return state.CheckWin(); }
    bool CheckLose() const { return state.CheckLose(); }
    bool IsLosing() const { return state.IsLosing(); }
    bool IsLastCard() const { return state.IsLastCard(); }
    void CheckAllFaceUp(bool isUp);
    void CheckFindNeedCard();
    void InteractableAllGameButton(bool isInteractable);

    // --- undo
    void GetAdRewardUndo();  // the undo control: free until the undo lesson is passed, then a video
    void GiveRewardUndo() { Undo(); }
    void Undo();

    // --- hints
    void Hint();  // the hint control
    void ContinueHint();
    void ContinueShowHint();
    void ContinueHandHint();
    void ContinueShowHandHint();
    void OnCancelAllHinting();  // every play, draw, undo and new or resumed game
    void HideHint();
    void ShowToast(const std::string& text);
    void HideToast();

    // --- saved game (keys suffixed by the scene's GameModeSave)
    void SaveAllGame();
    bool LoadGame();  // false (nothing changed) when there is no save that fits this board
    bool IsSave() const;
    void IsSave(bool on);  // only clearing stores anything: setting is SaveAllGame's

    // --- end of game
    void ShowWin();
    void UnlockNextLevel(bool isDebug);
    void RunWin() override;  // the win animation, popup hidden
    void OnButtonBackClick() override;  // home; a daily board's way back opens the calendar
    bool IsWin() const override { return isWin; }
    void ShowWinAnim();
    void OnWinAnimEnd();
    void SkipWinAnim();  // to the end at once, as if it had run
    void HideWinAnimation();
    void ShowLose();
    void RunLose();
    void ShowTextEnd();
    // The daily board's day: kept as "day/month/year" and stored with the saved game.
    void showDaily(int day, int month, int year);
    int DailyDay() const { return dailyDay_; }  // day of year, 0 before any

    // --- clock and texts
    int MoveCount() const { return state.MoveCount(); }
    void MoveCount(int n);
    int Time() const { return state.Time(); }
    void Time(int t);
    void ShowMove(int n);
    void ShowTime(int t);
    void StartTimeCount();
    void AddTime();
    void StopTimeCount();
    void LoadLevelText();

    // Backs of every covered card and of the bank stack take the current design.
    void UpdateBackCards();
    // The customise control's marker while a won card back waits to be seen.
    void ShowCustomizeAttention();
    std::string FaceSprite(int value) const;
    std::string BackSprite() const;

    // Level index of the board in play: the level to play when the table was entered. A win
    // moves the level to play on at once; the table keeps the level it shows.
    int LevelIndex() const override { return levelInPlay_; }
    bool IsArcade() const override;  // the table plays the levels (not the daily board)
    bool IsFirstLesson() const { return state.Settings().IsFirstLesson(); }

private:
    // The difficulty table, read (and its problems logged) on first use only.
    const ConfigGameBoard& Config();
    std::optional<ConfigGameBoard> config_;
    std::optional<BoardLibrary> library_;

    eng::Routine StartSharkle();
    void ShowAnimDrop(CardController& card);
    void OnDropArrived(eng::Node* copy);
    void AnimDraw(bool isDraw);
    void FillBankCardBacks(float delay);
    void FillBankCard(float delay);
    eng::Routine FillBankRoutine(float delay, bool hideFirst);
    void HideBankBackImage();
    void LayoutBankStack();
    void HideAllDrop();
    void HideDrop();
    // After a play, draw or undo changed the rules: the save of a game going on, or the end
    // recorded at once and shown `showAfter` seconds later (when the flight has landed).
    void AfterAction(GameOutcome end, float showAfter);
    void ShowEnd(GameOutcome end);
    void RecordWin();  // the win's progress, at once and once
    void GetNextCardPositionForTutorial();
    void HideTutorial();
    void UpdateTutorialTime();
    void BindCards();
    void SetPerLevelControls();
    void ApplyControlVisibility();
    // undo
    void UndoDrop(int card, const UndoData& data);
    void UndoDraw(int value);
    void SkipLessonStep();
    // hints
    void RunHint();
    std::vector<int> HintCandidates() const;
    int CountPlayable(const std::vector<int>& candidates) const;
    eng::Routine NoMovesToast();
    eng::Routine HintLoop();
    eng::Routine HandHint();
    void FreeHintLesson();
    bool IsFreeHint() const;
    // saved game
    int ModeSave() const;
    // A rewarded video whose reward reaches this table only while it lives.
    void ShowRewarded(std::function<void()> reward);
    // end of game
    void DealNextLevel();
    // the hand and the lessons
    void OnHandChanged(bool left);
    void SlideToHand();
    void RegisterLessonControls();
    static constexpr float kHandSlideSeconds = 0.45f;
    bool handSlidePending_ = false, pendingLeftHand_ = false;

    std::unique_ptr<PlayGameView> ownedView_;
    int levelInPlay_ = 0;
    GenerationSettings generation_;  // the level's settings, before its board is laid out
    int dailyDay_ = 0;
    // The level the table deals now: the level to play, or for the daily board its level.
    int LevelToPlay() const;
    // The deal's random source: the day's proven seed on a daily board, else the game's.
    void UseDealSource();
    eng::InvokeId endCall_ = 0;      // the end's pictures, due when the flight lands
    bool winRecorded_ = false;
    eng::RoutineId dealRoutine_, bankRoutine_, hintRoutine_;
    eng::InvokeId clockId_ = 0;
    bool controlsEnabled_ = true;
    eng::OrientationLock lockBeforeWinAnim_ = eng::OrientationLock::Auto;
    bool winAnimRunning_ = false;  // back (or a tap) skips it to its end
};

}  // namespace rf
