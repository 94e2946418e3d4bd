#include "game/table/play_game_view.h"

#include <algorithm>
#include <string>

#include "game/core/menu_widgets.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;

using ui::AddImage;
using ui::AddText;
using ui::kDarkText;
using ui::kWhite;
using ui::MakeNode;

// The bars' colour, for the strips that carry them past the safe area to the screen's edge.
constexpr Color kBarColour = Color::Rgb(0x0B2A1C, 0.86f);
// Room kept under the top bar for the hint toast, so it never covers a card.
constexpr float kToastLane = 104;

ControlButton MakeControl(eng::Node* parent, const std::string& name, const std::string& icon,
                          const std::string& caption) {
    ControlButton b;
    b.node = MakeNode(parent, name, {}, {120, 120});
    b.look = &b.node->AddComponent<eng::CanvasGroup>(1.0f, true, true);
    AddImage(b.node, "ui/button/round_white", kWhite, true);
    b.button = &b.node->AddComponent<eng::Button>();
    eng::Node* ic = MakeNode(b.node, "Icon", {0, 0}, {64, 64});
    b.icon = &AddImage(ic, icon, kDarkText);
    eng::Node* cap = MakeNode(b.node, "Caption", {0, -84}, {180, 34});
    b.caption = &AddText(cap, caption, 24, true);
    return b;
}

// Cards drawn over the table for show only (flying copies, the ghost, the win deck) let
// every touch through to the card underneath.
eng::Node* MakeShowCard(eng::Node* parent, const std::string& name, const std::string& sprite,
                        Color c = kWhite) {
    eng::Node* n = MakeNode(parent, name, {0, -10000}, {kCardWidth, kCardHeight});
    AddImage(n, sprite, c, false);
    return n;
}

}  // namespace

void ControlLook::Update() {
    auto* group = GetNode().GetCanvasGroup();
    if (!group) return;
    group->SetAlpha(!useful || useful() ? 1.f : 0.5f);
}

eng::Node* MakeCardNode(eng::Node* parent, const std::string& name) {
    eng::Node* card = MakeNode(parent, name, {}, {kCardWidth, kCardHeight});
    eng::Node* shadow = MakeNode(card, "Shadow", {0, -4}, {kCardWidth * 1.12f, kCardHeight * 1.086f});
    AddImage(shadow, "card/shadow", Color{1, 1, 1, 0.85f});
    eng::Node* face = MakeNode(card, "Face", {}, {kCardWidth, kCardHeight});
    AddImage(face, "card/back/0", kWhite, true);
    return card;
}

