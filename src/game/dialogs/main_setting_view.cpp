// Sections: building -> layout.
#include "game/dialogs/main_setting_view.h"

#include <algorithm>

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using namespace ui;

const Color kRowColour = Color::Rgb(0xEFE3CF);
const Color kSoftText = Color::Rgb(0x6B7785);
constexpr float kButtonH = 104;

eng::Text& Label(eng::Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                 float fontSize, bool bold, Color c = kDarkText) {
    return AddText(MakeNode(parent, name, pos, size), text, fontSize, bold, c, false);
}

// A tinted rounded plate that takes the touches of the whole row.
eng::Button& Plate(eng::Node* row) {
    AddImage(row, "ui/rrect", kRowColour, true);
    return row->AddComponent<eng::Button>();
}

// A white button with dark text and an optional icon on its left.
UiButton MakeWhiteButton(eng::Node* parent, const std::string& name, const std::string& text, Vec2 size,
                         const std::string& icon = {}) {
    UiButton b;
    b.node = MakeNode(parent, name, {}, size);
    b.face = &AddImage(b.node, "ui/button/white", Color{1, 1, 1, 0.95f}, true);
    b.button = &b.node->AddComponent<eng::Button>();
    // With an icon the caption moves right to make room. `b.icon` is set only when a name is
    // given, and Layout tests it before moving it.
    const float shift = icon.empty() ? 0 : 26;
    b.caption = &AddText(MakeNode(b.node, "Text", {shift, 4}, {size.x - 90, 56}), text, 36, true, kDarkText, false);
    if (!icon.empty())
        b.icon = &AddImage(MakeNode(b.node, "Icon", {-size.x / 2 + 50, 4}, {48, 48}), icon, kDarkText);
    return b;
}

// One of the three looks: a framed preview with its name under it.
eng::Node* Preview(eng::Node* parent, const std::string& name, const std::string& caption, eng::Button*& button,
                   eng::Image*& picture, Vec2 pictureSize) {
    // The parts fill the 250 units of height: the frame reaches from 124 down to -80, the caption
    // from -86 to -122. The button sits on the frame, so the caption is not part of it. `button`
    // and `picture` are handed back through the references.
    eng::Node* n = MakeNode(parent, name, {}, {180, 250});
    eng::Node* frame = MakeNode(n, "Frame", {0, 22}, {160, 204});
    AddImage(frame, "ui/rrect", kRowColour, true);
    button = &frame->AddComponent<eng::Button>();
    picture = &AddImage(MakeNode(frame, "Picture", {}, pictureSize), "card/back/0");
    Label(n, "Caption", {0, -104}, {180, 36}, caption, 26, true);
    return n;
}

