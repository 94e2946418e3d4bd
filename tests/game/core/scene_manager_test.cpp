// The scene manager on its own: what creation seeds, what scene start restores, the
// screen-shape flags, the banner rule, back navigation over registered screens, the top
// times and screens made from resources.
#include "game/core/scene_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "game/core/prefs.h"
#include "game/services/fake_ad_sdk.h"
#include "game/services/kelp_ads_manager.h"

namespace rf::test {
namespace {

// Boots the scene manager on a live engine over an in-memory store and checks what it leaves in
// the store, on the platform and on the nodes. Create() makes the engine, the context and the
// manager, so a value the manager should find must be stored, or the screen sized, before it;
// Start() then runs one frame and with it the scene start. Tests that need several runs reset the
// engine and call Create() again over the same store. Screens and the advert SDK are fakes that
// keep track of what was asked of them, so navigation and banner rules can be read without real
// views.
constexpr double kFrame = 1.0 / 60;

// Members are destroyed in reverse order, so the engine, declared after the context, the SDK and
// the store it works with, goes first. Keep that order when adding members.
struct SceneTest : ::testing::Test {
    eng::Platform platform;
    eng::PrefsStore store{":memory:"};
    Prefs prefs{store};
    eng::Audio audio{eng::MakeHeadlessAudioBackend()};
    FakeAdSdk sdk;
    std::unique_ptr<GameContext> ctx;  // made with each engine, gone after it
    std::unique_ptr<eng::Engine> engine;
    SceneManager* scene = nullptr;

    // The engine goes here, while the context, the SDK and the store its components refer to are
    // still alive.
    void TearDown() override { engine.reset(); }

