/*
 * Checks that sounds described in JSON turn into 16-bit samples with the right pitch, level,
 * length and loop join, and that bad descriptions are refused with an error naming the place.
 * Tests of the shipped sounds share one bank rendered on first use, while the others render small
 * recipes written inline. Peak and MeasureSeam reduce a clip to numbers that can be compared with
 * limits. The cache tests work in temporary folders named after the process, emptied before use
 * and removed at the end, because a leftover file would change whether a clip is rendered or read.
 */
#include "engine/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
// The one sample rate used for rendering throughout. Expected sizes follow from it: 2 s is 88200
// samples.
constexpr int kRate = 44100;

// Every id the game plays; the bank must have exactly these.
const std::set<std::string> kSoundIds = {
    "menu",   "game",        "button",      "card_flip",  "card_appear", "whoosh",     "success",
    "exam",   "hint",        "moo",         "win",        "lose",        "window_win", "win_star",
    "petard", "window_lose", "window_open", "open_chest", "move"};

std::string BankPath() {
    return std::string(RF_ASSETS_DIR) + "/sounds.json";
}

// Gives the bank as written, for tests that need a recipe's tempo and bars or want to alter a
// recipe. A file that can't be read makes the parse throw.
json BankJson() {
    std::ifstream in(BankPath());
    return json::parse(in);
}

// Rendering the whole bank takes a moment: once for all tests.
const std::vector<eng::SoundBankEntry>& Bank() {
    // The static is filled once, by the first test that asks. If loading fails, that test gets the
    // error and the bank stays empty, so loops over it do nothing and the checks on ids and counts
    // are what fail afterwards.
    static const std::vector<eng::SoundBankEntry> bank = [] {
        std::string error;
        auto b = eng::LoadSoundBank(BankPath(), kRate, &error);
        if (!b) ADD_FAILURE() << error;
        return b.value_or(std::vector<eng::SoundBankEntry>{});
    }();
    return bank;
}

// Returns the largest distance from zero, or 0 for no samples. The work is done in int, where the
// lowest 16-bit value, -32768, has a positive counterpart.
int Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t x : s) peak = std::max(peak, std::abs(int(x)));
    return peak;
}

// A typical (90th percentile) jump between neighbouring samples near a loop's seam, and the
// jump across the seam itself.
struct Seam {
    int jump, typical;
};
// Gathers the jumps from both ends of the clip, around - 1 from each, so the clip must hold at
// least that many samples plus one and around must be at least 2. With 2000 there are 3998 jumps
// and the typical one is at index 3598 by size.
Seam MeasureSeam(const std::vector<int16_t>& s, size_t around) {
    std::vector<int> jumps;
    for (size_t i = 1; i < around; ++i) {
        jumps.push_back(std::abs(int(s[i]) - int(s[i - 1])));
        jumps.push_back(std::abs(int(s[s.size() - i]) - int(s[s.size() - i - 1])));
    }
    // Only the element at the 90 percent position has to be in its sorted place, so a full sort
    // isn't needed.
    std::nth_element(jumps.begin(), jumps.begin() + jumps.size() * 9 / 10, jumps.end());
    // First minus last is the step a player makes when the loop starts over.
    return {std::abs(int(s.front()) - int(s.back())), jumps[jumps.size() * 9 / 10]};
}

// A failed render is recorded but doesn't stop the test. The caller gets an empty clip, so it must
// check the size before indexing.
eng::AudioClip Render(const std::string& recipe) {
    std::string error;
    auto clip = eng::RenderRecipe(json::parse(recipe), kRate, &error);
    EXPECT_TRUE(clip) << error;
    return clip.value_or(eng::AudioClip{});
}

TEST(SoundBank, HoldsEveryGameSoundAudibleUnclippedAndClickFree) {
    const int fullScale = 32767;
    std::set<std::string> ids;
    for (const auto& e : Bank()) {
        SCOPED_TRACE(e.id);
        ids.insert(e.id);
        EXPECT_EQ(e.clip.name, e.id);
        EXPECT_EQ(e.loop, e.id == "menu" || e.id == "game");
        EXPECT_GT(e.clipVolume, 0.0f);
        EXPECT_LE(e.clipVolume, 1.0f);
        ASSERT_FALSE(e.clip.samples.empty());
        EXPECT_EQ(e.clip.sampleRate, kRate);
        const int peak = Peak(e.clip.samples);
        // Together with the next check this keeps the peak strictly between 8191 and 24575.
        EXPECT_LT(peak, int(fullScale * 0.75)) << "peak above about -3 dBFS";
        EXPECT_GT(peak, int(fullScale * 0.25)) << "far too quiet";
        // Loops skip the checks below: their length is tested separately, and they have to join up
        // with their own start and not fade to silence.
        if (e.loop) continue;
        EXPECT_GE(e.clip.Duration(), 0.03);
        EXPECT_LE(e.clip.Duration(), 1.6);
        // A one-shot that starts or ends far from zero clicks. The limit of a fiftieth of full
        // scale is 655.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_LT(std::abs(int(e.clip.samples[i])), fullScale / 50) << "sample " << i;
        EXPECT_LT(std::abs(int(e.clip.samples.back())), fullScale / 50) << "ends in a step";
    }
    // Comparing whole sets catches a missing id as well as an extra one.
    EXPECT_EQ(ids, kSoundIds);
}

