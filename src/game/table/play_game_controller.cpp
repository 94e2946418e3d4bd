/*
 * Runs the card table: it picks and deals a board, turns clicks into plays and draws, and shows
 * how the game ends. The rules live in `state` and the pictures in `view`; allCardListCustom ties
 * the two by index, with the board cards in layout order, then the bank pile, then the waste.
 * Entering the table settles level, controls and settings before board and card nodes, since each
 * step reads what the one before it wrote. A new game resets timers and pictures, deals values and
 * hands over to a coroutine that ends with the opening draw. A play or draw changes `state` first,
 * then saves or ends the game, and the tweens catch up afterwards.
 */
#include "game/table/play_game_controller.h"

#include <algorithm>

#include "engine/ads.h"
#include "engine/platform.h"
#include "game/core/ads_service.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/scene_manager.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/table/generator.h"
#include "game/table/play_game_view.h"
#include "game/table/rectange_anim.h"

namespace rf {
namespace {

// The board choice reads and writes its two keys through the game's store.
class StoreBoardPrefs final : public BoardPrefs {
public:
    explicit StoreBoardPrefs(eng::PrefsStore& s) : prefs_(s) {}
    int GetInt(const std::string& key, int def) const override { return prefs_.GetInt(key, def); }
    void SetInt(const std::string& key, int value) override { prefs_.SetInt(key, value); }

private:
    // Mutable because GetInt is const in BoardPrefs and has to go through this member.
    mutable Prefs prefs_;
};

}  // namespace

// `view` takes the raw pointer before `v` is moved into ownedView_. Members initialise in the
// order the class declares them, so `view` has to stay declared ahead of ownedView_, or it would
// read an emptied pointer. The random source returning 0 is a placeholder until Awake replaces the
// whole state.
PlayGameController::PlayGameController(GameContext& c, std::unique_ptr<PlayGameView> v)
    : ctx(c), view(v.get()), state([](int, int) { return 0; }), ownedView_(std::move(v)) {}

// Defined here, where PlayGameView is a complete type, as deleting it through the unique_ptr
// requires.
PlayGameController::~PlayGameController() = default;

// The view is built first because the controller is added to one of its nodes. `v` refers to the
// view object itself, so it stays valid after the owning pointer has moved into the controller.
// The first layout has no board yet, hence the null.
PlayGameController& PlayGameController::Build(GameContext& ctx, eng::Node* parent) {
    eng::Engine& engine = ctx.engine;
    auto view = std::make_unique<PlayGameView>();
    view->Build(engine, parent);
    PlayGameView& v = *view;
    auto& table = v.PlayGame->AddComponent<PlayGameController>(ctx, std::move(view));
    v.Layout(engine.Canvas(), nullptr);
    return table;
}

bool PlayGameController::IsArcade() const {
    return ctx.navigator.IsArcade();
}

// Without an ads service nothing happens and the reward is not given. The ad can finish after this
// controller is gone, so the callback asks `owner` before it runs `reward`, which may itself be
// empty.
void PlayGameController::ShowRewarded(std::function<void()> reward) {
    if (!ctx.ads) return;
    eng::Owner owner(this);
    ctx.ads->ShowRewarded(
        [owner, fn = std::move(reward)] {
            if (owner.Alive() && fn) fn();
        },
        nullptr, nullptr);
}

// Replaces the state as a whole, so anything put into it earlier is lost. The lambda keeps a
// reference to the platform, which must outlive the state.
void PlayGameController::Awake() {
    eng::Platform& platform = GetEngine().GetPlatform();
    state = TableState([&platform](int lo, int hi) { return platform.RandomInt(lo, hi); });
}

void PlayGameController::UpdateTutorialTime() {
    if (ctx.tutorial) ctx.tutorial->UpdateTime();
}

void PlayGameController::Start() {
    view->btnRetry.button->AddListener([this] { GetAdRewardUndo(); }, this);
    view->btnCustomize.button->AddListener(
        [this] {
            UpdateTutorialTime();
            PlaySound(ctx, "button");
            // The new backs are seen now: the marker goes, the popup opens over the table.
            ctx.prefs.isNewCardBacks(false);
            ShowCustomizeAttention();
            ctx.navigator.ShowScreen(Screen::Customize, true);
        },
        this);
    view->btnSetting.button->AddListener([this] { ButtonSettingClick(); }, this);
    view->btnHint.button->AddListener([this] { Hint(); }, this);
    view->drawButton->AddListener([this] { OnDrawClick(); }, this);

    // The win animation's cards know the table from now on; their value is in their name.
    auto& anim = view->EndAnim->AddComponent<RectangeAnim>(ctx);
    // These cards report back to the table through AnimEnd, and RectangeAnim gets them in the
    // order the view lists them.
    for (eng::Node* c : view->endAnimCards) {
        c->AddComponent<AnimEnd>().table = this;
        anim.cards.push_back(c);
    }
    anim.onFinished = [this] { OnWinAnimEnd(); };
    rectangeAnim = &anim;
    // The running win animation is the topmost thing back closes; a tap goes the same way.
    ctx.navigator.RegisterModal(
        {"WinAnimation", view->EndAnim, [this] { return winAnimRunning_; }, [this] { SkipWinAnim(); }}, this);
    view->endAnimSkip->AddListener([this] { ctx.navigator.OnButtonBackNativeClick(); }, this);
    ScreenOps ops;
    // Open means fully opaque: an alpha below 1 counts as closed.
    ops.isOpen = [this] { return view->group->Alpha() == 1.f; };
    ops.hide = [this] {
        HidePlayGame();
        if (ctx.audio) ctx.audio->Stop("game");  // however the table is left, its music goes with it
    };
    // The flag passed by the navigator is ignored; opening the table through it asks for a new
    // game.
    ops.show = [this](bool) { ShowPlayGame(false, true); };
    ctx.navigator.RegisterScreen(Screen::Table, std::move(ops), this);
    // Undo counts as useful when its button is enabled, the rules accept input and at least one
    // action is on record.
    view->undoLook->useful = [this] {
        return view->btnRetry.button->Interactable() && !state.Blocked() && !state.UndoRecords().empty();
    };
    view->hintLook->useful = [this] {
        return view->btnHint.button->Interactable() && !isAnimDraw && !isHinting && !isEndGame;
    };
    // The lambda reads `board` when the canvas changes, not now, so it lays out whichever board is
    // on the table then, or none.
    GetEngine().AddCanvasListener([this](const eng::CanvasInfo& c) { view->Layout(c, board); }, this);
    view->leftHand = ctx.prefs.GetInt(keys::ISLEFT) == 0;
    if (ctx.scene) ctx.scene->AddHandListener([this](bool left) { OnHandChanged(left); }, this);
    RegisterLessonControls();
    // A new back, face set or background is worn at once.
    ctx.looks.AddListener([this] { UpdateBackCards(); }, this);
    if (ctx.ads) {
        view->bottomInset = ctx.ads->BannerCreated() ? eng::SimulatedAdNetwork::kBannerHeight : 0;
        ctx.ads->AddBannerListener(
            [this](bool shown) {
                view->bottomInset = shown ? eng::SimulatedAdNetwork::kBannerHeight : 0;
                view->Layout(GetEngine().Canvas(), board);
            },
            this);
    }

    // LoadMapForLevels tests the same key itself, but its arguments would already have loaded the
    // config and the board library. Testing first spares that loading on later starts.
    StoreBoardPrefs prefs(GetEngine().Prefs());
    if (prefs.GetInt(std::string(keys::LOAD_MAP_FOR_LEVELS), 0) == 0)
        LoadMapForLevels(Config(), GroupSizes(Library()), prefs);
}

// ---------------------------------------------------------------- entering and dealing

void PlayGameController::SetPerLevelControls() {
    // Sets the controls and generation type for the level. Levels 0 and 1 are the lessons, on
    // hand-made boards 0 and 1; any other level is generated. It must run before
    // SetSettingGeneration, which relies on typeGenerationLevel being set.
    const int level = LevelIndex();
    Prefs& prefs = ctx.prefs;
    TutorialManager* tut = ctx.tutorial;
    const int modeSave = ModeSave();
    auto show = [](ControlButton& b, bool on) { b.node->SetActive(on); };
    view->lessonLane = (level == 0 || level == 1) && tut;
    if (level == 0 || level == 1) {
        // The index doubles as the board position: level 0 gives MANUAL with index 0, which is
        // what IsFirstLesson tests for, while level 1 gives MANUAL with index 1 and so keeps its
        // bank and draw button.
        generation_.indexGameBoard = level;
        generation_.typeGenerationLevel = TypeGenerationMode::MANUAL;
        prefs.SetInt(keys::Save(modeSave), 0);
        show(view->btnCustomize, false);
        show(view->btnRetry, false);
        show(view->btnHint, false);
        show(view->btnSetting, level == 1);
        prefs.SetInt(keys::LAST_GAME_BOARD, level);
        if (tut) {
            TutorialFor t = level == 0 ? TutorialFor::FIRST_LEVEL : TutorialFor::SECOND_LEVEL;
            // OnCardClick adds one to this count for each accepted play of the second lesson, so a
            // restart has to begin again from 0.
            if (level == 1) tut->CountCard(0);
            // State 0 marks the lesson as not done; HideTutorial looks for it when the game ends.
            // It is written before the lesson is shown.
            tut->SaveStateTutorial(t, 0);
            tut->ShowTutorial(t);
        }
    } else {
        generation_.typeGenerationLevel = TypeGenerationMode::RANDOM;
        show(view->btnCustomize, true);
        show(view->btnRetry, true);
        show(view->btnSetting, true);
        // The no-action lesson reveals the hint; shown once, even if not closed before a
        // restart, the hint stays in its place.
        show(view->btnHint, tut && (tut->LoadStateTutorial(TutorialFor::EVENT_NO_ACTION) == 1 ||
                                    tut->LoadStageTutorial(TutorialFor::EVENT_NO_ACTION) >= 1));
    }
    view->Layout(GetEngine().Canvas(), board);  // the controls shown take their places
}

// Enters the table. The level is fixed first, then controls, settings, board and card nodes follow
// in that order: the settings need the generation type, the board choice needs the settings, and
// the nodes need the board. A game starts only when isSetting is false and isNewGame is true;
// otherwise the table is prepared without a deal.
void PlayGameController::ShowPlayGame(bool isSetting, bool isNewGame) {
    levelInPlay_ = LevelToPlay();
    if (IsArcade()) ctx.progress.SetCurrentLevel(levelInPlay_);  // "last_level_play"
    view->btnRetry.button->SetInteractable(false);
    TutorialManager* tut = ctx.tutorial;
    view->countHint->SetActive(tut && tut->LoadStateTutorial(TutorialFor::EVENT_NO_ACTION) == 0);
    if (ctx.audio) {
        ctx.audio->Stop("game");  // one music loop, however often the table is entered
        ctx.audio->Play("game", true, 0);
    }

    InteractableAllGameButton(true);
    if (tut) tut->isPlayGameBoard = true;
    state.ResetFirstDraw();
    view->leftHand = ctx.prefs.GetInt(keys::ISLEFT) == 0;
    // The hand was just read from the preferences and the layout below uses it, so a slide still
    // waiting has nothing left to show.
    handSlidePending_ = false;

    SetPerLevelControls();
    SetSettingGeneration();

    view->PlayGame->SetPosition({0, 0});
    view->group->Show(true);
    isShow = true;

    UpdateBackCards();
    ShowCustomizeAttention();
    for (auto* img : view->bankCardBacks) img->GetNode().SetActive(true);

    ChooseGameBoard();
    FillListCard();

    // The first lesson has no bank stack and no draw button on view. OnInitNewCardValue and
    // FillBankCard make the same test and have to agree with this one.
    const bool lesson = IsFirstLesson();
    view->bankStack->SetActive(!lesson);
    view->DrawBtn->SetActive(!lesson);

    HideAllDrop();
    LoadLevelText();
    if (!isSetting && isNewGame) StartGame();
}

// Clearing isShow has effects elsewhere: a pending end popup is dropped, a change of hand is
// applied without a slide, and LoadLevelText shows the level that would be dealt next.
void PlayGameController::HidePlayGame() {
    view->group->Show(false);
    isShow = false;
    // A lesson of this board does not follow the player off it; it is not done either.
    if (ctx.tutorial) ctx.tutorial->PutAwayBoardTutorials();
}

// ---------------------------------------------------------------- settings and the hand

void PlayGameController::ButtonSettingClick() {
    UpdateTutorialTime();
    PlaySound(ctx, "button");
    ctx.navigator.ShowScreen(Screen::Settings, false);
}

// Puts the table away before the settings open, whereas ButtonSettingClick leaves it shown beneath
// them.
void PlayGameController::OnSettingClick() {
    PlaySound(ctx, "button");
    HidePlayGame();
    ctx.navigator.ShowScreen(Screen::Settings, true);
}

// Applies a change of hand. leftHand keeps the old side until the slide, so equality alone does
// not mean there is nothing to do: if the player switches to the other side and back while
// Settings is open, the second call must still overwrite pendingLeftHand_. The slide then finds
// each node where it already is.
void PlayGameController::OnHandChanged(bool left) {
    if (view->leftHand == left && !handSlidePending_) return;
    // The player sees the piles go over: now when the table is in view, else as soon as it is.
    if (!isShow) {
        view->leftHand = left;
        view->Layout(GetEngine().Canvas(), board);
        handSlidePending_ = false;
        return;
    }
    handSlidePending_ = true;
    pendingLeftHand_ = left;
    // With Settings open the slide would be hidden, so it stays pending and Update starts it once
    // that screen has closed.
    if (!ctx.navigator.IsOpen(Screen::Settings)) SlideToHand();
}

// Records where the three nodes stand, lets Layout put them in their final places, then sets each
// one back and tweens it across. The targets thus come from Layout itself and are not worked out a
// second time here.
void PlayGameController::SlideToHand() {
    handSlidePending_ = false;
    eng::Node* moving[] = {view->bankArea, view->bottomBar, view->Board};
    eng::Vec2 from[3];
    for (int i = 0; i < 3; ++i) from[i] = moving[i]->Position();
    view->leftHand = pendingLeftHand_;
    view->Layout(GetEngine().Canvas(), board);
    for (int i = 0; i < 3; ++i) {
        // The portrait bar keeps its anchor and its place; only what moves slides.
        if (moving[i]->GetAnchor()) continue;
        const eng::Vec2 to = moving[i]->Position();
        // A node that Layout left in place needs no tween.
        if (to == from[i]) continue;
        moving[i]->SetPosition(from[i]);
        GetEngine().Tweens().Move(*moving[i], to, kHandSlideSeconds).Ease(eng::Ease::InOutQuad);
    }
}

// Polls for the moment a pending slide can be seen: the table is shown and Settings is closed.
// SlideToHand clears the flag first, so it runs once per change.
void PlayGameController::Update() {
    if (handSlidePending_ && isShow && !ctx.navigator.IsOpen(Screen::Settings)) SlideToHand();
}

void PlayGameController::RegisterLessonControls() {
    TutorialManager* tut = ctx.tutorial;
    if (!tut) return;
    // The event lessons may point at a control this level hides: shown, it takes its place.
    auto reveal = [this](ControlButton& b) {
        // Captures the view's own button by reference, so the callback must be given a button that
        // lives as long as the view.
        return [this, &b] {
            if (b.node->ActiveSelf()) return;
            b.node->SetActive(true);
            view->Layout(GetEngine().Canvas(), board);
        };
    };
    tut->SetTarget(TutorialTarget::BankButton, view->bankArea, {}, this);
    tut->SetTarget(TutorialTarget::UndoButton, view->btnRetry.node, reveal(view->btnRetry), this);
    tut->SetTarget(TutorialTarget::HintButton, view->btnHint.node, reveal(view->btnHint), this);
    tut->SetShadowLayer(view->tutorialShadow);
}

// Loaded on first use and kept, since `board` points into this library; reloading it would leave
// that pointer dangling. Load errors are logged and whatever did load is used.
const BoardLibrary& PlayGameController::Library() {
    if (!library_) {
        BoardLibraryLoad load = LoadBoardLibrary(GetEngine().GetPlatform().AssetsDir());
        for (const auto& e : load.errors) GetEngine().Log(e);
        library_ = std::move(load.library);
    }
    return *library_;
}

// Loaded once on first use like the library; errors are logged and the config is used as loaded.
const ConfigGameBoard& PlayGameController::Config() {
    if (!config_) {
        ConfigLoad load = LoadConfigGameBoard(GetEngine().GetPlatform().AssetsDir());
        for (const auto& e : load.errors) GetEngine().Log(e);
        config_ = std::move(load.config);
    }
    return *config_;
}

// The rf:: is needed: inside the class the bare name means this member, not the free function. A
// level without a table entry leaves generation_ as the last deal had it.
void PlayGameController::SetSettingGeneration() {
    rf::SetSettingGeneration(generation_, LevelIndex(), Config());
}

// Also writes the chosen position into generation_.indexGameBoard. When no board loaded, `board`
// becomes null; FillListCard then leaves the card list empty and NewGame returns at once.
void PlayGameController::ChooseGameBoard() {
    StoreBoardPrefs prefs(GetEngine().Prefs());
    eng::Platform& platform = GetEngine().GetPlatform();
    RandomInt random = [&platform](int lo, int hi) { return platform.RandomInt(lo, hi); };
    const BoardLayout* chosen = rf::ChooseGameBoard(generation_, LevelIndex(), Library(), prefs, random);
    if (!chosen) GetEngine().Log("no board for level " + std::to_string(LevelIndex()));
    board = chosen;
}

// Builds one node per layout card and appends the two piles. A card's place in this list is its
// listIndex and also its index in `state`, so the order must match rf::FillListCard: board cards,
// bank, waste. With 28 board cards the bank is 28 and the waste 29.
void PlayGameController::FillListCard() {
    // The layers of the previous board go; the new board's cards are built from its layout.
    for (size_t i = view->Board->ChildCount(); i-- > 0;) GetEngine().Destroy(view->Board->Child(i));
    // Cleared before the null check, so the list holds no pointers to destroyed cards even when
    // there is no new board.
    allCardListCustom.clear();
    if (!board) return;

    std::vector<eng::Node*> layers;
    for (int l = 0; l < board->layerCount; ++l) layers.push_back(view->Board->CreateChild("Layer" + std::to_string(l)));
    for (size_t i = 0; i < board->cards.size(); ++i) {
        const BoardCardLayout& c = board->cards[i];
        // A layer outside the board's range goes to the nearest one: with 3 layers, layer 5 lands
        // in layer 2 and layer -1 in layer 0. A board with cards needs a layerCount of at least 1,
        // as std::clamp requires its bounds in order.
        eng::Node* node = MakeCardNode(layers[size_t(std::clamp(c.layer, 0, board->layerCount - 1))],
                                       "Card" + std::to_string(i));
        node->SetPosition({c.x, c.y});
        node->SetRotation(c.rotation);
        auto& cc = node->AddComponent<CardController>();
        cc.table = this;
        cc.listIndex = int(i);
        cc.CardBg = node->Find("Face")->GetComponent<eng::Image>();
        cc.shadow = node->Find("Shadow")->GetComponent<eng::Image>();
        cc.rotateMemmory = c.rotation;
        allCardListCustom.push_back(&cc);
    }
    for (eng::Node* pile : {view->cardLeftNode, view->cardRightNode}) {
        auto* cc = pile->GetComponent<CardController>();
        // The piles belong to the view and outlast a board, so their component is added once and
        // just reused; their listIndex is renewed below because it depends on the number of board
        // cards.
        if (!cc) {
            cc = &pile->AddComponent<CardController>();
            cc->table = this;
            cc->CardBg = pile->Find("Face")->GetComponent<eng::Image>();
            cc->shadow = pile->Find("Shadow")->GetComponent<eng::Image>();
        }
        cc->listIndex = int(allCardListCustom.size());
        allCardListCustom.push_back(cc);
    }
    CardLeft = allCardListCustom[allCardListCustom.size() - 2];
    CardRight = allCardListCustom.back();
    // Hands the rules a list in the same order as allCardListCustom, together with the settings
    // and the scripted draws of this board.
    state.SetBoard(rf::FillListCard(*board), generation_, board->scriptedDraw);
    view->Layout(GetEngine().Canvas(), board);
}

// A negative stored level counts as 0. Outside arcade DailyBoardLevel swaps the lessons for level
// index 2, so stored levels 0 and 1 both give 2.
int PlayGameController::LevelToPlay() const {
    const int level = std::max(0, ctx.progress.CurrentLevel());
    return IsArcade() ? level : DailyBoardLevel(level);
}

// Chosen anew for each deal, so a daily source does not stay in the state when an arcade game
// follows. A daily game without a source, or without a board, uses the platform's random numbers.
void PlayGameController::UseDealSource() {
    if (!IsArcade() && daily.dealSource && board) {
        state.SetRandom(daily.dealSource(*board, state.Settings()));
        return;
    }
    eng::Platform& platform = GetEngine().GetPlatform();
    state.SetRandom([&platform](int lo, int hi) { return platform.RandomInt(lo, hi); });
}

// The random source has to be in place before state.NewGame, which deals from it. The pictures
// follow the dealt values: board cards face up, the bank pile if it has cards, and the waste
// hidden until the opening draw.
void PlayGameController::OnInitNewCardValue() {
    UseDealSource();
    state.NewGame();
    // Written as i + 2 < size, not i < size - 2, because the size is unsigned and would wrap
    // around for a list shorter than two. The last two entries are the piles.
    for (size_t i = 0; i + 2 < allCardListCustom.size(); ++i) {
        CardController* c = allCardListCustom[i];
        c->SetVisible(true);
        c->ShowFace();
    }
    if (!IsFirstLesson() && !state.Bank().empty()) CardLeft->ShowFace();
    FillBankCardBacks(0.05f);
    CardRight->SetVisible(false);
}

// Starts a game on the board already laid out; the layout is not chosen again, only the values
// are. What still runs from the previous game is stopped first, then flags and pictures are reset,
// then the values are dealt and the deal animation begins.
void PlayGameController::NewGame(bool isRetr) {
    // The list holds at least the two piles once a board is set, so a shorter one means there is
    // no board.
    if (allCardListCustom.size() < 2) return;
    if (isRetr) {
        // Playing a won level again makes it the level to play again.
        if (IsArcade()) ctx.progress.SetCurrentLevel(levelInPlay_);
        view->btnRetry.button->SetInteractable(false);
        InteractableAllGameButton(true);
        if (ctx.tutorial) ctx.tutorial->isPlayGameBoard = true;
        SetPerLevelControls();
        SetSettingGeneration();
        // The retry has just refreshed generation_, but the state got its settings in
        // FillListCard, which does not run here.
        state.SetSettings(generation_);
    }
    // Must come before OnInitNewCardValue, which starts the bank fill routine; stopped later, the
    // new bank would stay without its backs.
    StopAllRoutines();
    // Without this a win or loss waiting for its card to land would pop up over the new game.
    if (endCall_) CancelInvoke(endCall_);
    endCall_ = 0;
    GetEngine().Tweens().Cancel(*view->PlayGame);
    for (CardController* c : allCardListCustom) GetEngine().Tweens().Cancel(c->GetNode());

    if (LosePopUp) LosePopUp->Hide();
    HideWinAnimation();
    isShowWin = isShowLose = winRecorded_ = false;
    IsSave(false);
    isEndGame = false;
    HideToast();
    StopTimeCount();
    view->textEndGroup->Show(false);

    PlaySound(ctx, "button");
    if (ShowAds && ctx.scene) ctx.scene->ShowIntertitialBanner();
    if (ctx.winPopup) ctx.winPopup->HidePopup();

    HideAllDrop();
    OnInitNewCardValue();  // values, bank, counters, waste hidden; the undo records go
    ShowMove(0);
    ShowTime(0);
    OnCancelAllHinting();
    HideDrop();
    CardRight->RemoveCard();

    CardLeft->GetNode().SetScale(1);
    if (IsArcade()) CurrentLevel = LevelIndex() + 1;

    // Cards and bank back stay invisible until StartSharkle stacks them at the split point.
    view->CardBack->SetAlpha(0);
    for (CardController* c : allCardListCustom) c->GetNode().SetScale(0);

    // Blocks hint and draw during the deal; StartSharkle lifts both when it ends.
    isAnimDraw = true;
    view->drawButton->SetInteractable(false);
    dealRoutine_ = StartRoutine(StartSharkle());
    LoadLevelText();
}

// Animates the deal: the cards appear stacked face down at the split point, then leave it one by
// one. The waits add up to 1.5 s plus 0.1 s per board card, so 28 cards take 4.3 s before the draw
// button works.
eng::Routine PlayGameController::StartSharkle() {
    co_await eng::WaitSeconds(0.6);
    if (ctx.audio) ctx.audio->Play("exam", false, 1.0f);
    view->CardBack->SetAlpha(0);
    const eng::Vec2 split = view->SplitTarget->WorldPosition();
    for (CardController* c : allCardListCustom) {
        c->ShowBack();
        c->GetNode().SetScale(1);
        c->SetDefault();
        c->GetNode().SetWorldPosition(split);
    }
    co_await eng::WaitSeconds(0.1);
    // Goes from the last board card to the first; the two piles follow separately. Whether a card
    // lies open is asked as it is dealt and passed to ShackleCard.
    const int n = state.BoardCount();
    for (int i = n - 1; i >= 0; --i) {
        CardController* c = allCardListCustom[size_t(i)];
        c->ShowBack();
        co_await eng::WaitSeconds(0.1);
        c->ShackleCard(c->CheckCardClick());
    }
    co_await eng::WaitSeconds(0.1);
    CardLeft->ShackleCard(false);
    co_await eng::WaitSeconds(0.1);
    CardRight->ShackleCard(false);
    view->CardBack->SetAlpha(1);
    // The opening draw goes through the same path as a click and gives the waste its first card.
    // Calling it directly works although the draw button is still disabled; the wait after it lets
    // that card land.
    OnDrawClick();
    co_await eng::WaitSeconds(0.6);
    if (ctx.tutorial) ctx.tutorial->timeToHint = 5;
    isAnimDraw = false;
    view->drawButton->SetInteractable(true);
    UpdateTutorialTime();  // the idle time counts from when the board can be played
}

// ---------------------------------------------------------------- plays and draws

void PlayGameController::OnCardClick(CardController& card) {
    // The rules decide the play, and the picture follows their answer. A refused card shakes and
    // the method ends there, with no save, no end test and no change to the move display.
    PlayResult res = state.OnCardClick(card.listIndex);
    if (res.clockStarted) StartTimeCount();
    OnCancelAllHinting();
    if (!res.accepted) {
        card.CardShackle();
        PlaySound(ctx, "exam");
        return;
    }
    // Rules first: the end of the game is known, and the game stored, before a picture moves.
    // The win or the loss shows when the played card has landed.
    AfterAction(state.EndTest(), timeDrop);
    view->btnRetry.button->SetInteractable(true);
    // Comes after undo has been enabled, because it switches that button off again with the others
    // once the board is cleared.
    if (res.wasLastCard) InteractableAllGameButton(false);
    PlaySound(ctx, "whoosh");
    if (LevelIndex() == 1 && ctx.tutorial) ctx.tutorial->CountCard(ctx.tutorial->CountCard() + 1);
    // Has to precede RemoveCard: the flying copy takes its face, place and scale from the card.
    ShowAnimDrop(card);
    card.RemoveCard();
    // Removing this card may have uncovered others, so the board cards get the chance to turn.
    CheckAllFaceUp(true);
    PlaySound(ctx, "success");
    ShowMove(state.MoveCount());
    GetNextCardPositionForTutorial();
}

// The single place where an action is saved or ends the game. An unfinished game is stored. A
// finished one is recorded or its save cleared at once, while the popup waits showAfter seconds,
// or comes immediately when that is 0 or less.
void PlayGameController::AfterAction(GameOutcome end, float showAfter) {
    if (end == GameOutcome::Playing) {
        SaveAllGame();  // the one save of this action
        return;
    }
    // No idle lesson may come up between the ending action and its popup: it would stay over
    // the popup and dim the next deal.
    if (ctx.tutorial) ctx.tutorial->isPlayGameBoard = false;
    if (end == GameOutcome::Won)
        RecordWin();
    else
        IsSave(false);  // a lost game is never resumed
    // Keeps at most one popup pending.
    if (endCall_) CancelInvoke(endCall_);
    endCall_ = 0;
    if (showAfter <= 0) {
        ShowEnd(end);
        return;
    }
    endCall_ = Invoke(
        [this, end] {
            // Zero means no call is pending, so NewGame will not try to cancel one that has
            // already run.
            endCall_ = 0;
            if (isShow) ShowEnd(end);  // a table left meanwhile keeps the result, not the popup
        },
        showAfter);
}

void PlayGameController::ShowEnd(GameOutcome end) {
    HideTutorial();
    if (end == GameOutcome::Won)
        ShowWin();
    else
        ShowLose();
}

// Does nothing for false. The loop leaves out the two piles at the end of the list.
void PlayGameController::CheckAllFaceUp(bool isUp) {
    if (!isUp) return;
    for (size_t i = 0; i + 2 < allCardListCustom.size(); ++i) allCardListCustom[i]->FaceUp();
}

void PlayGameController::OnDrawClick() {
    // A blocked table ignores the click before anything changes; the deal's own opening draw
    // passes through this test too.
    if (state.Blocked()) return;
    DrawResult res = state.OnDrawClick();
    if (res.kind == DrawKind::Ignored) return;
    if (res.clockStarted) StartTimeCount();
    // Rules first, as for a play: an empty bank loses at once, a draw that emptied the bank
    // with nothing left to play shows its loss when the drawn card has landed.
    if (res.kind != DrawKind::EmptyBankLoss)
        AfterAction(res.lost ? GameOutcome::Lost : GameOutcome::Playing, TIME_DRAW);
    PlaySound(ctx, "card_flip");
    // The opening draw cannot be undone, so undo stays disabled until the player draws or plays.
    view->btnRetry.button->SetInteractable(!res.firstDraw);
    TutorialManager* tut = ctx.tutorial;
    if (!res.firstDraw && tut && tut->GetStageTutorial(TutorialFor::SECOND_LEVEL) == 2)
        tut->ShowTutorial(TutorialFor::SECOND_LEVEL);
    OnCancelAllHinting();
    // No card was drawn, so the method must end here: the steps below retire a bank back and
    // animate the top of the waste.
    if (res.kind == DrawKind::EmptyBankLoss) {
        AfterAction(GameOutcome::Lost, 0);
        return;
    }
    if (res.skippedPlay && tut) tut->ShowTutorial(TutorialFor::EVENT_SKIP);
    if (!res.error.empty()) GetEngine().Log(res.error);
    HideBankBackImage();
    ShowMove(state.MoveCount());
    AnimDraw(true);
}

// Computes a bank position with the platform's random numbers and takes nothing out of the bank. A
// missing scripted card is logged and yields position 0.
int PlayGameController::GetIndexSelectCardBank() {
    eng::Platform& platform = GetEngine().GetPlatform();
    RandomInt random = [&platform](int lo, int hi) { return platform.RandomInt(lo, hi); };
    std::string error;
    int i = rf::GetIndexSelectCardBank(state.Cards(), state.Bank(), state.Settings(),
                                       state.ScriptedDrawValue(), random, &error);
    if (!error.empty()) GetEngine().Log(error);
    return i;
}

// Shows a draw the rules have already made. The drawn value is therefore the last one in the
// waste, which must not be empty, while CardLeft already stands for the bank's next card. Drop1
// carries the drawn face from bank to waste.
void PlayGameController::AnimDraw(bool isDraw) {
    if (!isDraw) return;
    auto& tw = GetEngine().Tweens();
    eng::Node* drop = view->Drop1;
    const int v = state.Waste().back();
    CardLeft->ShowFace();
    drop->GetComponent<eng::Image>()->SetSprite(FaceSprite(v));
    drop->SetSize(CardLeft->GetNode().Size() * view->pileScale);  // the bank row may be scaled
    drop->SetScale(1);
    drop->SetRotation(0);
    drop->SetWorldPosition(CardLeft->GetNode().WorldPosition());
    drop->SetAsLastSibling();
    // The next bank card widens from nothing while the drawn one flies off.
    CardLeft->GetNode().SetScale({0, 1});
    tw.ScaleX(CardLeft->GetNode(), 1, TIME_DRAW);
    tw.MoveWorld(*drop, CardRight->GetNode().WorldPosition(), TIME_DRAW)
        .Ease(eng::Ease::OutQuad)
        .OnComplete([this] {
            // The picture catches up with the draw; the rules, the end test and the save were
            // done when it was pressed.
            const DrawFinish fin = state.OnDrawFinished();
            HideDrop();
            // A negative wasteValue means there is no waste card to show.
            if (!state.CardLeft().IsRemoved && fin.wasteValue >= 0) {
                CardRight->SetVisible(true);
                CardRight->ShowFace();
                GetNextCardPositionForTutorial();
            }
            if (!state.Bank().empty()) {
                view->CardBack->SetAlpha(1);
            } else {
                view->CardBack->SetAlpha(0);
                CardLeft->SetVisible(false);  // an empty slot, not a copy of the waste card
            }
            CardRight->SetVisible(true);
        });
}

void PlayGameController::CheckFindNeedCard() {
    if (!state.CheckFindNeedCard()) ShowLose();
}

// Sets the four control buttons and the draw button together and remembers the choice in
// controlsEnabled_. Callers that want one of them in another state must set it afterwards.
void PlayGameController::InteractableAllGameButton(bool on) {
    controlsEnabled_ = on;
    for (ControlButton* b : {&view->btnCustomize, &view->btnSetting, &view->btnHint, &view->btnRetry})
        b->button->SetInteractable(on);
    view->drawButton->SetInteractable(on);
    UpdateTutorialTime();
}

// ---------------------------------------------------------------- end of game

void PlayGameController::HideTutorial() {
    // Closes the lesson of level 0 or 1 when the game ends, provided its state is still 0, that
    // is, not done.
    TutorialManager* tut = ctx.tutorial;
    if (!tut) return;
    const int level = LevelIndex();
    if (level == 0 && tut->LoadStateTutorial(TutorialFor::FIRST_LEVEL) == 0) tut->HideTutorial(TutorialFor::FIRST_LEVEL);
    if (level == 1 && tut->LoadStateTutorial(TutorialFor::SECOND_LEVEL) == 0)
        tut->HideTutorial(TutorialFor::SECOND_LEVEL);
}

// ---------------------------------------------------------------- clock and texts

void PlayGameController::MoveCount(int n) {
    // Changes both the rules' count and the label; ShowMove alone would leave the state as it was.
    state.SetMoveCount(n);
    ShowMove(n);
}

void PlayGameController::Time(int t) {
    state.SetTime(t);
    ShowTime(t);
}

void PlayGameController::ShowMove(int n) { view->MoveText->SetValue(std::to_string(n)); }
void PlayGameController::ShowTime(int t) { view->TimeText->SetValue(FormatClock(t)); }

// Stops a running clock first, since two repeating calls would count double. The first tick comes
// at once and the next after 1 s, then one every second.
void PlayGameController::StartTimeCount() {
    StopTimeCount();
    state.SetClockRunning(true);
    AddTime();
    clockId_ = InvokeRepeating([this] { AddTime(); }, 1.0, 1.0);
}

void PlayGameController::AddTime() {
    state.AddTime();
    ShowTime(state.Time());
}

// An id of 0 means no clock call is running, so stopping twice does no harm. The time counted so
// far is kept.
void PlayGameController::StopTimeCount() {
    if (clockId_) CancelInvoke(clockId_);
    clockId_ = 0;
}

void PlayGameController::LoadLevelText() {
    // A table not in play shows the level it would deal.
    if (!isShow) levelInPlay_ = LevelToPlay();
    // The index counts from 0 and the label from 1: index 0 reads "Level 1". A daily game shows no
    // number.
    const int level = LevelIndex();
    if (IsArcade()) {
        view->LevelText->SetValue("Level " + std::to_string(level + 1));
    } else {
        view->LevelText->SetValue("Daily");
    }
}

std::string PlayGameController::FaceSprite(int value) const {
    return ctx.looks.FaceSprite(value);
}

std::string PlayGameController::BackSprite() const {
    return ctx.looks.BackSprite();
}

// Repaints bank, board cards and background with the current looks. It can run before the first
// board exists, hence the test of CardRight.
void PlayGameController::UpdateBackCards() {
    const std::string back = BackSprite();
    view->CardBack->SetSprite(back);
    for (auto* img : view->bankCardBacks) img->SetSprite(back);
    // Covered cards wear the back; open ones (and the waste) the face set, so a new set
    // shows on the cards in play too.
    for (size_t i = 0; i + 2 < allCardListCustom.size(); ++i) {
        CardController* c = allCardListCustom[i];
        if (c->IsRemoved()) continue;
        // An open card that still shows its back, as during the deal, matches neither branch and
        // is left alone, so a change of looks does not reveal it early.
        if (!c->CheckCardClick()) c->ShowBack();
        else if (!c->ShowsBack()) c->ShowFace();
    }
    if (CardRight && !state.Waste().empty()) CardRight->ShowFace();
    view->backgroundImage->SetSprite(ctx.looks.BackgroundSprite());
}

void PlayGameController::ShowCustomizeAttention() {
    const bool isNew = ctx.prefs.isNewCardBacks();
    view->customizeAttention->SetActive(isNew);
    if (isNew) view->customizeAnimator->Play("CustmizeAttenionView");
    else view->customizeAnimator->Stop();
}

// ---------------------------------------------------------------- animations

void PlayGameController::HideAllDrop() {
    // Ends the flights under way and rebuilds the pool from the holder's children, so copies
    // caught in flight, which were not in DropList, return to it. Drop1 and Drop2 are left out
    // because they are not part of the pool. Idle copies are parked far off the board at scale 0.
    for (eng::Node* d : view->DropList) GetEngine().Tweens().Cancel(*d);
    view->DropList.clear();
    for (size_t i = 0; i < view->DropHolder->ChildCount(); ++i) {
        eng::Node* d = view->DropHolder->Child(i);
        if (d == view->Drop1 || d == view->Drop2) continue;
        GetEngine().Tweens().Cancel(*d);
        d->SetScale(0);
        d->SetRotation(0);
        d->SetPosition({0, -10000});
        view->DropList.push_back(d);
    }
}

void PlayGameController::HideDrop() {
    for (eng::Node* d : {view->Drop1, view->Drop2}) {
        d->SetScale(0);
        d->SetRotation(0);
    }
}

// Flies a copy of the played card to the waste in two halves: a curved path up and over, then a
// straight move. Together they last timeDrop, the delay OnCardClick gives AfterAction, so the end
// popup waits for the landing.
void PlayGameController::ShowAnimDrop(CardController& card) {
    if (view->DropList.empty()) {
        // More plays in flight than copies: the pool grows rather than dropping a flight.
        view->MakeDrop("Drop" + std::to_string(view->DropHolder->ChildCount() + 1));
    }
    eng::Node* copy = view->DropList.front();
    view->DropList.erase(view->DropList.begin());
    copy->SetAsLastSibling();
    const eng::Vec2 start = card.GetNode().WorldPosition();
    const eng::Vec2 ws = card.GetNode().WorldScale();
    copy->GetComponent<eng::Image>()->SetSprite(FaceSprite(card.RealIndex()));
    // The copy is drawn at scale 1, so the card's world scale goes into its size. World positions
    // are used below as the copy's own, which requires its parent to coincide with world space.
    copy->SetSize({kCardWidth * ws.x, kCardHeight * ws.y});
    copy->SetScale(1);
    copy->SetRotation(0);
    copy->SetPosition(start);

    auto& tw = GetEngine().Tweens();
    tw.Rotate(*copy, 180, 0.125f).Loops(8);  // a spin only: the end was tested at the play
    const eng::Vec2 h = view->Heart1->WorldPosition();
    const eng::Vec2 target = view->TargetDrop->WorldPosition();
    // Uses only the x of Heart1; heights are measured from the card. With start (300, 200), Heart1
    // at x 600 and a jump of J, the points are (300, 200), (300, 200 + J), (600, 200 + J) and
    // (600, 200). The second x is a third of the sum, (300 + 600) / 3.
    std::vector<eng::Vec2> path = {start,
                                   {(start.x + h.x) / 3, start.y + jumpHeight},
                                   {h.x, start.y + jumpHeight},
                                   {h.x, start.y}};
    // Scales the copy to the waste card's width on arrival: a waste 120 wide and a copy 100 wide
    // give 1.2. The lower bound of 1 prevents a division by zero.
    const float grow = CardRight->GetNode().WorldScale().x * kCardWidth / std::max(1.0f, copy->Size().x);
    tw.Scale(*copy, {grow, grow}, timeDrop);
    // The callbacks hold a handle, not the pointer, and look the node up again, because it may be
    // destroyed during the flight.
    eng::NodeHandle ch = copy->Handle();
    tw.Path(*copy, path, timeDrop * 0.5f).Ease(eng::Ease::OutQuad).OnComplete([this, ch, target] {
        if (eng::Node* c = ch.Get())
            GetEngine().Tweens().Move(*c, target, timeDrop * 0.5f).OnComplete([this, ch] {
                if (eng::Node* c2 = ch.Get()) OnDropArrived(c2);
            });
    });
}

// Returns the copy to the end of the pool, while ShowAnimDrop takes from the front. The waste is
// drawn from the state, not from this copy, so with two cards in flight the first landing already
// shows the later card.
void PlayGameController::OnDropArrived(eng::Node* copy) {
    copy->SetAsFirstSibling();
    copy->SetScale(0);
    copy->SetRotation(0);
    view->DropList.push_back(copy);
    // The waste's picture shows what the rules already hold.
    if (!state.Waste().empty()) {
        CardRight->SetVisible(true);
        CardRight->ShowFace();
    }
}

// Hides the backs and deals them in again for a new game. It shares bankRoutine_ with
// FillBankCard, so a fill still running is stopped and the two do not overlap.
void PlayGameController::FillBankCardBacks(float delay) {
    if (bankRoutine_) StopRoutine(bankRoutine_);
    bankRoutine_ = StartRoutine(FillBankRoutine(delay, true));
}

// Brings in just the backs that are missing and leaves the visible ones alone. The first lesson
// shows no bank, so it is skipped.
void PlayGameController::FillBankCard(float delay) {
    if (IsFirstLesson()) return;
    if (bankRoutine_) StopRoutine(bankRoutine_);
    bankRoutine_ = StartRoutine(FillBankRoutine(delay, false));
}

eng::Routine PlayGameController::FillBankRoutine(float delay, bool hideFirst) {
    auto& backs = view->bankCardBacks;
    if (hideFirst)
        for (auto* img : backs) img->GetNode().SetActive(false);
    LayoutBankStack();
    // Shows as many backs as the smaller of bank size and number of images: 23 cards and 10 images
    // show 10. The bank size is read again on each pass, so a draw made during the waits shortens
    // the fill.
    for (size_t i = 0; i < state.Bank().size() && i < backs.size(); ++i) {
        if (hideFirst || !backs[i]->GetNode().ActiveSelf()) {
            co_await eng::WaitSeconds(delay);
            backs[i]->GetNode().SetActive(true);
        }
    }
}

// Takes the front back away after a draw and moves it to the end for reuse: A, B, C becomes B, C,
// A with A hidden. The stack is then laid out again for the new order.
void PlayGameController::HideBankBackImage() {
    auto& backs = view->bankCardBacks;
    if (backs.empty()) return;
    eng::Image* first = backs.front();
    first->GetNode().SetActive(false);
    backs.erase(backs.begin());
    backs.push_back(first);
    LayoutBankStack();
}

void PlayGameController::LayoutBankStack() {
    PlayGameView::LayoutBankStack(view->bankCardBacks);
}

// Points the lesson's hand at the first playable card on levels 0 and 1. When there is none the
// index is negative and an empty handle clears the previous target. The hint delay drops to 2,
// from the 5 set at the end of the deal.
void PlayGameController::GetNextCardPositionForTutorial() {
    const int level = LevelIndex();
    TutorialManager* tut = ctx.tutorial;
    if ((level != 0 && level != 1) || !tut) return;
    const int i = state.FirstPlayableCard();
    tut->nextPositionHandler = i >= 0 ? allCardListCustom[size_t(i)]->GetNode().Handle() : eng::NodeHandle{};
    tut->timeToHint = 2;
}

}  // namespace rf
