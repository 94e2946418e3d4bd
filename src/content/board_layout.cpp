// Sections: geometry | JSON helpers | board parsing | board checks | library loading.
#include "content/board_layout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/card_encoding.h"
#include "engine/json_read.h"

namespace rf {
namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265358979f;
// Rectangles closer than this count as touching, not overlapping: designers place cards on a
// grid, so exact adjacency must never turn into a covering.
constexpr float kOverlapSlack = 0.01f;
constexpr double kMaxCoordinate = 100000;

// A card's own directions on the board as unit vectors at right angles: u runs along its width, v
// along its height.
struct Axes {
    float ux, uy, vx, vy;
};

// Rotation is in degrees: 0 gives u = (1, 0) and v = (0, 1), 90 gives u = (0, 1) and v = (-1, 0).
Axes AxesOf(const BoardCardLayout& c) {
    const float r = c.rotation * kPi / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs};
}

// Half the length of the card's shadow on the direction (nx, ny), which must be a unit vector.
// Along x, an upright card gives half its width and one turned by 90 degrees half its height.
float ProjectedRadius(const Axes& a, float nx, float ny) {
    return 0.5f * kCardWidth * std::fabs(a.ux * nx + a.uy * ny) +
           0.5f * kCardHeight * std::fabs(a.vx * nx + a.vy * ny);
}

}  // namespace

// ---- geometry ----

BoardBounds BoundsOf(const BoardLayout& board) {
    // A board without cards returns this default value, so callers that need real bounds check for
    // cards first.
    BoardBounds b;
    bool first = true;
    for (const auto& c : board.cards) {
        const Axes a = AxesOf(c);
        // Half the width and height of the upright box around the turned card, found by projecting
        // it on the x and y axes.
        const float hx = ProjectedRadius(a, 1, 0), hy = ProjectedRadius(a, 0, 1);
        // The first card replaces the default bounds instead of being merged with them. Otherwise
        // a board lying away from the defaults would be stretched to include them.
        if (first) {
            b = {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
            first = false;
            continue;
        }
        b.minX = std::min(b.minX, c.x - hx);
        b.minY = std::min(b.minY, c.y - hy);
        b.maxX = std::max(b.maxX, c.x + hx);
        b.maxY = std::max(b.maxY, c.y + hy);
    }
    return b;
}

float FitScale(const BoardBounds& bounds, const BoardArea& area) {
    // Starting at 1 means a small board is never enlarged. A board 1500 wide in an area 1000 wide
    // gives 0.67, and the tighter of the two directions decides.
    float s = 1.0f;
    // A zero extent sets no limit and must not become a divisor.
    if (bounds.Width() > 0) s = std::min(s, area.width / bounds.Width());
    if (bounds.Height() > 0) s = std::min(s, area.height / bounds.Height());
    return s;
}

// Separating axis test: two convex shapes are apart exactly when their shadows are apart on some
// side's normal. Opposite sides of a rectangle share a normal, so two directions per card are
// enough.
bool CardsOverlap(const BoardCardLayout& a, const BoardCardLayout& b) {
    const Axes aa = AxesOf(a), ab = AxesOf(b);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float axes[4][2] = {{aa.ux, aa.uy}, {aa.vx, aa.vy}, {ab.ux, ab.uy}, {ab.vx, ab.vy}};
    for (const auto& n : axes) {
        // Compares the distance of the centres along n with the sum of the half shadows. Two
        // upright cards exactly one card width apart have distance and sum equal, which counts as
        // touching. Only an overlap deeper than the slack on all four axes is a covering.
        const float dist = std::fabs(dx * n[0] + dy * n[1]);
        if (dist >= ProjectedRadius(aa, n[0], n[1]) + ProjectedRadius(ab, n[0], n[1]) - kOverlapSlack)
            return false;  // separating axis
    }
    return true;
}

// For each card, the indices of the cards lying on it, in ascending order. Any later layer counts,
// not just the next one, so a card two layers up is listed even when another lies between.
// Overlaps inside one layer are left out here and reported by CheckBoard.
std::vector<std::vector<int>> CoveringFromGeometry(const BoardLayout& board) {
    const int n = int(board.cards.size());
    std::vector<std::vector<int>> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (board.cards[size_t(j)].layer > board.cards[size_t(i)].layer &&
                CardsOverlap(board.cards[size_t(i)], board.cards[size_t(j)]))
                out[size_t(i)].push_back(j);
    return out;
}

namespace {

// ---- JSON helpers ----

class Reporter {
public:
    // Keeps references, so the label and the error list must outlive the Reporter.
    Reporter(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}
    void Add(const std::string& field, const std::string& problem) {
        // Gives "file: field: problem", or "file: problem" when the fault belongs to the file as a
        // whole.
        errors_.push_back(file_ + ": " + (field.empty() ? "" : field + ": ") + problem);
        ++count_;
    }
    int Count() const { return count_; }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
    // Counts what this Reporter added. The error list is shared between boards, so its size would
    // not tell whether this one board is sound.
    int count_ = 0;
};

void CheckKnownKeys(const json& obj, std::initializer_list<const char*> known, const std::string& where,
                    Reporter& rep) {
    // Needs a JSON object, since other values have no keys; the callers check that first. A
    // misspelt name is reported with its full path, such as layers[0].cards[2].rotaton, instead of
    // silently leaving a default in place.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
        if (!ok) rep.Add(where.empty() ? it.key() : where + "." + it.key(), "unknown field");
    }
}

// Writes out only on success, so a missing optional field keeps the value the caller put there. An
// absent optional field counts as success, while one of the wrong type is an error even when
// optional.
bool ReadNumber(const json& obj, const char* key, const std::string& where, bool required, float& out,
                Reporter& rep) {
    const auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) rep.Add(where + "." + key, "missing");
        return !required;
    }
    if (!it->is_number()) {
        rep.Add(where + "." + key, "must be a number");
        return false;
    }
    // Far past any screen, and a float must be able to hold it.
    const double v = it->get<double>();
    // The range is tested on the double, before narrowing to float. Written as a negation, it
    // would refuse a NaN as well.
    if (!(v >= -kMaxCoordinate && v <= kMaxCoordinate)) {
        rep.Add(where + "." + key, "must be between " + std::to_string(int(-kMaxCoordinate)) + " and " +
                                       std::to_string(int(kMaxCoordinate)));
        return false;
    }
    out = float(v);
    return true;
}

