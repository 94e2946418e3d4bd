/*
 * Runs the cover that hides a change of screens. Start hands the navigator callbacks that play the
 * covering and uncovering clips, and a cue at the end of each clip reports back to the navigator.
 * Touches are blocked before the cover begins to show and pass again only at the cue that ends the
 * uncovering.
 */
#include "game/shell/screen_fader.h"

namespace rf {

void ScreenFader::Awake() {
    if (!animator) animator = GetNode().GetComponent<eng::Animator>();
    if (!group) group = GetNode().GetCanvasGroup();
}

void ScreenFader::Start() {
    animator->OnCue(
        "EndFader", [this] { EndFader(); }, this);
    // Touches pass again once the screen is uncovered; a change that waited for it goes on.
    animator->OnCue(
        "Uncovered",
        [this] {
            // Touches are released before the navigator is told, because it may start a waiting
            // change at once and that fade must be able to block them again.
            group->SetBlocksRaycasts(false);
            ctx.navigator.OnFaderUncovered();
        },
        this);
    FaderOps ops;
    ops.cover = [this] { Play("ViewFade"); };
    ops.uncover = [this] { Play("HideFade"); };
    ops.covering = [this] { return Covering(); };
    ops.side = [this](bool table) { area = table ? Area::GAME : Area::MENU; };
    ctx.navigator.RegisterFader(std::move(ops), this);
}

bool ScreenFader::Covering() const {
    // Alpha alone is not enough: it is still 0 at the start of the covering clip.
    return animator->IsPlaying() || group->Alpha() > 0;
}

void ScreenFader::Play(const std::string& clip) {
    if (clip == "ViewFade") {
        if (animator->IsPlaying("ViewFade")) return;
        GetNode().SetAsLastSibling();  // over every screen, popups included
        group->SetBlocksRaycasts(true);
    } else if (clip == "HideFade") {
        // A covering clip that has just begun has alpha 0 too, so it is checked for before
        // deciding there is nothing to uncover.
        if (!animator->IsPlaying("ViewFade") && group->Alpha() == 0) return;
    }
    animator->Play(clip);
}

void ScreenFader::EndFader() {
    // The screen is covered: the navigator switches the screens under it.
    ctx.navigator.OnFaderCovered();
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
    // The cue shares its time with the last alpha key, so the screens switch when the cover
    // reaches full alpha; an earlier cue would let the switch show through.
    view.cues.push_back({kViewFadeSeconds, "EndFader"});
    view.Normalise();
    anim.AddClip(std::move(view));
    eng::AnimClip hide;
    hide.name = "HideFade";
    hide.tracks.push_back({"", eng::AnimProperty::GroupAlpha, {{0, 1}, {kHideFadeSeconds, 0}}});
    hide.cues.push_back({kHideFadeSeconds, "Uncovered"});
    hide.Normalise();
    anim.AddClip(std::move(hide));
    // Added last, so the animator and the group are already on the node when Awake looks them up.
    return n->AddComponent<ScreenFader>(ctx);
}

}  // namespace rf