    // Creation runs here; Start() runs the scene start.
    SceneManager& Create(int w = 800, int h = 1280, bool withAds = false) {
        // The size must be set before the manager exists: creation reads it for the shape flags,
        // which tests check without running a frame.
        platform.SetScreenSize(w, h);
        engine = std::make_unique<eng::Engine>(platform, store, audio);
        ctx = std::make_unique<GameContext>(*engine, GameStart{});
        sdk.engine = engine.get();
        // The advert component is added before the manager, so it is already in place when the
        // manager's creation runs.
        if (withAds) engine->CreateNode("KelpAdsManager")->AddComponent<KelpAdsManager>(*ctx, &sdk);
        scene = &engine->CreateNode("Managers")->AddComponent<SceneManager>(*ctx);
        // Set only after AddComponent returns, so code that runs during the manager's creation
        // can't yet reach it through the context.
        ctx->scene = scene;
        return *scene;
    }
    void Start() { engine->Frame(kFrame); }
    // The new size reaches the manager through the frame that follows, so a change without a frame
    // would go unseen.
    void Resize(int w, int h) {
        platform.SetScreenSize(w, h);
        engine->Frame(kFrame);
    }
};

TEST_F(SceneTest, AFirstRunSeedsEveryKeyAndTheStartCreatesTheGamesInProgress) {
    Create();
    EXPECT_EQ(ctx->progress.CurrentLevel(), 0);
    const std::pair<std::string, int> ints[] = {
        {"CARD_BACK", 0},      {"CARD_FACE", 0},      {"BACK_GROUND", 0},    {"RATE_DATA", 0},
        {"LEVEL_RATING", 0},   {"ISLEFT", 1},         {"HAND_MODE", 1},      {"ORIENT_MODE", 1},
        {"TOP_SCORE1", 10000}, {"TOP_SCORE2", 10000}, {"TOP_SCORE3", 10000}, {"BEST_SCORE", 0},
    };
    for (const auto& [key, value] : ints) {
        // The kind is checked apart from the value: a missing key would read as the default, and
        // -7 matches none of the expected values.
        EXPECT_EQ(store.KindOf(key), eng::PrefsStore::Kind::Int) << key;
        EXPECT_EQ(store.GetInt(key, -7), value) << key;
    }
    // Five maps of twenty levels; the first number is what the map count below comes from.
    EXPECT_EQ(store.GetString("USER_DATA"), FreshUserData(MapConfig{5, 20}));
    EXPECT_EQ(ctx->progress.AllMapData().size(), 5u);
    EXPECT_EQ(platform.Orientation(), eng::OrientationLock::Portrait);
    EXPECT_EQ(scene->OrientMode, SceneManager::GameOrient::Portrait);
    // Creation leaves the three saved games alone. They appear only after the frame in Start(), so
    // this check has to come before it.
    for (const char* key : {"DATA_GAME_CLASSIS", "DATA_GAME_ARCADE", "DATA_GAME_DAILY"})
        EXPECT_FALSE(store.HasKey(key)) << key << " waits for the scene start";
    Start();
    for (const char* key : {"DATA_GAME_CLASSIS", "DATA_GAME_ARCADE", "DATA_GAME_DAILY"}) {
        EXPECT_EQ(store.KindOf(key), eng::PrefsStore::Kind::Text) << key;
        // The default "x" makes a missing key fail instead of passing as a blank save.
        EXPECT_EQ(store.GetString(key, "x"), "") << key;
    }
}

TEST_F(SceneTest, ALaterRunKeepsWhatThePlayerHas) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> before, after;
        // Keys that creation must leave absent because a related key was already there.
        std::vector<std::string> stillMissing;
    } cases[] = {
        {"a rating answer",
         {{"RATE_DATA", 1}, {"LEVEL_RATING", 7}},
         {{"RATE_DATA", 1}, {"LEVEL_RATING", 7}},
         {}},
        {"RATE_DATA alone", {{"RATE_DATA", 0}}, {{"RATE_DATA", 0}}, {"LEVEL_RATING"}},
        {"settings",
         {{"ISLEFT", 0}, {"ORIENT_MODE", 0}, {"CARD_FACE", 3}, {"last_level_play", 41}},
         {{"ISLEFT", 0}, {"ORIENT_MODE", 0}, {"CARD_FACE", 3}},
         {}},
        {"top times",
         {{"TOP_SCORE1", 50}, {"TOP_SCORE2", 70}, {"TOP_SCORE3", 90}, {"BEST_SCORE", 13000}},
         {{"TOP_SCORE1", 50}, {"TOP_SCORE2", 70}, {"TOP_SCORE3", 90}, {"BEST_SCORE", 13000}},
         {}},
    };
    for (const Case& c : cases) {
        // One store serves all the cases, so each starts by wiping what the last one left.
        store.DeleteAll();
        for (const auto& [k, v] : c.before) store.SetInt(k, v);
        Create();
        // The default -1 is not among the expected values, so a key that was dropped fails here.
        for (const auto& [k, v] : c.after) EXPECT_EQ(store.GetInt(k, -1), v) << c.what << ": " << k;
        for (const auto& k : c.stillMissing) EXPECT_FALSE(store.HasKey(k)) << c.what << ": " << k;
        // Only the settings case stores 41; it shows that the level to play comes from
        // last_level_play.
        if (store.GetInt("last_level_play") == 41) {
            EXPECT_EQ(ctx->progress.CurrentLevel(), 41);
        }
        if (store.GetInt("ORIENT_MODE") == 0) {
            EXPECT_EQ(platform.Orientation(), eng::OrientationLock::Auto) << "rotation allowed";
        }
        // The old run ends before the next round clears the store under it.
        engine.reset();
    }
}

TEST_F(SceneTest, TheGamesInProgressRestoreTheLevelAndTheDailyDay) {
    struct Case {
        const char* arcade;
        const char* daily;
        int level, map;
        // Empty means that no day was restored, which a plain number couldn't tell apart from a
        // real day.
        std::optional<int> day;
    } cases[] = {
        {"37*3*1-2-3*0", "", 37, 2, std::nullopt},
        {"0*5", "1*2*3*4*5*6*128*9", 0, 1, 128},
        {"", "", 12, 1, std::nullopt},         // nothing to restore: the last level played stays
        {"x7*3", "1*2", 12, 1, std::nullopt},  // unreadable fields change nothing
    };
    for (const Case& c : cases) {
        store.DeleteAll();
        // The fallback level: it shows through when the arcade save gives no readable level, and
        // 12 lies on map 1.
        store.SetInt("last_level_play", 12);
        prefs.SetString(keys::DATA_GAME_ARCADE, c.arcade);
        prefs.SetString(keys::DATA_GAME_DAILY, c.daily);
        prefs.SetString(keys::DATA_GAME_CLASSIS, "");
        Create();
        // Must be registered before Start(); otherwise the start would go on to the table and
        // could change the level under test.
        ctx->navigator.RegisterScreen(Screen::Loading, {},
                                      nullptr);  // keeps the start on the loading step
        Start();
        EXPECT_EQ(ctx->progress.CurrentLevel(), c.level) << c.arcade;
        EXPECT_EQ(ctx->progress.CurrentMap(), c.map) << c.arcade << ": the map of the level";
        EXPECT_EQ(scene->CurrentDaily, c.day) << c.daily;
        // The record must follow the restored level, not the 12 the run began with.
        EXPECT_EQ(ctx->progress.CurrentMapData(), ctx->progress.GetMapData(c.level))
            << "the level's own record";
        engine.reset();
    }
}

