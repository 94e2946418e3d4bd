// Card value encoding shared by the boards content and the table rules.
// A value (RealIndex, 0..51) is a CardType (rank times four) plus a CardSuit (0..3).
#pragma once

#include <optional>
#include <string_view>

namespace rf {

enum class CardType : int {
    ACE = 0, DOUBLE = 4, THREE = 8, FOUR = 12, FIVE = 16, SIX = 20, SEVEN = 24,
    EIGHT = 28, NINE = 32, TEN = 36, JACK = 40, LADY = 44, KING = 48,
};

enum class CardSuit : int { TAMBOURINE = 0, HEART = 1, CROSS = 2, PEAKS = 3 };

inline constexpr int kDeckSize = 52;

constexpr int RealIndexOf(CardType type, CardSuit suit) { return int(type) + int(suit); }

// Names as the board files spell them ("SEVEN", "HEART"); nullopt for anything else.
std::optional<CardType> CardTypeFromName(std::string_view name);
std::optional<CardSuit> CardSuitFromName(std::string_view name);
std::string_view CardTypeName(CardType type);
std::string_view CardSuitName(CardSuit suit);

}  // namespace rf
