/*
 * Builds the menu screens in one pass and reports their state as JSON. BuildHomeScreens stores
 * what it makes in the GameContext, and HomeStateJson later reads those same pointers. A null
 * pointer simply leaves its key out of the report.
 */
#include "game/shell/home_scene.h"

#include "game/core/safe_area.h"
#include "game/map/level_item.h"
#include "game/map/map_controller.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"
#include "game/shell/home_controller.h"
#include "game/shell/home_view.h"
#include "game/shell/loading_controller.h"
#include "game/shell/screen_fader.h"

namespace rf {

nlohmann::json HomeStateJson(const GameContext& ctx) {
    nlohmann::json j = nlohmann::json::object();
    if (const HomeController* home = ctx.home)
        j["home"] = {{"shown", home->IsShowing && home->Alpha->Alpha() == 1.f},
                     {"playText", home->PlayButtonText()},
                     {"isPlayGame", home->isPlayGame}};
    if (const SliderMenuOld* s = ctx.slider)
        j["slider"] = {{"itemInView", s->ItemInView()},
                       {"needIndex", s->needIndex},
                       {"value", s->Value()},
                       {"flying", s->Flying()}};
    if (const PlayerMark* m = ctx.marker)
        j["marker"] = {{"level", m->currentLevel},
                       {"target", m->pointLevel},
                       {"walking", m->isMove},
                       {"pack", m->currentPack},
                       {"point", m->currentPointPath}};
    if (const MapController* map = ctx.map)
        j["map"] = {{"shown", map->IsShowing && map->Map->Alpha() == 1.f},
                    {"map", map->_currentLevel},
                    {"sliding", map->isBlockClick}};
    // Any alpha above 0 counts as shown here, so the loading screen is reported until its fade-out
    // has ended, unlike home and the map, which need full alpha.
    if (const LoadingController* l = ctx.loading)
        j["loading"] = {{"shown", l->Loading->Alpha() > 0},
                        {"fill", l->LoadingBar ? l->LoadingBar->FillAmount() : 0.f}};
    if (const ScreenFader* f = ctx.fader)
        j["fader"] = {{"area", f->area == ScreenFader::Area::MENU ? "MENU" : "GAME"},
                      {"covering", f->Covering()}};
    return j;
}

// The order of building is also the order of the siblings under the root, so the fader, made last,
// starts out above the screens it has to cover.
void BuildHomeScreens(GameContext& ctx) {
    eng::Engine& engine = ctx.engine;
    eng::Node& root = engine.Root();
    ctx.safeArea = &engine.CreateNode("SafeAreaDetection")->AddComponent<SafeAreaDetection>();

    // Home: the journey under the buttons.
    HomeController& home = HomeController::Build(ctx, &root);
    ctx.home = &home;
    // Marker and slider belong to the home view's journey; the context only points at them, and
    // they exist once HomeController::Build has returned.
    ctx.marker = home.view->journey.mark;
    ctx.slider = home.view->journey.slider;

    // The map boxes screen.
    MapController& map = MapController::Build(ctx, &root, ctx.progress.Config().MapNumber);
    map.OffSet = 40;
    ctx.map = &map;

    // A start level opens the table at once: no loading screen.
    if (!ctx.start.level) ctx.loading = &LoadingController::Build(ctx, &root);
    // The scene start tells the navigator (and so the fader) which side is up.
    ctx.fader = &ScreenFader::Build(ctx, &root);
}

}  // namespace rf