// A hand to choose: its picture and its tick, the hand's name under them.
eng::Button& HandChoice(eng::Node* parent, const std::string& name, const std::string& icon,
                        const std::string& caption, eng::Image*& tick) {
    // `name` matters beyond this function: Build and Layout find the two hands by it to place
    // them.
    eng::Node* n = MakeNode(parent, name, {}, {152, 150});
    eng::Button& b = Plate(n);
    AddImage(MakeNode(n, "Icon", {-30, 14}, {70, 70}), icon, kDarkText);
    tick = &AddImage(MakeNode(n, "Tick", {40, 14}, {46, 46}), "ui/tick/off");
    Label(n, "Caption", {0, -48}, {150, 32}, caption, 24, true);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- building

void MainSettingView::Build(eng::Node* parent) {
    // Builds the tree once. Most rows are made at the panel's centre and get their places in
    // Layout, which therefore has to run before the panel is shown.
    root = MakeNode(parent, "MainSetting", {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    // Starts at alpha 0 with both touch switches off, so a built panel is neither seen nor pressed
    // until the controller shows the group.
    group = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    animator = &root->AddComponent<eng::Animator>();

    // Whatever lies under the panel stays in view, dimmed, and takes no touches.
    dim = MakeNode(root, "Dim", {}, {800, 1280});
    dim->SetAnchor(eng::Anchor::Fill());
    AddImage(dim, "ui/dim", Color{1, 1, 1, 0.55f}, true);

    panel = MakeNode(root, "Panel", {}, {720, 1180});
    AddImage(panel, "ui/panel", kWhite, true);
    title = &Label(panel, "Title", {}, {500, 70}, "Settings", 56, true);

    Sound = MakeNode(panel, "Sound", {}, {600, 112});
    soundButton = &Plate(Sound);
    soundIcon = &AddImage(MakeNode(Sound, "Icon", {}, {60, 60}), "icon/sound_on", kDarkText);
    eng::Text& soundLabel = Label(Sound, "Label", {}, {260, 44}, "Sound", 36, true);
    // Left-aligned, so that the word starts beside the icon whatever its length; Layout works out
    // the box's place on that footing.
    soundLabel.SetAlign(eng::TextAlign::Left);
    SoundToggle = &AddImage(MakeNode(Sound, "SoundToggle", {}, {120, 68}), "ui/switch/on");

    Orient = MakeNode(panel, "Orient", {}, {270, 150});
    orientButton = &Plate(Orient);
    AddImage(MakeNode(Orient, "Icon", {-44, 14}, {72, 72}), "icon/rotate", kDarkText);
    Auto = &AddImage(MakeNode(Orient, "Auto", {56, 14}, {46, 46}), "ui/tick/off");
    Label(Orient, "Caption", {0, -48}, {260, 32}, "Rotate screen", 24, true);

    Hand = MakeNode(panel, "Hand", {}, {320, 150});
    leftButton = &HandChoice(Hand, "HandLeftBtn", "icon/hand_left", "Left hand", HandLeft);
    rightButton = &HandChoice(Hand, "HandRightBtn", "icon/hand_right", "Right hand", HandRight);
    Hand->Find("HandLeftBtn")->SetPosition({-84, 0});
    Hand->Find("HandRightBtn")->SetPosition({84, 0});

    looksCaption = MakeNode(panel, "LooksCaption", {}, {600, 36});
    AddText(looksCaption, "Make it yours", 26, true, kSoftText, false);
    CardFace = Preview(panel, "CardFace", "Faces", cardFaceButton, CardFaceImg, {120, 168});
    CardBack = Preview(panel, "CardBack", "Backs", cardBackButton, CardPackImg, {120, 168});
    Background = Preview(panel, "Background", "Table", backgroundButton, BackGroundImg, {136, 184});

    // Stays at the panel's centre. Layout moves the three buttons inside it, so their positions
    // count from the same point as those of the rows.
    UIBox = MakeNode(panel, "UIBox", {}, {1, 1});
    facebookBtn = MakeWhiteButton(UIBox, "FacebookBtn", "Our page", {560, kButtonH}, "icon/social");
    btnMainMenu = MakeWhiteButton(UIBox, "MainMenuBtn", "Main menu", {280, kButtonH});
    backBtn = MakeGoldButton(UIBox, "BackBtn", "Back", {280, kButtonH});
    backBtn.caption->SetFontSize(40);

    toast = MakeNode(panel, "Toast", {}, {600, 84});
    AddImage(toast, "ui/toast");
    toastText = &AddText(MakeNode(toast, "Text", {0, 1}, {560, 40}), "", 28, true, kWhite, false);
    // Its own group lets a note fade apart from the panel, and with touches off it doesn't get in
    // the way of the previews under it.
    toastGroup = &toast->AddComponent<eng::CanvasGroup>(0.0f, false, false);

    // The panel springs in over a dim that fades in; the way out fades and shrinks, and its
    // end takes the screen away.
    eng::AnimClip view;
    view.name = "ViewSetting";
    // The empty path is the root itself, so the group's alpha carries dim and panel together;
    // "Panel" below is the child of that name and must match it.
    view.tracks.push_back({"", eng::AnimProperty::GroupAlpha, {{0, 0}, {0.18f, 1}}});
    // Grows from 0.9 to slightly too large at 0.2, then settles at 1.
    view.tracks.push_back({"Panel", eng::AnimProperty::Scale, {{0, 0.9f}, {0.2f, 1.02f}, {0.3f, 1}}});
    view.Normalise();
    animator->AddClip(std::move(view));
    eng::AnimClip hide;
    hide.name = "HideSetting";
    hide.tracks.push_back({"", eng::AnimProperty::GroupAlpha, {{0, 1}, {0.18f, 0}}});
    hide.tracks.push_back({"Panel", eng::AnimProperty::Scale, {{0, 1}, {0.18f, 0.94f}}});
    // Set at the time of the last keys, when the alpha has reached 0; earlier, the panel would
    // vanish in the middle of its fade. The controller listens for this exact name.
    hide.cues.push_back({0.18f, "HideEnd"});
    hide.Normalise();
    animator->AddClip(std::move(hide));
}

// ---------------------------------------------------------------- layout

void MainSettingView::Layout(const eng::CanvasInfo& canvas, bool portrait, float bottomInset) {
    const eng::Insets& s = canvas.safe;
    const float roomW = canvas.width - s.left - s.right, roomH = canvas.height - s.top - s.bottom - bottomInset;
    // The panel's offset from the canvas centre, with y pointing up. With 40 taken at the top and
    // a banner of 100 at the bottom, the centre moves up by (100 - 40) / 2 = 30.
    const Vec2 safeCentre{(s.left - s.right) / 2, (s.bottom + bottomInset - s.top) / 2};
    // Read from the node, so the caller must switch main menu on or off before the layout, not
    // after it.
    const bool mainMenu = btnMainMenu.node->ActiveSelf();
    auto soundRow = [&](float w) {
        Sound->SetSize({w, 112});
        const float pad = w < 500 ? 50.f : 60.f;
        Sound->Find("Icon")->SetPosition({-w / 2 + pad, 0});
        // Puts the box's left edge, where the text starts, 45 right of the icon's centre; 130 is
        // half the box's width. At 600 wide the icon is centred at -240 and the word starts at
        // -195. At 360 it starts at -85 and the switch begins at 45, which leaves 130 for the
        // word.
        Sound->Find("Label")->SetPosition({-w / 2 + pad + 45 + 130, 2});
        Sound->Find("SoundToggle")->SetPosition({w / 2 - pad - 25, 0});
        Sound->Find("Label")->GetComponent<eng::Text>()->SetFontSize(w < 500 ? 32.f : 36.f);
    };

    if (portrait) {
        // At least 20 units stay free on either side, up to the largest size. An 800 by 1280
        // canvas without insets gives the full 720 by 1180.
        const Vec2 size{std::min(roomW - 40, 720.f), std::min(roomH - 40, 1180.f)};
        panel->SetSize(size);
        panel->SetPosition(safeCentre);
        // The rows as one block, centred in the panel's height.
        constexpr float kBlock = 1060;
        // All rows hang from `top`. A panel 1180 high gives min(590, 530 + 30) = 560, so the title
        // sits at 490. At 1060 or less the block starts at the panel's upper edge.
        const float top = std::min(size.y / 2, kBlock / 2 + std::max(0.f, (size.y - kBlock) / 4));
        title->GetNode().SetPosition({0, top - 70});
        soundRow(600);
        Sound->SetPosition({0, top - 190});
        // The rotate plate and the two hands fill the sound row's width, evenly spaced.
        constexpr float kRow = 600, kGap = (kRow - 270 - 2 * 152) / 2;
        // The gap is (600 - 270 - 304) / 2 = 13. The plate spans -300 to -30, the hands -17 to 135
        // and 148 to 300, which ends flush with the sound row.
        Orient->SetPosition({(270 - kRow) / 2, top - 360});
        Hand->SetPosition({kRow / 2 - 152 - kGap / 2, top - 360});
        Hand->Find("HandLeftBtn")->SetPosition({-(152 + kGap) / 2, 0});
        Hand->Find("HandRightBtn")->SetPosition({(152 + kGap) / 2, 0});
        looksCaption->SetPosition({0, top - 478});
        const float looksY = top - 640;
        CardFace->SetPosition({-210, looksY});
        CardBack->SetPosition({0, looksY});
        Background->SetPosition({210, looksY});
        facebookBtn.node->SetSize({560, kButtonH});
        facebookBtn.node->SetPosition({0, top - 850});
        const float exitY = top - 984;
        btnMainMenu.node->SetPosition({-146, exitY});
        // Beside main menu the two buttons are 280 wide with 12 between them; alone, back grows to
        // 320 and takes the middle.
        backBtn.node->SetSize({mainMenu ? 280.f : 320.f, kButtonH});
        backBtn.node->SetPosition({mainMenu ? 146.f : 0.f, exitY});
        // Over the upper part of the previews, next to the press that raised the note.
        toast->SetPosition({0, top - 560});
    } else {
        const Vec2 size{std::min(roomW - 40, 1180.f), std::min(roomH - 40, 680.f)};
        panel->SetSize(size);
        panel->SetPosition(safeCentre);
        // The choices and looks on the left, sound and the way out in a column on the right.
        const float top = size.y / 2, leftX = -size.x / 2 + 410, rightX = size.x / 2 - 220;
        // On a panel 1180 wide leftX is -180 and rightX is 370: the previews span -490 to 130 and
        // the right column 190 to 550, so the two keep 60 apart.
        title->GetNode().SetPosition({0, top - 60});
        Orient->SetPosition({leftX - 185, top - 200});
        Hand->SetPosition({leftX + 145, top - 200});
        // Portrait spreads the hands to 82.5 from the middle, so a turn back to landscape has to
        // set 84 again.
        Hand->Find("HandLeftBtn")->SetPosition({-84, 0});
        Hand->Find("HandRightBtn")->SetPosition({84, 0});
        looksCaption->SetPosition({leftX, top - 314});
        const float looksY = top - 476;
        CardFace->SetPosition({leftX - 220, looksY});
        CardBack->SetPosition({leftX, looksY});
        Background->SetPosition({leftX + 220, looksY});
        // Under 500 wide, so the row takes the smaller padding and font.
        soundRow(360);
        Sound->SetPosition({rightX, top - 200});
        facebookBtn.node->SetSize({360, kButtonH});
        facebookBtn.node->SetPosition({rightX, top - 340});
        btnMainMenu.node->SetPosition({rightX, top - 462});
        backBtn.node->SetSize({360, kButtonH});
        // Without main menu, back moves up into its place and leaves no hole in the column. The
        // rows are 122 apart and the buttons 104 high, which leaves 18 between them.
        backBtn.node->SetPosition({rightX, mainMenu ? top - 584 : top - 462});
        toast->SetPosition({leftX, top - 314});
    }
    btnMainMenu.node->SetSize({portrait ? 280.f : 360.f, kButtonH});
    // Texts follow their buttons' widths.
    for (UiButton* b : {&facebookBtn, &btnMainMenu}) {
        const float w = b->node->Size().x;
        if (b->icon) b->icon->GetNode().SetPosition({-w / 2 + 50, 4});
        // An icon costs the caption 110 units, otherwise 40 are kept as a margin. At 560 wide the
        // icon is centred at -230 and the caption gets 450; at 360 they are -130 and 250.
        b->caption->GetNode().SetSize({w - (b->icon ? 110.f : 40.f), 56});
    }
    // Handled apart from the loop because its caption box is higher, 60 against 56, for its larger
    // font.
    backBtn.caption->GetNode().SetSize({backBtn.node->Size().x - 40, 60});
}

}  // namespace rf
