/*
 * Covers the start of the game with a timed progress bar, then uncovers the home screen. Start
 * registers the screen with the navigator, whose show operation runs ShowLoading. A tween fills
 * the bar and its completion calls HideLoading, which prepares home behind the cover and sets
 * fading_. Update then lowers the alpha until the screen is gone. The bar follows time alone and
 * measures no real work.
 */
#include "game/shell/loading_controller.h"

#include <string>

#include "game/core/menu_widgets.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/scene_manager.h"
#include "game/map/slider_menu_old.h"
#include "game/services/kelp_unified_control.h"
#include "game/shell/home_controller.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using namespace ui;

// The nodes Build makes, found again by name for the layout.
constexpr const char* kFan = "Fan";
constexpr const char* kBarBack = "BarBack";

}  // namespace

void LoadingController::Awake() {
    // Build adds the canvas group before this component, so the node already has one to find.
    if (!Loading) Loading = GetNode().GetCanvasGroup();
}

void LoadingController::Start() {
    GetEngine().AddCanvasListener([this](const eng::CanvasInfo& c) { Layout(c); }, this);
    Layout(GetEngine().Canvas());
    ScreenOps ops;
    ops.isOpen = [this] { return Loading->Alpha() == 1.f; };
    ops.hide = [this] { Loading->Show(false); };
    ops.show = [this](bool loadGame) { ShowLoading(loadGame); };
    ops.rememberedPlayGame = [this] { return isLoadGame; };
    ctx.navigator.RegisterScreen(Screen::Loading, std::move(ops), this);
    // Back waits until the loading screen has gone, fade-out included.
    ctx.navigator.AddBackBlocker([this] { return Loading->Alpha() > 0; }, this);
}

void LoadingController::ShowLoading(bool loadGame) {
    isLoadGame = loadGame;
    // Stops a fade left from an earlier showing; otherwise Update would go on lowering the alpha
    // while the bar fills.
    fading_ = false;
    GetNode().SetAsLastSibling();
    Loading->Show(true);
    UpdateLoading(0);
    GetEngine()
        .Tweens()
        .Value(this, 0, 1, kFillSeconds, [this](float v) { UpdateLoading(v); })
        .OnComplete([this] { HideLoading(); });
}

void LoadingController::UpdateLoading(float amount) {
    if (LoadingBar) LoadingBar->SetFillAmount(amount);
}

void LoadingController::HideLoading() {
    // Input is released before the fade begins, so home can be pressed while the cover is still
    // thinning out.
    Loading->SetBlocksRaycasts(false);
    Loading->SetInteractable(false);
    // When a game is being loaded, home is not shown and no consent is asked; the cover just
    // fades.
    if (!isLoadGame) {
        // The consent question, asked until it is answered (its Agree leads into the map
        // lesson); the hand-over never waits for it.
        if (KelpUnifiedControl* services = ctx.services; services && !services->UserAcceptGDPR()) {
            // The answer may come long after this screen has gone, so the callback holds the
            // context rather than `this` and looks the services up again.
            GameContext* c = &ctx;
            services->ShowGDPR([c](bool userClick, bool result) {
                if (c->services) c->services->SetUserAcceptGDPR(result);
                // Only an answer the player gave by hand is written to the preferences; any other
                // result goes to the services alone.
                if (userClick) c->prefs.SetInt(keys::USER_ACCEPT_GDPR, result ? 1 : 0);
            });
        }
        SceneManager* scene = ctx.scene;
        const int level = ctx.progress.CurrentLevel();
        // ShowHome moves the slider only when it is more than three levels off, so the exact
        // position is set here first.
        if (ctx.slider) ctx.slider->SetPosition(level);
        // The banner may show from now on, so the home screen's banner request is heard.
        if (scene) scene->StartShowBanner = true;
        if (ctx.home) ctx.home->ShowHome(false);
    }
    // Set last, so home is already in place when the next Update begins to reveal it.
    fading_ = true;
}

void LoadingController::Update() {
    if (!fading_) return;
    // Scaled by the frame time, so the fade takes equally long at any frame rate.
    const float a = Loading->Alpha() - kFadePerSecond * float(Time().deltaTime);
    // The last tenth is cut to exactly 0: from 0.15, a step of 0.06 gives 0.09, which ends the
    // fade. Reaching 0 also lifts the back blocker set in Start.
    if (a < 0.1f) {
        Loading->SetAlpha(0);
        fading_ = false;
        return;
    }
    Loading->SetAlpha(a);
}

void LoadingController::Layout(const eng::CanvasInfo& canvas) {
    eng::Node& root = GetNode();
    root.SetSize({canvas.width, canvas.height});
    if (eng::Node* bg = root.Find("Background")) bg->SetSize({canvas.width, canvas.height});
    // Draws the pieces towards the middle on the lower landscape canvas: the bar at -300 moves to
    // -204, the fan at 170 to about 116.
    const float shift = canvas.landscape ? 0.68f : 1.f;
    if (eng::Node* fan = root.Find(kFan)) fan->SetPosition({0, 170 * shift});
    if (eng::Node* title = root.Find("Title")) title->SetPosition({0, -110 * shift});
    if (eng::Node* bar = root.Find(kBarBack)) bar->SetPosition({0, -300 * shift});
}

LoadingController& LoadingController::Build(GameContext& ctx, eng::Node* parent) {
    eng::Node* root = MakeNode(parent, "Loading", {}, {800, 1280});
    root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    AddImage(MakeNode(root, "Background", {}, {800, 1280}), "bg/0", kWhite, true);

    // A fanned hand of three cards over the name.
    eng::Node* fan = MakeNode(root, kFan, {}, {400, 260});
    const int faces[3] = {47, 51, 2};  // queen, king, ace
    const float turn[3] = {16, 0, -16};
    for (int i = 0; i < 3; ++i) {
        // Cards stand 92 units apart, at -92, 0 and 92, with the middle one raised by 16; being
        // wider than that, they overlap like a held hand.
        eng::Node* card =
            MakeNode(fan, "Card" + std::to_string(i), {float(i - 1) * 92, i == 1 ? 16.f : 0.f}, {150, 210});
        card->SetRotation(turn[i]);
        AddImage(MakeNode(card, "Shadow", {0, -6}, {168, 228}), "card/shadow");
        AddImage(MakeNode(card, "Face", {}, {150, 210}), "card/face/0/" + std::to_string(faces[i]));
    }
    eng::Node* title = MakeNode(root, "Title", {}, {600, 150});
    AddText(MakeNode(title, "Name", {0, 24}, {600, 100}), "Rankfall", 88, true, kGold);
    AddText(MakeNode(title, "Tagline", {0, -48}, {600, 40}), "SOLITAIRE JOURNEY", 28, true,
            Color{1, 1, 1, 0.8f}, false);

    eng::Node* barBack = MakeNode(root, kBarBack, {}, {480, 40});
    AddImage(barBack, "ui/progress_bg");
    eng::Node* fill = MakeNode(barBack, "Fill", {}, {472, 32});
    auto& fillImage = AddImage(fill, "ui/progress_fill");
    fillImage.SetFill(eng::FillMethod::Horizontal);
    fillImage.SetFillAmount(0);
    AddText(MakeNode(barBack, "Caption", {0, -54}, {480, 36}), "Shuffling the deck…", 26, false,
            Color{1, 1, 1, 0.8f}, false);

    auto& loading = root->AddComponent<LoadingController>(ctx);
    // Set only after the component exists, which is why UpdateLoading checks for a null bar.
    loading.LoadingBar = &fillImage;
    return loading;
}

}  // namespace rf
