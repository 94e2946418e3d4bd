#include "game/table/play_game_view.h"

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

ControlButton MakeControl(eng::Node* parent, const std::string& name, const std::string& icon,
                          const std::string& caption) {
    ControlButton b;
    b.node = MakeNode(parent, name, {}, {120, 120});
    AddImage(b.node, "ui/button/round_white", kWhite, true);
    b.button = &b.node->AddComponent<eng::Button>();
    eng::Node* ic = MakeNode(b.node, "Icon", {0, 0}, {64, 64});
    b.icon = &AddImage(ic, icon, kDarkText);
    eng::Node* cap = MakeNode(b.node, "Caption", {0, -84}, {180, 34});
    b.caption = &AddText(cap, caption, 24, true);
    return b;
}

}  // namespace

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
    group = &PlayGame->AddComponent<eng::CanvasGroup>(0.0f, false, false);

    background = MakeNode(PlayGame, "Background", {}, {800, 1280});
    backgroundImage = &AddImage(background, "bg/0", kWhite, true);

    // Top bar: level, moves, time.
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

    Board = MakeNode(PlayGame, "Board", {}, {800, 800});
    Center = MakeNode(PlayGame, "Center", {}, {1, 1});

    // Bank and waste.
    bankArea = MakeNode(PlayGame, "Bank", {}, {360, 200});
    wasteSlot = MakeNode(bankArea, "WasteSlot", {}, {kCardWidth, kCardHeight});
    AddImage(wasteSlot, "ui/rrect", Color{1, 1, 1, 0.12f});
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
    bottomBar = MakeNode(PlayGame, "BottomBar", {}, {800, 190});
    AddImage(bottomBar, "ui/bar");
    btnRetry = MakeControl(bottomBar, "btnRetry", "icon/undo", "Undo");
    btnHint = MakeControl(bottomBar, "btnHint", "icon/hint", "Hint");
    btnCustomize = MakeControl(bottomBar, "btnCustomize", "icon/customize", "Theme");
    btnSetting = MakeControl(bottomBar, "btnSetting", "icon/settings", "Settings");
    countHint = MakeNode(btnHint.node, "countHint", {42, 42}, {40, 40});
    AddImage(countHint, "ui/badge");
    AddText(MakeNode(countHint, "Text", {0, 1}, {40, 40}), "1", 24, true, kWhite, false);

    // Flying copies sit above the board and the piles.
    DropHolder = MakeNode(PlayGame, "DropHolder", {}, {1, 1});
    for (int i = 0; i < 4; ++i) {
        eng::Node* d = MakeNode(DropHolder, "Drop" + std::to_string(i + 3), {0, -10000}, {kCardWidth, kCardHeight});
        AddImage(d, "card/back/0");
        DropList.push_back(d);
    }
    Drop1 = MakeNode(DropHolder, "Drop1", {0, -10000}, {kCardWidth, kCardHeight});
    AddImage(Drop1, "card/back/0");
    Drop2 = MakeNode(DropHolder, "Drop2", {0, -10000}, {kCardWidth, kCardHeight});
    AddImage(Drop2, "card/back/0");

    Hint1 = &AddImage(MakeNode(PlayGame, "Hint1", {}, {kCardWidth, kCardHeight}), "card/glow", Color{1, 1, 1, 0});
    Hint2 = &AddImage(MakeNode(PlayGame, "Hint2", {}, {kCardWidth, kCardHeight}), "card/glow", Color{1, 1, 1, 0});
    HintObject = MakeNode(PlayGame, "HintObject", {}, {kCardWidth, kCardHeight});
    hintObjectImage = &AddImage(HintObject, "card/back/0", Color{1, 1, 1, 0.8f});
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
    for (int v = 0; v < kEndAnimCards; ++v) {
        eng::Node* c = MakeNode(EndAnim, "Card (" + std::to_string(v) + ")", {0, -10000}, {kCardWidth, kCardHeight});
        AddImage(c, "card/face/0/" + std::to_string(v));
        endAnimCards.push_back(c);
    }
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