TEST_F(SceneTest, ScreenShapeFlagsFollowTheAspectAndAreNeverCleared) {
    struct Case {
        int w, h;
        bool s1, s2, s3;
    } cases[] = {
        {1080, 2160, false, true, false},  {1080, 1920, true, false, false}, {1536, 2048, false, false, true},
        {1200, 1920, false, false, false}, {2160, 1080, false, true, false}, {2048, 1536, false, false, true},
        {1080, 2400, false, true, false},  {900, 1600, true, false, false},
    };
    for (const Case& c : cases) {
        Create(c.w, c.h);
        EXPECT_EQ((std::vector{scene->IsS8_1, scene->IsS8_2, scene->IsS8_3}), (std::vector{c.s1, c.s2, c.s3}))
            << c.w << " x " << c.h;
        // The reference only turns with the screen; it does not follow the real size or the
        // aspect.
        const eng::Vec2 ref = c.w < c.h ? eng::Vec2{800, 1280} : eng::Vec2{1280, 800};
        EXPECT_EQ(scene->ReferenceResolution, ref) << c.w << " x " << c.h;
        engine.reset();
    }
    // Three shapes in one run: 2.0 sets the second flag, 1.6 sets nothing and clears nothing, 1.33
    // adds the third. Code that reads the flags must expect more than one to be set.
    Create(1080, 2160);
    Resize(1200, 1920);
    Resize(1536, 2048);
    EXPECT_TRUE(scene->IsS8_2) << "still set after the screen changed";
    EXPECT_TRUE(scene->IsS8_3);
    EXPECT_FALSE(scene->IsS8_1);
}

TEST_F(SceneTest, TheBannerFollowsRotationOnlyOnceStartUpHasFinished) {
    Create(800, 1280, /*withAds=*/true);
    ctx->navigator.RegisterScreen(Screen::Loading, {}, nullptr);  // start-up not finished
    Start();
    // Time for a banner request to go out if one had been made, so that a count of 0 means
    // something.
    engine->Advance(2);
    EXPECT_EQ(sdk.Count("createBanner"), 0) << "no banner before the loading screen hands over";

    Resize(1280, 800);
    EXPECT_EQ(sdk.Count("destroyBanner"), 1) << "landscape hides it";
    Resize(800, 1280);
    engine->Advance(2);
    EXPECT_EQ(sdk.Count("createBanner"), 0) << "portrait again, but start-up is not over";

    scene->StartShowBanner = true;  // what the loading screen does when it hands over
    // A banner is asked for on the turn to portrait, not when the flag is set, so the screen has
    // to leave portrait and come back.
    Resize(1280, 800);
    Resize(800, 1280);
    engine->Advance(1);
    EXPECT_EQ(sdk.Count("createBanner"), 1);
    EXPECT_TRUE(scene->lastBanner);

    // Read from the store at the time of the turn: the same rotation that made a banner above now
    // adds none, and the count stays at 1.
    store.SetInt("ads_disable", 1);  // a player who switched adverts off
    Resize(1280, 800);
    Resize(800, 1280);
    engine->Advance(2);
    EXPECT_EQ(sdk.Count("createBanner"), 1);
}

