/*
 * Converts card types and suits to and from their spelled names through two tables in enum order,
 * so a name's position yields its code and a code yields the position.
 */
#include "content/card_encoding.h"

#include <array>

namespace rf {
namespace {

constexpr std::array<std::string_view, 13> kTypeNames = {
    "ACE", "DOUBLE", "THREE", "FOUR", "FIVE", "SIX", "SEVEN",
    "EIGHT", "NINE", "TEN", "JACK", "LADY", "KING"};
constexpr std::array<std::string_view, 4> kSuitNames = {"TAMBOURINE", "HEART", "CROSS", "PEAKS"};

}  // namespace

std::optional<CardType> CardTypeFromName(std::string_view name) {
    // Position times four is the code: "SEVEN" sits at 6 and gives 24.
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return CardType(int(i) * 4);
    return std::nullopt;
}

std::optional<CardSuit> CardSuitFromName(std::string_view name) {
    for (size_t i = 0; i < kSuitNames.size(); ++i)
        if (kSuitNames[i] == name) return CardSuit(int(i));
    return std::nullopt;
}

std::string_view CardTypeName(CardType type) {
    const int i = int(type) / 4;
    // The remainder test rejects codes between two types, such as 25, and also -1, which integer
    // division would turn into index 0.
    return (i >= 0 && i < 13 && int(type) % 4 == 0) ? kTypeNames[size_t(i)] : std::string_view("?");
}

std::string_view CardSuitName(CardSuit suit) {
    const int i = int(suit);
    return (i >= 0 && i < 4) ? kSuitNames[size_t(i)] : std::string_view("?");
}

}  // namespace rf
