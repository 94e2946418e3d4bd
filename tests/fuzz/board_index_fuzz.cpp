// The boards' index.json beside the shipped board files: every problem is named, no path
// leaves the boards folder, and while any generated board loads every level gets a board.
#include <fstream>

#include "content/board_layout.h"
#include "fuzz_support.h"
#include "game/table/generator.h"

namespace fs = std::filesystem;

namespace {

const fs::path& AssetsCopy() {
    static const fs::path dir = [] {
        const fs::path d = rf::fuzz::ScratchDir() / "assets";
        fs::create_directories(d / "boards");
        for (const auto& e : fs::directory_iterator(fs::path(rf::fuzz::Assets()) / "boards"))
            if (e.is_directory()) fs::create_symlink(fs::absolute(e.path()), d / "boards" / e.path().filename());
        // A board outside the folder: an index that reaches it must be refused. Any shipped
        // board will do; the first lesson is one the content always keeps.
        fs::copy_file(fs::path(rf::fuzz::Assets()) / "boards/manual/lesson_0.json", d / "outside.json");
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = AssetsCopy();
    {
        std::ofstream out(dir / "boards/index.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const rf::BoardLibraryLoad load = rf::LoadBoardLibrary(dir.string());
    for (const auto& e : load.errors) RF_FUZZ_CHECK(e.rfind("assets/boards/", 0) == 0);
    bool any = false;
    for (const auto& g : load.library.randomLevels) {
        for (const auto& b : g) RF_FUZZ_CHECK(b.file.find("..") == std::string::npos);
        any = any || !g.empty();
    }
    rf::MemoryBoardPrefs prefs;
    rf::RandomInt random = [](int lo, int) { return lo; };
    for (int g = 0; g < rf::kGroupCount; ++g) {
        rf::GenerationSettings s;
        s.levelGenerateBoard = rf::LevelsGeneration(g);
        const rf::BoardLayout* b = rf::ChooseGameBoard(s, 20 * g + 3, load.library, prefs, random);
        RF_FUZZ_CHECK((b != nullptr) == any);
    }
    return 0;
}
