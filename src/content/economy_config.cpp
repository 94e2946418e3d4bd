/*
 * Builds the economy numbers by starting from the defaults and overwriting each field that reads
 * well. A bad field is reported and leaves the others alone, so the caller gets a filled config
 * even when errors are listed. After single fields are range checked, related ones are compared
 * and adjusted, which is why each pair is read before its comparison. Loading adds only the file
 * access and falls back to the same defaults when that fails.
 */
#include "content/economy_config.h"

#include <nlohmann/json.hpp>

#include "engine/json_read.h"

namespace rf {
namespace {

using nlohmann::json;

// Prices rise gently along a catalogue, so the first purchase comes after a few chests.
std::vector<int> Prices(int count, int first, int step) {
    // Item 0 stays at 0 as the free one, and `first` is the price of item 1. Five items from 200
    // in steps of 50 cost 0, 200, 250, 300 and 350.
    std::vector<int> p(size_t(count), 0);
    for (int i = 1; i < count; ++i) p[size_t(i)] = first + step * (i - 1);
    return p;
}

// A missing key returns silently and a wrong one is reported; in both cases `out` is left as it
// was, which is how defaults survive.
class Reader {
public:
    Reader(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}
    void Add(const std::string& field, const std::string& problem) {
        errors_.push_back(file_ + ": " + (field.empty() ? "" : field + ": ") + problem);
    }
    void Int(const json& obj, const char* key, int lo, int hi, int& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_number_integer()) return Add(key, "must be a whole number");
        const auto v = it->get<long long>();
        if (v < lo || v > hi)
            return Add(key, std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        out = int(v);
    }
    void Float(const json& obj, const char* key, float lo, float hi, float& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_number()) return Add(key, "must be a number");
        const double v = it->get<double>();
        // The negated form also refuses NaN, for which both comparisons are false.
        if (!(v >= lo && v <= hi)) return Add(key, "is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        out = float(v);
    }
    void Prices(const json& obj, const char* key, size_t count, std::vector<int>& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return;
        // The length must match exactly, so there is one price for every catalogue item and p[0]
        // below exists for the counts passed in.
        if (!it->is_array() || it->size() != count)
            return Add(key, "must list " + std::to_string(count) + " prices, one per item");
        // Prices gather in a local list and replace the default only at the end, so one bad price
        // keeps the whole default catalogue instead of mixing the two.
        std::vector<int> p;
        for (size_t i = 0; i < it->size(); ++i) {
            const json& v = (*it)[i];
            const std::string f = std::string(key) + "[" + std::to_string(i) + "]";
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000000)
                return Add(f, "must be a whole number of gold, 0..1000000000");
            p.push_back(int(v.get<long long>()));
        }
        if (p[0] != 0) return Add(std::string(key) + "[0]", "the first item is the free one: its price is 0");
        out = std::move(p);
    }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
};

}  // namespace

EconomyConfig DefaultEconomyConfig() {
    EconomyConfig c;
    c.cardBackPrices = Prices(kCardBackCount, 100, 20);
    c.cardFacePrices = Prices(kCardFaceCount, 150, 25);
    c.backgroundPrices = Prices(kBackgroundCount, 200, 50);
    return c;
}

EconomyLoad ParseEconomyConfig(std::string_view text, const std::string& fileLabel) {
    EconomyLoad out;
    // Set before parsing, so the early returns below also carry usable numbers.
    out.config = DefaultEconomyConfig();
    eng::JsonError err;
    const auto doc = eng::ParseJson(text, &err);
    if (!doc) {
        out.errors.push_back(eng::JsonErrorMessage(fileLabel, err));
        return out;
    }
    if (!doc->is_object()) {
        out.errors.push_back(fileLabel + ": the file must hold one object");
        return out;
    }
    Reader r(fileLabel, out.errors);
    EconomyConfig& c = out.config;
    static constexpr const char* kKnown[] = {"keyNeedCount", "defaultAddedGold", "planeChance", "chestCount",
                                             "minReward",    "maxReward",        "flyTime",     "minFlyCount",
                                             "maxFlyCount",  "giftGold",         "cardBackPrices",
                                             "cardFacePrices", "backgroundPrices"};
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        bool known = false;
        for (const char* k : kKnown) known = known || it.key() == k;
        if (!known) r.Add(it.key(), "unknown field");
    }
    r.Int(*doc, "keyNeedCount", 1, 1000, c.keyNeedCount);
    // A value of 5 passes the range check above and is lowered to 3 here, while 2000 fails that
    // check and leaves the default in place.
    if (c.keyNeedCount > EconomyConfig::kKeyCap) {
        r.Add("keyNeedCount", std::to_string(c.keyNeedCount) + " is above the key cap " +
                                  std::to_string(EconomyConfig::kKeyCap) +
                                  ": the chest screen could never open; using " +
                                  std::to_string(EconomyConfig::kKeyCap));
        c.keyNeedCount = EconomyConfig::kKeyCap;
    }
    r.Int(*doc, "defaultAddedGold", 1, 1000000, c.defaultAddedGold);
    r.Float(*doc, "planeChance", 0, 100, c.planeChance);
    r.Int(*doc, "chestCount", 1, 6, c.chestCount);
    r.Int(*doc, "minReward", 1, 50, c.minReward);
    r.Int(*doc, "maxReward", 1, 50, c.maxReward);
    // Also catches a file that sets only one of the pair: minReward 10 with no maxReward meets the
    // default 5, and both become 10.
    if (c.maxReward < c.minReward) {
        r.Add("maxReward", "is below minReward; both become " + std::to_string(c.minReward));
        c.maxReward = c.minReward;
    }
    r.Float(*doc, "flyTime", 0.1f, 10, c.flyTime);
    r.Int(*doc, "minFlyCount", 1, 50, c.minFlyCount);
    r.Int(*doc, "maxFlyCount", 2, 51, c.maxFlyCount);
    // The upper count is exclusive, so equal values would leave nothing to draw. With minFlyCount
    // at its limit of 50 this gives 51, still within the range accepted for maxFlyCount.
    if (c.maxFlyCount <= c.minFlyCount) {
        r.Add("maxFlyCount", "must be above minFlyCount (the count is drawn below it)");
        c.maxFlyCount = c.minFlyCount + 1;
    }
    r.Int(*doc, "giftGold", 0, 1000000000, c.giftGold);
    r.Prices(*doc, "cardBackPrices", kCardBackCount, c.cardBackPrices);
    r.Prices(*doc, "cardFacePrices", kCardFaceCount, c.cardFacePrices);
    r.Prices(*doc, "backgroundPrices", kBackgroundCount, c.backgroundPrices);
    return out;
}

EconomyLoad LoadEconomyConfig(const std::string& assetsDir) {
    const std::string label = "economy.json";
    std::string text;
    if (!eng::ReadTextFile(assetsDir + "/economy.json", text)) {
        EconomyLoad out;
        // Needed because a plain EconomyConfig has empty price lists; only DefaultEconomyConfig
        // fills them.
        out.config = DefaultEconomyConfig();
        out.errors.push_back(label + ": cannot be read; the shipped numbers apply");
        return out;
    }
    return ParseEconomyConfig(text, label);
}

}  // namespace rf