// Screens that remember what they were shown with; open means alpha exactly 1.
struct FakeScreen {
    bool open = false, remembered = false;
    int shown = 0;
    // The callbacks hold this object's address, so a FakeScreen must stay where it is for as long
    // as the navigator may call them.
    ScreenOps Ops() {
        return {[this] { return open; }, [this] { open = false; },
                [this](bool playGame) {
                    open = true;
                    // Keeps the flag it was shown with; the last callback hands it back, which is
                    // how the navigator can reopen a screen the way it was.
                    remembered = playGame;
                    ++shown;
                },
                [this] { return remembered; }};
    }
};

TEST_F(SceneTest, BackNavigationWalksTheOpenScreens) {
    using S = Screen;
    Create();
    FakeScreen home, daily, map, settings, cardPack, table;
    ctx->navigator.RegisterScreen(S::Home, home.Ops(), nullptr);
    ctx->navigator.RegisterScreen(S::Daily, daily.Ops(), nullptr);
    ctx->navigator.RegisterScreen(S::MapBoxes, map.Ops(), nullptr);
    ctx->navigator.RegisterScreen(S::Settings, settings.Ops(), nullptr);
    ctx->navigator.RegisterScreen(S::CardPack, cardPack.Ops(), nullptr);
    ctx->navigator.RegisterScreen(S::Table, table.Ops(), nullptr);
    // Registered so that the start stays on loading and opens no screen by itself; the test then
    // sets the open flags by hand.
    ctx->navigator.RegisterScreen(S::Loading, {}, nullptr);
    Start();

    home.open = daily.open = true;  // the calendar over the home screen: back closes it
    home.remembered = true;
    // A key press is only handled in the next frame, while OnButtonBackNativeClick() further down
    // acts at once.
    engine->GetInput().Key("back");
    engine->Frame(kFrame);
    EXPECT_FALSE(daily.open);
    EXPECT_TRUE(home.open && home.remembered);
    EXPECT_FALSE(platform.QuitRequested());

    home.open = false;  // the catalogue opened from the settings of the table
    cardPack.open = true;
    // Settings is closed but remembers being opened in play; back must reopen it with that flag,
    // or its own way back to the table would be lost.
    settings.remembered = true;
    scene->OnButtonBackNativeClick();
    EXPECT_FALSE(cardPack.open);
    EXPECT_TRUE(settings.open && settings.remembered);

    settings.open = false;  // the daily table: home with the calendar
    table.open = true;
    // The mode decides where back from the table leads: in daily mode home comes up together with
    // the calendar.
    ctx->navigator.SetMode(GameMode::Daily);
    scene->OnButtonBackNativeClick();
    EXPECT_FALSE(table.open);
    EXPECT_TRUE(home.open && home.remembered);
    EXPECT_TRUE(daily.open);

    // With the calendar closed too, nothing is left under home, so back asks the platform to quit.
    daily.open = false;  // the home screen alone: back quits
    scene->OnButtonBackNativeClick();
    EXPECT_TRUE(platform.QuitRequested());
}

TEST_F(SceneTest, BackOnTheTableWithoutAHomeScreenChangesNothing) {
    Create();
    FakeScreen table;
    // The table is the only screen the navigator knows, so the start has to open it and back has
    // nowhere to go.
    ctx->navigator.RegisterScreen(Screen::Table, table.Ops(), nullptr);
    Start();
    ASSERT_TRUE(table.open) << "without a loading screen the table is the first screen";
    EXPECT_EQ(ctx->progress.CurrentLevel(), SceneManager::kFirstRunTableLevel)
        << "a first run skips the lessons";
    // Closing the table here would leave an empty screen, so the press is swallowed: the table
    // stays and no quit is asked for.
    engine->GetInput().Key("back");
    engine->Frame(kFrame);
    EXPECT_TRUE(table.open);
    EXPECT_FALSE(platform.QuitRequested());
}

