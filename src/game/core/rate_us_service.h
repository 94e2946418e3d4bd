// What the screens after a won level (the win popup's Next, the gift popup's close) ask of
// the rate-us prompt, so they need not know the services. The rate-us popup serves it; the
// context's `rateUs` is null when the game has none.
#pragma once

#include <functional>

namespace rf {

enum class RateUsFrom {
    WinNext,    // the win popup's Next: due at L > 0 with L a multiple of `every`
    GiftClose,  // the gift popup's close: due at L > 0 with L + 1 a multiple of `every`
};

class RateUsService {
public:
    virtual ~RateUsService() = default;
    // After the win of level index `level`: when the prompt is due there (and not answered
    // for good) it shows, takes the place of the way back and answers true; `wayBack` runs
    // when it closes. Not due: false, nothing shown, and the caller goes its own way.
    virtual bool ShowAfterWin(RateUsFrom from, int level, std::function<void()> wayBack) = 0;
};

}  // namespace rf
