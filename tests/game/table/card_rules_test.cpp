/*
 * Checks the card rules as plain functions and values, with no engine started. A deck value from 0
 * to 51 gives a rank from 1 to 13, and ranks decide which cards are neighbours. Boards are vectors
 * of cards in which entry i lists the positions of the cards lying on card i; removing a card can
 * open what lay beneath, and RebuildCovering derives the opposite lists from these.
 */
#include <gtest/gtest.h>

#include "game/table/card_rules.h"
#include "table_fixture.h"

namespace rf {
namespace {

using test::MakeCards;

// On ranks 1 to 13 a difference of 12 occurs only between King and Ace, so that join needs no
// wrapping; 12 and 1 differ by 11 and stay apart.
TEST(RankRule, NeighboursDifferByOneOrTwelve) {
    struct Case { int a, b; bool neighbours; };
    const Case cases[] = {
        {13, 1, true}, {1, 13, true},   // King and Ace join both ways
        {13, 12, true}, {1, 2, true}, {7, 6, true},
        {5, 5, false}, {13, 13, false}, // never its own rank
        {5, 7, false}, {1, 3, false}, {12, 1, false}, {2, 13, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNeighbourRank(c.a, c.b), c.neighbours) << c.a << " vs " << c.b;
}

// A value is (rank - 1) * 4 plus the suit's number from 0 to 3: 51 is 12 * 4 + 3, a King, and 4 is
// 1 * 4 + 0, a 2.
TEST(CardEncoding, RankAndValueNames) {
    EXPECT_EQ(CardIndexOf(0), 1);
    EXPECT_EQ(CardIndexOf(3), 1);
    EXPECT_EQ(CardIndexOf(4), 2);
    EXPECT_EQ(CardIndexOf(51), 13);
    EXPECT_EQ(RealIndexOf(CardType::KING, CardSuit::PEAKS), 51);
    EXPECT_EQ(RealIndexOf(CardType::DOUBLE, CardSuit::TAMBOURINE), 4);
    EXPECT_EQ(CardTypeFromName("LADY"), CardType::LADY);
    EXPECT_FALSE(CardSuitFromName("SPADES").has_value());
}

TEST(TableCard, SetCardValueBringsARemovedCardBackAndIgnoresValuesOutsideTheDeck) {
    TableCard c;
    c.SetCardValue(27);
    c.RemoveCard();
    c.IsHint = true;
    c.SetCardValue(51);
    EXPECT_FALSE(c.IsRemoved);
    EXPECT_FALSE(c.IsHint);
    EXPECT_EQ(c.RealIndex, 51);
    EXPECT_EQ(c.CardIndex, 13);
    // 52 is one past the deck, so the card keeps its 51.
    c.SetCardValue(52);
    EXPECT_EQ(c.RealIndex, 51);
    c.cardType = CardType::SEVEN;
    c.cardSuit = CardSuit::CROSS;
    // Works the value out again from type and suit: 6 * 4 + 2 = 26.
    c.SetCardValueDefault();
    EXPECT_EQ(c.RealIndex, 26);
}

// Card 0 lies under 2 and 3, card 1 under 3; 2 and 3 are on top.
TEST(Clickability, FollowsTheCardsLyingOnTop) {
    auto cards = MakeCards({{2, 3}, {3}, {}, {}});
    EXPECT_FALSE(CheckCardClick(cards, 0));
    EXPECT_FALSE(CheckCardClick(cards, 1));
    EXPECT_TRUE(CheckCardClick(cards, 2));
    cards[3].RemoveCard();
    EXPECT_TRUE(CheckCardClick(cards, 1)) << "open as soon as its only cover is gone";
    EXPECT_FALSE(CheckCardClick(cards, 0)) << "card 2 still lies on it";
    cards[2].RemoveCard();
    EXPECT_TRUE(CheckCardClick(cards, 0));
    EXPECT_FALSE(CheckCardClick(cards, 2)) << "a removed card is never clickable";
    cards[0].RemoveCard();
    EXPECT_FALSE(CheckCardClick(cards, 0));
}

TEST(CoveringRebuild, ChildListsInvertRelatedInListOrderAndClearMarks) {
    auto cards = MakeCards({{3}, {2, 3}, {3}, {}});
    for (auto& c : cards) c.isSetParentValue = true;
    RebuildCovering(cards);
    RebuildCovering(cards);  // rebuilt before every deal: never accumulates
    EXPECT_EQ(cards[3].CardChild, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cards[2].CardChild, (std::vector<int>{1}));
    EXPECT_TRUE(cards[0].CardChild.empty());
    for (const auto& c : cards) EXPECT_FALSE(c.isSetParentValue);
    for (size_t a = 0; a < cards.size(); ++a)
        for (int b : cards[a].CardChild) {
            const auto& rel = cards[size_t(b)].CardRelated;
            EXPECT_NE(std::find(rel.begin(), rel.end(), int(a)), rel.end());
        }
}

TEST(Clock, TextIsHoursMinutesSeconds) {
    // 3725 is 1 * 3600 + 2 * 60 + 5.
    const std::pair<int, const char*> cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {36000, "10:00:00"}};
    for (const auto& [t, text] : cases) EXPECT_EQ(FormatClock(t), text);
}

}  // namespace
}  // namespace rf
