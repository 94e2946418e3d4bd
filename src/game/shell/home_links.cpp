/*
 * Starts the way home from a won level; all conditions are tested before the first call, so the
 * fade never runs without a marker to walk.
 */
#include "game/shell/home_links.h"

#include "game/map/player_mark.h"
#include "game/shell/home_controller.h"
#include "game/shell/scene_manager.h"
#include "game/shell/screen_fader.h"

namespace rf {

bool LeaveWonLevelForHome() {
    SceneManager* scene = SceneManager::instance;
    if (!scene || scene->startLevel || !ScreenFader::instance || !HomeController::instance ||
        !PlayerMark::instance)
        return false;
    ScreenFader::instance->Play("ViewFade");
    PlayerMark::instance->StartDelayAutoTrasition(1);
    return true;
}

}  // namespace rf
