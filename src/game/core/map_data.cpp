/*
 * Converts the map table to and from one line of text, where '*' starts a map, '+' starts a level
 * and dashes part its three numbers. Parsing cuts the text into maps, then levels, then fields,
 * and one bad piece refuses the whole text, so a caller never gets half a table. Map and level
 * numbers are not stored but counted from 1 by position.
 */
#include "game/core/map_data.h"

#include <algorithm>
#include <charconv>

namespace rf {
namespace {

std::optional<int> ParseInt(std::string_view s) {
    int value = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // The whole piece must be a number: "12x", an empty piece and a value too large for int are
    // all refused.
    if (s.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// "open-star-score". Split at the first two dashes only: the rest is the score, which may be
// negative and so carry a dash of its own.
std::optional<MapData> ParseEntry(std::string_view entry, int level) {
    const size_t d1 = entry.find('-');
    if (d1 == std::string_view::npos) return std::nullopt;
    const size_t d2 = entry.find('-', d1 + 1);
    if (d2 == std::string_view::npos) return std::nullopt;
    const auto open = ParseInt(entry.substr(0, d1));
    // For "1-0--5" the dashes found are at 1 and 3, giving open 1, star 0 and score -5.
    const auto star = ParseInt(entry.substr(d1 + 1, d2 - d1 - 1));
    const auto score = ParseInt(entry.substr(d2 + 1));
    if (!open || !star || !score) return std::nullopt;
    return MapData(level, *open, *star, *score);
}

// Pieces of `text` after each `sep`; false when anything precedes the first one.
bool SplitAfter(std::string_view text, char sep, std::vector<std::string_view>& pieces) {
    pieces.clear();
    if (text.empty()) return true;
    if (text.front() != sep) return false;
    size_t start = 1;
    for (;;) {
        const size_t next = text.find(sep, start);
        // A separator at the end yields a last empty piece: "+1-0-0+" is refused because
        // ParseEntry finds no dash in it.
        pieces.push_back(text.substr(start, next == std::string_view::npos ? next : next - start));
        if (next == std::string_view::npos) return true;
        start = next + 1;
    }
}

}  // namespace

// Only the first level of the first map starts open: two maps of two levels give
// "*+1-0-0+0-0-0*+0-0-0+0-0-0".
std::string FreshUserData(const MapConfig& config) {
    std::string text;
    for (int i = 0; i < config.MapNumber; ++i) {
        text += '*';
        for (int j = 0; j < config.LevelPerMap; ++j) text += (i == 0 && j == 0) ? "+1-0-0" : "+0-0-0";
    }
    return text;
}

std::optional<MapTable> ParseUserData(std::string_view text) {
    if (text.empty()) return std::nullopt;  // a table with no map is not a table
    std::vector<std::string_view> maps;
    std::vector<std::string_view> entries;
    if (!SplitAfter(text, '*', maps)) return std::nullopt;
    MapTable table;
    for (size_t k = 0; k < maps.size(); ++k) {
        if (!SplitAfter(maps[k], '+', entries)) return std::nullopt;
        // Indexing creates the map even when it has no levels, so "*" gives map 1 with an empty
        // list.
        std::vector<MapData>& records = table[static_cast<int>(k) + 1];
        records.reserve(entries.size());
        for (size_t e = 0; e < entries.size(); ++e) {
            auto record = ParseEntry(entries[e], static_cast<int>(e) + 1);
            if (!record) return std::nullopt;
            records.push_back(*record);
        }
    }
    return table;
}

std::string FormatUserData(const MapTable& table) {
    std::string text;
    // The number is not written, so a table with a gap in its numbers reads back renumbered from
    // 1. An empty table gives "", which ParseUserData refuses.
    for (const auto& [number, records] : table) {
        text += '*';
        for (const MapData& r : records) {
            text += r.IsLock ? "+0-" : "+1-";
            text += std::to_string(r.Star);
            text += '-';
            text += std::to_string(r.Score);
        }
    }
    return text;
}

}  // namespace rf