void PlayGameView::Build(eng::Engine& engine, eng::Node* parent) {
    (void)engine;
    PlayGame = MakeNode(parent, "PlayGame", {}, {800, 1280});
    PlayGame->SetAnchor(eng::Anchor::Fill());
    group = &PlayGame->AddComponent<eng::CanvasGroup>(0.0f, false, false);

    background = MakeNode(PlayGame, "Background", {}, {800, 1280});
    background->SetAnchor(eng::Anchor::Fill());
    backgroundImage = &AddImage(background, "bg/0", kWhite, true);

    // Top bar: level, moves, time.
    topBarInset = MakeNode(PlayGame, "TopBarInset", {}, {800, 0});
    AddImage(topBarInset, "ui/pixel", kBarColour);
    topBar = MakeNode(PlayGame, "TopBar", {}, {800, 110});
    AddImage(topBar, "ui/bar", Color{1, 1, 1, 1});
    eng::Node* level = MakeNode(topBar, "LevelText", {}, {260, 60});
    LevelText = &AddText(level, "Level 1", 36, true);
    eng::Node* moves = MakeNode(topBar, "Moves", {}, {200, 100});
    AddText(MakeNode(moves, "Caption", {0, 22}, {200, 30}), "MOVES", 22, true, Color{1, 1, 1, 0.7f}, false);
    MoveText = &AddText(MakeNode(moves, "MoveText", {0, -14}, {200, 50}), "0", 40, true);
    eng::Node* time = MakeNode(topBar, "Time", {}, {220, 100});
    AddText(MakeNode(time, "Caption", {0, 22}, {220, 30}), "TIME", 22, true, Color{1, 1, 1, 0.7f}, false);
    TimeText = &AddText(MakeNode(time, "TimeText", {0, -14}, {220, 50}), "00:00:00", 40, true);

    tutorialShadow = MakeNode(PlayGame, "TutorialShadow", {}, {800, 1280});
    tutorialShadow->SetAnchor(eng::Anchor::Fill());
    Board = MakeNode(PlayGame, "Board", {}, {800, 800});
    Center = MakeNode(PlayGame, "Center", {}, {1, 1});

    // Bank and waste.
    bankArea = MakeNode(PlayGame, "Bank", {}, {360, 200});
    wasteSlot = MakeNode(bankArea, "WasteSlot", {}, {kCardWidth, kCardHeight});
    AddImage(wasteSlot, "ui/rrect", Color{1, 1, 1, 0.12f});
    bankSlot = MakeNode(bankArea, "BankSlot", {}, {kCardWidth, kCardHeight});
    AddImage(bankSlot, "ui/rrect", Color{0, 0, 0, 0.16f});
    AddImage(MakeNode(bankSlot, "Rim", {}, {kCardWidth - 8, kCardHeight - 8}), "ui/rrect", Color{1, 1, 1, 0.1f});
    bankStack = MakeNode(bankArea, "BankStack", {}, {kCardWidth, kCardHeight});
    for (int i = 0; i < kBankStackImages; ++i) {
        eng::Node* b = MakeNode(bankStack, "Back" + std::to_string(i), {}, {kCardWidth, kCardHeight});
        bankCardBacks.push_back(&AddImage(b, "card/back/0", Color{0.86f, 0.86f, 0.86f, 1}));
    }
    cardLeftNode = MakeCardNode(bankArea, "CardLeft");
    eng::Node* back = MakeNode(cardLeftNode, "CardBack", {}, {kCardWidth, kCardHeight});
    CardBack = &AddImage(back, "card/back/0");
    cardRightNode = MakeCardNode(bankArea, "CardRight");
    TargetDrop = MakeNode(bankArea, "TargetDrop", {}, {1, 1});
    Heart1 = MakeNode(bankArea, "Heart1", {}, {1, 1});
    SplitTarget = MakeNode(bankArea, "SplitTarget", {}, {1, 1});
    DrawBtn = MakeNode(bankArea, "DrawBtn", {}, {kCardWidth + 36, kCardHeight + 36});
    AddImage(DrawBtn, "", Color{1, 1, 1, 0}, true);
    drawButton = &DrawBtn->AddComponent<eng::Button>();

    // Controls, where a thumb reaches them.
    bottomBarInset = MakeNode(PlayGame, "BottomBarInset", {}, {800, 0});
    AddImage(bottomBarInset, "ui/pixel", kBarColour);
    bottomBar = MakeNode(PlayGame, "BottomBar", {}, {800, 190});
    AddImage(bottomBar, "ui/bar");
    btnRetry = MakeControl(bottomBar, "btnRetry", "icon/undo", "Undo");
    btnHint = MakeControl(bottomBar, "btnHint", "icon/hint", "Hint");
    btnCustomize = MakeControl(bottomBar, "btnCustomize", "icon/customize", "Theme");
    btnSetting = MakeControl(bottomBar, "btnSetting", "icon/settings", "Settings");
    undoLook = &btnRetry.node->AddComponent<ControlLook>();
    hintLook = &btnHint.node->AddComponent<ControlLook>();
    countHint = MakeNode(btnHint.node, "countHint", {42, 42}, {40, 40});
    AddImage(countHint, "ui/badge");
    AddText(MakeNode(countHint, "Text", {0, 1}, {40, 40}), "1", 24, true, kWhite, false);
    customizeAttention = MakeNode(btnCustomize.node, "Attention", {42, 42}, {40, 40});
    AddImage(customizeAttention, "ui/badge");
    AddText(MakeNode(customizeAttention, "Text", {0, 1}, {40, 36}), "!", 26, true, kWhite, false);
    customizeAttention->SetActive(false);
    customizeAnimator = &btnCustomize.node->AddComponent<eng::Animator>();
    {
        eng::AnimClip pulse;
        pulse.name = "CustmizeAttenionView";
        pulse.loop = true;
        pulse.tracks.push_back({"Attention", eng::AnimProperty::Scale, {{0, 0.9f}, {0.5f, 1.2f}, {1.0f, 0.9f}}});
        pulse.Normalise();
        customizeAnimator->AddClip(std::move(pulse));
    }

    // Flying copies sit above the board and the piles.
    DropHolder = MakeNode(PlayGame, "DropHolder", {}, {1, 1});
    for (int i = 0; i < 4; ++i) DropList.push_back(MakeShowCard(DropHolder, "Drop" + std::to_string(i + 3), "card/back/0"));
    Drop1 = MakeShowCard(DropHolder, "Drop1", "card/back/0");
    Drop2 = MakeShowCard(DropHolder, "Drop2", "card/back/0");

    Hint1 = &AddImage(MakeNode(PlayGame, "Hint1", {}, {kCardWidth, kCardHeight}), "card/glow", Color{1, 1, 1, 0});
    Hint2 = &AddImage(MakeNode(PlayGame, "Hint2", {}, {kCardWidth, kCardHeight}), "card/glow", Color{1, 1, 1, 0});
    HintObject = MakeShowCard(PlayGame, "HintObject", "card/back/0", Color{1, 1, 1, 0.8f});
    hintObjectImage = HintObject->GetComponent<eng::Image>();
    HintObject->SetWorldPosition({kHintParkX, kHintParkY});

    handHint = MakeNode(PlayGame, "handHint", {}, {110, 110});
    AddImage(handHint, "icon/hand");
    handGroup = &handHint->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    handAnimator = &handHint->AddComponent<eng::Animator>();
    {
        // A tap in place: the hand dips and comes back, twice a second.
        eng::AnimClip focus;
        focus.name = "HandFocus";
        focus.loop = true;
        focus.tracks.push_back({"", eng::AnimProperty::Scale, {{0, 1}, {0.25f, 0.86f}, {0.5f, 1}}});
        focus.Normalise();
        handAnimator->AddClip(std::move(focus));
    }

    // The win animation's deck, parked out of sight until a win plays it.
    EndAnim = MakeNode(PlayGame, "EndAnim", {}, {1, 1});
    EndAnim->SetAnchor(eng::Anchor::Fill());
    // Under its cards, over everything else: a tap anywhere skips the animation.
    eng::Node* skip = MakeNode(EndAnim, "TapToSkip", {}, {800, 1280});
    skip->SetAnchor(eng::Anchor::Fill());
    AddImage(skip, "", Color{1, 1, 1, 0}, true);
    endAnimSkip = &skip->AddComponent<eng::Button>();
    for (int v = 0; v < kEndAnimCards; ++v)
        endAnimCards.push_back(MakeShowCard(EndAnim, "Card (" + std::to_string(v) + ")", "card/face/0/" + std::to_string(v)));
    EndAnim->SetActive(false);

    Toast = MakeNode(PlayGame, "Toast", {}, {560, 92});
    AddImage(Toast, "ui/toast");
    toastGroup = &Toast->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    ToastText = &AddText(MakeNode(Toast, "ToastText", {}, {540, 80}), "", 32, true);

    // A short word over the table; it takes no touches.
    TextEnd = MakeNode(PlayGame, "TextEnd", {}, {760, 90});
    textEndGroup = &TextEnd->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    textEndTitle = &AddText(MakeNode(TextEnd, "Title", {0, 0}, {760, 90}), "Well done!", 64, true);
}

