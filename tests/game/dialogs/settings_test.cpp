// The settings screen in the whole game: back over home and over the table, what its
// switches show after a restart, the orientation and hand choices, the previews, the social
// page and the shortcuts to the looks.
#include <gtest/gtest.h>

#include "game/core/config_controller.h"
#include "game/dialogs/main_setting_controller.h"
#include "game/dialogs/main_setting_view.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/map/home_fixture.h"
#include "game/table/play_game_view.h"

namespace rf::test {
namespace {

// The helpers look their objects up on every call, so they work again after engine.reset() and a
// new boot. References a test has taken from them do not survive that reset.
struct Settings : HomeGame {
    MainSettingController& Panel() {
        // Both lookups are dereferenced unchecked, so the engine must be booted and the panel node
        // present before Panel() or PView() is called.
        return *engine->Find("Canvas/MainSetting")->GetComponent<MainSettingController>();
    }
    MainSettingView& PView() { return *Panel().view; }
    void OpenFromHome() {
        BootHome();
        Tap(*View().settingsBtn.node);
        Advance(0.4);
        // A failed fatal assert returns from this helper alone; the calling test carries on with
        // its next line.
        ASSERT_TRUE(Panel().isShow);
    }
    std::vector<std::string> Modals() { return Ctx().navigator.OpenModals(); }
    PlayGameView& TView() { return *Table().view; }
    void OnTheTable(int level = 4) {
        Boot(level);
        Advance(6);  // the deal
        ASSERT_TRUE(TableUp());
    }
    // The tutorial's own flag for whether the board is in front. The tests read it to see that
    // lessons stop while the panel covers the table.
    bool OnBoard() { return Ctx().tutorial->isPlayGameBoard; }
};

TEST_F(Settings, BackOverHomeClosesThePanelOnly) {
    OpenFromHome();
    EXPECT_FALSE(PView().btnMainMenu.node->ActiveSelf()) << "no board to leave";
    // Opened from home, the panel is on the navigator's list of modals, which is why the back key
    // reaches it before home.
    EXPECT_EQ(Modals(), std::vector<std::string>{"MainSetting"});
    Key("back");
    EXPECT_FALSE(Panel().isShow);
    EXPECT_FALSE(platform.QuitRequested()) << "back from home quits only when nothing lies over it";
    // isShow drops at once, but the panel fades out, so its alpha is checked after half a second.
    Advance(0.5);
    EXPECT_EQ(PView().group->Alpha(), 0.f);
    EXPECT_TRUE(HomeUp());
    // The panel's own back button does the same, with its sound.
    Tap(*View().settingsBtn.node);
    Advance(0.4);
    // Drops the cues gathered while opening, so the sound found below comes from the back button.
    Sounds();
    Tap(*PView().backBtn.node);
    EXPECT_FALSE(Panel().isShow);
    EXPECT_TRUE(Has(Sounds(), "button"));
    Key("back");
    EXPECT_TRUE(platform.QuitRequested()) << "with the panel gone, back is home's again";
}

// On an upright screen the banner stays over everything: the panel keeps above it, on a
// phone and on a tablet, where the panel is as tall as the screen allows.
TEST_F(Settings, ThePanelKeepsAboveTheBanner) {
    // One narrow phone shape and one squarer tablet shape, since the room left beside the banner
    // differs between them.
    for (auto [w, h] : {std::pair{390, 844}, std::pair{768, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Boot(std::nullopt, w, h);
        Advance(4);  // loading, then the banner's delay and load
        const eng::Node* banner = engine->Find("Canvas/AdNetwork/Banner");
        ASSERT_TRUE(banner && banner->ActiveInHierarchy());
        Tap(*View().settingsBtn.node);
        Advance(0.6);
        ASSERT_TRUE(Panel().isShow);
        const eng::Node& panel = *PView().panel;
        // A node's position is its centre, so an edge lies half the scaled height away. A banner
        // 100 high at scale 0.5, centred at -400, has its top at -375.
        const float bannerTop = banner->WorldPosition().y + banner->Size().y * banner->WorldScale().y / 2;
        const float panelBottom = panel.WorldPosition().y - panel.Size().y * panel.WorldScale().y / 2;
        // Half a unit of slack absorbs rounding in the layout.
        EXPECT_GE(panelBottom, bannerTop - 0.5f);
        const float panelTop = panel.WorldPosition().y + panel.Size().y * panel.WorldScale().y / 2;
        // The canvas origin is its centre, so the top edge of the screen is at half its height.
        EXPECT_LE(panelTop, engine->Canvas().height / 2 + 0.5f);
        // The engine goes before the store is wiped, and the next screen size then boots as a
        // first start.
        engine.reset();
        prefs.DeleteAll();
    }
}

// Upright, the rotate plate and the two hands make one row as wide as the sound row above,
// side by side without touching.
TEST_F(Settings, UprightTheChoicesRowLinesUpWithTheSoundRow) {
    for (auto [w, h] : {std::pair{390, 844}, std::pair{768, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Boot(std::nullopt, w, h);
        Advance(4);
        Tap(*View().settingsBtn.node);
        Advance(0.6);
        ASSERT_TRUE(Panel().isShow);
        // Gives the left and right ends of a node in world units, with its scale applied, so nodes
        // under different parents can be compared.
        auto edges = [](const eng::Node& n) {
            const float c = n.WorldPosition().x, e = n.Size().x * n.WorldScale().x / 2;
            return std::pair{c - e, c + e};
        };
        const auto sound = edges(*PView().Sound), orient = edges(*PView().Orient);
        const auto left = edges(*PView().Hand->Find("HandLeftBtn")), right = edges(*PView().Hand->Find("HandRightBtn"));
        EXPECT_NEAR(orient.first, sound.first, 0.5f);
        EXPECT_NEAR(right.second, sound.second, 0.5f) << "the hands end where the sound row ends";
        // Left ends are compared with the right end of the neighbour before them, so a strict
        // inequality means a visible gap.
        EXPECT_GT(left.first, orient.second);
        EXPECT_GT(right.first, left.second);
        // The gap between plate and left hand must equal the gap between the two hands.
        EXPECT_NEAR(left.first - orient.second, right.first - left.second, 0.5f) << "evenly spaced";
        engine.reset();
        prefs.DeleteAll();
    }
}

TEST_F(Settings, OverTheTableBackClosesThePanelAndTheBoardGoesOn) {
    OnTheTable();
    // The table's button opens the panel as a popup over the board, unlike OnSettingClick, which
    // the next test uses and which takes the table off the screen.
    Tap(*TView().btnSetting.node);
    Advance(0.4);
    ASSERT_TRUE(Panel().isShow);
    EXPECT_TRUE(PView().btnMainMenu.node->ActiveSelf()) << "a board is open";
    EXPECT_FALSE(OnBoard()) << "no lesson timer behind the panel";
    Key("back");
    EXPECT_FALSE(Panel().isShow);
    EXPECT_TRUE(TableUp());
    EXPECT_FALSE(HomeUp()) << "back closed the panel only";
    // Closing the panel must set the flag again, or the lessons would stay stopped for the rest of
    // the game.
    EXPECT_TRUE(OnBoard());
}

TEST_F(Settings, AsTheWholeScreenBackAndItsBackButtonResumeTheBoard) {
    OnTheTable();
    // A draw before opening sets the move count apart from that of a fresh deal, so the comparison
    // at the end can tell a resumed board from a new one.
    Table().OnDrawClick();
    Advance(0.5);
    const int moves = Table().MoveCount();
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        Table().OnSettingClick();
        Advance(0.4);
        EXPECT_FALSE(TableUp());
        ASSERT_TRUE(Panel().isShow);
        // IsPlayGame records that the panel was opened from the table, and both ways back lead
        // there rather than to home.
        EXPECT_TRUE(Panel().IsPlayGame);
        EXPECT_TRUE(Modals().empty()) << "the whole screen, not a popup";
        if (byKey)
            Key("back");
        else
            Tap(*PView().backBtn.node);
        EXPECT_FALSE(Panel().isShow);
        EXPECT_TRUE(TableUp());
        // A second's wait gives a new deal, if one were wrongly started, time to show in the move
        // count.
        Advance(1);
        EXPECT_EQ(Table().MoveCount(), moves) << "the saved board, not a new deal";
    }
}

TEST_F(Settings, MainMenuLeavesTheBoardForHome) {
    OnTheTable();
    Tap(*TView().btnSetting.node);
    Advance(0.4);
    Tap(*PView().btnMainMenu.node);
    EXPECT_FALSE(Panel().isShow);
    Advance(1.5);
    EXPECT_TRUE(HomeUp());
    EXPECT_FALSE(TableUp());
    // The lessons' pause outlasts the change to home, so it is checked a second later.
    Advance(1);
    EXPECT_FALSE(Ctx().tutorial->paused) << "the lessons' stop has run its course";
    // The button was visible when the panel was last opened, over the table. Opening from home
    // must work its state out again instead of keeping it.
    Tap(*View().settingsBtn.node);
    EXPECT_FALSE(PView().btnMainMenu.node->ActiveSelf()) << "from home there is no board to leave";
}

TEST_F(Settings, TheLeftHandMovesBankAndWasteToTheLeftAndItIsKept) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "landscape" : "portrait");
        prefs.DeleteAll();
        // Stored before the boot, since 0 unlocks rotation; without it the wide window set below
        // would leave the canvas upright.
        if (wide) prefs.SetInt("ORIENT_MODE", 0);
        OnTheTable();
        if (wide) {
            platform.SetScreenSize(1280, 800);
            Advance(0.1);
            ASSERT_TRUE(engine->Canvas().landscape);
        }
        eng::Node& bank = *TView().bankArea->Find("CardLeft");
        eng::Node& waste = *TView().bankArea->Find("CardRight");
        EXPECT_GT(bank.WorldPosition().x, 0) << "the right hand is the first choice";
        // Taken before the hand changes, to compare with the board's place after the slide.
        const float boardX = TView().Board->WorldPosition().x;
        Tap(*TView().btnSetting.node);
        Advance(0.4);
        Tap(*PView().Hand->Find("HandLeftBtn"));
        // The flag reads the other way round from its name: 0 is the left hand and 1 the right.
        EXPECT_EQ(prefs.GetInt("ISLEFT"), 0);
        EXPECT_GT(bank.WorldPosition().x, 0) << "the piles wait for the panel to go";
        Tap(*PView().backBtn.node);
        // A tenth of a second after closing, the piles are still on their way. Their later
        // position must be further left, which a jump straight to the end would fail.
        Advance(0.1);
        const float midway = bank.WorldPosition().x;
        Advance(0.5);
        EXPECT_LT(bank.WorldPosition().x, midway) << "they slide";
        EXPECT_LT(bank.WorldPosition().x, 0);
        EXPECT_LT(waste.WorldPosition().x, 0);
        if (wide) {
            EXPECT_GT(TView().Board->WorldPosition().x, boardX) << "the board takes the other side";
        }
        // Kept: the next start lays the piles out on the left at once.
        const float where = bank.WorldPosition().x;
        // Only the store outlives this reset. The bank and waste references die with the engine,
        // so the pile is looked up again after the restart.
        engine.reset();
        OnTheTable();
        if (wide) {
            platform.SetScreenSize(1280, 800);
            Advance(0.1);
        }
        // The fresh layout must put the bank where the slide ended, so the animated and the
        // immediate placement have to agree.
        EXPECT_NEAR(TView().bankArea->Find("CardLeft")->WorldPosition().x, where, 0.5f);
        engine.reset();
        platform.SetScreenSize(800, 1280);
    }
}

TEST_F(Settings, SoundOffIsKeptAcrossARestartAndTheSwitchFlipsTheRightWay) {
    // The key holds the off state as text: "TRUE" means silent. It is set before the boot so that
    // the start-up volume is tested too.
    prefs.SetString("IS_OFF_MUSIC", "TRUE");
    OpenFromHome();
    EXPECT_EQ(audio.MasterVolume(), 0.f) << "silent from the start";
    EXPECT_EQ(PView().SoundToggle->Sprite(), "ui/switch/off");
    // One tap has to change three things together: the stored text, the switch sprite and the
    // master volume.
    Tap(*PView().Sound);
    EXPECT_EQ(prefs.GetString("IS_OFF_MUSIC"), "FALSE");
    EXPECT_EQ(PView().SoundToggle->Sprite(), "ui/switch/on");
    EXPECT_EQ(audio.MasterVolume(), 1.f);
    Tap(*PView().Sound);
    EXPECT_EQ(prefs.GetString("IS_OFF_MUSIC"), "TRUE");
    EXPECT_EQ(audio.MasterVolume(), 0.f) << "off at once";

    // What the panel showed last is not what it shows after the store changed under it.
    Key("back");
    // These values are written while the panel is closed. It must read the store each time it
    // opens, not rely on what it remembered from its last tap.
    prefs.SetString("IS_OFF_MUSIC", "FALSE");
    prefs.SetInt("ISLEFT", 0);
    prefs.SetInt("ORIENT_MODE", 0);
    Tap(*View().settingsBtn.node);
    EXPECT_EQ(PView().SoundToggle->Sprite(), "ui/switch/on");
    EXPECT_EQ(PView().HandLeft->Sprite(), MainSettingController::Checked);
    EXPECT_EQ(PView().HandRight->Sprite(), MainSettingController::Uncheck);
    // ORIENT_MODE 0 ticks the box, because the tick stands for free rotation and not for a fixed
    // screen.
    EXPECT_EQ(PView().Auto->Sprite(), MainSettingController::Checked);
}

TEST_F(Settings, OrientationGoesFromUprightToTurningAndBack) {
    OpenFromHome();
    platform.SetScreenSize(1280, 800);  // a wide window: only an unlocked screen turns
    Advance(0.1);
    // The window is wide but the canvas stays upright, as a first start is locked to portrait.
    EXPECT_FALSE(engine->Canvas().landscape);
    EXPECT_EQ(PView().Auto->Sprite(), MainSettingController::Uncheck);

    Tap(*PView().Orient);
    // 0 means the screen may turn and 1 means portrait. Store, tick, platform lock and scene mode
    // all change within the tap.
    EXPECT_EQ(prefs.GetInt("ORIENT_MODE"), 0);
    EXPECT_EQ(PView().Auto->Sprite(), MainSettingController::Checked);
    EXPECT_EQ(platform.Orientation(), eng::OrientationLock::Auto);
    EXPECT_EQ(Scene().OrientMode, SceneManager::GameOrient::Auto);
    // The canvas follows on the next frames, not inside the tap, so time must pass before its
    // shape is checked.
    Advance(0.1);
    EXPECT_TRUE(engine->Canvas().landscape);
    EXPECT_GT(PView().panel->Size().x, PView().panel->Size().y) << "the panel turned with the screen";

    // The orientation button is where the landscape layout put it.
    Tap(*PView().Orient);
    EXPECT_EQ(prefs.GetInt("ORIENT_MODE"), 1);
    EXPECT_EQ(PView().Auto->Sprite(), MainSettingController::Uncheck);
    EXPECT_EQ(platform.Orientation(), eng::OrientationLock::Portrait);
    EXPECT_EQ(Scene().OrientMode, SceneManager::GameOrient::Portrait);
    // The window is still 1280 by 800 here, so the upright canvas comes from the lock and not from
    // the window's shape.
    Advance(0.1);
    EXPECT_FALSE(engine->Canvas().landscape);
    EXPECT_LT(PView().panel->Size().x, PView().panel->Size().y);
}

TEST_F(Settings, TheHandChoiceStoresTheOppositeOfTheLeftFlag) {
    OpenFromHome();
    // No choice was made yet, so this is the value a first start puts in the store.
    EXPECT_EQ(PView().HandRight->Sprite(), MainSettingController::Checked) << "seeded: right";
    Tap(*PView().Hand->Find("HandLeftBtn"));
    EXPECT_EQ(prefs.GetInt("ISLEFT"), 0);
    EXPECT_EQ(PView().HandLeft->Sprite(), MainSettingController::Checked);
    EXPECT_EQ(PView().HandRight->Sprite(), MainSettingController::Uncheck);
    // Going back to the right proves that each button sets its own value; a mere toggle would need
    // only one of them.
    Tap(*PView().Hand->Find("HandRightBtn"));
    EXPECT_EQ(prefs.GetInt("ISLEFT"), 1);
    EXPECT_EQ(PView().HandRight->Sprite(), MainSettingController::Checked);
}

TEST_F(Settings, PreviewsShowTheStoredLooksAndTheFirstForIndexesOutsideTheirLists) {
    // Each row sets three indexes at once, and each is checked against its own list. Background 4
    // is still shown while 5 falls back to 0; negative indexes fall back as well.
    struct Case {
        int face, back, bg;
        const char *faceSprite, *backSprite, *bgSprite;
    } cases[] = {
        {0, 0, 0, "card/face/0/8", "card/back/0", "bg/0"},
        {3, 7, 4, "card/face/3/8", "card/back/7", "bg/4"},
        {16, -1, 5, "card/face/0/8", "card/back/0", "bg/0"},
        {-2, 16, 99, "card/face/0/8", "card/back/0", "bg/0"},
    };
    OpenFromHome();
    for (const Case& c : cases) {
        // The previews are filled when the panel opens, so it is closed before the store changes.
        // On the first pass this closes the panel that OpenFromHome left open.
        Key("back");
        prefs.SetInt("CARD_FACE", c.face);
        prefs.SetInt("CARD_BACK", c.back);
        prefs.SetInt("BACK_GROUND", c.bg);
        Tap(*View().settingsBtn.node);
        // The face preview shows one sample card, the sprite ending in 8, from the chosen set:
        // index 3 gives "card/face/3/8".
        EXPECT_EQ(PView().CardFaceImg->Sprite(), c.faceSprite) << c.face;
        EXPECT_EQ(PView().CardPackImg->Sprite(), c.backSprite) << c.back;
        EXPECT_EQ(PView().BackGroundImg->Sprite(), c.bgSprite) << c.bg;
    }
}

TEST_F(Settings, TheSocialPageOpensOnlyWithAnAddressAndAnId) {
    OpenFromHome();
    ASSERT_TRUE(PView().facebookBtn.node->ActiveSelf());
    // Taking the list also empties it, so the address compared below comes from this tap.
    platform.TakeOpenedUrls();
    Tap(*PView().facebookBtn.node);
    const eng::Settings& s = platform.GetSettings();
    // The address is the page URL and the id simply joined, so any separator has to be part of the
    // URL setting.
    EXPECT_EQ(platform.TakeOpenedUrls(), std::vector<std::string>{s.Get("social.page_url") + s.Get("social.page_id")});

    Key("back");
    platform.GetSettings().Set("social.page_url", "");
    Tap(*View().settingsBtn.node);
    EXPECT_FALSE(PView().facebookBtn.node->ActiveSelf()) << "no address: no button";
    // Called directly because the hidden button cannot be tapped; the method has to refuse by
    // itself as well.
    Panel().OpenFacebook();
    EXPECT_TRUE(platform.TakeOpenedUrls().empty());

    // An address without an id opens nothing either.
    Key("back");
    // The address is put back so that the id alone decides. The id is cleared in the game's loaded
    // config, while the address lives in the platform settings.
    platform.GetSettings().Set("social.page_url", "https://example.org/");
    Ctx().config->config.facebookPageID = "";
    Tap(*View().settingsBtn.node);
    EXPECT_FALSE(PView().facebookBtn.node->ActiveSelf()) << "no id: no button";
    Panel().OpenFacebook();
    EXPECT_TRUE(platform.TakeOpenedUrls().empty());
}

TEST_F(Settings, ShortcutsOpenTheLooksOnceTheyAreThereAndSaySoUntilThen) {
    OpenFromHome();
    // The card-face catalogue opens in the panel's place, and back brings the panel again.
    Tap(*PView().CardFace->Find("Frame"));
    // The panel gives way to the catalogue instead of staying beneath it, yet back returns to the
    // panel and not to home.
    EXPECT_FALSE(Panel().isShow);
    EXPECT_TRUE(Ctx().navigator.IsOpen(Screen::CardFace));
    Key("back");
    EXPECT_FALSE(Ctx().navigator.IsOpen(Screen::CardFace));
    EXPECT_TRUE(Panel().isShow);
    // A catalogue that is not there only says so.
    Ctx().navigator.RegisterScreen(Screen::CardFace, {}, engine->CreateNode("Gone"));
    engine->Destroy(engine->Find("Canvas/Gone"));
    Advance(0.1);
    Tap(*PView().CardFace->Find("Frame"));
    EXPECT_TRUE(Panel().isShow) << "nothing to open: the panel stays";
    EXPECT_EQ(PView().toastText->Value(), "New card faces are on their way");
    Advance(0.3);
    // The toast fades in, so full opacity is checked shortly after the tap while its text is
    // checked at once.
    EXPECT_EQ(PView().toastGroup->Alpha(), 1.f);

    // A catalogue registered with the navigator opens in the panel's place, told where the
    // panel was opened from.
    int shown = 0;
    // Starts as true, so the false expected below can only come from the show call.
    bool shownFromTable = true;
    // Unlike the node destroyed above, this owner stays alive, so the navigator treats the screen
    // as present.
    eng::Node* owner = engine->CreateNode("BackGroundStandIn");
    ScreenOps ops;
    // Reports open from the first show onwards, so the navigator sees a consistent state once the
    // shortcut has run.
    ops.isOpen = [&shown] { return shown > 0; };
    // The lambdas hold references to this test's local variables, so the navigator must not call
    // them after the test body has ended.
    ops.show = [&](bool isPlayGame) {
        ++shown;
        shownFromTable = isPlayGame;
    };
    ops.hide = [] {};
    Ctx().navigator.RegisterScreen(Screen::BackGround, ops, owner);
    Tap(*PView().Background->Find("Frame"));
    EXPECT_EQ(shown, 1);
    // The panel was opened from home, and that origin is handed on to the catalogue as isPlayGame
    // false.
    EXPECT_FALSE(shownFromTable);
    EXPECT_FALSE(Panel().isShow);
}

}  // namespace
}  // namespace rf::test
