/*
 * Turns the difficulty table's JSON text into a ConfigGameBoard and answers chance lookups on it.
 * Loading reads the file and passes its text to the parser, which walks both lists and gathers
 * problems through one Reader instead of stopping at the first bad field. The config is handed
 * over only if that walk recorded no problem, so a single unknown field is enough to leave it
 * empty. The content check is a separate pass over a finished config and is not called by the
 * parser.
 */
#include "content/config_game_board.h"


#include <nlohmann/json.hpp>

#include "engine/json_read.h"

namespace rf {
namespace {

using nlohmann::json;

// Order must follow LevelsGeneration from 0 to 4, since positions here are cast to and from that
// enum.
constexpr const char* kNames[] = {"NOOB", "LOW", "MEDIUM", "HARD", "MASTER"};

// Finds the row by position and ignores its own complexity field. The pointer leads into the
// config's vector, so it must not be kept across a change to that vector.
const ComplexitySettting* Entry(const ConfigGameBoard& c, LevelsGeneration level) {
    const int i = int(level);
    // A table of more than five rows is refused as a whole, even for a level whose row exists.
    if (c.complexitySetting.empty() || c.complexitySetting.size() > 5) return nullptr;
    // An index past the table (or NONE) has no entry: no chance rather than a wild read.
    if (i < 0 || i >= int(c.complexitySetting.size())) return nullptr;
    return &c.complexitySetting[size_t(i)];
}

// Writes problems straight into the caller's vector. It holds references to the label and the
// vector, so both must outlive it.
class Reader {
public:
    Reader(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}
    void Add(const std::string& field, const std::string& problem) {
        errors_.push_back(file_ + ": " + (field.empty() ? "" : field + ": ") + problem);
    }
    // Only reports keys outside the list; reading of the known fields goes on. An empty `where`
    // stands for the top level and leaves out the leading dot.
    void Known(const json& obj, std::initializer_list<const char*> keys, const std::string& where) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (const char* k : keys) ok = ok || it.key() == k;
            if (!ok) Add(where.empty() ? it.key() : where + "." + it.key(), "unknown field");
        }
    }
    // On failure `out` keeps its earlier value, and the result tells the caller whether a check
    // that combines fields makes sense.
    bool Int(const json& obj, const char* key, const std::string& where, int lo, int hi, int& out) {
        const auto it = obj.find(key);
        const std::string f = where + "." + key;
        if (it == obj.end()) { Add(f, "missing"); return false; }
        if (!it->is_number_integer()) { Add(f, "must be an integer"); return false; }
        const auto v = it->get<long long>();
        // The range is checked on the wide value, before the cast to int, so a number too large
        // for int is reported and not cut down.
        if (v < lo || v > hi) { Add(f, std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)); return false; }
        out = int(v);
        return true;
    }
    bool Level(const json& obj, const char* key, const std::string& where, LevelsGeneration& out) {
        const auto it = obj.find(key);
        const std::string f = where + "." + key;
        if (it == obj.end()) { Add(f, "missing"); return false; }
        // A value that is not a string skips the loop and gets the same message as an unknown
        // name. The match is exact, so "noob" is refused.
        if (it->is_string())
            for (int i = 0; i < 5; ++i)
                if (it->get<std::string>() == kNames[i]) { out = LevelsGeneration(i); return true; }
        Add(f, "must be one of NOOB, LOW, MEDIUM, HARD, MASTER");
        return false;
    }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
};

}  // namespace

int ConfigGameBoard::GetChanseQueue(LevelsGeneration level) const {
    const auto* e = Entry(*this, level);
    return e ? e->chanceQueueCard : 0;
}

int ConfigGameBoard::GetChanceBank(LevelsGeneration level) const {
    const auto* e = Entry(*this, level);
    return e ? e->chanceBank : 0;
}

std::string_view LevelsGenerationName(LevelsGeneration g) {
    const int i = int(g);
    return i >= 0 && i < 5 ? kNames[i] : "NONE";
}