eng::Node* PlayGameView::MakeDrop(const std::string& name) {
    eng::Node* d = MakeShowCard(DropHolder, name, "card/back/0");
    DropList.push_back(d);
    return d;
}

void PlayGameView::LayoutBankStack(const std::vector<eng::Image*>& backs) {
    // The first image is the top of the deck: it draws last and sits nearest the bank card.
    // The cards still to draw show as at most four edges under the bank card, one edge for
    // every six, so the pile reads as thinner as it goes without reaching out of the row.
    int left = 0;
    for (const eng::Image* b : backs) left += b->GetNode().ActiveSelf() ? 1 : 0;
    const int edges = std::min(4, (left + 5) / 6);
    const int n = int(backs.size());
    for (int i = 0; i < n; ++i) {
        eng::Node& node = backs[size_t(i)]->GetNode();
        node.SetSiblingIndex(n - 1 - i);
        const int depth = left > 0 ? 1 + std::min(edges - 1, i * edges / left) : 1;
        node.SetPosition({0, -float(depth) * 5});
        // Each edge a shade darker than the one above, so they read as separate cards.
        const float shade = 0.9f - 0.1f * float(depth);
        backs[size_t(i)]->SetColor(Color{shade, shade, shade, 1});
    }
}

void PlayGameView::Layout(const eng::CanvasInfo& canvas, const BoardLayout* board) {
    const float w = canvas.width, h = canvas.height;
    const bool land = canvas.landscape;
    // A slide to the other hand's side in progress ends where this layout puts things.
    eng::Tweens& tweens = PlayGame->GetEngine().Tweens();
    for (eng::Node* n : {bankArea, bottomBar, Board}) tweens.Cancel(*n);
    const float side = leftHand ? -1.f : 1.f;
    const eng::Insets& safe = canvas.safe;
    // The safe rectangle, canvas units (the screen centred on 0).
    const float L = -w / 2 + safe.left, R = w / 2 - safe.right, B = -h / 2 + safe.bottom, T = h / 2 - safe.top;

    const float barH = land ? kTopBarLandscape : kTopBarPortrait;
    topBar->SetSize({w, barH});
    topBar->SetAnchor(eng::Anchor::Top().InSafeArea());
    topBarInset->SetSize({w, safe.top});
    topBarInset->SetAnchor(eng::Anchor::Top());
    // Level on the left, moves in the middle, time on the right; on a very wide canvas the
    // three keep together rather than drifting to the corners.
    const float column = std::min(R - L, land ? 1400.f : 1000.f);
    topBar->Find("LevelText")->SetPosition({-column / 2 + 150, 0});
    topBar->Find("Moves")->SetPosition({0, 0});
    topBar->Find("Time")->SetPosition({column / 2 - 150, 0});

    // Only the controls this level shows take a place, so no gap opens where one is hidden.
    std::vector<ControlButton*> shown;
    for (ControlButton* b : {&btnRetry, &btnHint, &btnCustomize, &btnSetting})
        if (b->node->ActiveSelf()) shown.push_back(b);
    bottomBar->GetComponent<eng::Image>()->SetAlpha(shown.empty() ? 0.f : 1.f);  // the first lesson has none
    bottomBarInset->SetActive(!shown.empty() && !land);

    const float margin = land ? 32.f : 20.f;
    Vec2 pilesAt;
    // The rows for piles of a given scale: where bank and waste stand, where the controls
    // go, and the free area the board may use.
    auto placeRows = [&](float pile) {
        const float pileH = kCardHeight * pile;
        if (!land) {
            // Portrait: controls along the bottom (above a banner), the piles just above
            // them, the board in everything between the piles and the top bar.
            const float inset = bottomInset;
            bottomBar->SetSize({w, kBottomBarHeight});
            bottomBar->SetAnchor(eng::Anchor::Bottom(inset).InSafeArea());
            bottomBarInset->SetSize({w, safe.bottom + inset});
            bottomBarInset->SetAnchor(eng::Anchor::Bottom());
            const float spacing = 190;
            const float first = -spacing * float(shown.size() - (shown.empty() ? 0 : 1)) / 2;
            for (size_t i = 0; i < shown.size(); ++i) shown[i]->node->SetPosition({first + spacing * float(i), 16});
            const float floor = B + inset + (shown.empty() ? 40.f : kBottomBarHeight);
            // Bank and waste towards the thumb of the hand the player chose, on the bar's
            // column; the bank's edges hang below it.
            const float pairHalf = (kPileSpacing + kCardWidth / 2 + 8) * pile;
            const float reach = std::max(0.f, std::min(column, R - L) / 2 - margin - pairHalf);
            pilesAt = {(L + R) / 2 + side * reach, floor + 36 + pileH / 2};
            const float boardBottom = pilesAt.y + pileH / 2 + 16;
            const float boardTop = T - barH - 8;
            freeArea = {L + margin, boardBottom, R - L - 2 * margin, boardTop - boardBottom};
        } else {
            // Landscape: bank and waste at the top of a column on the right, the controls
            // in a 2 x 2 block under them, the board on the left.
            // The column widens with grown piles, so the waste keeps clear of the screen's edge.
            const float colW = std::max(360.f, 2 * ((kPileSpacing + kCardWidth / 2) * pile + 40));
            const float colX = leftHand ? L + colW / 2 + 10 : R - colW / 2 - 10;
            const float top = T - barH;
            pilesAt = {colX, top - 36 - pileH / 2};
            const float pilesBottom = pilesAt.y - pileH / 2 - 24;
            bottomBar->ClearAnchor();
            bottomBar->SetSize({colW, 360});
            bottomBar->SetPosition({colX, std::min(pilesBottom - 200, (pilesBottom + B) / 2)});
            const Vec2 spots[] = {{-84, 80}, {84, 80}, {-84, -90}, {84, -90}};
            for (size_t i = 0; i < shown.size(); ++i) shown[i]->node->SetPosition(spots[i]);
            bottomBar->GetComponent<eng::Image>()->SetAlpha(0);
            // The board takes the other side.
            const float from = leftHand ? colX + colW / 2 + 10 : L + margin;
            const float to = leftHand ? R - margin : colX - colW / 2 - 10;
            freeArea = {from, B + margin, to - from, top - 12 - B - margin};
        }
    };

    // The board: as large as the free area allows, centred in it. The hint toast gets a
    // lane of its own under the top bar when that costs the board next to nothing or leaves
    // its cards full size; a tall board on a short screen keeps its size instead and the
    // toast passes over its top edge.
    boardScale = 1;
    const float laneH = lessonLane ? kLessonLane : kToastLane;
    Vec2 boundsCentre{};
    bool lane = true;
    auto fitBoard = [&] {
        if (!board || board->cards.empty()) return;
        const BoardBounds b = BoundsOf(*board);
        auto fit = [&](float room) {
            return std::max(0.05f, std::min({kMaxBoardScale, freeArea.w / std::max(1.f, b.Width()),
                                             room / std::max(1.f, b.Height())}));
        };
        const float full = fit(freeArea.h), laned = fit(freeArea.h - laneH + 8);
        lane = lessonLane || laned >= std::min(full * 0.96f, 1.f);
        boardScale = lane ? laned : full;
        boundsCentre = {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
    };
    placeRows(1);
    fitBoard();
    // Bank and waste grow a little with a large board, so a played card does not land on a
    // pile half its size.
    pileScale = std::clamp(boardScale, 1.f, kMaxPileScale);
    if (pileScale > 1) {
        placeRows(pileScale);
        fitBoard();
    }
    if (lane) freeArea.h -= laneH - 8;
    const Vec2 areaCentre{freeArea.x + freeArea.w / 2, freeArea.y + freeArea.h / 2};
    Board->SetScale(boardScale);
    Board->SetPosition({areaCentre.x - boundsCentre.x * boardScale, areaCentre.y - boundsCentre.y * boardScale});
    Center->SetPosition(areaCentre);

    // Bank on the left of the waste.
    bankArea->SetPosition(pilesAt);
    bankArea->SetScale(pileScale);
    const Vec2 bankPos{-kPileSpacing, 0}, wastePos{kPileSpacing, 0};
    cardLeftNode->SetPosition(bankPos);
    bankSlot->SetPosition(bankPos);
    bankStack->SetPosition(bankPos);
    DrawBtn->SetPosition(bankPos + Vec2{0, -6});
    cardRightNode->SetPosition(wastePos);
    wasteSlot->SetPosition(wastePos);
    TargetDrop->SetPosition(wastePos);
    Heart1->SetPosition(wastePos);
    SplitTarget->SetPosition(bankPos);

    // The toast in its lane under the top bar, clear of the board and of the ghost card's
    // way down to the waste; the end word in the middle of the board.
    Toast->SetPosition({areaCentre.x, T - barH - (lane ? kToastLane / 2 : 58.f)});
    TextEnd->SetPosition(areaCentre);
}

}  // namespace rf
