// A board file: the loader answers every text with a board or with messages naming the file,
// and a board it takes is dealt a full deck.
#include <array>

#include "content/board_layout.h"
#include "fuzz_support.h"
#include "game/table/generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool handMade : {false, true}) {
        std::vector<std::string> errors;
        const auto board = rf::ParseBoardLayout(rf::fuzz::Text(data, size), "b.json", handMade, errors);
        RF_FUZZ_CHECK(board.has_value() == errors.empty());
        for (const auto& e : errors) RF_FUZZ_CHECK(e.rfind("b.json: ", 0) == 0);
        if (!board) continue;
        rf::FitScale(rf::BoundsOf(*board), rf::kPortraitBoardArea);
        auto cards = rf::FillListCard(*board);
        rf::GenerationSettings s;
        s.typeGenerationLevel = handMade ? rf::TypeGenerationMode::MANUAL : rf::TypeGenerationMode::RANDOM;
        std::vector<int> bank, waste;
        int n = 0;
        rf::RandomInt random = [&n](int lo, int hi) { return lo >= hi ? lo : lo + (n++ * 7) % (hi - lo); };
        rf::OnInitNewCardValue(cards, s, random, bank, waste);
        std::array<int, rf::kDeckSize> seen{};
        for (size_t i = 0; i + 2 < cards.size(); ++i) ++seen[size_t(cards[i].RealIndex)];
        for (int v : bank) ++seen[size_t(v)];
        for (int c : seen) RF_FUZZ_CHECK(c == 1);
    }
    return 0;
}