ConfigLoad ParseConfigGameBoard(std::string_view text, const std::string& fileLabel) {
    ConfigLoad out;
    // The reader fills out.errors directly, which is why the test at the end sees every problem it
    // recorded.
    Reader rd(fileLabel, out.errors);
    eng::JsonError jerr;
    const auto parsed = eng::ParseJson(text, &jerr);
    if (!parsed) {
        rd.Add(jerr.field, "invalid JSON: " + jerr.problem);
        return out;
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        rd.Add("", "must be a JSON object");
        return out;
    }
    rd.Known(doc, {"levelsSetting", "complexitySetting"}, "");
    ConfigGameBoard cfg;

    const auto ls = doc.find("levelsSetting");
    if (ls == doc.end() || !ls->is_array()) rd.Add("levelsSetting", ls == doc.end() ? "missing" : "must be a list");
    else
        for (size_t i = 0; i < ls->size(); ++i) {
            const json& e = (*ls)[i];
            const std::string w = "levelsSetting[" + std::to_string(i) + "]";
            // Skipping an entry shifts the later ones down in the vector, but the error just added
            // keeps that vector from being returned. Message indices come from the JSON list, so
            // they stay right.
            if (!e.is_object()) { rd.Add(w, "must be an object"); continue; }
            rd.Known(e, {"useForRangeLevels", "rangeMinLevel", "rangeMaxLevel", "levelBank", "leevelGameBoard", "levelQueueCard"}, w);
            LevelInformation li;
            const auto use = e.find("useForRangeLevels");
            if (use == e.end()) rd.Add(w + ".useForRangeLevels", "missing");
            else if (!use->is_boolean()) rd.Add(w + ".useForRangeLevels", "must be true or false");
            else li.useForRangeLevels = use->get<bool>();
            const bool okMin = rd.Int(e, "rangeMinLevel", w, 0, 100000, li.rangeMinLevel);
            const bool okMax = rd.Int(e, "rangeMaxLevel", w, 0, 100000, li.rangeMaxLevel);
            // Compared only when both bounds were read, or a default 0 could raise a second,
            // misleading message. The upper bound is exclusive: 10 to 10 covers nothing, while 10
            // to 11 covers level 10 alone.
            if (okMin && okMax && li.rangeMaxLevel <= li.rangeMinLevel)
                rd.Add(w + ".rangeMaxLevel", std::to_string(li.rangeMaxLevel) + " covers no level after rangeMinLevel " + std::to_string(li.rangeMinLevel));
            rd.Level(e, "levelBank", w, li.levelBank);
            rd.Level(e, "leevelGameBoard", w, li.leevelGameBoard);
            rd.Level(e, "levelQueueCard", w, li.levelQueueCard);
            cfg.levelsSetting.push_back(li);
        }

    const auto cs = doc.find("complexitySetting");
    if (cs == doc.end() || !cs->is_array()) rd.Add("complexitySetting", cs == doc.end() ? "missing" : "must be a list");
    else
        for (size_t i = 0; i < cs->size(); ++i) {
            const json& e = (*cs)[i];
            const std::string w = "complexitySetting[" + std::to_string(i) + "]";
            if (!e.is_object()) { rd.Add(w, "must be an object"); continue; }
            rd.Known(e, {"complexity", "chanceBank", "chanceQueueCard"}, w);
            ComplexitySettting c;
            rd.Level(e, "complexity", w, c.complexity);
            rd.Int(e, "chanceBank", w, 0, 100, c.chanceBank);
            rd.Int(e, "chanceQueueCard", w, 0, 100, c.chanceQueueCard);
            cfg.complexitySetting.push_back(c);
        }

    // Values from a partly failed parse never leave this function: with any error recorded,
    // out.config stays as default constructed.
    if (out.errors.empty()) out.config = std::move(cfg);
    return out;
}

ConfigLoad LoadConfigGameBoard(const std::string& assetsDir) {
    const std::string label = "assets/ConfigGameBoard.json";
    std::string text;
    if (!eng::ReadTextFile(assetsDir + "/ConfigGameBoard.json", text)) {
        ConfigLoad out;
        out.errors.push_back(label + ": cannot be read");
        return out;
    }
    return ParseConfigGameBoard(text, label);
}

// Works on any config, including an empty one, which yields the size message plus one message for
// each level from 2 to 99.
std::vector<std::string> ConfigContentProblems(const ConfigGameBoard& config, const std::string& fileLabel) {
    std::vector<std::string> out;
    if (config.complexitySetting.size() != 5)
        out.push_back(fileLabel + ": complexitySetting: holds " + std::to_string(config.complexitySetting.size()) +
                      " entries, the table needs one per difficulty (5)");
    // The bound of 5 keeps the index inside kNames when the table is too long. LOW in row 2 is
    // reported, because lookups would use that row for MEDIUM.
    for (size_t i = 0; i < config.complexitySetting.size() && i < 5; ++i)
        if (int(config.complexitySetting[i].complexity) != int(i))
            out.push_back(fileLabel + ": complexitySetting[" + std::to_string(i) + "].complexity: must be " + kNames[i] +
                          " (entries are looked up by position)");
    for (int level = 2; level <= 99; ++level) {
        bool covered = false;
        // Entries with useForRangeLevels off do not count as cover. With ranges 0 to 10 and 10 to
        // 20, level 10 belongs to the second, and level 20 is left uncovered.
        for (const auto& e : config.levelsSetting)
            if (e.useForRangeLevels && e.rangeMinLevel <= level && level < e.rangeMaxLevel) { covered = true; break; }
        if (!covered) out.push_back(fileLabel + ": levelsSetting: no entry covers level index " + std::to_string(level));
    }
    return out;
}

}  // namespace rf
