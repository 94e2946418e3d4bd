#include "game/dialogs/tutorial_manager.h"

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"

namespace rf {

std::string_view TutorialName(TutorialFor t) {
    static constexpr std::string_view names[] = {"MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP",
                                                 "EVENT_NO_ACTION"};
    return names[int(t)];
}

void TutorialManager::Start() { bufferTimeToShowEventNoAction = timeToShowEventNoAction; }

bool TutorialManager::AnyShown() const {
    for (bool s : isShow)
        if (s) return true;
    return false;
}

void TutorialManager::Update() {
    const int noAction = int(TutorialFor::EVENT_NO_ACTION);
    if (stopUpdate || isShow[noAction] || !isPlayGameBoard || AnyShown()) return;
    timeToShowEventNoAction -= float(Time().deltaTime);
    if (timeToShowEventNoAction > 0) return;
    stopUpdate = true;
    if (LoadStateTutorial(TutorialFor::EVENT_NO_ACTION) != 1) {
        ShowTutorial(TutorialFor::EVENT_NO_ACTION);
        timeToShowEventNoAction = bufferTimeToShowEventNoAction;
    }
}

bool TutorialManager::CheckNeedShowTutorial(TutorialFor t) {
    if (LoadStateTutorial(t) == 1) return false;
    stage[int(t)] = LoadStageTutorial(t);
    return stage[int(t)] < maxStage[int(t)];
}

void TutorialManager::ShowTutorial(TutorialFor t) {
    if (!CheckNeedShowTutorial(t)) return;
    typeTutorial = t;
    isShow[int(t)] = true;
}

void TutorialManager::HideTutorial(TutorialFor t) {
    typeTutorial = t;
    isShow[int(t)] = false;
    SaveProgressTutorial(t);
}

int TutorialManager::LoadStateTutorial(TutorialFor t) const {
    return ctx.prefs.GetInt(keys::Tutorial(TutorialName(t)));
}

void TutorialManager::SaveStateTutorial(TutorialFor t, int value) {
    ctx.prefs.SetInt(keys::Tutorial(TutorialName(t)), value);
    if (value == 0) SaveStageTutorial(t, 0);
}

int TutorialManager::LoadStageTutorial(TutorialFor t) const {
    return ctx.prefs.GetInt(keys::TutorialStage(TutorialName(t)));
}

void TutorialManager::SaveStageTutorial(TutorialFor t, int value) {
    stage[int(t)] = value;
    ctx.prefs.SetInt(keys::TutorialStage(TutorialName(t)), value);
}

void TutorialManager::SaveProgressTutorial(TutorialFor t) {
    const int i = int(t);
    const bool wasMax = stage[i] == maxStage[i];
    if (!wasMax) ++stage[i];
    SaveStageTutorial(t, stage[i]);
    if (wasMax) SaveStateTutorial(t, 1);
}

void TutorialManager::CountCard(int n) {
    countCard_ = n;
    if (countCard_ == countCardToShowTutorialBank) ShowTutorial(TutorialFor::SECOND_LEVEL);
}

}  // namespace rf
