// The table screen as built nodes: bars, board, bank and waste, controls, flying copies,
// toast and end text. Lays itself out for portrait and landscape on any screen shape: the
// bars keep to the safe area's edges and the board grows into the room between them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/board_layout.h"
#include "engine/engine.h"

namespace rf {

struct ControlButton {
    eng::Node* node = nullptr;
    eng::Button* button = nullptr;
    eng::Image* icon = nullptr;
    eng::Text* caption = nullptr;
    eng::CanvasGroup* look = nullptr;  // dims the control while a tap would do nothing
};

// Shows a control at half strength while `useful` says a tap would do nothing now.
class ControlLook final : public eng::Behaviour {
public:
    std::function<bool()> useful;
    void Update() override;
};

// A card object: a soft shadow under a picture that takes the touches.
eng::Node* MakeCardNode(eng::Node* parent, const std::string& name);

struct PlayGameView {
    static constexpr int kBankStackImages = 24;
    static constexpr int kEndAnimCards = 52;
    static constexpr float kHintParkX = 10000, kHintParkY = 10000;  // the ghost card's parking place

    eng::Node* PlayGame = nullptr;  // the screen
    eng::CanvasGroup* group = nullptr;
    eng::Node* background = nullptr;
    eng::Image* backgroundImage = nullptr;

    eng::Node* topBar = nullptr;
    eng::Text* LevelText = nullptr;
    eng::Text* MoveText = nullptr;
    eng::Text* TimeText = nullptr;

    eng::Node* tutorialShadow = nullptr;  // the lessons' shade goes here: over the bars, under the cards
    eng::Node* Board = nullptr;      // holds the layers of the board in play
    float boardScale = 1;

    eng::Node* bankArea = nullptr;
    eng::Node* bankSlot = nullptr;   // empty outline where the bank lies, seen once it is used up
    eng::Node* bankStack = nullptr;  // parent of bankCardBacks
    std::vector<eng::Image*> bankCardBacks;  // in stack order; the first is the next to hide
    eng::Node* cardLeftNode = nullptr;
    eng::Node* cardRightNode = nullptr;
    eng::Image* CardBack = nullptr;  // back over the bank card
    eng::Node* DrawBtn = nullptr;
    eng::Button* drawButton = nullptr;
    eng::Node* wasteSlot = nullptr;  // faint outline where the waste lies

    eng::Node* topBarInset = nullptr;     // the bar's colour behind a notch above it
    eng::Node* bottomBar = nullptr;
    eng::Node* bottomBarInset = nullptr;  // and under it, down to the screen's edge
    ControlButton btnRetry, btnHint, btnSetting, btnCustomize;
    ControlLook* undoLook = nullptr;  // the controller says when undo and hint would help
    ControlLook* hintLook = nullptr;
    eng::Node* countHint = nullptr;
    eng::Node* customizeAttention = nullptr;    // on the customise control: a new card back is waiting
    eng::Animator* customizeAnimator = nullptr; // "CustmizeAttenionView"
    eng::Node* handHint = nullptr;       // points at the bank when only a draw helps
    eng::CanvasGroup* handGroup = nullptr;
    eng::Animator* handAnimator = nullptr;  // "HandFocus"
    eng::Node* HintObject = nullptr;     // ghost card flying from a playable card to the waste
    eng::Image* hintObjectImage = nullptr;
    eng::Image* Hint1 = nullptr;         // highlight images, kept transparent
    eng::Image* Hint2 = nullptr;

    eng::Node* DropHolder = nullptr;
    std::vector<eng::Node*> DropList;  // pool of played-card copies
    eng::Node* Drop1 = nullptr;
    eng::Node* Drop2 = nullptr;
    eng::Node* TargetDrop = nullptr;
    eng::Node* Heart1 = nullptr;
    eng::Node* SplitTarget = nullptr;
    eng::Node* Center = nullptr;

    eng::Node* EndAnim = nullptr;  // win animation: one card image per value, "Card (v)"
    eng::Button* endAnimSkip = nullptr;  // a tap anywhere while it runs
    std::vector<eng::Node*> endAnimCards;

    eng::Node* Toast = nullptr;
    eng::CanvasGroup* toastGroup = nullptr;
    eng::Text* ToastText = nullptr;
    eng::Node* TextEnd = nullptr;
    eng::CanvasGroup* textEndGroup = nullptr;
    eng::Text* textEndTitle = nullptr;

    // Builds every node under `parent`.
    void Build(eng::Engine& engine, eng::Node* parent);
    float bottomInset = 0;  // canvas units taken by a banner along the bottom (portrait)
    // The player's hand: bank and waste stand on its side of the screen (and in landscape
    // the whole column of controls with them).
    bool leftHand = false;
    // A lesson board: its two-line words take the lane under the top bar, so the board
    // always leaves that lane free (however much of the board's size it costs).
    bool lessonLane = false;
    static constexpr float kLessonLane = 160;

    // Places everything for the canvas; the board keeps its card positions and only scales.
    void Layout(const eng::CanvasInfo& canvas, const BoardLayout* board);
    // The bank's depth as a few card edges under its top card; `backs` in stack order.
    static void LayoutBankStack(const std::vector<eng::Image*>& backs);
    // One more flying copy for the pool; like the others it lets touches through.
    eng::Node* MakeDrop(const std::string& name);

    // Scale of the bank and waste (the bank row's node) from the last Layout.
    float pileScale = 1;
    static constexpr float kMaxPileScale = 1.3f;
    // Most a board may grow: a ten-card lesson on a tablet would otherwise deal cards a
    // quarter of the screen wide.
    static constexpr float kMaxBoardScale = 2.0f;
    static constexpr float kPileSpacing = 84;  // bank and waste stand this far either side of their row's centre
    static constexpr float kTopBarPortrait = 110, kTopBarLandscape = 90, kBottomBarHeight = 190;
    // Where the board may lie, worked out by the last Layout (canvas units, lower-left corner
    // and size): below the top bar and above the bank row (portrait) or left of the piles.
    eng::Rect freeArea;
};

}  // namespace rf
