// The game's side of the day's deal: proves the deal of the chosen day in the background of
// the calendar, one seed per frame so no frame waits on the solver, and hands the table the
// random source of the proven seed when it deals a daily game (a new game, a retry, a
// resume all deal from the same seed).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/daily/daily_deal.h"

namespace rf {

class DailyDeals final : public eng::Behaviour {
public:
    explicit DailyDeals(GameContext& ctx);
    ~DailyDeals() override;

    GameContext& ctx;
    // The table's boards, asked for when a deal is first chosen (they are read then).
    std::function<const BoardLibrary*()> boards;

    // The day the daily board is for (day of year of `year`).
    void SetDay(int year, int dayOfYear);
    int Year() const { return year_; }
    int Day() const { return day_; }

    // Starts choosing the deal of the day set for the level to play now; the search runs a
    // seed a frame. Nothing to do when it is chosen already.
    void Prepare();
    // The deal asked for by the last Prepare is chosen.
    bool Ready() const;
    // What was chosen for the day set, if anything yet.
    std::optional<DailyDealChoice> Chosen() const;

    // The table's random source for a new daily game on `board` with `settings`: the chosen
    // seed's, from its start (the table deals from it, then draws). A deal not yet chosen is
    // chosen now, at once.
    RandomInt DealSource(const BoardLayout& board, const GenerationSettings& settings);
    // The same source for a resumed game: past the deal and `drawsMade` draws.
    RandomInt ResumeSource(const BoardLayout& board, const GenerationSettings& settings, int drawsMade);

    void Update() override;

    // The board and settings the table deals for the level to play (the lessons play level
    // index 2's), null board when none loads.
    struct LevelDeal {
        const BoardLayout* board = nullptr;
        GenerationSettings settings;
    };
    LevelDeal DealOfLevel(int levelToPlay);

private:
    struct Key {
        int year = 0, day = 0;
        std::string board;
        GenerationSettings settings;
    };
    static bool Same(const Key& a, const Key& b);
    Key KeyFor(const BoardLayout& board, const GenerationSettings& s) const;
    const DailyDealChoice* Find(const Key& k) const;
    const DailyDealChoice& ChoiceFor(const BoardLayout& board, const GenerationSettings& settings);
    void Keep(const Key& k, const DailyDealChoice& c);
    void Log(const Key& k, const DailyDealChoice& c);
    const ConfigGameBoard& Config();

    int year_ = 0, day_ = 0;
    std::unique_ptr<DealSolver> solver_;
    std::optional<ConfigGameBoard> config_;
    struct Running {
        Key key;
        std::unique_ptr<DailyDealSearch> search;
    };
    std::optional<Running> running_;
    std::optional<Key> wanted_;  // what the last Prepare asked for
    std::vector<std::pair<Key, DailyDealChoice>> chosen_;  // the last few days asked for
};

}  // namespace rf
