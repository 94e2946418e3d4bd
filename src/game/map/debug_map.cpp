/*
 * Drives a small panel that edits a level number and completes or jumps to levels. Key presses and
 * the plus and minus buttons rewrite the text field, which is the only place the number is kept,
 * and a jump parses it from there. Progress and prefs are changed first, then the affected level
 * items, the marker and the slider are brought in line through the shared context. Build has to
 * fill in the buttons and the text before Start runs, because Start uses them unchecked.
 */
#include "game/map/debug_map.h"

#include <algorithm>

#include "game/core/map_data.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/map/level_item.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"

namespace rf {
namespace {

using namespace ui;

bool AllDigits(const std::string& s) {
    // all_of is true for an empty string, so emptiness is tested first; std::stoi would throw on
    // it.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void DebugMap::Redraw(int level) {
    if (ctx.slider)
        if (LevelItem* item = ctx.slider->Item(level)) item->UpdateUI();
}

void DebugMap::Start() {
    jumpBtn.button->AddListener([this] { onJumpToBtn(); }, this);
    completeBtn.button->AddListener([this] { onBtnComplete(); }, this);
    toggleBtn.button->AddListener([this] { onShowDebugToggle(); }, this);
    minusBtn.button->AddListener([this] { Nudge(-1); }, this);
    plusBtn.button->AddListener([this] { Nudge(1); }, this);
    GetEngine().GetInput().AddKeyListener([this](const std::string& key) { OnKey(key); }, this);
    completeBtn.node->SetActive(isShowDebug);
}

std::string DebugMap::Input() const {
    return input->Value();
}
void DebugMap::SetInput(const std::string& text) {
    input->SetValue(text);
}

void DebugMap::OnKey(const std::string& key) {
    // The listener is on the engine's input, not on the panel, so keys pressed on other screens
    // are dropped here.
    if (!ctx.navigator.IsOpen(Screen::Home)) return;
    std::string text = Input();
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9' && text.size() < 3)
        text += key;
    else if (key == "Backspace" && !text.empty())
        text.pop_back();
    else
        return;
    SetInput(text);
}

void DebugMap::Nudge(int by) {
    // An emptied field counts as 0: plus then gives 1 and minus stays at 0. A typed 250 is clamped
    // to 99 by either button.
    const int now = AllDigits(Input()) ? std::stoi(Input()) : 0;
    SetInput(std::to_string(std::clamp(now + by, 0, kMaxLevel)));
}

void DebugMap::Complete(int level) {
    Prefs& prefs = ctx.prefs;
    prefs.SetInt(keys::Save(ctx.navigator.GameModeSave()), 0);
    ctx.progress.UnlockLevel(level);  // the journey redraws both items
    prefs.SetInt(keys::GetGift(level), 1);
}

void DebugMap::onBtnComplete() {
    Complete(ctx.progress.CurrentLevel());
}

void DebugMap::onJumpToBtn() {
    const std::string text = Input();
    // The length check also keeps std::stoi within int range.
    if (!AllDigits(text) || text.size() > 3) return;
    const int target = std::stoi(text);
    if (target > kMaxLevel) return;
    Progress& progress = ctx.progress;
    // From level 3 to target 5 this completes 3 and 4 and stops with 5 current; 5 itself is
    // completed after the loop. A backward jump skips the loop.
    while (progress.CurrentLevel() < target) {
        Complete(progress.CurrentLevel());
        progress.SetCurrentLevel(progress.CurrentLevel() + 1);
        Redraw(progress.CurrentLevel() - 1);  // no longer the current one
        Redraw(progress.CurrentLevel());
    }
    const int from = progress.CurrentLevel();
    progress.SetCurrentLevel(target);  // a jump back lands there too
    // Comes after SetCurrentLevel because an item compares itself with the current level when it
    // redraws.
    Redraw(from);
    Complete(target);
    if (ctx.marker) ctx.marker->SetMomemntPosition(target);
    if (ctx.slider) ctx.slider->SetPosition(target);
    Redraw(target);
    Redraw(target + 1);
}

void DebugMap::onShowDebugToggle() {
    isShowDebug = !isShowDebug;
    completeBtn.node->SetActive(isShowDebug);
}

DebugMap& DebugMap::Build(GameContext& ctx, eng::Node* parent) {
    eng::Node* root = MakeNode(parent, "DebugMap", {}, {312, 232});
    AddImage(root, "ui/rrect", eng::Color{0, 0, 0, 0.55f});
    AddText(MakeNode(root, "Label", {0, 96}, {300, 28}), "DEV  level index", 20, true,
            eng::Color{1, 1, 1, 0.7f}, false);
    auto& d = root->AddComponent<DebugMap>(ctx);

    auto small = [&](const std::string& name, const std::string& label, eng::Vec2 at) {
        UiButton b = MakeGoldButton(root, name, label, {92, 88});
        b.caption->SetFontSize(30);
        b.node->SetPosition(at);
        return b;
    };
    d.minusBtn = small("Minus", "-", {-104, 34});
    d.plusBtn = small("Plus", "+", {104, 34});
    eng::Node* field = MakeNode(root, "Field", {0, 34}, {100, 80});
    AddImage(field, "ui/rrect", eng::Color{1, 1, 1, 0.92f});
    d.input = &AddText(MakeNode(field, "Text", {0, 2}, {96, 60}), "0", 40, true, kDarkText, false);
    d.jumpBtn = small("Jump", "Go", {-104, -64});
    d.completeBtn = small("Complete", "Win", {0, -64});
    d.toggleBtn = small("Toggle", "...", {104, -64});
    return d;
}

}  // namespace rf
