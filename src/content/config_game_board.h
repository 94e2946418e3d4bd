// The difficulty table "ConfigGameBoard": which board group, run-seeding chance and
// helpful-draw chance each level range uses. Loaded from assets/ConfigGameBoard.json.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rf {

enum class LevelsGeneration : int { NONE = -1, NOOB = 0, LOW = 1, MEDIUM = 2, HARD = 3, MASTER = 4 };

struct LevelInformation {
    bool useForRangeLevels = true;
    int rangeMinLevel = 0;  // first level index covered
    int rangeMaxLevel = 0;  // first level index no longer covered
    LevelsGeneration levelBank = LevelsGeneration::NOOB;
    LevelsGeneration leevelGameBoard = LevelsGeneration::NOOB;
    LevelsGeneration levelQueueCard = LevelsGeneration::NOOB;
};

struct ComplexitySettting {
    LevelsGeneration complexity = LevelsGeneration::NOOB;  // informative: lookup is by position
    int chanceBank = 0;       // percent
    int chanceQueueCard = 0;  // percent
};

struct ConfigGameBoard {
    std::vector<LevelInformation> levelsSetting;       // searched in order
    std::vector<ComplexitySettting> complexitySetting;  // indexed by LevelsGeneration

    // Chances of difficulty `level`; 0 when the table is empty, longer than five entries, or
    // has no entry for `level`.
    int GetChanseQueue(LevelsGeneration level) const;
    int GetChanceBank(LevelsGeneration level) const;
};

struct ConfigLoad {
    ConfigGameBoard config;           // empty when errors is not: the level fallback applies
    std::vector<std::string> errors;  // "<file>: <field>: <problem>"
    bool Ok() const { return errors.empty(); }
};

ConfigLoad ParseConfigGameBoard(std::string_view text, const std::string& fileLabel);
ConfigLoad LoadConfigGameBoard(const std::string& assetsDir);  // <assetsDir>/ConfigGameBoard.json

// Content rules beyond a readable file (for the lab's validate): five chance entries in
// difficulty order, levels 2..99 each covered by an entry.
std::vector<std::string> ConfigContentProblems(const ConfigGameBoard& config, const std::string& fileLabel);

std::string_view LevelsGenerationName(LevelsGeneration g);

}  // namespace rf
