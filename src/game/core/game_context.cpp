/*
 * Members build in declaration order, so prefs exists before progress takes it.
 */
#include "game/core/game_context.h"

namespace rf {

GameContext::GameContext(eng::Engine& e, const GameStart& s)
    : engine(e), start(s), prefs(e.Prefs()), progress(prefs, MapConfig{5, 20}), navigator(e, progress), looks(prefs) {}

}  // namespace rf
