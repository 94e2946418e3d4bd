/*
 * Plays the game by itself, one decision at a time, from the JSON snapshot that the scene's state
 * hook returns. The owner keeps calling Tick, which ends the last press, waits until the next tap
 * is due and runs Step; Step picks a target and Tap presses it. A press and its release thus fall
 * in different Tick calls, joined by pressed_ and pressAt_. The signal handler only flips a
 * process-wide flag that Tick reads.
 */
#include "app/sdl/bench_play.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

namespace app {
namespace {

std::atomic<bool> gPlaying{false};

extern "C" void TogglePlay(int) { gPlaying = !gPlaying; }

constexpr double kTapEvery = 0.45;  // about a quick player's pace
constexpr double kPressFor = 0.06;

bool Adjacent(int a, int b) {
    const int d = a > b ? a - b : b - a;
    return d == 1 || d == 12;  // King and Ace join
}

}  // namespace

BenchPlayer::BenchPlayer(Runtime& rt) : rt_(rt) {
    const char* env = std::getenv("RANKFALL_BENCH_PLAY");
    // Any non-empty value enables the player, even "0". Without one the signal handler is not
    // installed.
    enabled_ = env && *env;
    if (enabled_) std::signal(SIGUSR1, TogglePlay);
}

BenchPlayer::~BenchPlayer() {
    if (enabled_) std::fprintf(stderr, "bench play: %d taps, %d wins, %d losses\n", taps_, wins_, losses_);
}

// Searches depth first in child order, so the first match wins. An inactive or destroyed node
// hides its whole subtree, and the starting node itself may match.
eng::Node* BenchPlayer::FindActive(const std::string& name, eng::Node* under) const {
    std::function<eng::Node*(eng::Node*)> find = [&](eng::Node* n) -> eng::Node* {
        if (!n->ActiveInHierarchy() || n->IsDestroyed()) return nullptr;
        if (n->Name() == name) return n;
        for (size_t i = 0; i < n->ChildCount(); ++i)
            if (eng::Node* hit = find(n->Child(i))) return hit;
        return nullptr;
    };
    return find(under ? under : &rt_.GetEngine().Root());
}

void BenchPlayer::Tap(eng::Vec2 p) {
    // Only the press is sent here; Tick sends the release at the same point, even if the node has
    // moved by then.
    rt_.GetEngine().GetInput().PointerDown(p.x, p.y);
    pressed_ = true;
    pressAt_ = p;
    ++taps_;
}

// One decision from the game's own snapshot; false when there is nothing to tap yet.
bool BenchPlayer::Step() {
    if (!rt_.Hooks().state) return false;
    const nlohmann::json g = rt_.Hooks().state();
    const auto& nav = g["navigator"];
    if (nav.value("changing", false) || nav.value("backBlocked", false)) return false;
    const auto& t = g["table"];
    auto tapNode = [&](const std::string& name, eng::Node* under = nullptr) {
        if (eng::Node* n = FindActive(name, under)) {
            Tap(n->WorldPosition());
            return true;
        }
        return false;
    };
    // The chest screen after enough wins: open every chest the keys allow, then close it.
    if (g.contains("economy") && g["economy"].contains("chestScreen") && g["economy"]["chestScreen"].value("shown", false)) {
        const auto& cs = g["economy"]["chestScreen"];
        // Other screens have a close button of that name too, active under a hidden parent.
        eng::Node* screen = FindActive("ChestGame");
        if (!screen) return false;
        if (cs.value("closeButton", false)) return tapNode("CloseBtn", screen);
        eng::Node* area = FindActive("Chests", screen);
        const auto& opened = cs["opened"];
        // Entry i of opened is matched to child i of the area, so both must keep the same order.
        // One chest is tapped per step.
        for (size_t i = 0; area && i < opened.size() && i < area->ChildCount(); ++i) {
            if (opened[i].get<bool>()) continue;
            eng::Node* slot = area->Child(i);
            for (size_t k = 0; k < slot->ChildCount(); ++k)
                if (slot->Child(k)->Name() == "Chest") {
                    Tap(slot->Child(k)->WorldPosition());
                    return true;
                }
        }
        return false;
    }
    // The win is counted only once the button was found and tapped; the incremented count is
    // nonzero, so the result stays true.
    if (t.value("winPopup", false)) return tapNode("btnNext") && ++wins_;
    if (t.value("losePopup", false)) return tapNode("btnRetry") && ++losses_;
    if (nav.value("side", "") == "home") return g.contains("home") && g["home"].value("shown", false) && tapNode("PlayBtn");
    if (!t.value("shown", false) || t.value("isBlock", false) || t.value("isAnimDraw", false) ||
        t.value("winAnim", false))
        return false;
    const int waste = t.value("wasteRank", 0);
    // The first card that fits is taken. One whose node is not found is passed over, and the bank
    // is tried last.
    for (const auto& c : t["cards"]) {
        if (c.value("removed", true) || !c.value("clickable", false) || !Adjacent(c.value("rank", 0), waste)) continue;
        if (eng::Node* n = rt_.GetEngine().Find(c.value("path", ""))) {
            Tap(n->WorldPosition());
            return true;
        }
    }
    return t.value("drawEnabled", false) && tapNode("DrawBtn");
}

double BenchPlayer::Tick(double now) {
    if (!enabled_ || !gPlaying) return 1.0;
    if (pressed_) {
        // A tap at 10.00 sets nextAt_ to 10.45, so its release is due at 10.45 - 0.45 + 0.06 =
        // 10.06; a call at 10.03 returns 0.03.
        if (now < nextAt_ - kTapEvery + kPressFor) return nextAt_ - kTapEvery + kPressFor - now;
        rt_.GetEngine().GetInput().PointerUp(pressAt_.x, pressAt_.y);
        pressed_ = false;
    }
    if (now < nextAt_) return nextAt_ - now;
    // Counted from now, not from the old due time, so a late call brings no burst of catch-up
    // taps.
    nextAt_ = now + kTapEvery;
    Step();
    return pressed_ ? kPressFor : kTapEvery;
}

}  // namespace app
