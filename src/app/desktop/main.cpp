/*
 * Starts the desktop program, handing DesktopMain a factory that builds the game from the parsed
 * options and returns its hooks.
 */
#include "app/desktop/launch.h"
#include "game/game.h"

int main(int argc, char** argv) {
    return app::DesktopMain(argc, argv, [](eng::Engine& engine, const app::Options& options) {
        rf::GameStart start;
        start.level = options.level;
        start.noAds = options.noAds;
        rf::GameHooks hooks = rf::BuildGame(engine, start);
        return app::SceneHooks{hooks.state, hooks.call};
    });
}
