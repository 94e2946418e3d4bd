// Reading JSON files the game and its players may have damaged. One reader for every
// loader, so each failure comes back the same way: the field it happened in and what is
// wrong, never an exception and never the text itself (settings hold keys).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

struct JsonError {
    std::string field;    // "layers[0].cards[2].x"; empty at the top level
    std::string problem;  // "number out of range at line 3, column 14"
};

// Deeper nesting than any of our files has is refused: dumping or walking it would recurse.
inline constexpr int kMaxJsonDepth = 64;

// Parses one JSON value. On failure returns nullopt and fills `error`.
std::optional<nlohmann::json> ParseJson(std::string_view text, JsonError* error);

// "<source>: [<field>: ]invalid JSON: <problem>".
std::string JsonErrorMessage(const std::string& source, const JsonError& error);

// Reads a whole file; false when it cannot be opened or is not a regular file.
bool ReadTextFile(const std::string& path, std::string& out);

}  // namespace eng
