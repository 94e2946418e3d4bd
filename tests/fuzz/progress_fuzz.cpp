// The progress record "USER_DATA" as stored: a text that reads writes back to the same table,
// and progress loaded from any text records wins into a text that reads again.
#include "engine/prefs.h"
#include "fuzz_support.h"
#include "game/core/map_data.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(rf::fuzz::Text(data, size));
    if (auto table = rf::ParseUserData(text)) {
        const auto again = rf::ParseUserData(rf::FormatUserData(*table));
        RF_FUZZ_CHECK(again && *again == *table);
    }
    static eng::PrefsStore store(":memory:");
    store.DeleteAll();
    rf::Prefs prefs(store);
    prefs.SetString(rf::keys::USER_DATA, text);
    rf::Progress progress(prefs);
    progress.LoadUserData();
    for (int level : {0, 1, 19, 20, 57, 99, 100, 150}) progress.GetMapData(level);
    const int level = size ? data[size - 1] % 110 : 0;
    rf::MapData won = progress.GetMapData(level);
    won.Star = 3;
    won.Score = 6100;
    progress.SavePoint(level, won);
    progress.RecordWin(level % 100, int(size));
    RF_FUZZ_CHECK(rf::ParseUserData(prefs.GetString(rf::keys::USER_DATA)).has_value());
    return 0;
}
