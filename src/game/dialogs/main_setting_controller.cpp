// Sections: life cycle -> opening and closing -> the choices -> the looks and the way out
// -> what the switches show -> layout, notes and the driver's state.
#include "game/dialogs/main_setting_controller.h"

#include "engine/ads.h"
#include "engine/audio.h"
#include "engine/platform.h"
#include "game/core/ads_service.h"
#include "game/core/config_controller.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/scene_manager.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/main_setting_view.h"
#include "game/dialogs/sound_manager.h"
#include "game/dialogs/tutorial_manager.h"

namespace rf {
namespace {


}  // namespace

// ---------------------------------------------------------------- life cycle

MainSettingController::MainSettingController(GameContext& c, std::unique_ptr<MainSettingView> v)
    : ctx(c), view(v.get()), ownedView_(std::move(v)) {}

// Defined here and not in the header, which only declares MainSettingView: the unique_ptr needs
// the full type to delete it.
MainSettingController::~MainSettingController() = default;

MainSettingController& MainSettingController::Build(GameContext& ctx, eng::Node* parent) {
    auto view = std::make_unique<MainSettingView>();
    view->Build(parent);
    eng::Node* root = view->root;
    // A first layout from the canvas alone, so that the rows have places before the first opening;
    // ShowMainSetting lays the panel out again with the stored orientation and the banner.
    view->Layout(ctx.engine.Canvas(), !ctx.engine.Canvas().landscape);
    return root->AddComponent<MainSettingController>(ctx, std::move(view));
}

void MainSettingController::Start() {
    MainSettingView& v = *view;
    v.soundButton->AddListener([this] { OnSoundClick(); }, this);
    v.orientButton->AddListener([this] { onButtonAutoClick(); }, this);
    v.leftButton->AddListener([this] { OnChangeHandClick(1); }, this);
    v.rightButton->AddListener([this] { OnChangeHandClick(0); }, this);
    v.cardFaceButton->AddListener([this] { OnCardFaceClick(); }, this);
    v.cardBackButton->AddListener([this] { OnCardPackClick(); }, this);
    v.backgroundButton->AddListener([this] { OnBackGroundClick(); }, this);
    v.facebookBtn.button->AddListener([this] { OpenFacebook(); }, this);
    v.btnMainMenu.button->AddListener([this] { BtnBackMenu(); }, this);
    v.backBtn.button->AddListener([this] { OnBackClick(); }, this);
    v.animator->OnCue(
        "HideEnd",
        [this] {
            // The cue belongs to the closing clip. If the panel was opened again meanwhile, isShow
            // is true and the group must stay up.
            if (!isShow) view->group->Show(false);
        },
        this);
    GetEngine().AddCanvasListener(
        [this](const eng::CanvasInfo&) {
            // IsShowing stays true after the first opening, so a closed panel follows the canvas
            // too; before that there is nothing to keep up, as opening does its own layout.
            if (IsShowing) changeOrient();
        },
        this);
    if (ctx.ads)
        ctx.ads->AddBannerListener(
            [this](bool) {
                // A banner that comes or goes changes the room at the bottom, which changeOrient
                // works out afresh.
                if (IsShowing) changeOrient();
            },
            this);

    // What the navigator needs to treat the panel as a whole screen. The remembered flag is the
    // one given to the last ShowMainSetting, so the panel can be brought back the same way.
    ScreenOps ops;
    ops.isOpen = [this] { return isShow; };
    ops.hide = [this] { HideMainSetting(); };
    ops.show = [this](bool isPlay) { ShowMainSetting(isPlay); };
    ops.rememberedPlayGame = [this] { return IsPlayGame; };
    ctx.navigator.RegisterScreen(Screen::Settings, std::move(ops), this);
    // Over home or the table the panel is a popup: back closes it and nothing else.
    ctx.navigator.RegisterModal(
        {"MainSetting", view->root, [this] { return isShow && !IsPlayGame; }, [this] { OnBackClick(); }}, this);
}

// ---------------------------------------------------------------- opening and closing

void MainSettingController::ShowMainSetting(bool isplaygame) {
    PlaySound(ctx, "window_open");
    isShow = true;
    TutorialManager* tut = ctx.tutorial;
    // Read before the flag is cleared just below, and set before changeOrient at the end: Layout
    // places the back button by whether main menu is active.
    view->btnMainMenu.node->SetActive(tut && tut->isPlayGameBoard);
    if (tut) {
        tut->isPlayGameBoard = false;
        tut->UpdateTime();
    }
    IsPlayGame = isplaygame;
    view->root->SetAsLastSibling();
    view->group->Show(true);
    IsShowing = true;
    // What is stored, not what the layout last showed: a restart with sound off must show
    // the switch off, and a press must flip it the right way.
    CheckSound();
    CheckHand();
    checkUIOrient();
    CheckCardFace();
    CheckBG();
    CheckCardPack();
    view->facebookBtn.node->SetActive(!SocialPageURL().empty());
    view->toastGroup->SetAlpha(0);
    changeOrient();
    view->animator->Play("ViewSetting");
}

// The silent way to close, for the navigator; the player's own presses go through OnBackClick and
// BtnBackMenu, which sound the button.
void MainSettingController::HideMainSetting() { Close(false); }

void MainSettingController::Close(bool sound) {
    if (!IsShowing) return;
    if (sound) PlaySound(ctx, "button");
    // Cleared before the closing clip starts, because its "HideEnd" cue hides the group only when
    // this is false.
    isShow = false;
    // Opening cleared this flag; closing sets it again from whether the table is open, so that the
    // next opening knows whether to offer main menu.
    if (TutorialManager* tut = ctx.tutorial) tut->isPlayGameBoard = ctx.navigator.IsOpen(Screen::Table);
    // Touches stop at once, while the panel is still fading; the group itself goes at the end of
    // the clip.
    view->group->SetBlocksRaycasts(false);
    view->group->SetInteractable(false);
    view->animator->Play("HideSetting");
}

void MainSettingController::OnBackClick() {
    // Opened as the whole screen, the table waits hidden under it: back goes to the board.
    const bool toBoard = isShow && IsPlayGame;
    // Close clears isShow, so `toBoard` has to be worked out before this call.
    Close(true);
    if (toBoard) ctx.navigator.ShowScreen(Screen::Table, false);
}

// ---------------------------------------------------------------- the choices

void MainSettingController::OnSoundClick() {
    // The sound manager flips its own state when there is one; otherwise the stored choice is
    // flipped directly. CheckSound reads from the same source in both cases.
    if (ctx.sound)
        ctx.sound->OnOffSound();
    else
        ctx.prefs.IsOnAudio(!ctx.prefs.IsOnAudio());
    // Besides the pictures this sets the master volume, so it must come before the button sound
    // below.
    CheckSound();
    PlaySound(ctx, "button");  // heard only when the sound is on now
    if (ctx.tutorial) ctx.tutorial->UpdateTime();
}

void MainSettingController::onButtonAutoClick() {
    PlaySound(ctx, "button");
    if (ctx.scene) {
        ctx.scene->ChangeOrient();
        ctx.scene->ApplyOrientation();
    } else {
        // Mode 0 is the ticked one. Without a scene manager 0 becomes 1, and any other stored
        // value becomes 0.
        ctx.prefs.SetInt(keys::ORIENT_MODE, ctx.prefs.GetInt(keys::ORIENT_MODE) == 0 ? 1 : 0);
    }
    checkUIOrient();
    changeOrient();
    if (ctx.tutorial) ctx.tutorial->UpdateTime();
}

void MainSettingController::OnChangeHandClick(int isLeft) {
    PlaySound(ctx, "button");
    // The stored number runs against the parameter: the left button passes 1 and stores 0, the
    // right one passes 0 and stores 1. CheckHand reads it back the same way round.
    const int stored = isLeft != 0 ? 0 : 1;
    if (ctx.scene)
        ctx.scene->SetHand(stored);
    else
        ctx.prefs.SetInt(keys::ISLEFT, stored);
    CheckHand();
    if (ctx.tutorial) ctx.tutorial->UpdateTime();
}

// ---------------------------------------------------------------- the looks and the way out

void MainSettingController::OpenLooks(Screen screen) {
    PlaySound(ctx, "button");
    Navigator& nav = ctx.navigator;
    // A look whose screen isn't registered gets a note, and the panel stays open.
    if (!nav.HasScreen(screen)) {
        ShowNote(screen == Screen::CardFace   ? "New card faces are on their way"
                 : screen == Screen::CardPack ? "New card backs are on their way"
                                              : "New tables are on their way");
        return;
    }
    // Silent, since the button has sounded above. Close leaves IsPlayGame alone, so the next line
    // can still hand it to the looks screen.
    Close(false);
    nav.ShowScreen(screen, IsPlayGame);
}

void MainSettingController::OnCardFaceClick() { OpenLooks(Screen::CardFace); }
void MainSettingController::OnCardPackClick() { OpenLooks(Screen::CardPack); }
void MainSettingController::OnBackGroundClick() { OpenLooks(Screen::BackGround); }

std::string MainSettingController::SocialPageURL() const {
    const eng::Settings& settings = ctx.engine.GetPlatform().GetSettings();
    const std::string page = settings.Get("social.page_url");
    // With a config its page id is used even when empty; the setting is not tried as a second
    // choice then. The two parts are joined as they stand, so any separator must already be in the
    // page setting.
    const std::string id = ctx.config ? ctx.config->Config().facebookPageID : settings.Get("social.page_id");
    if (page.empty() || id.empty()) return "";
    return page + id;
}

void MainSettingController::OpenFacebook() {
    PlaySound(ctx, "button");
    const std::string url = SocialPageURL();
    if (!url.empty()) GetEngine().GetPlatform().OpenURL(url);
}

void MainSettingController::BtnBackMenu() {
    Close(true);
    if (ctx.tutorial) ctx.tutorial->StopAllTutorialCorutine();
    ctx.navigator.GoHome();
}

// ---------------------------------------------------------------- what the switches show

void MainSettingController::CheckSound() {
    // Run on opening as well as after a press, so opening the panel also brings the engine's
    // volume into line with the stored choice: 1 for on, 0 for off.
    const bool on = ctx.sound ? ctx.sound->IsOnAudio() : ctx.prefs.IsOnAudio();
    view->SoundToggle->SetSprite(on ? "ui/switch/on" : "ui/switch/off");
    view->soundIcon->SetSprite(on ? "icon/sound_on" : "icon/sound_off");
    GetEngine().GetAudio().SetMasterVolume(on ? 1.f : 0.f);
}

void MainSettingController::CheckHand() {
    // Nonzero means the right hand, whatever the key's name suggests.
    const bool right = ctx.prefs.GetInt(keys::ISLEFT) != 0;
    view->HandRight->SetSprite(right ? Checked : Uncheck);
    view->HandLeft->SetSprite(right ? Uncheck : Checked);
}

void MainSettingController::checkUIOrient() {
    view->Auto->SetSprite(ctx.prefs.GetInt(keys::ORIENT_MODE) == 0 ? Checked : Uncheck);
}

// Through the looks' one owner, which reads a stored choice outside its list as item 0.
void MainSettingController::CheckCardFace() {
    view->CardFaceImg->SetSprite(Looks::FaceSprite(ctx.looks.CardFace(), kFacePreview));
}

void MainSettingController::CheckBG() { view->BackGroundImg->SetSprite(ctx.looks.BackgroundSprite()); }

void MainSettingController::CheckCardPack() {
    view->CardPackImg->SetSprite(Looks::BackSprite(ctx.looks.Chosen(Catalogue::CardBack)));
}

// ---------------------------------------------------------------- layout, notes and the driver's state

void MainSettingController::changeOrient() {
    const eng::CanvasInfo& c = GetEngine().Canvas();
    // The canvas shape decides unless the scene manager fixes a mode: Portrait goes by the
    // canvas's own landscape flag, Landscape always gives the two columns. A square canvas counts
    // as landscape here.
    bool portrait = c.width < c.height;
    if (ctx.scene && ctx.scene->OrientMode == SceneManager::GameOrient::Portrait) portrait = !c.landscape;
    if (ctx.scene && ctx.scene->OrientMode == SceneManager::GameOrient::Landscape) portrait = false;
    // The banner stays over the panel on an upright screen: the panel keeps above it.
    const bool banner = portrait && c.width < c.height && ctx.ads && ctx.ads->BannerCreated();
    view->Layout(c, portrait, banner ? eng::SimulatedAdNetwork::kBannerHeight : 0);
}

void MainSettingController::ShowNote(const std::string& text) {
    view->toastText->SetValue(text);
    view->toast->SetAsLastSibling();
    eng::Tweens& tweens = GetEngine().Tweens();
    // The fade and the pending call of an earlier note must both go. Otherwise a note shown 1.0
    // after another would be faded out by the first one's call only 0.6 later.
    if (noteTween_) tweens.Cancel(noteTween_);
    if (noteCall_) CancelInvoke(noteCall_);
    noteTween_ = tweens.Fade(*view->toastGroup, 1, 0.15f).Id();
    // The fade in takes 0.15 and the fade out starts at 1.6 and takes 0.3, so a note is gone at
    // about 1.9.
    noteCall_ = Invoke(
        [this] {
            // The call has run, so the next note has nothing to cancel here.
            noteCall_ = 0;
            noteTween_ = GetEngine().Tweens().Fade(*view->toastGroup, 0, 0.3f).Id();
        },
        1.6);
}

// Reads the switches and ticks from the sprites on view and puts the stored values beside them, so
// that a mismatch shows. Before the first opening the sprites are those from building: sound reads
// as on, and the hand as "right" because neither tick is set.
nlohmann::json MainSettingController::StateJson() const {
    const MainSettingView& v = *view;
    return {
        {"shown", isShow},
        {"isShowing", IsShowing},
        {"isPlayGame", IsPlayGame},
        {"mainMenu", v.btnMainMenu.node->ActiveSelf()},
        {"sound", v.SoundToggle->Sprite() == "ui/switch/on"},
        {"autoRotate", v.Auto->Sprite() == Checked},
        {"hand", v.HandLeft->Sprite() == Checked ? "left" : "right"},
        {"stored",
         {{"ORIENT_MODE", ctx.prefs.GetInt(keys::ORIENT_MODE)},
          {"ISLEFT", ctx.prefs.GetInt(keys::ISLEFT)},
          {"IS_OFF_MUSIC", ctx.prefs.GetString(keys::IS_OFF_MUSIC)}}},
        {"previews",
         {{"cardFace", v.CardFaceImg->Sprite()},
          {"cardBack", v.CardPackImg->Sprite()},
          {"background", v.BackGroundImg->Sprite()}}},
        {"social", v.facebookBtn.node->ActiveSelf()},
        {"layout", v.panel->Size().x > v.panel->Size().y ? "landscape" : "portrait"},
        {"note", v.toastGroup->Alpha() > 0 ? v.toastText->Value() : ""},
    };
}

}  // namespace rf
