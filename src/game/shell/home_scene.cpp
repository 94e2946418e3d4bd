#include "game/shell/home_scene.h"

#include <memory>

#include "game/map/debug_map.h"
#include "game/map/level_item.h"
#include "game/map/map_box_controller.h"
#include "game/map/map_controller.h"
#include "game/map/map_view.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"
#include "game/shell/home_controller.h"
#include "game/shell/home_view.h"
#include "game/shell/loading_controller.h"
#include "game/shell/safe_area.h"
#include "game/shell/scene_manager.h"
#include "game/shell/screen_fader.h"

namespace rf {
namespace {

// Keeps a built view alive as long as its screen's root node.
template <class View>
struct ViewHolder final : eng::Component {
    std::unique_ptr<View> view;
};

nlohmann::json HomeJson() {
    nlohmann::json j = nlohmann::json::object();
    if (HomeController* home = HomeController::instance)
        j["home"] = {{"shown", home->IsShowing && home->Alpha->Alpha() == 1.f},
                     {"playText", home->PlayButtonText()},
                     {"isPlayGame", home->isPlayGame}};
    if (SliderMenuOld* s = SliderMenuOld::instance)
        j["slider"] = {{"itemInView", s->ItemInView()},
                       {"needIndex", s->needIndex},
                       {"value", s->Value()},
                       {"flying", s->Flying()}};
    if (PlayerMark* m = PlayerMark::instance)
        j["marker"] = {{"level", m->currentLevel},
                       {"target", m->pointLevel},
                       {"walking", m->isMove},
                       {"pack", m->currentPack},
                       {"point", m->currentPointPath}};
    if (MapController* map = MapController::instance)
        j["map"] = {{"shown", map->IsShowing && map->Map->Alpha() == 1.f},
                    {"map", map->_currentLevel},
                    {"sliding", map->isBlockClick}};
    if (LoadingController* l = LoadingController::instance)
        j["loading"] = {{"shown", l->Loading->Alpha() > 0},
                        {"fill", l->LoadingBar ? l->LoadingBar->FillAmount() : 0.f}};
    if (ScreenFader* f = ScreenFader::instance)
        j["fader"] = {{"area", f->area == ScreenFader::Area::MENU ? "MENU" : "GAME"},
                      {"covering", f->Covering()}};
    return j;
}

}  // namespace

HomeParts BuildHomeScreens(eng::Engine& engine, const GameStart& start) {
    eng::Node& root = engine.Root();
    engine.CreateNode("SafeAreaDetection")->AddComponent<SafeAreaDetection>();

    // Home: the journey under the buttons.
    auto* home = new HomeView();
    home->Build(&root);
    home->root->AddComponent<ViewHolder<HomeView>>().view.reset(home);
    home->Layout(engine.Canvas(), false);  // the journey has its size before anything starts
    auto& homeController = home->root->AddComponent<HomeController>();
    homeController.view = home;
    if (engine.GetPlatform().DevBuild()) {
        DebugMap& debug = DebugMap::Build(home->panel);
        home->debugPanel = &debug.GetNode();
    }

    // The map boxes screen.
    auto* map = new MapView();
    map->Build(&root, 5);
    map->root->AddComponent<ViewHolder<MapView>>().view.reset(map);
    auto& mapController = map->root->AddComponent<MapController>();
    mapController.view = map;
    mapController.MapBox1 = map->box1.controller;
    mapController.MapBox2 = map->box2.controller;
    mapController.MiniMap = map->miniDots;
    mapController.OffSet = 40;

    // A start level opens the table at once: no loading screen, and the table side is up.
    if (!start.level) LoadingController::Build(&root);
    ScreenFader& fader = ScreenFader::Build(&root);
    if (start.level) fader.area = ScreenFader::Area::GAME;

    return {[] { return HomeJson(); }};
}

}  // namespace rf
