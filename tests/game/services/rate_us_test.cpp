// Rate-us after a won level (its levels, its answers, back), the rating panel's three answers
// and the social row, whose buttons are made from the settings and hide without an address.
#include <gtest/gtest.h>

#include "game/core/pref_keys.h"
#include "game/dialogs/popup_controller.h"
#include "game/game_fixture.h"
#include "game/services/kelp_social_buttons.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/pop_up_rate_controller.h"
#include "game/services/rate_game_controller.h"

namespace rf::test {
namespace {

// Covers the rate-us offer from its bare rule up to the running game: RateUsDue is checked from a
// table, then booted games exercise the popup, the win popup's Next, the rating panel and the
// social row. Results are judged by the stored preferences, the URLs handed to the platform and
// the state of popups and screens. The fixture merges the shipped settings before booting, since
// the social links depend on them. Tests that loop over cases drop the engine at the end of each
// pass, so the next case boots anew.
TEST(RateUsDue, EveryTwentiethLevelFromNextAndTheLevelBeforeFromTheGift) {
    // With a period of 20, Next is due at 20 and 40 but not at 0. The gift looks one level ahead,
    // so 19 and 39 are due, while -1 leads to 0 and is not. A closed offer overrides a level that
    // would be due.
    struct Case {
        RateUsFrom from;
        int level;
        bool closed, due;
    } cases[] = {
        {RateUsFrom::WinNext, 0, false, false},   {RateUsFrom::WinNext, 19, false, false},
        {RateUsFrom::WinNext, 20, false, true},   {RateUsFrom::WinNext, 21, false, false},
        {RateUsFrom::WinNext, 40, false, true},   {RateUsFrom::WinNext, 20, true, false},
        {RateUsFrom::GiftClose, 19, false, true}, {RateUsFrom::GiftClose, 20, false, false},
        {RateUsFrom::GiftClose, 39, false, true}, {RateUsFrom::GiftClose, 9, false, false},
        {RateUsFrom::GiftClose, 19, true, false}, {RateUsFrom::GiftClose, -1, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RateUsDue(c.from, c.level, 20, c.closed), c.due)
            << (c.from == RateUsFrom::WinNext ? "next " : "gift ") << c.level << (c.closed ? " closed" : "");
}

struct RateUs : GameTest {
    // Settings must be merged before Boot reads them. A failed ASSERT here returns only from this
    // helper, so the calling test carries on with no game booted.
    void BootShipped(int level = 20) {
        std::string error;
        ASSERT_TRUE(platform.GetSettings().MergeFile(std::string(RF_ASSETS_DIR) + "/settings.json", &error)) << error;
        Boot(level);
        Advance(0.1);
    }
    PopUpRateController& Popup() { return *Ctx().services->RateUs(); }
    RateGameController& Panel() { return *Ctx().services->RatePanel(); }
    eng::Node& InPopup(const std::string& path) { return *Popup().frame.panel->Find(path); }
    int Closed() { return prefs.GetInt(std::string(keys::RATEUS_CLOSE), 0); }
};

TEST_F(RateUs, NotNowAndBackOnlyCloseItRateOpensTheStoreAndEndsItForGood) {
    BootShipped();
    int wayBacks = 0;
    auto wayBack = [&] { ++wayBacks; };
    Sounds();
    // A true result means the popup has taken over and will run wayBack when it is answered; false
    // means it did not show.
    ASSERT_TRUE(Popup().ShowAfterWin(RateUsFrom::WinNext, 20, wayBack));
    EXPECT_TRUE(Popup().isSHow);
    EXPECT_TRUE(Has(Sounds(), "window_open"));
    EXPECT_EQ(Ctx().navigator.OpenModals(), std::vector<std::string>{"PopUpRate"});
    EXPECT_FALSE(Popup().ShowAfterWin(RateUsFrom::WinNext, 20, wayBack)) << "already up";

    Advance(0.4);
    Tap(InPopup("NotNowBtn"));
    EXPECT_FALSE(Popup().isSHow);
    // Still 1 although wayBack was handed over twice: the refused call neither ran it nor kept it.
    EXPECT_EQ(wayBacks, 1) << "the win's way back goes on";
    EXPECT_EQ(Closed(), 0);
    EXPECT_TRUE(platform.TakeOpenedUrls().empty());

    // Not now at 20: offered again at 40. Back answers Not now.
    ASSERT_TRUE(Popup().ShowAfterWin(RateUsFrom::WinNext, 40, wayBack));
    Ctx().navigator.OnButtonBackNativeClick();
    EXPECT_FALSE(Popup().isSHow);
    EXPECT_EQ(wayBacks, 2);
    EXPECT_EQ(Closed(), 0);

    ASSERT_TRUE(Popup().ShowAfterWin(RateUsFrom::WinNext, 40, wayBack));
    Advance(0.4);
    Tap(InPopup("RateBtn"));
    EXPECT_EQ(platform.TakeOpenedUrls(), std::vector<std::string>{"market://details?id=com.rankfall.solitaire"});
    EXPECT_EQ(Closed(), 1);
    // Rating also runs the way back, so the player is not left on the won table.
    EXPECT_EQ(wayBacks, 3);
    // isSHow falls with the answer itself, but the fade is only expected to be finished 0.4 s
    // later.
    Advance(0.4);
    EXPECT_EQ(Popup().Alpha->Alpha(), 0.f);

    // Rated: never again, from either side.
    EXPECT_FALSE(Popup().ShowAfterWin(RateUsFrom::WinNext, 60, wayBack));
    // Levels 60 and 59 would both be due by the rule, so only the stored answer can refuse them.
    EXPECT_FALSE(Popup().ShowAfterWin(RateUsFrom::GiftClose, 59, wayBack));
    // Counts the shows at 20, 40 and 40 again; the refused calls add nothing.
    EXPECT_EQ(Popup().TimesShown(), 3);
}

// Through the win popup: Next on the twentieth level shows it over the table instead of
// going home, and its close goes home the way Next would have; elsewhere Next goes home.
TEST_F(RateUs, NextOnTheTwentiethLevelOffersItAndItsCloseGoesOnHome) {
    struct Case {
        int level;
        bool rated, offered;
    } cases[] = {{20, false, true}, {21, false, false}, {40, false, true}, {20, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Clears the answer and progress stored by the previous case. The case's own values must
        // follow this and come before the boot.
        prefs.DeleteAll();
        if (c.rated) prefs.SetInt(std::string(keys::RATEUS_CLOSE), 1);
        prefs.SetInt(std::string(keys::ADS_DISABLE), 1);  // no interstitial freezing the way home
        BootShipped(c.level);
        FinishDeal();
        Table().ShowWin();
        Advance(1.5);
        ASSERT_TRUE(Ctx().winPopup->IsShown());
        Ctx().winPopup->view->btnNext.button->Click();
        Advance(0.5);
        EXPECT_FALSE(Ctx().winPopup->IsShown());
        EXPECT_EQ(Popup().isSHow, c.offered);
        if (c.offered) {
            EXPECT_EQ(Ctx().navigator.OpenModals(), std::vector<std::string>{"PopUpRate"});
            EXPECT_TRUE(Ctx().navigator.TableUp()) << "it waits over the table";
            // No screen change has begun yet: the way home starts only with the answer tapped
            // below.
            EXPECT_FALSE(Ctx().navigator.Changing());
            Tap(InPopup("NotNowBtn"));
        }
        // Both branches meet here, since offered or not, the player must end up at home.
        Advance(2.5);
        EXPECT_FALSE(Ctx().navigator.TableUp()) << "home, as Next goes";
        EXPECT_FALSE(Popup().isSHow);
        // The default of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(prefs.GetInt(keys::Save(0), -1), 0);
        engine.reset();
    }
}

TEST_F(RateUs, TheRatingPanelsThreeAnswers) {
    // levelRating 7 means the value set below was kept, and 0 means the answer reset it.
    struct Case {
        const char* button;
        std::vector<std::string> urls;
        int rateData, levelRating;
    } cases[] = {
        {"RateNowBtn", {"market://details?id=com.rankfall.solitaire"}, 1, 7},
        {"RemindLaterBtn", {}, 0, 0},
        {"DontAskBtn", {}, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        prefs.DeleteAll();
        BootShipped();
        // Set after the boot, so that nothing done at start can change it before the panel is
        // answered.
        prefs.SetInt(std::string(keys::LEVEL_RATING), 7);
        Panel().Show();
        EXPECT_EQ(Ctx().navigator.OpenModals(), std::vector<std::string>{"RateGame"});
        Advance(0.4);
        // Empties the list of opened URLs, so the comparison below sees only what this answer
        // opened.
        platform.TakeOpenedUrls();
        Tap(*Panel().frame.panel->Find(c.button));
        EXPECT_FALSE(Panel().IsShown());
        EXPECT_EQ(platform.TakeOpenedUrls(), c.urls);
        EXPECT_EQ(prefs.GetInt(std::string(keys::RATE_DATA), -1), c.rateData);
        EXPECT_EQ(prefs.GetInt(std::string(keys::LEVEL_RATING), -1), c.levelRating);
        EXPECT_EQ(Panel().Answered(), c.rateData == 1);
        engine.reset();
    }
}

// Nothing in play opens the panel; a development build's test key does, for the designer.
TEST_F(RateUs, TheRatingPanelOpensOnlyFromTheDevelopmentBuildsTestKey) {
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "development build" : "player's build");
        // Set before the boot, so the game runs as this kind of build from its first frame.
        platform.SetDevBuild(dev);
        BootShipped();
        engine->GetInput().Key("F10");
        Advance(0.1);
        EXPECT_EQ(Panel().IsShown(), dev);
        engine.reset();
    }
}

TEST_F(RateUs, TheSocialRowOpensItsLinksAndHidesAButtonWithoutAnAddress) {
    // Settings are overrides on top of the shipped ones. Without the store web page both network
    // buttons go, without the second endpoint only share goes, an unfamiliar package id costs only
    // the privacy button, and an empty one costs all three.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> settings;
        bool post, share, privacy;
    } cases[] = {
        {"shipped", {}, true, true, true},
        {"no store web page", {{"store.web_endpoint", ""}}, false, false, true},
        {"no second network", {{"share.second_endpoint", ""}}, true, false, true},
        {"unknown publisher", {{"store.android_package_id", "org.someone.else"}}, true, true, false},
        {"nothing", {{"store.android_package_id", ""}}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from empty settings so that overrides from the previous case do not linger.
        // BootShipped is not used because the overrides have to land between the merge and the
        // boot.
        platform.GetSettings() = eng::Settings{};
        std::string error;
        ASSERT_TRUE(platform.GetSettings().MergeFile(std::string(RF_ASSETS_DIR) + "/settings.json", &error));
        for (const auto& [k, v] : c.settings) platform.GetSettings().Set(k, v);
        Boot(20);
        Advance(0.1);
        KelpSocialButtons& social = *Popup().social;
        // Shown directly, past the level rule: the buttons sit inside the popup, and
        // ActiveInHierarchy is true only while their parents are active too.
        Popup().ShowPopUpRate();
        Advance(0.4);
        const std::pair<eng::Button*, bool> buttons[] = {
            {social.facebookButton, c.post}, {social.vkButton, c.share}, {social.privacyButton, c.privacy}};
        for (const auto& [b, shown] : buttons) EXPECT_EQ(b->GetNode().ActiveInHierarchy(), shown) << b->GetNode().Name();
        EXPECT_EQ(Popup().socialCaption->ActiveSelf(), c.post || c.share || c.privacy);
        EXPECT_EQ(LogHas("KelpSocialButtons: Unknown account"), !c.privacy);
        platform.TakeOpenedUrls();
        for (const auto& [b, shown] : buttons)
            if (shown) Tap(b->GetNode());
        // Built in the order the buttons were tapped, because the vectors are compared element by
        // element.
        std::vector<std::string> expected;
        if (c.post) expected.push_back(social.GetFacebookURL());
        if (c.share) expected.push_back(social.GetVkURL());
        if (c.privacy) expected.push_back("https://rankfall.example.com/privacy");
        EXPECT_EQ(platform.TakeOpenedUrls(), expected);
        // An empty address would match itself in the comparison above, so it has to be ruled out
        // separately.
        for (const std::string& url : expected) EXPECT_FALSE(url.empty());
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
