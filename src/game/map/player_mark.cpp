// Sections: life cycle -> packs and points -> walking -> placing at once -> automatic move
// -> animation cues.
#include "game/map/player_mark.h"

#include <algorithm>

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/dialogs/audio_controller.h"
#include "game/map/level_item.h"
#include "game/map/map_pack.h"
#include "game/map/slider_menu_old.h"

namespace rf {
namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

void RedrawItemOf(const GameContext& ctx, int level) {
    if (ctx.slider)
        if (LevelItem* item = ctx.slider->Item(level)) item->UpdateUI();
}

}  // namespace

int SceneStartLevel(const GameContext& ctx) {
    return ctx.start.level.value_or(ctx.progress.CurrentLevel());
}

// ---------------------------------------------------------------- life cycle

int PlayerMark::SceneLevel() const {
    return ctx.progress.CurrentLevel();
}

void PlayerMark::Awake() {
    if (!markPlayer) markPlayer = &GetNode();
}

void PlayerMark::Start() {
    JourneyOps journey;
    journey.standOnCurrent = [this] { SetMomemntPosition(); };
    journey.walkOn = [this](float delay) { StartDelayAutoTrasition(delay); };
    journey.arrived = [this] { ShowLevelToPlay(); };
    ctx.navigator.RegisterJourney(std::move(journey), this);
    CollectPacks();
    if (levelPacks.empty() || !levelPacks.front()->Path()) return;
    const int n = ItemsPerPack();
    currentLevel = std::clamp(isDebug ? debugLevel : SceneStartLevel(ctx), 0, std::max(0, LevelCount() - 1));
    currentPack = currentLevel / n;
    maxPointInPack = int(levelPacks.front()->Path()->PointCount());
    currentPointPath = endPointPath = ConverttoPoint(currentLevel);
    nextPointPath = currentPointPath % (maxPointInPack - 1);
    EnterPack(currentPack);
    StartRoutine(PlaceNextFrame());
}

eng::Routine PlayerMark::PlaceNextFrame() {
    co_await eng::NextFrame();
    if (!isMove) PlaceAtLocal(nextPointPath);
}

// ---------------------------------------------------------------- packs and points

void PlayerMark::CollectPacks() {
    levelPacks.clear();
    if (!parentLevelPacks) return;
    for (size_t i = parentLevelPacks->ChildCount(); i-- > 0;)
        if (auto* pack = parentLevelPacks->Child(i)->GetComponent<MapPack>()) levelPacks.push_back(pack);
}

int PlayerMark::ItemsPerPack() const {
    if (levelPacks.empty()) return 1;
    const size_t n = levelPacks.front()->CollectItems().size();
    return n ? int(n) : 1;
}

int PlayerMark::LevelCount() const {
    return int(levelPacks.size()) * ItemsPerPack();
}

void PlayerMark::EnterPack(int pack) {
    if (pack < 0 || pack >= int(levelPacks.size())) return;
    currentPack = pack;
    MapPack* p = levelPacks[size_t(pack)];
    pathLevel = p->Path();
    if (eng::Node* holder = p->MarkHolder(); holder && markPlayer->Parent() != holder)
        markPlayer->SetParent(holder, true);
    PlaceAtLocal(nextPointPath);
}

void PlayerMark::PlaceAtLocal(int localPoint) {
    if (pathLevel && markPlayer) markPlayer->SetPosition(pathLevel->Point(size_t(std::max(0, localPoint))));
}

// ---------------------------------------------------------------- walking

void PlayerMark::SetEndPosition(int level) {
    if (levelPacks.empty() || maxPointInPack < 3) return;
    level = std::clamp(level, 0, LevelCount() - 1);
    const bool walking = isMove;
    if (hop_) GetEngine().Tweens().Cancel(hop_);
    hop_ = 0;

    if (walking) {
        // Cut off mid-walk: count from where the marker is, not from the old target. Between
        // two levels it counts the one behind it in the new direction, as a walk started on
        // that level would.
        if (currentPointPath % 2 == 1) {
            currentLevel = (currentPointPath - 1) / 2;
        } else {
            const int below = currentPointPath / 2 - 1;
            currentLevel = level > below ? below : below + 1;
        }
    }
    // Otherwise the walk starts where the marker stands, which is not always the level to
    // play: a win moves that on at once and the marker's walk only shows it.
    ctx.progress.SetCurrentLevel(level);

    // The scroll follows a marker that has gone four items from where it was sent.
    if (SliderMenuOld* slider = ctx.slider) {
        const int gap = level - slider->needIndex;
        if (gap == 4 || gap == -4) {
            int need = std::max(0, slider->needIndex + Sign(gap));
            if (need >= 100) need = 90;
            slider->SetPosition(need);
        }
    }

    pointLevel = level;
    if (level == currentLevel) {
        if (walking) {
            nextPointPath = currentPointPath - (maxPointInPack - 1) * currentPack;
            PlaceAtLocal(nextPointPath);
        }
        isMove = false;
        if (animatorPlayerMark) animatorPlayerMark->Play(kEndPosition);
        return;
    }
    StepCount(level);
    endPointPath = ConverttoPoint(level);
    // The local number within the pack being walked: the same as global mod (P - 1) except on
    // a boundary point, which belongs to whichever of the two packs the marker is in.
    nextPointPath = currentPointPath - (maxPointInPack - 1) * currentPack;
    FindSideMove();
    isMove = true;
    MoveMark();
}

