#include "game/table/deal_solver.h"

#include <algorithm>
#include <bit>

namespace rf {
namespace {

constexpr int kMaxCards = 64;
constexpr int kMaxBank = 52;  // taken bank positions share a word with the waste rank and the budget

inline uint64_t Bit(int i) {
    return uint64_t(1) << i;
}
inline int Low(uint64_t m) {
    return std::countr_zero(m);
}
// Without the popcnt instruction std::popcount is a library call; this is faster inline.
inline int Pop(uint64_t x) {
#if defined(__POPCNT__)
    return std::popcount(x);
#else
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
#endif
}

// Fewest runs of neighbouring ranks that can hold cards with these rank counts (index 0 =
// Ace). A run cannot cross a rank with no card, and inside a stretch of ranks a run steps
// between even and odd places, so it holds at most one more of one than of the other.
int RunBound(const uint8_t (&count)[13]) {
    int absent = -1;
    for (int r = 0; r < 13; ++r)
        if (!count[r]) {
            absent = r;
            break;
        }
    if (absent < 0) return 1;  // every rank present: one run may wind round the King-Ace join
    int runs = 0, even = 0, odd = 0, place = 0;
    bool inStretch = false;
    for (int step = 1; step <= 13; ++step) {
        const int r = (absent + step) % 13;
        if (!count[r]) {
            if (inStretch) runs += std::max(1, std::abs(even - odd));
            inStretch = false;
            continue;
        }
        if (!inStretch) {
            inStretch = true;
            even = odd = place = 0;
        }
        (place++ % 2 ? odd : even) += count[r];
    }
    return runs;
}

// Every board card still to play needs the waste just before it to be a neighbour: the
// current waste, a later play or a later draw, each serving one play only. The most plays
// that can be served, with `need[r]` plays of rank r and `have[q]` waste events of rank q.
// Ranks and their neighbours form one ring L0 R1 L2 .. R12 L1 .. R12 of 26 places (plays at
// even places, events at odd ones); cut it at one link, try each load of that link and fill
// the rest greedily from one end.
// Returns as soon as `enough` plays are served.
int MostPlaysFed(const uint8_t (&need)[13], const uint8_t (&have)[13], int enough) {
    // The ring twice over, so a cut anywhere reads 26 places in a row.
    int ring[52], low = 0, lowest = 1 << 20;
    for (int p = 0, r = 0; p < 26; ++p, r = r == 12 ? 0 : r + 1) {
        const int v = p & 1 ? have[r] : need[r];
        ring[p] = ring[p + 26] = v;
        if (v < lowest) {
            lowest = v;
            low = p;
        }
    }
    // Cut beside the smallest place, so few loads of the cut link need trying.
    const int* cap = ring + low + 1;
    int best = 0;
    for (int f = std::min(cap[0], cap[25]); f >= 0; --f) {
        int flow = f, carry = cap[0] - f;  // what place k - 1 can still give to place k
        for (int k = 1; k < 25; ++k) {
            const int step = std::min(carry, cap[k]);
            flow += step;
            carry = cap[k] - step;
        }
        flow += std::min(carry, cap[25] - f);
        best = std::max(best, flow);
        if (best >= enough) break;
    }
    return best;
}

// Failed positions with the largest draw budget they failed under. A position fails under
// every smaller budget too, so one entry serves every budget up to it.
class FailMemo {
public:
    static constexpr size_t kStart = size_t(1) << 14;
    static constexpr size_t kMax = size_t(1) << 21;  // 32 MB; past it the memo starts afresh