TEST_F(SceneTest, TopTimesShiftDownAndTheBestScoreFollowsTheTimeSteps) {
    struct Case {
        // Creation seeds the three places with 10000, which stands for no time yet, so a real time
        // below that moves in ahead of it.
        std::vector<int> times;  // after the seeding call of creation
        std::vector<int> tops;
        int best;
    } cases[] = {
        {{}, {10000, 10000, 10000}, 0},
        {{100}, {100, 10000, 10000}, (180 - 100) * 100},
        {{150}, {150, 10000, 10000}, (300 - 150) * 50},
        {{200}, {200, 10000, 10000}, 1200 - 200},
        {{100, 150}, {100, 150, 10000}, 8000},  // a second place leaves the best score
        {{100, 150, 120}, {100, 120, 150}, 8000},
        {{100, 150, 120, 50}, {50, 100, 120}, 13000},
        {{100, 100, 9999}, {100, 100, 9999}, 8000},  // a tie takes the second place
    };
    for (const Case& c : cases) {
        store.DeleteAll();
        Create();
        for (int t : c.times) ctx->progress.SaveTopScore(t);
        EXPECT_EQ(ctx->progress.GetTopScore(), c.tops) << c.times.size() << " times";
        EXPECT_EQ(ctx->progress.GetBestScore(), c.best);
        EXPECT_EQ(ctx->progress.GetBestTime(), c.tops[0]);
        engine.reset();
    }
}

TEST_F(SceneTest, ScreensFromResourcesReplaceTheLastOne) {
    Create(1000, 2000);
    Start();
    int built = 0;
    engine->Prefabs().Register("Prefabs/MainMenu", [&built](eng::Engine&, eng::Node* parent) {
        ++built;
        eng::Node* n = parent->CreateChild("MainMenu");
        // An odd place and scale, so that the checks show which of them InitGameScene keeps and
        // which it resets.
        n->SetPosition({30, 40});
        n->SetScale(2.f);
        return n;
    });
    eng::Node* first =
        scene->InitGameScene(SceneManager::ObjectManager::MainMenu, SceneManager::TypeInit::Delays);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), &scene->GetNode());
    // The size is the portrait reference, not the 1000 x 2000 of the screen, and the scale goes
    // from 2 back to 1.
    EXPECT_EQ(first->Size(), (eng::Vec2{800, 1280}));
    EXPECT_EQ(first->Scale(), (eng::Vec2{1, 1}));
    EXPECT_EQ(first->Position(), (eng::Vec2{30, 40})) << "Delays keeps the resource's place";
    eng::Node* second =
        scene->InitGameScene(SceneManager::ObjectManager::MainMenu, SceneManager::TypeInit::Immediately);
    // Making the second screen destroys the first, so a pointer from an earlier call must not be
    // kept.
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(second->Position(), (eng::Vec2{0, 0}));
    EXPECT_EQ(built, 2);

    // Dialogs take their width from here and their height from the screen's shape: 600 * 2000 /
    // 1000 = 1200.
    scene->widthSize = 600;
    engine->Prefabs().Register(
        "Prefabs/Message", [](eng::Engine&, eng::Node* parent) { return parent->CreateChild("Message"); });
    eng::Node* dialog =
        scene->InitDialog(SceneManager::ObjectManager::Message, SceneManager::TypeInit::Immediately);
    EXPECT_EQ(dialog->Size(), (eng::Vec2{600, 1200})) << "width x width * h / w";
    EXPECT_FALSE(second->IsDestroyed()) << "dialogs and screens are remembered apart";

    // Nothing is registered for Option, so the result is null, yet the last screen is gone all the
    // same: callers must expect to be left with none.
    EXPECT_EQ(scene->InitGameScene(SceneManager::ObjectManager::Option, SceneManager::TypeInit::Delays),
              nullptr);
    EXPECT_TRUE(second->IsDestroyed());
}

TEST_F(SceneTest, SettingAccessorsWriteOnlyWhatChanges) {
    Create();
    // The seeded value is 1, so the first call turns it to 0 and the second back to 1.
    scene->ChangeOrient();
    EXPECT_EQ(scene->getOrient(), 0);
    scene->ChangeOrient();
    EXPECT_EQ(scene->getOrient(), 1);
    scene->SetCardPackNum();
    scene->SetCardPackNum();
    EXPECT_EQ(scene->GetCardPackNum(), 2) << "each call adds one";
    EXPECT_FALSE(store.HasKey("GAME_MODE"));
    scene->SetGameMode(0);
    // Setting the value that already reads back writes nothing, so the key first appears with the
    // 2 below.
    EXPECT_FALSE(store.HasKey("GAME_MODE")) << "0 is what a missing key reads";
    scene->SetGameMode(2);
    EXPECT_EQ(scene->GetGameMode(), 2);
}

}  // namespace
}  // namespace rf::test
