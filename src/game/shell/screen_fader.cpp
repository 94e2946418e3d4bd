#include "game/shell/screen_fader.h"

#include "game/dialogs/audio_controller.h"
#include "game/map/level_item.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"
#include "game/shell/home_controller.h"
#include "game/shell/scene_manager.h"
#include "game/table/play_game_controller.h"

namespace rf {

void ScreenFader::Awake() {
    if (!animator) animator = GetNode().GetComponent<eng::Animator>();
    if (!group) group = GetNode().GetCanvasGroup();
}

void ScreenFader::Start() {
    animator->OnCue(
        "EndFader", [this] { EndFader(); }, this);
    // Touches pass again once the screen is uncovered.
    animator->OnCue(
        "Uncovered", [this] { group->SetBlocksRaycasts(false); }, this);
}

bool ScreenFader::Covering() const {
    return animator->IsPlaying() || group->Alpha() > 0;
}

void ScreenFader::Play(const std::string& clip) {
    if (clip == "ViewFade") {
        if (animator->IsPlaying("ViewFade")) return;
        GetNode().SetAsLastSibling();  // over every screen, popups included
        group->SetBlocksRaycasts(true);
    } else if (clip == "HideFade") {
        if (!animator->IsPlaying("ViewFade") && group->Alpha() == 0) return;
    }
    animator->Play(clip);
}

void ScreenFader::EndFader() {
    AudioController* audio = ctx.audio;
    PlayGameController* table = ctx.table;
    if (area == Area::MENU) {
        if (audio) audio->Stop("menu");
        if (ctx.home) ctx.home->HideHome();
        if (table) table->ShowPlayGame(false, true);
        if (ctx.marker) ctx.marker->SetMomemntPosition();
        area = Area::GAME;
        Play("HideFade");
    } else {
        if (audio) audio->Stop("game");
        if (table) table->HidePlayGame();
        area = Area::MENU;
        if (ctx.home) ctx.home->ShowHome(true);
        // The level played and the one to play now (a win has moved it on).
        if (ctx.slider && table)
            for (int level : {table->LevelIndex(), ctx.progress.CurrentLevel()})
                if (LevelItem* item = ctx.slider->Item(level)) item->UpdateUI();
    }
}

ScreenFader& ScreenFader::Build(GameContext& ctx, eng::Node* parent) {
    eng::Node* n = parent->CreateChild("ScreenFader");
    n->SetSize({4000, 4000});  // covers any canvas, letterbox included
    auto& image = n->AddComponent<eng::Image>("ui/dim", eng::Color{1, 1, 1, 1});
    image.SetRaycastTarget(true);
    n->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    auto& anim = n->AddComponent<eng::Animator>();
    eng::AnimClip view;
    view.name = "ViewFade";
    view.tracks.push_back({"", eng::AnimProperty::GroupAlpha, {{0, 0}, {kViewFadeSeconds, 1}}});
    view.cues.push_back({kViewFadeSeconds, "EndFader"});
    view.Normalise();
    anim.AddClip(std::move(view));
    eng::AnimClip hide;
    hide.name = "HideFade";
    hide.tracks.push_back({"", eng::AnimProperty::GroupAlpha, {{0, 1}, {kHideFadeSeconds, 0}}});
    hide.cues.push_back({kHideFadeSeconds, "Uncovered"});
    hide.Normalise();
    anim.AddClip(std::move(hide));
    return n->AddComponent<ScreenFader>(ctx);
}

}  // namespace rf