    void Reset() {
        if (slots_.size() != kStart && (slots_.empty() || slots_.size() > kStart * 4)) {
            slots_.assign(kStart, Slot{});
        } else if (used_) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }
        used_ = 0;
    }
    // Starts loading the slot a position will be looked up in.
    void Prefetch(uint64_t present, uint64_t key) const {
        __builtin_prefetch(&slots_[Hash(present, key) & (slots_.size() - 1)]);
    }
    // Largest budget this position failed under, -1 when unknown.
    int Failed(uint64_t present, uint64_t key) const {
        for (size_t i = Hash(present, key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (!s.present) return -1;
            if (s.present == present && (s.rest & kKeyMask) == key) return int(s.rest >> 56);
        }
    }
    void Fail(uint64_t present, uint64_t key, int budget) {
        if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
        for (size_t i = Hash(present, key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (!s.present) {
                s = {present, key | uint64_t(budget) << 56};
                ++used_;
                return;
            }
            if (s.present == present && (s.rest & kKeyMask) == key) {
                if (int(s.rest >> 56) < budget) s.rest = key | uint64_t(budget) << 56;
                return;
            }
        }
    }

private:
    static constexpr uint64_t kKeyMask = (uint64_t(1) << 56) - 1;
    struct Slot {
        uint64_t present = 0;  // 0: empty (a cleared board is a win, never a failure)
        uint64_t rest = 0;     // taken bank positions | waste rank << 52 | budget << 56
    };
    static size_t Hash(uint64_t a, uint64_t b) {
        uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 29;
        return size_t(x);
    }
    void Grow() {
        if (slots_.size() >= kMax) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
            used_ = 0;
            return;
        }
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        used_ = 0;
        for (const Slot& s : old)
            if (s.present) Fail(s.present, s.rest & kKeyMask, int(s.rest >> 56));
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace

const char* SolveAnswerName(SolveAnswer a) {
    switch (a) {
        case SolveAnswer::Yes:
            return "yes";
        case SolveAnswer::No:
            return "no";
        case SolveAnswer::Unknown:
            break;
    }
    return "unknown";
}

// ---- building a deal ----

SolverDeal DealFromCards(const std::vector<TableCard>& cards, const std::vector<int>& bank,
                         const GenerationSettings& s, int scriptedValue, const RandomInt& nextRolls) {
    SolverDeal d;
    const int boardCount = std::max(0, int(cards.size()) - 2);
    for (int i = 0; i < boardCount; ++i) {
        const TableCard& c = cards[size_t(i)];
        std::vector<int> on;
        for (int r : c.CardRelated)
            if (r >= 0 && r < boardCount) on.push_back(r);
        d.coveredBy.push_back(std::move(on));
        d.values.push_back(c.RealIndex);
    }
    d.bank = bank;
    d.chanceBank = s.chanceBank;
    d.scriptedValue = s.IsFirstLesson() ? scriptedValue : -1;
    for (size_t k = 0; k < bank.size(); ++k) d.drawRolls.push_back(nextRolls(0, 100));
    return d;
}

SolverDeal DealFromTable(const TableState& t, const RandomInt& nextRolls) {
    return DealFromCards(t.Cards(), t.Bank(), t.Settings(), t.ScriptedDrawValue(), nextRolls);
}

// ---- solver ----

struct DealSolver::Impl {
    enum DrawRule : uint8_t { Front, Helpful, Scripted };

    // The deal, as bit masks over board cards and dealt bank positions.
    int n = 0, m = 0;
    uint64_t all = 0, bankAll = 0;
    uint64_t cover[kMaxCards] = {};  // cards lying on card i
    uint64_t under[kMaxCards] = {};  // cards card i lies on
    uint64_t below[kMaxCards] = {};  // cards card i lies on, directly or through others
    uint8_t rank[kMaxCards] = {};    // 0 = Ace .. 12 = King
    uint8_t bankRank[kMaxBank] = {};
    uint64_t ofRank[13] = {};     // board cards of each rank
    uint64_t boardNear[13] = {};  // board cards neighbouring each rank
    uint64_t bankNear[13] = {};   // bank positions neighbouring each rank
    uint64_t bankOf[13] = {};     // bank positions of each rank
    DrawRule rule[kMaxBank] = {};
    int scriptedAt = -1;
    const SolverDeal* deal = nullptr;

    FailMemo memo;
    long nodes = 0, nodeBudget = 0;
    bool aborted = false;
    std::vector<SolverStep> line;  // built backwards as the search unwinds

    static uint8_t RankOf(int value) { return uint8_t(value / 4); }
    static uint64_t Near(uint8_t r, const uint64_t (&of)[13]) { return of[(r + 1) % 13] | of[(r + 12) % 13]; }

    bool Compile(const SolverDeal& d) {
        deal = &d;
        n = int(d.values.size());
        m = int(d.bank.size());
        if (n > kMaxCards || m > kMaxBank || int(d.coveredBy.size()) != n) return false;
        all = n == 64 ? ~uint64_t(0) : Bit(n) - 1;
        bankAll = Bit(m) - 1;
        std::fill(std::begin(cover), std::end(cover), 0);
        std::fill(std::begin(under), std::end(under), 0);
        std::fill(std::begin(ofRank), std::end(ofRank), 0);
        std::fill(std::begin(bankOf), std::end(bankOf), 0);
        for (int i = 0; i < n; ++i) {
            if (d.values[size_t(i)] < 0 || d.values[size_t(i)] >= kDeckSize) return false;
            rank[i] = RankOf(d.values[size_t(i)]);
            ofRank[rank[i]] |= Bit(i);
            for (int r : d.coveredBy[size_t(i)]) {
                if (r < 0 || r >= n || r == i) return false;
                cover[i] |= Bit(r);
                under[r] |= Bit(i);
            }
        }
        // Everything beneath a card, through any number of cards: passes until nothing grows.
        for (int i = 0; i < n; ++i) below[i] = under[i];
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = 0; i < n; ++i) {
                uint64_t b = below[i];
                for (uint64_t u = below[i]; u; u &= u - 1) b |= below[Low(u)];
                if (b != below[i]) {
                    below[i] = b;
                    changed = true;
                }
            }
        }
        scriptedAt = -1;
        for (int j = 0; j < m; ++j) {
            if (d.bank[size_t(j)] < 0 || d.bank[size_t(j)] >= kDeckSize) return false;
            bankRank[j] = RankOf(d.bank[size_t(j)]);
            bankOf[bankRank[j]] |= Bit(j);
            if (scriptedAt < 0 && d.scriptedValue >= 0 && d.bank[size_t(j)] == d.scriptedValue)
                scriptedAt = j;
            const int roll = j < int(d.drawRolls.size()) ? d.drawRolls[size_t(j)] : 99;
            rule[j] = d.scriptedValue >= 0 ? Scripted : (roll < d.chanceBank ? Helpful : Front);
        }
        for (int r = 0; r < 13; ++r) {
            boardNear[r] = Near(uint8_t(r), ofRank);
            bankNear[r] = Near(uint8_t(r), bankOf);
        }
        return true;
    }

    uint64_t Open(uint64_t present) const {
        uint64_t open = 0;
        for (uint64_t p = present; p; p &= p - 1) {
            const int i = Low(p);
            if (!(cover[i] & present)) open |= Bit(i);
        }
        return open;
    }

    // GetIndexSelectCardBank over the dealt positions: the bank keeps its order as cards leave
    // it, so "position 0" is the lowest position not taken yet.
    int DrawAt(uint64_t open, uint64_t taken, int k) const {
        const uint64_t left = bankAll & ~taken;
        if (rule[k] == Scripted) return scriptedAt >= 0 && (left & Bit(scriptedAt)) ? scriptedAt : Low(left);
        if (rule[k] == Helpful)
            for (uint64_t o = open; o; o &= o - 1)
                if (const uint64_t near = bankNear[rank[Low(o)]] & left) return Low(near);
        return Low(left);
    }

    // What is left of each rank, kept up to date along the search.
    struct Left {
        uint8_t board[13];  // board cards to play
        uint8_t bank[13];   // bank cards to draw
        int total;          // board cards
    };
    void Count(uint64_t present, uint64_t left, Left& c) const {
        c.total = 0;
        for (int r = 0; r < 13; ++r) {
            c.board[r] = uint8_t(Pop(present & ofRank[r]));
            c.bank[r] = uint8_t(Pop(left & bankOf[r]));
            c.total += c.board[r];
        }
    }

    // Draws still needed at least: the board cards and the waste must be split into runs,
    // the waste opening the first, and every further run starts with a drawn card; also
    // every play that no board card or the waste can precede must follow a drawn card.
    // With `slack` >= 0 exact only up to it: a result above it means "more than slack".
    static int DrawsBound(const Left& c, int waste, int slack = -1) {
        uint8_t runs[13];
        for (int r = 0; r < 13; ++r) runs[r] = c.board[r];
        if (waste >= 0) ++runs[waste];
        const int byRuns = RunBound(runs) - (waste >= 0 ? 1 : 0);
        if (slack >= 0 && (byRuns > slack || c.total <= slack)) return byRuns;
        return std::max(byRuns,
                        c.total - MostPlaysFed(c.board, runs, slack >= 0 ? c.total - slack : c.total));
    }

    // Some card can never play again: too few neighbours are left to reach the waste before
    // the cards of some ranks, or none is left for one card (board cards beneath it come off
    // only after it, the waste now serves it only if it is open now).
    bool Stranded(const Left& c, uint64_t present, int waste, uint64_t open) const {
        uint8_t events[13];
        for (int r = 0; r < 13; ++r) events[r] = uint8_t(c.board[r] + c.bank[r] + (r == waste));
        if (MostPlaysFed(c.board, events, c.total) < c.total) return true;
        for (int r = 0; r < 13; ++r) {
            const int up = (r + 1) % 13, down = (r + 12) % 13;
            if (!c.board[r] || c.bank[up] || c.bank[down] || c.board[up] + c.board[down] > 2) continue;
            const uint64_t boardSupply = present & boardNear[r];
            const bool wasteFits = waste == up || waste == down;
            for (uint64_t k = present & ofRank[r]; k; k &= k - 1) {
                const int i = Low(k);
                if (wasteFits && (open & Bit(i))) continue;
                if (!(boardSupply & ~below[i])) return true;
            }
        }
        return false;
    }

    // `open`: the cards of `present` that nothing lies on; `c` counts `present` and the bank
    // positions not in `taken`, of which there are `draws`.
    bool Search(uint64_t present, uint64_t open, uint64_t taken, int draws, int waste, const Left& c,
                int budget) {
        if (!present) return true;
        if (++nodes > nodeBudget) {
            aborted = true;
            return false;
        }
        const uint64_t key = taken | uint64_t(waste) << 52;
        memo.Prefetch(present, key);  // the bound below hides the memory's latency
        const int slack = std::min(budget, m) - draws;
        if (DrawsBound(c, waste, slack) > slack) return false;
        if (memo.Failed(present, key) >= budget) return false;
        if (Stranded(c, present, waste, open)) {
            memo.Fail(present, key, m);
            return false;
        }

        // Plays first, the most promising first: those that open most cards and hold down
        // most cards beneath them; on a par, those with fewest board cards of neighbouring
        // rank (a rank with many leaves more ways to come back to it later).
        int order[kMaxCards], score[kMaxCards];
        uint64_t opens[kMaxCards];
        int count = 0;
        for (uint64_t k = open & boardNear[waste]; k; k &= k - 1) {
            const int i = Low(k);
            const uint64_t rest = present & ~Bit(i);
            uint64_t opened = 0;
            int opening = 0;
            for (uint64_t u = under[i] & rest; u; u &= u - 1)
                if (!(cover[Low(u)] & rest)) {
                    opened |= u & -u;
                    ++opening;
                }
            order[count] = i;
            opens[count] = opened;
            score[count] = 8 * opening + 2 * Pop(below[i] & rest) - c.board[(rank[i] + 1) % 13] -
                           c.board[(rank[i] + 12) % 13];
            ++count;
        }
        for (int a = 1; a < count; ++a)  // few candidates: insertion sort, stable for ties
            for (int b = a; b > 0 && score[b] > score[b - 1]; --b) {
                std::swap(score[b], score[b - 1]);
                std::swap(order[b], order[b - 1]);
                std::swap(opens[b], opens[b - 1]);
            }
        for (int a = 0; a < count; ++a) {
            const int i = order[a];
            Left after = c;
            --after.board[rank[i]];
            --after.total;
            if (Search(present & ~Bit(i), (open & ~Bit(i)) | opens[a], taken, draws, rank[i], after,
                       budget)) {
                line.push_back({SolverStep::Kind::Play, i, deal->values[size_t(i)]});
                return true;
            }
            if (aborted) return false;
        }
        if (draws < budget && draws < m) {
            const int j = DrawAt(open, taken, draws);
            Left after = c;
            --after.bank[bankRank[j]];
            if (Search(present, open, taken | Bit(j), draws + 1, bankRank[j], after, budget)) {
                line.push_back({SolverStep::Kind::Draw, j, deal->bank[size_t(j)]});
                return true;
            }
            if (aborted) return false;
        }
        memo.Fail(present, key, budget);
        return false;
    }

    // A whole game under `budget` draws: the automatic first draw, then the search.
    bool Root(int budget) {
        line.clear();
        if (m == 0 || budget < 1) return false;  // the first draw finds the bank empty: lost
        ++nodes;
        const uint64_t open = Open(all);
        const int j = DrawAt(open, 0, 0);
        Left c;
        Count(all, bankAll & ~Bit(j), c);
        if (!Search(all, open, Bit(j), 1, bankRank[j], c, budget)) return false;
        line.push_back({SolverStep::Kind::Draw, j, deal->bank[size_t(j)]});
        std::reverse(line.begin(), line.end());
        return true;
    }

    static int DrawsIn(const std::vector<SolverStep>& l) {
        return int(std::count_if(l.begin(), l.end(),
                                 [](const SolverStep& s) { return s.kind == SolverStep::Kind::Draw; }));
    }

    SolveResult Solve(const SolverDeal& d, const SolveOptions& o) {
        SolveResult res;
        if (!Compile(d)) return res;  // beyond what the masks hold: Unknown
        memo.Reset();
        nodes = 0;
        nodeBudget = o.nodeBudget;
        aborted = false;
        Left c;
        Count(all, bankAll, c);
        res.drawsLowerBound = std::max(1, DrawsBound(c, -1));

        const bool won = Root(m);
        res.nodes = nodes;
        if (aborted) return res;
        if (!won) {
            res.answer = SolveAnswer::No;
            return res;
        }
        res.answer = SolveAnswer::Yes;
        res.line = line;
        res.draws = DrawsIn(line);
        if (o.fewestDraws) {
            nodeBudget = nodes + o.fewestBudget;
            int lo = std::min(res.drawsLowerBound, res.draws), hi = res.draws;
            while (lo < hi && !aborted) {
                const int mid = lo + (hi - lo) / 2;
                if (Root(mid)) {
                    res.line = line;
                    hi = res.draws = DrawsIn(line);
                } else if (!aborted) {
                    lo = mid + 1;
                }
            }
            res.fewestProved = !aborted;
            res.drawsLowerBound = lo;
            res.nodes = nodes;
        }
        return res;
    }
};

DealSolver::DealSolver() : impl_(std::make_unique<Impl>()) {}
DealSolver::~DealSolver() = default;

SolveResult DealSolver::Solve(const SolverDeal& deal, const SolveOptions& options) {
    return impl_->Solve(deal, options);
}

SolveResult SolveDeal(const SolverDeal& deal, const SolveOptions& options) {
    DealSolver s;
    return s.Solve(deal, options);
}

}  // namespace rf
