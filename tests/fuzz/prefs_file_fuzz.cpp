// Any bytes where prefs.db should be: the store opens (setting a damaged file aside), keeps
// what is set in it, and a reopened store reads it back.
#include <fstream>

#include "engine/prefs.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = rf::fuzz::ScratchDir() / "prefs-file";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        eng::PrefsStore store(path);
        store.SetLog([](const std::string&) {});
        store.GetInt("LevelMax");
        store.GetString("USER_DATA");
        store.SetInt("LevelMax", 7);
        store.SetMany({{"USER_DATA", "*+1-0-0"}}, {{"SAVE0", 1}});
        RF_FUZZ_CHECK(store.GetInt("LevelMax") == 7);
    }
    eng::PrefsStore again(path);
    again.SetLog([](const std::string&) {});
    RF_FUZZ_CHECK(again.GetInt("LevelMax") == 7 && again.GetString("USER_DATA") == "*+1-0-0");
    return 0;
}
