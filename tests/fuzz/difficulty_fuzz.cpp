// The difficulty table "ConfigGameBoard": any text gives a table or messages, and every level
// then gets settings within their ranges and a board position inside its group.
#include "content/config_game_board.h"
#include "fuzz_support.h"
#include "game/table/generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rf::ConfigLoad load = rf::ParseConfigGameBoard(rf::fuzz::Text(data, size), "c.json");
    for (const auto& e : load.errors) RF_FUZZ_CHECK(e.rfind("c.json: ", 0) == 0);
    rf::ConfigContentProblems(load.config, "c.json");
    rf::GenerationSettings s;
    for (int level = 0; level <= 120; ++level) {
        s.typeGenerationLevel = rf::TypeGenerationMode::RANDOM;
        rf::SetSettingGeneration(s, level, load.config);
        RF_FUZZ_CHECK(s.chanceBank >= 0 && s.chanceBank <= 100);
        RF_FUZZ_CHECK(s.chanceQueue >= 0 && s.chanceQueue <= 100);
    }
    const std::array<int, rf::kGroupCount> sizes = {8, 9, 9, 9, 8};
    rf::MemoryBoardPrefs prefs;
    rf::LoadMapForLevels(load.config, sizes, prefs);
    for (const auto& [key, position] : prefs.values)
        if (key != rf::kLoadMapForLevelsKey) RF_FUZZ_CHECK(position >= 0 && position < 9);
    return 0;
}
