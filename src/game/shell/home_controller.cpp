// Sections: life cycle -> showing and hiding -> buttons -> layout and notes.
#include "game/shell/home_controller.h"

#include <cmath>

#include "engine/platform.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/safe_area.h"
#include "game/core/scene_manager.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/map/debug_map.h"
#include "game/map/level_item.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"
#include "game/shell/home_view.h"
#include "game/shell/screen_fader.h"
#include "game/table/play_game_controller.h"

namespace rf {
// ---------------------------------------------------------------- life cycle

HomeController::HomeController(GameContext& c, std::unique_ptr<HomeView> v)
    : ctx(c), view(v.get()), ownedView_(std::move(v)) {}

// Defined here, where HomeView is a complete type; the header only declares it, and the unique_ptr
// member needs the full type to delete it.
HomeController::~HomeController() = default;

// Builds the view first and then hands its ownership to the controller. `v` refers to the view
// object itself, so it stays valid after the unique_ptr has been moved.
HomeController& HomeController::Build(GameContext& ctx, eng::Node* parent) {
    eng::Engine& engine = ctx.engine;
    auto view = std::make_unique<HomeView>();
    view->Build(ctx, parent);
    // No banner room is assumed yet; Start lays everything out again with the real answer from
    // BannerRoom.
    view->Layout(engine.Canvas(), false);  // the journey has its size before anything starts
    HomeView& v = *view;
    auto& home = v.root->AddComponent<HomeController>(ctx, std::move(view));
    // Needs v.panel, so it comes after the view is built. Layout skips a null debugPanel, so the
    // panel gets its place at the next layout, the one in Start.
    if (engine.GetPlatform().DevBuild()) v.debugPanel = &DebugMap::Build(ctx, v.panel).GetNode();
    return home;
}

void HomeController::Awake() {
    // A group set beforehand is kept. The show, hide and isOpen paths use Alpha unchecked, so it
    // has to be settled here.
    if (!Alpha) Alpha = view ? view->Alpha : GetNode().GetCanvasGroup();
}

void HomeController::Start() {
    HomeView& v = *view;
    v.customizeBtn.button->AddListener([this] { ButtonCustomizeClick(); }, this);
    v.playBtn.button->AddListener([this] { OnButtonArcadeClick(); }, this);
    v.dailyBtn.button->AddListener([this] { ButtonDailyClick(); }, this);
    v.mapBtn.button->AddListener([this] { ButtonMapClick(); }, this);
    v.settingsBtn.button->AddListener([this] { ButtonSettingClick(); }, this);
    v.rateBtn.button->AddListener([this] { OnRateGameClick(); }, this);
    v.moreBtn.button->AddListener([this] { OnButtonMoreClick(); }, this);
    v.quitBtn.button->AddListener([this] { ButtonBackClick(); }, this);
    if (SceneManager* scene = ctx.scene) {
        // Level indexes count from 0 and the label from 1: index 4 reads "Level 5".
        SetLevelTextInBtn(SceneStartLevel(ctx) + 1);
        MoreGameURL = scene->MoreGameURL;
    }
    // Layout places the blocks from the panel's current size and position, so a newly fitted panel
    // needs a fresh layout.
    v.safeArea->onFitted = [this] { ApplyLayout(); };
    GetEngine().AddCanvasListener([this](const eng::CanvasInfo&) { ApplyLayout(); }, this);
    // The play button and the journey show progress as it changes, even behind the table.
    ctx.progress.AddCurrentLevelListener([this](int level) { SetLevelTextInBtn(level + 1); }, this);
    ctx.progress.AddLevelListener(
        [this](int level) {
            // Repaints just the item whose level changed; a level without an item in the slider is
            // passed over.
            if (ctx.slider)
                if (LevelItem* item = ctx.slider->Item(level)) item->UpdateUI();
        },
        this);
    ApplyLayout();
    RegisterScreen();
    if (ctx.tutorial) ctx.tutorial->SetTarget(TutorialTarget::PlayButton, v.playBtn.node, {}, this);
}

void HomeController::RegisterScreen() {
    ScreenOps ops;
    // Counts as open at full alpha only, so a screen caught in the middle of a fade is not open
    // yet.
    ops.isOpen = [this] { return Alpha->Alpha() == 1.f; };
    ops.hide = [this] { HideHome(); };
    ops.show = [this](bool isPlay) { ShowHome(isPlay); };
    ops.rememberedPlayGame = [this] { return isPlayGame; };
    ctx.navigator.RegisterScreen(Screen::Home, std::move(ops), this);
}

// ---------------------------------------------------------------- showing and hiding

void HomeController::ShowHome(bool isplay) {
    if (ctx.fader) ctx.fader->Play("HideFade");
    Prefs& prefs = ctx.prefs;
    if (ctx.scene) ctx.scene->ShowBanner(!prefs.IsAdsDisable());
    if (ctx.audio && !ctx.audio->IsPlaying("menu")) ctx.audio->Play("menu", true, 0);
    if (ctx.tutorial) {
        ctx.tutorial->SetGameBoardArea(false);
        ctx.tutorial->PutAwayBoardTutorials();  // a lesson of a board left behind never shows here
    }
    // Without an argument this reads the flag; ButtonCustomizeClick passes false to clear it.
    // Until then the mark comes back each time home is shown.
    if (prefs.isNewCardBacks()) {
        view->customizeAttention->SetActive(true);
        view->customizeAnimator->Play(kCustomizeAttention);
    } else {
        view->customizeAttention->SetActive(false);
    }
    view->playBtn.node->SetActive(true);
    // Play deals the level to play, which a win has moved on already.
    SetLevelTextInBtn(ctx.progress.CurrentLevel() + 1);
    // Kept for rememberedPlayGame, through which the navigator reads it back.
    isPlayGame = isplay;
    if (ctx.table) ctx.table->ShowAds = false;
    Alpha->Show(true);
    IsShowing = true;
    if (ctx.slider) ctx.slider->Rest(false);
    // BannerRoom reads the ad preference afresh, so a change made while home was hidden moves the
    // bottom row now.
    ApplyLayout();
    // Progress that could not be read or kept is told once, where the player looks first.
    if (const std::string note = GetEngine().Prefs().TakePlayerNotice(); !note.empty()) ShowToast(note, 5);
    if (Daily) Daily->Show(false);

    // Coming back to a journey scrolled far away, the marker's level comes into view.
    SliderMenuOld* slider = ctx.slider;
    const int current = ctx.progress.CurrentLevel();
    // A negative item in view means there is nothing to compare. Small distances are left alone:
    // with level 10 in view, a current level of 13 stays put, while 14 is 4 away and moves the
    // slider.
    if (slider && slider->ItemInView() >= 0 && std::abs(slider->ItemInView() - current) > 3)
        slider->SetPosition(current);
}

// Undoes what ShowHome started: the menu music stops and the slider goes back to rest.
void HomeController::HideHome() {
    if (ctx.audio) ctx.audio->Stop("menu");
    Alpha->Show(false);
    IsShowing = false;
    if (ctx.slider) ctx.slider->Rest(true);
}

void HomeController::SetLevelTextInBtn(int level) {
    view->playBtn.caption->SetValue("Level " + std::to_string(level));
}

std::string HomeController::PlayButtonText() const {
    return view->playBtn.caption->Value();
}

// ---------------------------------------------------------------- buttons

void HomeController::OnButtonArcadeClick() {
    if (TutorialManager* tut = ctx.tutorial; tut && tut->GetStageTutorial(TutorialFor::MAP) != 1)
        tut->HideTutorial(TutorialFor::MAP);
    PlaySound(ctx, "button");
    // Passes the index counted from 0, one less than the number on the button.
    ctx.navigator.EnterTable(ctx.progress.CurrentLevel(), GameMode::Arcade);
}

void HomeController::ButtonDailyClick() {
    PlaySound(ctx, "button");
    Navigator& nav = ctx.navigator;
    // Tested before SetMode, so a press that only brings up the note leaves the game mode as it
    // was.
    if (!nav.HasScreen(Screen::Daily)) {
        ShowToast("The daily challenge is on its way");
        return;
    }
    nav.SetMode(GameMode::Daily);
    nav.ShowScreen(Screen::Daily, false);
}

void HomeController::ButtonSettingClick() {
    PlaySound(ctx, "button");
    // Dropped before the screen check, so the marker loses this callback even when only a note
    // answers.
    if (ctx.marker) ctx.marker->onStartMoveAction = nullptr;
    if (!ctx.navigator.HasScreen(Screen::Settings)) {
        ShowToast("Settings are on their way");
        return;
    }
    ctx.navigator.ShowScreen(Screen::Settings, false);
}

void HomeController::ButtonCustomizeClick() {
    PlaySound(ctx, "button");
    if (ctx.marker) ctx.marker->onStartMoveAction = nullptr;
    // The flag and both marks are cleared before the screen check, so one press settles them
    // whether or not the customise screen exists. The next ShowHome then finds the flag false and
    // keeps the attention mark hidden.
    ctx.prefs.isNewCardBacks(false);
    view->customizeBadge->SetActive(false);
    view->customizeAttention->SetActive(false);
    if (!ctx.navigator.HasScreen(Screen::Customize)) {
        ShowToast("New card designs are on their way");
        return;
    }
    ctx.navigator.ShowScreen(Screen::Customize, false);
}

void HomeController::OnRateGameClick() {
    eng::Platform& platform = GetEngine().GetPlatform();
    std::string url = ctx.scene ? ctx.scene->RateURL : "";
    // The scene's own address wins and the platform setting is the fallback; with neither, the
    // press does nothing.
    if (url.empty()) url = platform.GetSettings().Get("store.rate_url");
    if (!url.empty()) platform.OpenURL(url);
}

void HomeController::OnButtonMoreClick() {
    PlaySound(ctx, "button");
    eng::Platform& platform = GetEngine().GetPlatform();
    const std::string company = platform.GetSettings().Get("store.company_name");
    if (!company.empty()) platform.OpenURL("market://search?id=" + company);
}

void HomeController::ButtonHomeClick() {
    // The game is one scene that is never reloaded: home is where the player already is.
    PlaySound(ctx, "button");
}

void HomeController::ButtonBackClick() {
    PlaySound(ctx, "button");
    GetEngine().GetPlatform().Quit();
}

void HomeController::OnDailyClick() {
    if (Daily) Daily->Show(true);
}

void HomeController::ButtonMapClick() {
    PlaySound(ctx, "button");
    Navigator& nav = ctx.navigator;
    // Returns before home is hidden; otherwise the player would be left with no screen at all.
    if (!nav.HasScreen(Screen::MapBoxes)) return;
    nav.HideScreen(Screen::Home);
    nav.ShowScreen(Screen::MapBoxes, false);
}

// ---------------------------------------------------------------- layout and notes

bool HomeController::BannerRoom() const {
    const eng::CanvasInfo& c = GetEngine().Canvas();
    // Layout turns a true answer into 100 units of lift for the play row, in portrait only.
    return !c.landscape && !ctx.prefs.IsAdsDisable();
}

void HomeController::ApplyLayout() {
    if (view) view->Layout(GetEngine().Canvas(), BannerRoom());
}

void HomeController::ShowToast(const std::string& text, double seconds) {
    view->toastText->SetValue(text);
    // As the last sibling the note draws over the other children of the panel.
    view->toast->SetAsLastSibling();
    eng::Tweens& tweens = GetEngine().Tweens();
    // Both the running fade and the waiting fade-out of an earlier note must go. Otherwise a note
    // shown at 0 s for 1.6 s would also take away one shown at 1 s, at 1.6 s instead of 2.6 s.
    if (toastTween_) tweens.Cancel(toastTween_);
    if (toastCall_) CancelInvoke(toastCall_);
    toastTween_ = tweens.Fade(*view->toastGroup, 1, 0.15f).Id();
    toastCall_ = Invoke(
        [this] {
            // This call has fired, so its id is cleared and the next ShowToast has only the
            // fade-out tween to cancel.
            toastCall_ = 0;
            toastTween_ = GetEngine().Tweens().Fade(*view->toastGroup, 0, 0.3f).Id();
        },
        seconds);
}

}  // namespace rf
