/*
 * Keeps the chosen deals of recent days and supplies the table's random numbers for them. A day is
 * set first, then a deal is requested for the current level; the search advances one seed per
 * frame and its result is stored under year, day, board and settings. A table that asks for its
 * source finds the stored choice by the same key, or has the whole search run on the spot. New and
 * resumed games both start from that choice's seed.
 */
#include "game/daily/daily_deals.h"

#include <algorithm>
#include <memory>

#include "engine/platform.h"
#include "game/daily/daily_calendar.h"

namespace rf {
namespace {

constexpr size_t kKeptDays = 8;

// The board choice reads and writes its keys through the game's store, as the table's does.
class StorePrefs final : public BoardPrefs {
public:
    explicit StorePrefs(eng::PrefsStore& s) : store_(s) {}
    int GetInt(const std::string& key, int def) const override { return store_.GetInt(key, def); }
    void SetInt(const std::string& key, int value) override { store_.SetInt(key, value); }

private:
    eng::PrefsStore& store_;
};

bool SameSettings(const GenerationSettings& a, const GenerationSettings& b) {
    return a.indexGameBoard == b.indexGameBoard && a.chanceQueue == b.chanceQueue && a.chanceBank == b.chanceBank &&
           a.levelGenerateBank == b.levelGenerateBank && a.levelGenerateBoard == b.levelGenerateBoard &&
           a.typeGenerationLevel == b.typeGenerationLevel;
}

}  // namespace

DailyDeals::DailyDeals(GameContext& c) : ctx(c), solver_(std::make_unique<DealSolver>()) {}
DailyDeals::~DailyDeals() = default;

// Has to come before Prepare, which stamps the request with this day. Changing the day makes Ready
// false until the new day has been requested and chosen.
void DailyDeals::SetDay(int year, int dayOfYear) {
    year_ = year;
    day_ = dayOfYear;
}

const ConfigGameBoard& DailyDeals::Config() {
    if (!config_) config_ = LoadConfigGameBoard(GetEngine().GetPlatform().AssetsDir()).config;
    return *config_;
}

// The board stays null when no library can be had, and Prepare then requests nothing.
DailyDeals::LevelDeal DailyDeals::DealOfLevel(int levelToPlay) {
    LevelDeal d;
    const BoardLibrary* library = boards ? boards() : nullptr;
    if (!library) return d;
    const int level = DailyBoardLevel(levelToPlay);
    d.settings.typeGenerationLevel = TypeGenerationMode::RANDOM;
    SetSettingGeneration(d.settings, level, Config());
    StorePrefs prefs(GetEngine().Prefs());
    eng::Platform& platform = GetEngine().GetPlatform();
    RandomInt random = [&platform](int lo, int hi) { return platform.RandomInt(lo, hi); };
    d.board = ChooseGameBoard(d.settings, level, *library, prefs, random);
    return d;
}

bool DailyDeals::Same(const Key& a, const Key& b) {
    return a.year == b.year && a.day == b.day && a.board == b.board && SameSettings(a.settings, b.settings);
}

DailyDeals::Key DailyDeals::KeyFor(const BoardLayout& board, const GenerationSettings& s) const {
    return {year_, day_, board.name, s};
}

// The pointer leads into the vector, so it holds only until the next Keep, which may erase or
// reallocate.
const DailyDealChoice* DailyDeals::Find(const Key& k) const {
    for (const auto& [key, choice] : chosen_)
        if (Same(key, k)) return &choice;
    return nullptr;
}

void DailyDeals::Keep(const Key& k, const DailyDealChoice& c) {
    // The oldest entry goes first: a ninth choice pushes out the first.
    if (chosen_.size() >= kKeptDays) chosen_.erase(chosen_.begin());
    chosen_.emplace_back(k, c);
    Log(k, c);
}

void DailyDeals::Log(const Key& k, const DailyDealChoice& c) {
    const std::string day = std::to_string(k.year) + " day " + std::to_string(k.day);
    if (c.proven)
        GetEngine().Log("daily deal " + day + ": seed " + std::to_string(c.attempt) + " proven (" +
                        std::to_string(c.nodes) + " positions)");
    else
        GetEngine().Log("daily deal " + day + ": no seed proven in " + std::to_string(c.attempts) +
                        " tries, dealing seed " + std::to_string(c.attempt));
}

void DailyDeals::Prepare() {
    // Cleared first so that Ready cannot answer for an earlier request when no board or day is
    // available.
    wanted_.reset();
    const LevelDeal d = DealOfLevel(ctx.progress.CurrentLevel());
    if (!d.board || day_ <= 0) return;
    wanted_ = KeyFor(*d.board, d.settings);
    // A search already running for this key keeps its progress; one for another key is replaced
    // below and its tries are lost.
    if (Find(*wanted_) || (running_ && Same(running_->key, *wanted_))) return;
    running_ = Running{*wanted_, std::make_unique<DailyDealSearch>(*d.board, d.settings, year_, day_)};
}

bool DailyDeals::Ready() const {
    // Board and settings are compared with themselves here, so this really checks that the day has
    // not changed since the request.
    return wanted_ && Same(*wanted_, Key{year_, day_, wanted_->board, wanted_->settings}) && Find(*wanted_);
}

std::optional<DailyDealChoice> DailyDeals::Chosen() const {
    // One day can be stored for several boards or settings; going backwards finds the latest.
    for (auto it = chosen_.rbegin(); it != chosen_.rend(); ++it)
        if (it->first.year == year_ && it->first.day == day_) return it->second;
    return std::nullopt;
}

void DailyDeals::Update() {
    if (!running_) return;
    if (running_->search->Step(*solver_)) {
        Keep(running_->key, running_->search->Choice());
        running_.reset();
    }
}

const DailyDealChoice& DailyDeals::ChoiceFor(const BoardLayout& board, const GenerationSettings& settings) {
    const Key k = KeyFor(board, settings);
    if (const DailyDealChoice* c = Find(k)) return *c;
    // Not asked for in time (a table dealt without the calendar's Play): chosen here, at once.
    if (running_ && Same(running_->key, k)) running_.reset();
    Keep(k, ChooseDailyDeal(board, settings, year_, day_, *solver_));
    // Keep has just appended this entry, so the last one is the answer. The reference holds until
    // the next Keep.
    return chosen_.back().second;
}

RandomInt DailyDeals::DealSource(const BoardLayout& board, const GenerationSettings& settings) {
    // The source is shared so that copies of the returned function continue one sequence instead
    // of each restarting it.
    auto source = std::make_shared<DealRandom>(ChoiceFor(board, settings).seed);
    return [source](int lo, int hi) { return (*source)(lo, hi); };
}

RandomInt DailyDeals::ResumeSource(const BoardLayout& board, const GenerationSettings& settings, int drawsMade) {
    // Where the table's source stood: past the deal and one roll per draw made.
    auto source = std::make_shared<DealRandom>(0);
    // The dealt table is thrown away; the deal is repeated just to bring the source to the point
    // where it ended.
    DealWithSeed(board, settings, ChoiceFor(board, settings).seed, source.get());
    // Each call advances the source by one step whatever the range, so three draws made means
    // three numbers skipped.
    for (int i = 0; i < drawsMade; ++i) (*source)(0, 100);
    return [source](int lo, int hi) { return (*source)(lo, hi); };
}

}  // namespace rf