void PlayerMark::StepCount(int towards) {
    const int left = currentLevel;
    currentLevel += Sign(towards - currentLevel);
    ctx.progress.SetStatus(left, LevelStatus::Opened);  // the journey redraws it
    ctx.progress.SetStatus(currentLevel, LevelStatus::MarkerOn);
}

void PlayerMark::FindSideMove() {
    const int p = maxPointInPack;
    if (currentPointPath < endPointPath) {
        ++nextPointPath;
        if (nextPointPath > p || nextPointPath % p == 0) {
            nextPointPath = 0;
            EnterPack(currentPack + 1);
            nextPointPath = 1;
        }
    } else if (currentPointPath > endPointPath) {
        --nextPointPath;
        if (nextPointPath < 0) {
            nextPointPath = p - 1;
            EnterPack(currentPack - 1);
            nextPointPath = p - 2;
        }
    }
}

void PlayerMark::MoveMark() {
    if (!pathLevel || !markPlayer) return;
    hop_ = GetEngine()
               .Tweens()
               .Move(*markPlayer, pathLevel->Point(size_t(std::max(0, nextPointPath))),
                     timeTransitionBetweenPoint)
               .OnComplete([this] { OnHopEnd(); })
               .Id();
}

void PlayerMark::OnHopEnd() {
    hop_ = 0;
    const bool fromBetween = currentPointPath % 2 == 0;  // so this hop arrived on a level
    currentPointPath += Sign(endPointPath - currentPointPath);
    if (currentPointPath == endPointPath) {
        Arrived();
        return;
    }
    if (fromBetween && currentLevel != pointLevel) StepCount(pointLevel);
    FindSideMove();
    MoveMark();
}

void PlayerMark::Arrived() {
    isMove = false;
    if (animatorPlayerMark) animatorPlayerMark->Play(kEndPosition);
}

// ---------------------------------------------------------------- placing at once

void PlayerMark::SetMomemntPosition() {
    onStartMoveAction = nullptr;
    // A delayed walk still due would move the current level on under the table.
    if (autoCall_) CancelInvoke(autoCall_);
    autoCall_ = 0;
    // On the level the table plays: the last walk's target, or the next level after a win.
    SetMomemntPosition(SceneLevel());
}

void PlayerMark::SetMomemntPosition(int level) {
    if (hop_) GetEngine().Tweens().Cancel(hop_);
    hop_ = 0;
    isMove = false;
    currentLevel = level > 0 ? level : SceneLevel();
    if (LevelCount() > 0) currentLevel = std::clamp(currentLevel, 0, LevelCount() - 1);
    pointLevel = currentLevel;
    ctx.progress.SetCurrentLevel(currentLevel);
    if (levelPacks.empty() || maxPointInPack < 3) return;
    currentPointPath = endPointPath = ConverttoPoint(currentLevel);
    const int pack = currentLevel / ItemsPerPack();
    nextPointPath = currentPointPath - (maxPointInPack - 1) * pack;
    if (pack >= 0 && pack < int(levelPacks.size())) {
        EnterPack(pack);
    } else {
        nextPointPath = ConverttoPoint(pointLevel) % (maxPointInPack - 1);
        PlaceAtLocal(nextPointPath);
    }
}

// ---------------------------------------------------------------- automatic move

void PlayerMark::StartDelayAutoTrasition(float delay) {
    onStartMoveAction = nullptr;
    if (ctx.slider)
        if (LevelItem* next = ctx.slider->Item(currentLevel + 1))
            onStartMoveAction = [h = eng::Handle<LevelItem>(next)] {
                if (LevelItem* item = h.Get()) item->ShowLevel();
            };
    if (autoCall_) CancelInvoke(autoCall_);
    autoCall_ = Invoke([this] { AutoTrasitionNextLevel(); }, delay);
}

void PlayerMark::ShowLevelToPlay() {
    RedrawItemOf(ctx, currentLevel);
    RedrawItemOf(ctx, SceneLevel());
    // The level to play may have moved on without a walk (a won level left by back): the
    // marker goes there a moment later, as it does after Next.
    if (isMove || AutoWalkPending() || currentLevel == SceneLevel()) return;
    autoCall_ = Invoke(
        [this] {
            autoCall_ = 0;
            SetEndPosition(SceneLevel());
        },
        1);
}

void PlayerMark::AutoTrasitionNextLevel() {
    autoCall_ = 0;
    if (currentLevel + 1 >= LevelCount()) return;  // the last level: nowhere further to go
    SetEndPosition(currentLevel + 1);
}

// ---------------------------------------------------------------- animation cues

void AnimationPlayerMark::Start() {
    if (auto* animator = GetNode().GetComponent<eng::Animator>()) {
        animator->OnCue(
            "ChangeCurrentSprite", [this] { ChangeCurrentSprite(); }, this);
        animator->OnCue(
            "SetPosition", [this] { SetPosition(); }, this);
    }
}

void AnimationPlayerMark::ChangeCurrentSprite() {
    PlaySound(ctx, "move");
    RedrawItemOf(ctx, ctx.progress.CurrentLevel());
}

}  // namespace rf