TEST(SoundBank, MusicLoopsAreWholeBarsWithASeamlessJoin) {
    const json bank = BankJson();
    int loops = 0;
    for (const auto& e : Bank()) {
        if (!e.loop) continue;
        SCOPED_TRACE(e.id);
        ++loops;
        // Points into the parsed bank above, which therefore has to stay alive and unchanged for
        // the whole loop.
        const json* recipe = nullptr;
        for (const auto& s : bank["sounds"])
            if (s["id"] == e.id) recipe = &s["recipe"];
        ASSERT_NE(recipe, nullptr);
        // This is a count of beats: bars times beats per bar, taken as 4 where the recipe doesn't
        // say.
        const double bars = (*recipe)["bars"].get<double>() * recipe->value("beatsPerBar", 4);
        // Beats times 60 over the tempo gives seconds. Four beats at tempo 120 are 2 s, or 88200
        // samples. A fractional result could not loop exactly on the beat.
        const double samples = bars * 60.0 / (*recipe)["tempo"].get<double>() * kRate;
        EXPECT_EQ(samples, std::round(samples)) << "a bar is not a whole number of samples";
        EXPECT_EQ(double(e.clip.samples.size()), samples);
        EXPECT_GE(e.clip.Duration(), 16.0);
        EXPECT_LE(e.clip.Duration(), 30.0);

        // The step from the last sample to the first is no bigger than the steps around it.
        const auto& s = e.clip.samples;
        // 2000 samples are about 45 ms at each end, enough to tell how much the music normally
        // moves from one sample to the next.
        const Seam seam = MeasureSeam(s, 2000);
        EXPECT_LE(seam.jump, seam.typical);
        // A silent start would mean the last bar's tails were lost instead of wrapped.
        EXPECT_GT(Peak({s.begin(), s.begin() + 2000}), Peak(s) / 20);

        if (e.id == "game") {  // its voices are mixed on several threads
            std::string error;
            // Renders the same recipe a second time. If the order in which threads finish affected
            // the sum, single samples could differ from the shared bank.
            auto again = eng::RenderRecipe(*recipe, kRate, &error);
            ASSERT_TRUE(again) << error;
            EXPECT_TRUE(again->samples == e.clip.samples) << "rendering is not deterministic";
        }
    }
    EXPECT_EQ(loops, 2);
}