// Turns an index into the board's single card list back into the place in the file where a
// designer finds the card.
std::string CardLabel(const BoardLayout& b, int index) {
    const auto& c = b.cards[size_t(index)];
    return "layers[" + std::to_string(c.layer) + "].cards[" + std::to_string(c.indexInLayer) + "]";
}

std::string Fmt(float v) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    // Values within 0.005 of a whole number lose their decimals: 1280.001 prints as 1280 and 0.456
    // as 0.46.
    s.precision(std::fabs(v - std::round(v)) < 0.005f ? 0 : 2);
    s << v;
    return s.str();
}

// ---- board checks (run once the structure parsed) ----

void CheckBoard(const BoardLayout& b, const std::vector<std::vector<int>>& relatedAt,
                Reporter& rep) {
    // relatedAt runs parallel to b.cards. The lists are passed separately because the cards' own
    // CardRelated is filled only after these checks succeed.
    const int n = int(b.cards.size());
    if (n == 0) rep.Add("layers", "the board has no cards");
    if (n > kMaxBoardCards)
        rep.Add("layers", std::to_string(n) + " cards leave no bank (at most " + std::to_string(kMaxBoardCards) + ")");

    // Covering lists: indices in range, in a later layer, no repeats, and equal to the geometry.
    const auto geometry = CoveringFromGeometry(b);
    for (int i = 0; i < n; ++i) {
        const std::string where = CardLabel(b, i) + ".CardRelated";
        const auto& listed = relatedAt[size_t(i)];
        std::set<int> seen;
        // The tests below go from cheap to dependent: the range test has to come first, since the
        // later ones use j as an index. A card that lists itself fails the layer test, as its
        // layer is not later than its own.
        bool listOk = true;
        for (size_t k = 0; k < listed.size(); ++k) {
            const int j = listed[k];
            const std::string at = where + "[" + std::to_string(k) + "]";
            if (j < 0 || j >= n) {
                rep.Add(at, "index " + std::to_string(j) + " out of range (the board has " + std::to_string(n) + " cards)");
                listOk = false;
            } else if (!seen.insert(j).second) {
                rep.Add(at, "card " + std::to_string(j) + " is listed twice");
                listOk = false;
            } else if (b.cards[size_t(j)].layer <= b.cards[size_t(i)].layer) {
                rep.Add(at, "card " + std::to_string(j) + " (" + CardLabel(b, j) + ") is not in a later layer");
                listOk = false;
            } else if (!CardsOverlap(b.cards[size_t(i)], b.cards[size_t(j)])) {
                rep.Add(at, "card " + std::to_string(j) + " (" + CardLabel(b, j) + ") does not overlap it");
                listOk = false;
            }
        }
        // A wrong index usually means that the right one is absent too, so a faulty list is not
        // also reported for what it misses.
        if (!listOk) continue;
        // Every listed card has been shown to lie in a later layer and to overlap, so it is in the
        // geometry's list. Looking for geometry cards that are not listed completes the proof that
        // the two sets are equal. The order in the file is free.
        for (int j : geometry[size_t(i)])
            if (!seen.count(j))
                rep.Add(where, "misses card " + std::to_string(j) + " (" + CardLabel(b, j) + ") which lies on it");
    }

    // Cards of one layer side by side only: an overlap inside a layer has no defined top card.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (b.cards[size_t(i)].layer == b.cards[size_t(j)].layer && CardsOverlap(b.cards[size_t(i)], b.cards[size_t(j)]))
                rep.Add(CardLabel(b, j), "overlaps " + CardLabel(b, i) + " of the same layer");

    // Bounds of an empty board mean nothing, and its lack of cards has been reported above.
    if (n > 0) {
        const BoardBounds bounds = BoundsOf(b);
        for (const BoardArea& area : {kPortraitBoardArea, kLandscapeBoardArea}) {
            // The board has to stay readable in both orientations, so each area is checked on its
            // own and one board can get two messages. Bounds 2000 wide in an area 1000 wide give
            // at most 0.5.
            const float s = FitScale(bounds, area);
            if (s < kMinReadableScale)
                rep.Add("layers", "the board is " + Fmt(bounds.Width()) + " x " + Fmt(bounds.Height()) + " units: it fits the " +
                                      area.name + " area (" + Fmt(area.width) + " x " + Fmt(area.height) + ") only at scale " +
                                      Fmt(s) + ", below " + Fmt(kMinReadableScale));
        }
    }

    if (b.handMade) {
        std::set<int> values;
        for (int i = 0; i < n; ++i) {
            // A negative value means that the card has none and takes no part in the search for
            // duplicates.
            const int v = b.cards[size_t(i)].FixedValue();
            if (v >= 0 && !values.insert(v).second)
                rep.Add(CardLabel(b, i), "value " + std::string(CardTypeName(CardType(b.cards[size_t(i)].cardType))) + " " +
                                             std::string(CardSuitName(CardSuit(b.cards[size_t(i)].cardSuit))) + " is used twice");
        }
        // scriptedDraw must be on the same scale as FixedValue() for this lookup to find a match.
        // A negative one means that the board scripts no draw.
        if (b.scriptedDraw >= 0 && values.count(b.scriptedDraw))
            rep.Add("scriptedDraw", "the scripted card lies on the board, so the bank cannot give it");
    }
}

