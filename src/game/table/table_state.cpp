/*
 * Keeps the rules and the state of one card game, apart from any drawing: an action changes the
 * piles at once and returns a result that says what to show. SetBoard supplies the layout and
 * NewGame deals on it. In allCardListCustom the board cards come first, then the bank card and the
 * waste card; the top of the waste is the back of CardRightValue. A draw or an undo sets isBlock
 * until its matching finish call, while plays do not test it. Finish settles the outcome and
 * leaves the block on.
 */
#include "game/table/table_state.h"

namespace rf {

// Only stores the layout and empties both piles; counters, undo records and flags are reset by
// NewGame, which must follow.
void TableState::SetBoard(std::vector<TableCard> cards, const GenerationSettings& s, int scriptedValue) {
    allCardListCustom = std::move(cards);
    settings = s;
    scriptedDrawValue = scriptedValue;
    CardLeftValue.clear();
    CardRightValue.clear();
    outcome = GameOutcome::Playing;
}

bool TableState::StartClock() {
    // True only for the first call after a deal, so the clock is started once however many taps
    // follow.
    if (isStartTime) return false;
    isStartTime = true;
    return true;
}

// ---- deal ----

void TableState::NewGame() {
    isBlock = false;
    isStartTime = false;
    isFirstCard = firstCheckDraw = true;
    m_Time = 0;
    m_MoveCount = 0;
    indexCardBank = -1;
    preCard = -1;
    outcome = GameOutcome::Playing;
    NameAction.clear();
    // The list needs at least its bank and waste cards; a shorter one gets its counters reset but
    // no deal.
    if (allCardListCustom.size() < 2) return;
    OnInitNewCardValue(allCardListCustom, settings, random_, CardLeftValue, CardRightValue);
    CardRightData().RemoveCard();
    CardRightData().isFaceUp = false;
    // The bank card shows what the first draw may take (the first lesson shows no bank).
    if (!settings.IsFirstLesson() && !CardLeftValue.empty()) CardLeftData().SetCardValue(CardLeftValue[0]);
    CardLeftData().isFaceUp = false;
    for (int i = 0; i < BoardCount(); ++i) allCardListCustom[size_t(i)].isFaceUp = CheckCardClick(allCardListCustom, i);
}

// ---- play ----

PlayResult TableState::OnCardClick(int index) {
    PlayResult res;
    res.card = index;
    // Comes before the tests below, so a refused tap starts the clock too.
    res.clockStarted = StartClock();
    preCard = index;
    // isBlock is not tested, so a play can land while a drawn card is still flying; only a
    // finished game stops it.
    if (outcome != GameOutcome::Playing || index < 0 || index >= BoardCount() || !CanPlay(index)) return res;

    res.accepted = true;
    // Must be read before the card is removed: one card left on the board means it is this one.
    res.wasLastCard = IsLastCard();
    TableCard& c = allCardListCustom[size_t(index)];
    res.value = c.RealIndex;
    CardRightValue.push_back(c.RealIndex);
    CardRightData().SetCardValue(c.RealIndex);  // the next play compares with it at once
    c.RemoveCard();
    for (int i = 0; i < BoardCount(); ++i) {
        TableCard& o = allCardListCustom[size_t(i)];
        // Runs after the removal, so it finds the cards that this play uncovered. Cards already
        // face up are skipped and not reported as new.
        if (!o.isFaceUp && CheckCardClick(allCardListCustom, i)) {
            o.isFaceUp = true;
            res.newlyOpen.push_back(i);
        }
    }
    // Card 4 with value 17 is recorded as {0, 4, kNoCard, 17, 0}; Undo reads the index and the
    // value back from it.
    NameAction.push_back({0, index, kNoCard, c.RealIndex, 0});
    ++m_MoveCount;
    return res;
}

// ---- draw ----

DrawResult TableState::OnDrawClick() {
    DrawResult res;
    if (isBlock || outcome != GameOutcome::Playing || allCardListCustom.size() < 2) return res;
    res.clockStarted = StartClock();
    res.firstDraw = isFirstCard;
    isFirstCard = false;
    // Tapping an empty bank ends the game as lost, with no move counted and no undo record.
    if (CardLeftValue.empty()) {
        res.kind = DrawKind::EmptyBankLoss;
        res.lost = true;
        Finish(GameOutcome::Lost);
        return res;
    }
    // Tested against the waste before the draw changes it. The first draw after a deal is not held
    // against the player.
    res.skippedPlay = CheckFindNeedCard() && !firstCheckDraw;
    firstCheckDraw = false;
    ++m_MoveCount;

    // Refuses further draws and undos until OnDrawFinished.
    isBlock = true;
    const int i = GetIndexSelectCardBank(allCardListCustom, CardLeftValue, settings, scriptedDrawValue, random_, &res.error);
    // An index outside the bank falls back to the front card, which exists because the empty bank
    // returned above.
    const int at = i >= 0 && i < int(CardLeftValue.size()) ? i : 0;
    indexCardBank = at;
    const int v = CardLeftValue[size_t(at)];
    CardLeftData().SetCardValue(v);
    CardLeftData().isFaceUp = true;
    // With bank 12, 40, 3 and index 1, 40 is drawn and 12, 3 remain. Undo puts 40 at the front,
    // not back in the middle.
    CardLeftValue.erase(CardLeftValue.begin() + at);
    CardRightValue.push_back(v);
    NameAction.push_back({1, kNoCard, kNoCard, 0, 0});
    res.kind = DrawKind::Drawn;
    res.bankIndex = at;
    res.value = v;
    res.bankNowEmpty = CardLeftValue.empty();
    // The waste shows the drawn card from now on; what it leaves is known at once.
    drawn_ = {};
    if (!CardLeft().IsRemoved) {
        CardRightData().SetCardValue(v);
        drawn_.wasteValue = v;
    }
    // Must follow the update of the waste card, since playable cards are judged by its rank.
    if (CardLeftValue.empty() && !CheckFindNeedCard()) {
        drawn_.lost = res.lost = true;
        Finish(GameOutcome::Lost);
    }
    return res;
}

DrawFinish TableState::OnDrawFinished() {
    // After a draw that lost the game the block stays on.
    if (outcome == GameOutcome::Playing) isBlock = false;
    return drawn_;
}

// ---- undo ----

UndoResult TableState::Undo() {
    UndoResult res;
    // A blocked undo returns before the move counter and the records are touched.
    if (isBlock) return res;
    if (NameAction.empty()) {
        res.kind = UndoKind::Empty;
        return res;
    }
    // An undo counts as a move of its own and does not take back the one it undoes.
    ++m_MoveCount;
    res.record = NameAction.back();
    NameAction.pop_back();
    const UndoData& r = res.record;
    if (r.TypeAction == 1) {
        // The first card of the waste stays; only the record goes, as CheckUndoAgainstPiles
        // expects.
        if (CardRightValue.size() <= 1) {
            res.kind = UndoKind::Dropped;
            return res;
        }
        isBlock = true;
        res.kind = UndoKind::Draw;
        // Read before OnSelectRightCard pops it.
        res.value = CardRightValue.back();
        OnSelectRightCard();
        // The value is on top of the bank at once, only its picture waits for the flight: a
        // save made meanwhile (a play lands) must not lose the card.
        CardLeftValue.insert(CardLeftValue.begin(), res.value);
        CardLeftData().SetCardValue(res.value);
        return res;
    }
    if (r.TypeAction != 0) {
        res.kind = UndoKind::Dropped;
        return res;
    }
    isBlock = true;
    res.kind = UndoKind::Play;
    res.value = r.CardValueLeft;
    // The waste gives up its top even if the record's card index lies outside the list; only
    // putting the card back is skipped then.
    OnSelectRightCard();
    const int n = int(allCardListCustom.size());
    if (r.FirstCard >= 0 && r.FirstCard < n) {
        TableCard& c = allCardListCustom[size_t(r.FirstCard)];
        c.SetCardValue(r.CardValueLeft);
        c.IsRemoved = false;
        c.isFaceUp = true;
        // Has an effect only when the record names the bank or waste card; for a board card
        // nothing is added to a pile.
        AddCardToCardPack(r.FirstCard, r.CardValueLeft);
    }
    return res;
}

void TableState::FinishUndoDraw() {
    // Ends the block that Undo set; a finished game stays blocked.
    if (outcome == GameOutcome::Playing) isBlock = false;
}

void TableState::FinishUndoPlay() {
    if (outcome == GameOutcome::Playing) isBlock = false;
}

void TableState::OnSelectRightCard() {
    if (!CardRightValue.empty()) CardRightValue.pop_back();
    if (CardRightValue.empty()) {
        CardRightData().RemoveCard();
    } else {
        CardRightData().SetCardValue(CardRightValue.back());
        // The waste card may have been marked removed while the pile was empty, so it is brought
        // back here.
        CardRightData().IsRemoved = false;
    }
}

void TableState::AddCardToCardPack(int card, int value) {
    const int n = int(allCardListCustom.size());
    if (card == n - 2) CardLeftValue.insert(CardLeftValue.begin(), value);
    else if (card == n - 1) CardRightValue.push_back(value);
}

// ---- end tests ----

GameOutcome TableState::EndTest() {
    if (outcome != GameOutcome::Playing) return outcome;
    // Winning is tested first, since a cleared board with an empty bank could pass the lose test
    // as well.
    if (CheckWin())
        Finish(GameOutcome::Won);
    else if (CheckLose())
        Finish(GameOutcome::Lost);
    return outcome;
}

void TableState::Finish(GameOutcome o) {
    // The first outcome stands: a later call cannot turn a loss into a win.
    if (o == GameOutcome::Playing || outcome != GameOutcome::Playing) return;
    outcome = o;
    isBlock = true;  // draws and undos stay refused until the next deal
}

// ---- hints ----

void TableState::ClearHints() {
    for (TableCard& c : allCardListCustom) c.IsHint = false;
}

bool TableState::MarkHint(int index) {
    if (index < 0 || index >= int(allCardListCustom.size())) return false;
    TableCard& c = allCardListCustom[size_t(index)];
    // Returns true only when the mark is new, so a caller can tell a fresh hint from a repeated
    // one.
    if (c.IsHint) return false;
    c.IsHint = true;
    return true;
}

// ---- setting a position up ----

void TableState::SetCardValue(int index, int value) {
    if (index < 0 || index >= int(allCardListCustom.size())) return;
    allCardListCustom[size_t(index)].SetCardValue(value);
}

void TableState::RemoveCard(int index) {
    if (index < 0 || index >= int(allCardListCustom.size())) return;
    allCardListCustom[size_t(index)].RemoveCard();
}

void TableState::SetFaceUp(int index, bool up) {
    if (index < 0 || index >= int(allCardListCustom.size())) return;
    allCardListCustom[size_t(index)].isFaceUp = up;
}

void TableState::SetBank(std::vector<int> values) {
    // Changes the pile only; the bank card keeps the value it shows, unlike the waste card in
    // SetWaste.
    CardLeftValue = std::move(values);
}

void TableState::SetWaste(std::vector<int> values) {
    CardRightValue = std::move(values);
    if (allCardListCustom.size() < 2) return;
    if (CardRightValue.empty())
        CardRightData().RemoveCard();
    else
        CardRightData().SetCardValue(CardRightValue.back());
}

bool TableState::CheckWin() const {
    // Bank and waste are not looked at, and a board without cards counts as won.
    for (int i = 0; i < BoardCount(); ++i)
        if (!allCardListCustom[size_t(i)].IsRemoved) return false;
    return true;
}

bool TableState::CheckLose() const { return CardLeftValue.empty() && IsLosing(); }

bool TableState::IsLosing() const {
    // The bank card counts too, with the rank it last showed; only the waste card is left out.
    const int wasteRank = CardRight().CardIndex;
    // Stops one short of the end to leave out the waste card, which is last; a list of 30 is
    // tested up to index 28, the bank card.
    for (int i = 0; i + 1 < int(allCardListCustom.size()); ++i)
        if (CheckCardClick(allCardListCustom, i) && IsNeighbourRank(allCardListCustom[size_t(i)].CardIndex, wasteRank))
            return false;
    return true;
}

bool TableState::CheckFindNeedCard() const { return FirstPlayableCard() >= 0; }

bool TableState::IsLastCard() const {
    int left = 0;
    for (int i = 0; i < BoardCount(); ++i) left += allCardListCustom[size_t(i)].IsRemoved ? 0 : 1;
    return left <= 1;
}

bool TableState::CanPlay(int index) const {
    // The range tests come first and guard the list accesses after them, so any index may be
    // passed.
    return index >= 0 && index < BoardCount() && CheckCardClick(allCardListCustom, index) &&
           IsNeighbourRank(allCardListCustom[size_t(index)].CardIndex, CardRight().CardIndex);
}

int TableState::FirstPlayableCard() const {
    // With several playable cards the lowest index is returned.
    for (int i = 0; i < BoardCount(); ++i)
        if (CanPlay(i)) return i;
    return -1;
}

int TableState::CountOpenedBy(int index) const {
    if (index < 0 || index >= BoardCount()) return 0;
    int opened = 0;
    for (int k : allCardListCustom[size_t(index)].CardChild) {
        const TableCard& under = allCardListCustom[size_t(k)];
        if (under.IsRemoved) continue;
        // A card counts when every other card in its CardRelated is gone. If that list is 4, 5 and
        // 5 is removed, taking 4 opens it; with 5 still there it does not count.
        bool onlyThis = true;
        for (int r : under.CardRelated)
            if (r != index && !allCardListCustom[size_t(r)].IsRemoved) { onlyThis = false; break; }
        opened += onlyThis ? 1 : 0;
    }
    return opened;
}

}  // namespace rf