TEST(Synth, NotesSoundAtTheirPitch) {
    struct Case {
        std::string note;  // as written in JSON
        double hz;
    };
    // The notes are pieces of JSON, pasted into the recipe as they stand. That covers names, a
    // bare number and a number in quotes: 72 is three semitones above 69, so 440 times 2^(3/12) is
    // 523.251.
    const Case cases[] = {{"\"A4\"", 440.0},    {"\"C4\"", 261.626}, {"\"F#3\"", 184.997},
                          {"\"Bb2\"", 116.541}, {"69", 440.0},       {"\"72\"", 523.251}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        auto clip = Render(R"({"voices": [{"note": )" + c.note +
                           R"(, "length": 1, "env": {"attack": 0.01, "sustain": 1, "release": 0.01}}]})");
        // Count rising zero crossings over the steady middle half second.
        const auto& s = clip.samples;
        // Stops here when the clip is too short, since the loop below reads up to three quarters
        // of a second.
        ASSERT_GE(s.size(), size_t(kRate));
        int crossings = 0;
        for (size_t i = kRate / 4 + 1; i < size_t(kRate) * 3 / 4; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
        // Crossings in half a second, doubled, give hertz: 220 become 440. The count is whole, so
        // the result moves in steps of 2 Hz, which is why 2 is added to the one percent.
        EXPECT_NEAR(crossings * 2.0, c.hz, c.hz * 0.01 + 2);
    }
    // Among the refused names, C# lacks its octave, 4C has it in front, and 128 shows that plain
    // numbers have an upper bound.
    for (const char* bad : {"", "H4", "C10", "C#", "Cb-2", "128", "4C"})
        EXPECT_FALSE(eng::NoteFrequency(bad)) << bad;
}

TEST(Synth, LoopTailsWrapAroundToTheStart) {
    // One bar of 2 s with a single note in its last half beat; its one-second release must
    // ring on into the loop's start, and be over well before the note comes again.
    auto clip = Render(R"({
        "loop": true, "tempo": 120, "bars": 1,
        "instruments": {"tone": [{"wave": "triangle", "env": {"attack": 0.01, "sustain": 1, "release": 1, "curve": 2}}]},
        "tracks": [{"instrument": "tone", "steps": 2, "bars": [". . . . . . . A3"]}]})");
    const auto& s = clip.samples;
    // The loop stays exactly one bar long, so the tail has to be folded into the start and can't
    // lengthen the clip.
    ASSERT_EQ(s.size(), size_t(2 * kRate));
    // Eight steps of 0.25 s put the note at 1.75 s. Its release crosses the end of the bar, so the
    // first fifth of a second must already sound at more than a quarter of the peak.
    EXPECT_GT(Peak({s.begin(), s.begin() + kRate / 5}), Peak(s) / 4);
    // Looks from 1 s to 1.75 s, after the wrapped release has run out and before the note returns.
    EXPECT_LT(Peak({s.begin() + kRate, s.begin() + kRate * 7 / 4}), Peak(s) / 100)
        << "the tail runs too long";
    const Seam seam = MeasureSeam(s, 500);
    EXPECT_LE(seam.jump, seam.typical);
}

