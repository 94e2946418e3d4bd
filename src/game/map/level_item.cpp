#include "game/map/level_item.h"

#include "game/core/menu_widgets.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/dialogs/audio_controller.h"
#include "game/map/player_mark.h"

namespace rf {
namespace {

void SetShown(eng::Node* n, bool on) {
    if (n) n->SetActive(on);
}

}  // namespace

int LevelItem::SceneLevel() const {
    return ctx.progress.CurrentLevel();
}

void LevelItem::Start() {
    if (button) button->AddListener([this] { OnClick(); }, this);
}

void LevelItem::SetData(int pack, int level, int current_lvl, bool show_complete,
                        std::function<void()> callback) {
    (void)show_complete;
    packNum = pack;
    levelNum = level;
    onClickItem = std::move(callback);
    const Progress& progress = ctx.progress;
    const int s = progress.Status(levelNum);
    isOpened = s > 0;
    if (levelIndex) levelIndex->SetValue(std::to_string(levelNum + 1));
    SetShown(lockedUI, !isOpened);
    SetShown(unlockedUI, isOpened);
    SetShown(currentUI, levelNum == current_lvl);
    if (touchArea) touchArea->SetRaycastTarget(isOpened || isCurrent);
    SetStars(progress.Stars(levelNum, -1), isOpened, s != 0 && current_lvl == levelNum + 1);
    if (levelIndex)
        levelIndex->SetColor(levelNum == current_lvl ? ui::kWhite : isOpened ? ui::kBrownText : ui::kWhite);
}

void LevelItem::UpdateUI() {
    const Progress& progress = ctx.progress;
    const int s = progress.Status(levelNum);
    isOpened = s > 0;
    const bool isHere = levelNum == SceneLevel();
    SetShown(lockedUI, s <= 0);
    SetShown(unlockedUI, isOpened);
    SetShown(currentUI, isHere);
    // A level opened since the first fill takes touches from now on (it once had to wait for
    // the next start); one that was open keeps them.
    if (touchArea && isOpened) touchArea->SetRaycastTarget(true);
    SetStars(progress.Stars(levelNum, 0), true, false);
    if (levelIndex) levelIndex->SetColor(isHere ? ui::kWhite : isOpened ? ui::kBrownText : ui::kWhite);
}

void LevelItem::SetStars(int count, bool unlocked, bool show_complete) {
    (void)show_complete;
    SetShown(stars, unlocked);
    for (eng::Image* st : {star1, star2, star3}) SetShown(st ? &st->GetNode() : nullptr, unlocked);
    if (count == -1) {
        if (unlocked && stars && starsAnimator && GetNode().ActiveInHierarchy())
            StartRoutine(SpawnStarsNextFrame());
    } else if (unlocked && starsAnimator) {
        starsAnimator->Play(kChangeStateStar);
    }
    const bool earned = count >= 1 && count <= 3;
    eng::Image* list[3] = {star1, star2, star3};
    for (int i = 0; i < 3; ++i)
        if (list[i]) list[i]->SetSprite(earned && i < count ? starOn : starOff);
    if (earned) SetShown(chest, false);
}

eng::Routine LevelItem::SpawnStarsNextFrame() {
    co_await eng::NextFrame();
    if (starsAnimator) starsAnimator->Play(kSpawnStars);
}

void LevelItem::OnClick() {
    if (!isOpened && !isCurrent) return;
    PlaySound(ctx, "button");
    PlayerMark* mark = ctx.marker;
    if (!mark) return;
    if (!mark->isMove && levelNum == mark->currentLevel) {
        // The marker stands here: this touch only starts the level. It does not also start
        // the delayed walk to the next level, which would move the current level on while
        // the fade is still running and could deal the wrong board.
        ctx.navigator.EnterTable(levelNum, GameMode::Arcade);
        return;
    }
    if (mark->isMove && levelNum == mark->pointLevel) return;  // already on its way here
    mark->SetEndPosition(levelNum);
}

void LevelItem::ShowLevel() {
    if (ctx.audio) ctx.audio->Stop("menu");
    ctx.navigator.EnterTable(ctx.progress.CurrentLevel(), GameMode::Arcade);
}

}  // namespace rf