void PlayGameView::Layout(const eng::CanvasInfo& canvas, const BoardLayout* board) {
    const float w = canvas.width, h = canvas.height;
    PlayGame->SetSize({w, h});
    background->SetSize({w, h});
    const bool land = canvas.landscape;

    topBar->SetSize({w, land ? 90.f : 110.f});
    topBar->SetPosition({0, h / 2 - topBar->Size().y / 2});
    topBar->Find("LevelText")->SetPosition({-w / 2 + 150, 0});
    topBar->Find("Moves")->SetPosition({land ? 60.f : 20.f, 0});
    topBar->Find("Time")->SetPosition({w / 2 - 150, 0});

    // Board area: the top two thirds in portrait; left of the piles in landscape. A banner
    // along the bottom pushes the piles and the controls up and the board gives way.
    const float inset = land ? 0.f : bottomInset;
    BoardArea area = land ? kLandscapeBoardArea : kPortraitBoardArea;
    area.height -= inset;
    Vec2 areaCentre = land ? Vec2{-170, -20} : Vec2{0, 132 + inset / 2};
    boardScale = 1;
    Vec2 boundsCentre{};
    if (board && !board->cards.empty()) {
        BoardBounds b = BoundsOf(*board);
        boardScale = FitScale(b, area);
        boundsCentre = {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
    }
    Board->SetScale(boardScale);
    Board->SetPosition({areaCentre.x - boundsCentre.x * boardScale, areaCentre.y - boundsCentre.y * boardScale});
    Center->SetPosition(areaCentre);

    // Bank on the left of the waste, both near the bottom (portrait) or at the right.
    bankArea->SetPosition(land ? Vec2{470, 150} : Vec2{0, -372 + inset});
    const Vec2 bankPos{-84, 0}, wastePos{84, 0};
    cardLeftNode->SetPosition(bankPos);
    bankStack->SetPosition(bankPos);
    DrawBtn->SetPosition(bankPos + Vec2{-6, -6});
    cardRightNode->SetPosition(wastePos);
    wasteSlot->SetPosition(wastePos);
    TargetDrop->SetPosition(wastePos);
    Heart1->SetPosition(wastePos);
    SplitTarget->SetPosition(bankPos);

    // Controls: a bottom bar in portrait, a 2 x 2 block under the piles in landscape. Only
    // the controls this level shows take a place, so no gap opens where one is hidden.
    std::vector<ControlButton*> shown;
    for (ControlButton* b : {&btnRetry, &btnHint, &btnCustomize, &btnSetting})
        if (b->node->ActiveSelf()) shown.push_back(b);
    if (land) {
        bottomBar->SetSize({340, 360});
        bottomBar->SetPosition({470, -170});
        const Vec2 spots[] = {{-84, 80}, {84, 80}, {-84, -90}, {84, -90}};
        for (size_t i = 0; i < shown.size(); ++i) shown[i]->node->SetPosition(spots[i]);
        bottomBar->GetComponent<eng::Image>()->SetAlpha(0);
    } else {
        bottomBar->SetSize({w, 190});
        bottomBar->SetPosition({0, -h / 2 + 95 + inset});
        const float spacing = 190;
        const float first = -spacing * float(shown.size() - (shown.empty() ? 0 : 1)) / 2;
        for (size_t i = 0; i < shown.size(); ++i) shown[i]->node->SetPosition({first + spacing * float(i), 16});
        bottomBar->GetComponent<eng::Image>()->SetAlpha(shown.empty() ? 0.f : 1.f);  // the first lesson has none
    }
    // Under the top bar, clear of the ghost card's way down to the waste.
    Toast->SetPosition(land ? Vec2{-170, h / 2 - 90 - 56} : Vec2{0, h / 2 - 110 - 58});
}

}  // namespace rf