TEST(Synth, MalformedRecipesNameTheField) {
    // The valid part of a sequenced recipe, ending in a comma so that each case can append its
    // tracks. What is refused then lies in the tracks alone.
    const std::string seq = R"("tempo": 100, "bars": 1, "instruments": {"keys": [{"wave": "sine"}]}, )";
    struct Case {
        std::string recipe, field;
    };
    const Case cases[] = {
        {R"({"voices": [{"wave": "sqare", "note": "C4"}]})", "voices[0].wave"},
        {R"({"voices": [{"note": "C4"}, {"note": "H4"}]})", "voices[1].note"},
        {R"({"voices": [{"wave": "sine"}]})", "voices[0]:"},
        {R"({"voices": [{"note": "C4", "env": {"atack": 0.1}}]})", "voices[0].env.atack"},
        {R"({"voices": [{"note": "C4", "gain": -1}]})", "voices[0].gain"},
        {R"({"voices": [{"note": "C4", "filters": [{"type": "lowpass"}]}]})", "voices[0].filters[0].freq"},
        {R"({"voices": [{"note": "C4"}], "reverb": {"mix": "lots"}})", "reverb.mix"},
        {R"({"voices": [{"note": "C4"}], "loop": true})", "loop"},
        {"{" + seq + R"("tracks": [{"instrument": "keys", "bars": ["C4 - E4"]}]})", "tracks[0].bars[0]"},
        {"{" + seq + R"("tracks": [{"instrument": "keys", "bars": ["C4 - E4 X9"]}]})", "tracks[0].bars[0]"},
        {"{" + seq + R"("tracks": [{"instrument": "piano", "bars": ["C4 - - -"]}]})", "tracks[0].instrument"},
        {"{" + seq + R"("tracks": [{"instrument": "keys", "notes": [{"at": 0}]}]})",
         "tracks[0].notes[0].note"},
        {R"({})", "recipe:"},
    };
    // The recipes are all well-formed JSON, since a syntax error would throw in the parse below
    // before the renderer saw it. A bar with three steps and a bar with an unreadable note are
    // both reported by the path of the bar.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        std::string error;
        EXPECT_FALSE(eng::RenderRecipe(json::parse(c.recipe), kRate, &error));
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(SoundBank, LoadErrorsNameTheFileAndTheField) {
    const std::string path = ::testing::TempDir() + "/synth_test_bank.json";
    // A valid entry placed first, so the faulty second one must be reported as sounds[1]. Used
    // twice, it makes the duplicate id.
    const std::string good = R"({"id": "a", "recipe": {"voices": [{"note": "C5"}]}})";
    struct Case {
        std::string text, field;
    };
    const Case cases[] = {
        {R"({"sounds": [)" + good +
             R"(, {"id": "b", "clipVolume": 2, "recipe": {"voices": [{"note": "C5"}]}}]})",
         "sounds[1].clipVolume"},
        {R"({"sounds": [)" + good + ", " + good + "]}", "sounds[1].id"},
        {R"({"sounds": [{"id": "c", "recipe": {"voices": [{"note": "C5", "bend": 99}]}}]})",
         "sounds[0].recipe.voices[0].bend"},
        {R"({"sound": []})", "sounds"},
        {R"({"sounds": [)", "not valid JSON"},
        {R"({"sounds": [{"id": "d", "recipe": {"voices": [{"note": "C5", "gain": 1e999}]}}]})",
         "sounds[0].recipe.voices[0].gain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the loader opens the file.
        std::ofstream(path) << c.text;
        std::string error;
        EXPECT_FALSE(eng::LoadSoundBank(path, kRate, &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    std::filesystem::remove(path);
    std::string error;
    // With the file gone, the error must still name the path.
    EXPECT_FALSE(eng::LoadSoundBank(path, kRate, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// Every sound is made at start, so a recipe may ask for only so much work: the shipped
// menu song stretched to 32 bars at tempo 20 once took minutes to render.
TEST(SoundBank, RecipesBeyondTheRenderLimitsAreRefusedBeforeRendering) {
    json slowSong;
    const json shipped = BankJson();
    for (const auto& sound : shipped["sounds"])
        if (sound["id"] == "menu") slowSong = sound;
    // Null means no entry was called menu, and the edits below would then build a new object in
    // place of the shipped song.
    ASSERT_FALSE(slowSong.is_null());
    // At four beats a bar, 32 bars are 128 beats of 3 s each, which is the 384 s expected in the
    // message.
    slowSong["recipe"]["tempo"] = 20;
    slowSong["recipe"]["bars"] = 32;
    json manyPartials = json::parse(R"({"id": "p", "recipe": {"voices": [{"note": "C5", "length": 60, "partials": []}]}})");
    // Here the 60 s length is not the point: 300 partials over 60 s at 44100 samples a second come
    // to about 794 million partial samples.
    for (int i = 0; i < 300; ++i) manyPartials["recipe"]["voices"][0]["partials"].push_back({{"ratio", 1 + i % 8}});
    struct Case {
        json sound;
        std::string problem;
    };
    // The echo and repeat cases start from one short note and grow long by what follows it: 64
    // repeats 10 s apart start the last one at 630 s.
    const Case cases[] = {
        {slowSong, "the song lasts 384 s"},
        {json::parse(R"({"id": "e", "recipe": {"voices": [{"note": "C5"}], "echo": {"time": 5, "feedback": 0.9}}})"), "with its tails"},
        {json::parse(R"({"id": "r", "recipe": {"voices": [{"note": "C5", "repeat": {"count": 64, "every": 10}}]}})"), "with its tails"},
        {manyPartials, "million voice steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        std::string error;
        // The inner braces wrap the single sound in an array, so the error path has index 0.
        EXPECT_FALSE(eng::ParseSoundBank(json{{"sounds", {c.sound}}}, kRate, "bank.json", &error));
        EXPECT_NE(error.find("bank.json: sounds[0].recipe: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

}  // namespace

// A cached clip whose file does not hold exactly the samples its header claims is rendered
// again and written anew: a header claiming too few cut the sound short, one claiming 2^28
// samples made each start allocate 512 MB for a 24-byte file.
TEST(SoundBank, ACachedClipIsUsedOnlyWhenTheFileHoldsWhatItsHeaderClaims) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rankfall-synth-header-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const nlohmann::json bank = nlohmann::json::parse(R"({"sounds": [{"id": "tick",
        "recipe": {"voices": [{"wave": "sine", "note": "A4", "env": {"attack": 0.005, "decay": 0.1}}]}}]})");
    std::string err;
    auto fresh = eng::ParseSoundBank(bank, kRate, "bank", &err, dir.string());
    ASSERT_TRUE(fresh) << err;
    // The bank has one sound, so the folder's first entry is its cache file.
    const fs::path file = fs::directory_iterator(dir)->path();
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Cuts the good file to keep bytes and overwrites its first eight with n in the machine's byte
    // order, so keep must be at least 8.
    auto withCount = [&](uint64_t n, size_t keep) {
        std::string t = good.substr(0, keep);
        std::memcpy(t.data(), &n, sizeof n);
        return t;
    };
    // The file is an eight-byte count followed by two bytes a sample. The 24-byte file in the
    // second case thus holds 8 samples while claiming 2^28.
    const uint64_t samples = (good.size() - 8) / 2;
    // The six extra bytes would make three more samples, and three bytes are too few even for the
    // count.
    const std::pair<const char*, std::string> damaged[] = {
        {"a count too small", withCount(samples / 2, good.size())},
        {"a huge count in a tiny file", withCount(uint64_t(1) << 28, 24)},
        {"bytes after the samples", good + std::string(6, '\0')},
        {"no header", std::string(3, 'x')},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        auto again = eng::ParseSoundBank(bank, kRate, "bank", &err, dir.string());
        ASSERT_TRUE(again) << err;
        // Damage must not show to the caller: parsing succeeds and the samples equal those of the
        // first render.
        EXPECT_EQ((*again)[0].clip.samples, (*fresh)[0].clip.samples);
        EXPECT_EQ(fs::file_size(file), good.size()) << "the cache file is written anew";
    }
    fs::remove_all(dir);
}

TEST(SoundBank, ACacheFolderGivesTheSameClipsAndSurvivesADamagedFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rankfall-synth-cache-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const nlohmann::json bank = nlohmann::json::parse(R"({"sounds": [{"id": "tick", "clipVolume": 0.5,
        "recipe": {"voices": [{"wave": "sine", "note": "A4", "env": {"attack": 0.005, "decay": 0.1}}]}}]})");
    std::string err;
    auto fresh = eng::ParseSoundBank(bank, kRate, "bank", &err, dir.string());
    ASSERT_TRUE(fresh) << err;
    // Exactly one file for one sound also means that writing leaves no temporary file behind.
    ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
    const fs::path file = fs::directory_iterator(dir)->path();
    auto cached = eng::ParseSoundBank(bank, kRate, "bank", &err, dir.string());
    ASSERT_TRUE(cached);
    EXPECT_EQ((*cached)[0].clip.samples, (*fresh)[0].clip.samples);
    // The cache file holds a count and samples but no rate, so the rate of a cached clip has to
    // come from the call.
    EXPECT_EQ((*cached)[0].clip.sampleRate, kRate);
    // Halving the file leaves a count that promises more samples than follow.
    fs::resize_file(file, fs::file_size(file) / 2);  // a start killed while writing, say
    auto again = eng::ParseSoundBank(bank, kRate, "bank", &err, dir.string());
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)[0].clip.samples, (*fresh)[0].clip.samples);
    fs::remove_all(dir);
}

// Made a slice at a time (a page without threads) or read back mapped from the cache, every
// sound of the bank is sample for sample what the one-go render makes.
TEST(SoundBank, SlicedAndMappedClipsAreTheRenderedOnes) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rankfall-synth-sliced-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string err;
    auto plan = eng::PlanSoundBankFile(BankPath(), kRate, &err, dir.string());
    ASSERT_TRUE(plan) << err;
    // Plan and bank are compared by index below, so they must have the same length and order.
    ASSERT_EQ(plan->size(), Bank().size());
    for (size_t i = 0; i < plan->size(); ++i) {
        const eng::PlannedSound& p = (*plan)[i];
        SCOPED_TRACE(p.id);
        ASSERT_EQ(p.id, Bank()[i].id);
        EXPECT_EQ(p.loop, Bank()[i].loop);
        const std::vector<int16_t>& want = Bank()[i].clip.samples;
        eng::SoundMaker sliced(p, /*mapCache=*/true);
        // Starts at 1 because the loop counts only the calls that return false, and the last call,
        // the one that finishes, returns true.
        int steps = 1;
        while (!sliced.Step(0)) ++steps;
        EXPECT_FALSE(sliced.FromCache());
        if (p.loop) {
            EXPECT_GT(steps, 10) << "music is made in many slices";
        }
        const eng::AudioClip made = sliced.Take();
        EXPECT_EQ(made.name, p.id);
        // Read through Samples(), since a mapped clip leaves its samples vector empty. The size
        // check that follows is needed because the three-iterator std::equal doesn't compare
        // lengths.
        const auto got = made.Samples();
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
        EXPECT_TRUE(made.mapped) << "a written clip is served from its file";

        // A second maker for the same planned sound finds the file the first one wrote, so a
        // single step finishes it.
        eng::SoundMaker again(p, /*mapCache=*/true);
        EXPECT_TRUE(again.Step(0)) << "read from the cache in one step";
        EXPECT_TRUE(again.FromCache());
        const eng::AudioClip read = again.Take();
        ASSERT_TRUE(read.mapped);
        EXPECT_TRUE(read.samples.empty());
        // With both end iterators given, std::equal also fails when the lengths differ.
        EXPECT_TRUE(std::equal(read.Samples().begin(), read.Samples().end(), want.begin(), want.end()));
    }
    fs::remove_all(dir);
}