bool ReadCardValue(const json& obj, const std::string& where, int& type, int& suit, Reporter& rep) {
    // Type and suit are checked independently, so a card with both wrong gets both messages in one
    // run. Each output is written only if its own field is good, and the result is true only if
    // both are.
    bool ok = true;
    const auto t = obj.find("cardType");
    const auto s = obj.find("cardSuit");
    if (t == obj.end()) { rep.Add(where + ".cardType", "missing"); ok = false; }
    else if (!t->is_string() || !CardTypeFromName(t->get<std::string>())) { rep.Add(where + ".cardType", "must be one of ACE, DOUBLE, THREE .. TEN, JACK, LADY, KING"); ok = false; }
    else type = int(*CardTypeFromName(t->get<std::string>()));
    if (s == obj.end()) { rep.Add(where + ".cardSuit", "missing"); ok = false; }
    else if (!s->is_string() || !CardSuitFromName(s->get<std::string>())) { rep.Add(where + ".cardSuit", "must be one of TAMBOURINE, HEART, CROSS, PEAKS"); ok = false; }
    else suit = int(*CardSuitFromName(s->get<std::string>()));
    return ok;
}

// A path from index.json: relative, and no step out of the folder it is relative to.
bool StaysInside(const std::string& rel) {
    // A leading slash would make the path absolute, and a zero byte would end it early once it is
    // passed on as a C string.
    if (rel.empty() || rel.front() == '/' || rel.find('\0') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = rel.find('/', start);
        // Compares whole path parts, not substrings: "easy/../x.json" is refused at its second
        // part, while "a..b/x.json" passes.
        if (rel.compare(start, slash == std::string::npos ? std::string::npos : slash - start, "..") == 0) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::string text;
    if (!eng::ReadTextFile(path, text)) return std::nullopt;
    return text;
}

}  // namespace

