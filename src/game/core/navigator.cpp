// Sections: screens -> changes -> the switch under the fader -> modal screens -> back ->
// what the driver reads.
#include "game/core/navigator.h"

#include <algorithm>

#include "engine/platform.h"
#include "game/core/progress.h"

namespace rf {
namespace {

// Where a node is drawn: the sibling indices from the root down. A later path is drawn later.
std::vector<size_t> DrawPath(const eng::Node* n) {
    std::vector<size_t> path;
    for (; n && n->Parent(); n = n->Parent()) path.push_back(n->SiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

Navigator::Navigator(eng::Engine& engine, Progress& progress) : engine_(engine), progress_(progress) {}

// ---------------------------------------------------------------- screens

void Navigator::RegisterScreen(Screen screen, ScreenOps ops, eng::Owner owner) {
    screens_[screen] = {std::move(ops), std::move(owner)};
}

const Navigator::Registered<ScreenOps>* Navigator::Find(Screen s) const {
    auto it = screens_.find(s);
    if (it == screens_.end() || !it->second.owner.Alive()) return nullptr;
    return &it->second;
}

bool Navigator::HasScreen(Screen s) const {
    return Find(s) != nullptr;
}

bool Navigator::IsOpen(Screen s) const {
    const auto* r = Find(s);
    return r && r->ops.isOpen && r->ops.isOpen();
}

void Navigator::HideScreen(Screen s) {
    if (const auto* r = Find(s); r && r->ops.hide) r->ops.hide();
}

void Navigator::ShowScreen(Screen s, bool isPlayGame) {
    if (const auto* r = Find(s); r && r->ops.show) r->ops.show(isPlayGame);
}

bool Navigator::RememberedPlayGame(Screen s) const {
    const auto* r = Find(s);
    return r && r->ops.rememberedPlayGame && r->ops.rememberedPlayGame();
}

// ---------------------------------------------------------------- changes

void Navigator::EnterTable(int level, GameMode mode) {
    Change c;
    c.toTable = true;
    c.level = level;
    c.mode = mode;
    Request(c);
}

void Navigator::GoHome(HomeArrival arrival) {
    Change c;
    c.toTable = false;
    c.arrival = arrival;
    Request(c);
}

bool Navigator::Changing() const {
    const FaderOps* f = Fader();
    return running_ || waiting_ || (f && f->covering && f->covering());
}

void Navigator::Request(const Change& change) {
    // One change at a time: a later one waits for the screen to be uncovered (the last asked
    // for wins), so a fade is never cut short and never runs twice.
    if (Changing()) {
        waiting_ = change;
        return;
    }
    Begin(change);
}

void Navigator::Begin(const Change& c) {
    if (c.toTable == tableSide_) return;  // already there: a second Play, a second Next
    if (c.toTable) {
        mode_ = c.mode;
        progress_.SetCurrentLevel(c.level);
    } else if (c.arrival == HomeArrival::WalkOn) {
        if (const JourneyOps* j = Journey(); j && j->walkOn) j->walkOn(1);
    }
    running_ = c;
    const FaderOps* f = Fader();
    if (f && f->cover) {
        f->cover();
    } else {
        OnFaderCovered();  // a scene without a fader switches at once
        OnFaderUncovered();
    }
}

void Navigator::SetTableSide(bool table) {
    tableSide_ = table;
    if (const FaderOps* f = Fader(); f && f->side) f->side(table);
}

// ---------------------------------------------------------------- the switch under the fader

void Navigator::OnFaderCovered() {
    // A fade nobody asked for here (played on its own) switches to the other side, as the
    // fader always did.
    const bool toTable = running_ ? running_->toTable : !tableSide_;
    const HomeArrival arrival = running_ ? running_->arrival : HomeArrival::Stay;
    running_.reset();
    if (toTable) {
        SwitchToTable();
    } else {
        SwitchToHome(true);
        if (arrival == HomeArrival::Calendar || arrival == HomeArrival::CalendarDone)
            ShowScreen(Screen::Daily, arrival == HomeArrival::CalendarDone);
    }
    if (const FaderOps* f = Fader(); f && f->uncover) f->uncover();
}

void Navigator::OnFaderUncovered() {
    if (!waiting_) return;
    const Change next = *waiting_;
    waiting_.reset();
    Begin(next);
}

void Navigator::SwitchToTable() {
    HideScreen(Screen::Home);
    HideScreen(Screen::MapBoxes);
    HideScreen(Screen::Daily);  // its Play brought us here
    ShowScreen(Screen::Table, false);  // it resumes the saved game of the mode, or deals
    if (const JourneyOps* j = Journey(); j && j->standOnCurrent) j->standOnCurrent();
    SetTableSide(true);
}

void Navigator::SwitchToHome(bool fromTable) {
    HideScreen(Screen::Table);
    ShowScreen(Screen::Home, fromTable);
    SetTableSide(false);
    if (const JourneyOps* j = Journey(); j && j->arrived) j->arrived();
}

// ---------------------------------------------------------------- modal screens

void Navigator::RegisterModal(ModalOps ops, eng::Owner owner) {
    modals_.push_back({std::move(ops), std::move(owner)});
}

std::vector<std::string> Navigator::OpenModals() const {
    std::vector<const ModalOps*> open;
    for (const auto& m : modals_)
        if (m.owner.Alive() && m.ops.isOpen && m.ops.isOpen()) open.push_back(&m.ops);
    // The stack is the drawing order: a popup is put over the others when it opens.
    std::stable_sort(open.begin(), open.end(), [](const ModalOps* a, const ModalOps* b) {
        return DrawPath(a->root) < DrawPath(b->root);
    });
    std::vector<std::string> names;
    for (const ModalOps* m : open) names.push_back(m->name);
    return names;
}

// ---------------------------------------------------------------- back

void Navigator::AddBackBlocker(std::function<bool()> blocks, eng::Owner owner) {
    blockers_.push_back({std::move(blocks), std::move(owner)});
}

bool Navigator::BackBlocked() const {
    if (const FaderOps* f = Fader(); f && f->covering && f->covering()) return true;
    return std::any_of(blockers_.begin(), blockers_.end(),
                       [](const auto& b) { return b.owner.Alive() && b.ops && b.ops(); });
}

void Navigator::OnButtonBackNativeClick() {
    if (BackBlocked()) return;
    // The topmost popup goes first, and only it.
    const Registered<ModalOps>* top = nullptr;
    for (const auto& m : modals_) {
        if (!m.owner.Alive() || !m.ops.isOpen || !m.ops.isOpen()) continue;
        if (!top || DrawPath(top->ops.root) < DrawPath(m.ops.root)) top = &m;
    }
    if (top) {
        if (top->ops.close) top->ops.close();
        return;
    }
    if (IsOpen(Screen::Home)) {
        if (!IsOpen(Screen::Daily)) {
            engine_.GetPlatform().Quit();
            return;
        }
        HideScreen(Screen::Daily);
        mode_ = GameMode::Arcade;  // a level chosen on the journey now is a level
        ShowScreen(Screen::Home, RememberedPlayGame(Screen::Home));
        return;
    }
    if (IsOpen(Screen::MapBoxes)) {
        HideScreen(Screen::MapBoxes);
        ShowScreen(Screen::Home, RememberedPlayGame(Screen::Home));
        return;
    }
    if (IsOpen(Screen::CardPack) || IsOpen(Screen::BackGround) || IsOpen(Screen::CardFace)) {
        HideScreen(Screen::CardPack);
        HideScreen(Screen::BackGround);
        HideScreen(Screen::CardFace);
        ShowScreen(Screen::Settings, RememberedPlayGame(Screen::Settings));
        return;
    }
    if (!IsOpen(Screen::Settings)) {
        // On the table. Without a home screen there is nowhere to go back to.
        if (!HasScreen(Screen::Home)) return;
        const GameMode mode = mode_;
        SwitchToHome(true);
        if (mode == GameMode::Daily) ShowScreen(Screen::Daily, false);
        return;
    }
    const bool fromTable = RememberedPlayGame(Screen::Settings);
    HideScreen(Screen::Settings);
    if (fromTable) {
        ShowScreen(Screen::Table, false);
    } else {
        ShowScreen(Screen::Home, RememberedPlayGame(Screen::Home));
    }
}

// ---------------------------------------------------------------- the fader and the journey

void Navigator::RegisterFader(FaderOps ops, eng::Owner owner) {
    fader_ = Registered<FaderOps>{std::move(ops), std::move(owner)};
}

void Navigator::RegisterJourney(JourneyOps ops, eng::Owner owner) {
    journey_ = Registered<JourneyOps>{std::move(ops), std::move(owner)};
}

const FaderOps* Navigator::Fader() const {
    return fader_ && fader_->owner.Alive() ? &fader_->ops : nullptr;
}

const JourneyOps* Navigator::Journey() const {
    return journey_ && journey_->owner.Alive() ? &journey_->ops : nullptr;
}

// ---------------------------------------------------------------- what the driver reads

nlohmann::json Navigator::StateJson() const {
    return {
        {"side", tableSide_ ? "table" : "home"},
        {"changing", Changing()},
        {"waiting", waiting_ ? nlohmann::json(waiting_->toTable ? "table" : "home") : nlohmann::json()},
        {"modals", OpenModals()},
        {"backBlocked", BackBlocked()},
        {"mode", ModeName(mode_)},
        {"gameModeSave", GameModeSave()},
    };
}

}  // namespace rf