// ---- board parsing ----

std::optional<BoardLayout> ParseBoardLayout(std::string_view text, const std::string& fileLabel, bool handMade,
                                            std::vector<std::string>& errors) {
    // A fresh Reporter for each board, so its count starts at zero even when errors already holds
    // messages of other boards.
    Reporter rep(fileLabel, errors);
    eng::JsonError jerr;
    const auto parsed = eng::ParseJson(text, &jerr);
    if (!parsed) {
        rep.Add(jerr.field, "invalid JSON: " + jerr.problem);
        return std::nullopt;
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        rep.Add("", "must be a JSON object");
        return std::nullopt;
    }
    // From here on most problems are noted and parsing goes on, so that one run shows as many as
    // possible. The count decides at the end whether a board is returned.
    CheckKnownKeys(doc, {"name", "layers", "scriptedDraw", "shape"}, "", rep);

    BoardLayout b;
    b.file = fileLabel;
    b.handMade = handMade;
    if (const auto it = doc.find("name"); it != doc.end()) {
        if (it->is_string()) b.name = it->get<std::string>();
        else rep.Add("name", "must be a text");
    }

    const auto layers = doc.find("layers");
    // Without layers there is nothing left to look at, so this and the next test give up at once.
    if (layers == doc.end()) {
        rep.Add("layers", "missing");
        return std::nullopt;
    }
    if (!layers->is_array() || layers->empty()) {
        rep.Add("layers", "must be a non-empty list");
        return std::nullopt;
    }
    // Grows in step with b.cards: one list per card, pushed together at the end of the card loop,
    // so the same index fits both.
    std::vector<std::vector<int>> relatedAt;
    for (size_t li = 0; li < layers->size(); ++li) {
        const json& layer = (*layers)[li];
        const std::string lw = "layers[" + std::to_string(li) + "]";
        if (!layer.is_object()) { rep.Add(lw, "must be an object"); continue; }
        CheckKnownKeys(layer, {"cards"}, lw, rep);
        const auto cards = layer.find("cards");
        if (cards == layer.end() || !cards->is_array() || cards->empty()) {
            rep.Add(lw + ".cards", cards == layer.end() ? "missing" : "must be a non-empty list");
            continue;
        }
        for (size_t ci = 0; ci < cards->size(); ++ci) {
            const json& cj = (*cards)[ci];
            const std::string cw = lw + ".cards[" + std::to_string(ci) + "]";
            if (!cj.is_object()) { rep.Add(cw, "must be an object"); continue; }
            CheckKnownKeys(cj, {"x", "y", "rotation", "CardRelated", "cardType", "cardSuit"}, cw, rep);
            BoardCardLayout c;
            c.layer = int(li);
            c.indexInLayer = int(ci);
            // The results can be ignored: a failure has raised the Reporter's count, which stops
            // the board further down.
            ReadNumber(cj, "x", cw, true, c.x, rep);
            ReadNumber(cj, "y", cw, true, c.y, rep);
            ReadNumber(cj, "rotation", cw, false, c.rotation, rep);
            std::vector<int> related;
            const auto rel = cj.find("CardRelated");
            // The list is required even when it is empty, so a forgotten one is not mistaken for
            // an uncovered card.
            if (rel == cj.end()) {
                rep.Add(cw + ".CardRelated", "missing (use [] for an uncovered card)");
            } else if (!rel->is_array()) {
                rep.Add(cw + ".CardRelated", "must be a list of card indices");
            } else {
                for (size_t k = 0; k < rel->size(); ++k) {
                    if (!(*rel)[k].is_number_integer()) rep.Add(cw + ".CardRelated[" + std::to_string(k) + "]", "must be an integer card index");
                    else related.push_back((*rel)[k].get<int>());
                }
            }
            // A hand-made board must give every card its value. On the others a value is refused
            // rather than ignored.
            if (handMade) ReadCardValue(cj, cw, c.cardType, c.cardSuit, rep);
            else if (cj.contains("cardType") || cj.contains("cardSuit"))
                rep.Add(cw, "fixed values belong to hand-made boards only");
            // The position in this vector is the index that CardRelated uses, counted across
            // layers: with three cards in layer 0, the first card of layer 1 is index 3.
            b.cards.push_back(c);
            relatedAt.push_back(std::move(related));
        }
    }
    b.layerCount = int(layers->size());

    if (const auto sd = doc.find("scriptedDraw"); sd != doc.end()) {
        if (!handMade) rep.Add("scriptedDraw", "belongs to hand-made boards only");
        else if (!sd->is_object()) rep.Add("scriptedDraw", "must be an object with cardType and cardSuit");
        else {
            CheckKnownKeys(*sd, {"cardType", "cardSuit"}, "scriptedDraw", rep);
            // b.scriptedDraw is set to the sum of the type and suit codes only when both were
            // read. Otherwise it keeps its default.
            int t = -1, s = -1;
            if (ReadCardValue(*sd, "scriptedDraw", t, s, rep)) b.scriptedDraw = t + s;
        }
    }
    // CheckBoard also depends on this return: a layer or card skipped above shifts the index of
    // each card after it, so the covering lists would point at the wrong cards.
    if (rep.Count() > 0) return std::nullopt;  // structure broken: deeper checks would only echo it

    CheckBoard(b, relatedAt, rep);
    if (rep.Count() > 0) return std::nullopt;
    // From here on each card's list is known to match the geometry, in the order the file gives
    // it.
    for (size_t i = 0; i < b.cards.size(); ++i) b.cards[i].CardRelated = relatedAt[i];
    return b;
}

// path is what gets opened. fileLabel appears in the messages and becomes the board's file field.
std::optional<BoardLayout> LoadBoardLayout(const std::string& path, const std::string& fileLabel, bool handMade,
                                           std::vector<std::string>& errors) {
    const auto text = ReadFile(path);
    if (!text) {
        errors.push_back(fileLabel + ": cannot be read");
        return std::nullopt;
    }
    return ParseBoardLayout(*text, fileLabel, handMade, errors);
}

// ---- library loading ----

BoardLibraryLoad LoadBoardLibrary(const std::string& assetsDir) {
    // The order matters: the same index g picks the name here, the entry in the file and the slot
    // in the library.
    static constexpr const char* kGroupNames[kGroupCount] = {"NOOB", "LOW", "MEDIUM", "HARD", "MASTER"};
    // Returned on every path. After an error it still holds the boards that did load, so the
    // caller has to look at errors too.
    BoardLibraryLoad out;
    const std::string indexLabel = "assets/boards/index.json";
    // Writes to the same list that the single boards report to, so index and board problems come
    // out in the order they were found.
    Reporter rep(indexLabel, out.errors);
    const auto text = ReadFile(assetsDir + "/boards/index.json");
    if (!text) {
        rep.Add("", "cannot be read");
        return out;
    }
    eng::JsonError jerr;
    const auto parsed = eng::ParseJson(*text, &jerr);
    if (!parsed) {
        rep.Add(jerr.field, "invalid JSON: " + jerr.problem);
        return out;
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        rep.Add("", "must be a JSON object");
        return out;
    }
    CheckKnownKeys(doc, {"manualLevels", "randomLevels"}, "", rep);

    // One bad entry costs only itself: it is reported and skipped, and the rest of the list still
    // loads.
    auto loadList = [&](const json& list, const std::string& where, bool handMade, std::vector<BoardLayout>& into) {
        if (!list.is_array()) {
            rep.Add(where, "must be a list of board files");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            if (!list[i].is_string()) {
                rep.Add(at, "must be a file name");
                continue;
            }
            const std::string rel = list[i].get<std::string>();
            if (!StaysInside(rel)) {
                rep.Add(at, "must name a file inside the boards folder (no \"..\", no leading \"/\")");
                continue;
            }
            auto board = LoadBoardLayout(assetsDir + "/boards/" + rel, "assets/boards/" + rel, handMade, out.errors);
            if (!board) continue;
            // The place in the file's list, not in the loaded vector: if the second of three
            // boards fails, the other two keep positions 0 and 2.
            board->position = int(i);
            into.push_back(std::move(*board));
        }
    };

    if (const auto m = doc.find("manualLevels"); m == doc.end()) rep.Add("manualLevels", "missing");
    else loadList(*m, "manualLevels", true, out.library.manualLevels);

    const auto r = doc.find("randomLevels");
    // A group is known by its place in the list, so with any other number of entries none of them
    // is loaded.
    if (r == doc.end() || !r->is_array() || r->size() != kGroupCount) {
        rep.Add("randomLevels", "must list the five groups NOOB, LOW, MEDIUM, HARD, MASTER in that order");
    } else {
        for (int g = 0; g < kGroupCount; ++g) {
            const json& group = (*r)[size_t(g)];
            const std::string gw = "randomLevels[" + std::to_string(g) + "]";
            if (!group.is_object()) { rep.Add(gw, "must be an object"); continue; }
            CheckKnownKeys(group, {"group", "boards"}, gw, rep);
            // A wrong name is reported, but the boards below still load into the group that the
            // position gives.
            const auto name = group.find("group");
            if (name == group.end() || !name->is_string() || name->get<std::string>() != kGroupNames[g])
                rep.Add(gw + ".group", std::string("must be ") + kGroupNames[g]);
            const auto boards = group.find("boards");
            if (boards == group.end()) { rep.Add(gw + ".boards", "missing"); continue; }
            // Remembered to see whether loadList reported anything for this group.
            const size_t before = out.errors.size();
            auto& loaded = out.library.randomLevels[size_t(g)];
            loadList(*boards, gw + ".boards", false, loaded);
            // Counts the entries in the file, including those that failed to load: four listed
            // with one broken gives listed 4 and three loaded boards.
            if (boards->is_array()) out.library.listed[size_t(g)] = int(boards->size());
            // A short list is reported only when its entries raised no errors of their own. The
            // other branch is for a list with entries of which none loaded.
            if (boards->is_array() && boards->size() < size_t(kMinBoardsPerGroup) && out.errors.size() == before)
                rep.Add(gw + ".boards", std::to_string(boards->size()) + " boards, a group needs at least " + std::to_string(kMinBoardsPerGroup));
            else if (loaded.empty() && boards->is_array() && !boards->empty())
                rep.Add(gw + ".boards", std::string("no board of ") + kGroupNames[g] +
                                            " loads: its levels are dealt on the nearest group's boards");
        }
    }

    const auto& manual = out.library.manualLevels;
    // The key must be known to exist before it is read, because operator[] on a const json object
    // does not allow a missing one.
    if (doc.contains("manualLevels") && doc["manualLevels"].is_array()) {
        // Counts the file's entries, so a tutorial board that failed to load is not also reported
        // as a wrong count. The test for two loaded boards makes sure that manual[0] is the first
        // one listed, not the second moved up.
        if (doc["manualLevels"].size() != 2) rep.Add("manualLevels", "must list exactly the two tutorial boards");
        else if (manual.size() == 2 && manual[0].scriptedDraw < 0)
            out.errors.push_back(manual[0].file + ": scriptedDraw: missing (the first board hides the draw control)");
    }
    return out;
}

}  // namespace rf
