// Consent: asked when loading ends until the player agrees, answered only by Agree (back and
// touches behind it do nothing), stored, followed by the map lesson; and nothing at all is
// reported (analytics, attribution, app metrics) before that answer.
#include <gtest/gtest.h>

#include "game/core/pref_keys.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/core/consent_gate.h"
#include "game/services/services_fixture.h"

namespace rf::test {
namespace {

int Stored(eng::PrefsStore& prefs) { return prefs.GetInt(std::string(keys::USER_ACCEPT_GDPR), 0); }

TEST_F(ServicesGame, AFreshStartAsksWhenLoadingEndsAndBackOrTouchesBehindDoNothing) {
    Boot();
    Advance(0.5);
    EXPECT_EQ(Consent(), nullptr) << "not while the bar fills";
    Advance(0.8);
    ASSERT_NE(Consent(), nullptr);
    EXPECT_TRUE(HomeUp()) << "the hand-over does not wait for the answer";
    EXPECT_TRUE(Ctx().navigator.BackBlocked());

    Key("back");
    EXPECT_NE(Consent(), nullptr);
    EXPECT_FALSE(platform.QuitRequested()) << "back on the home screen would quit";
    Tap(*View().playBtn.node);
    Advance(1);
    EXPECT_FALSE(TableUp()) << "the dim keeps the play button from answering";
    EXPECT_EQ(Stored(prefs), 0);

    // Not answered: asked again at the next start.
    Restart();
    Advance(1.3);
    EXPECT_NE(Consent(), nullptr);
}

TEST_F(ServicesGame, AgreeStoresTheAnswerStartsTheMapLessonAndIsNotAskedAgain) {
    Boot();
    Advance(1.3);
    ASSERT_NE(Consent(), nullptr);
    audio.TakePlayedLog();
    Tap(Agree());
    EXPECT_EQ(Stored(prefs), 1);
    EXPECT_TRUE(Services().UserAcceptGDPR());
    EXPECT_TRUE(Ctx().tutorial->isShow[int(TutorialFor::MAP)]) << "the map lesson follows Agree";
    const auto played = audio.TakePlayedLog();
    EXPECT_NE(std::find(played.begin(), played.end(), "button"), played.end());
    Tap(Agree());  // a second tap while it hides changes nothing
    Advance(0.5);
    EXPECT_EQ(engine->FindByName("GDPRPopup"), nullptr) << "it goes when its hide has played";
    EXPECT_FALSE(Ctx().navigator.BackBlocked());

    Restart();
    Advance(2);
    EXPECT_EQ(Consent(), nullptr);
    EXPECT_EQ(Services().GDPRAsked(), 0);
    EXPECT_TRUE(Services().UserAcceptGDPR());
}

TEST_F(ServicesGame, ThePrivacyLinkOpensItsSettingAndIsHiddenWithoutOne) {
    for (const std::string url : {"https://privacy.example.com/policy?a=1&b=2", ""}) {
        prefs.DeleteAll();
        Boot();
        platform.GetSettings().Set("privacy.url", url);  // read when the question is asked
        Advance(1.3);
        ASSERT_NE(Consent(), nullptr) << url;
        eng::Node& link = *Consent()->frame.panel->Find("PrivacyBtn");
        EXPECT_EQ(link.ActiveInHierarchy(), !url.empty()) << url;
        platform.TakeOpenedUrls();
        if (!url.empty()) Tap(link);
        EXPECT_EQ(platform.TakeOpenedUrls(), url.empty() ? std::vector<std::string>{} : std::vector<std::string>{url});
        EXPECT_NE(Consent(), nullptr) << "reading the policy is no answer";
        engine.reset();
    }
}

// A run that never answers reports nothing, however long it runs and whatever it wins.
TEST_F(ServicesGame, NothingIsReportedBeforeConsent) {
    Boot();
    Advance(30);
    ASSERT_NE(Consent(), nullptr);
    EXPECT_FALSE(Ctx().consent->Open());
    EXPECT_FALSE(AnalyticsFileExists());

    // Started on a level the question is not asked at all, and a win still sends nothing.
    engine.reset();
    Boot(2);
    Advance(3);
    Table().ShowWin();
    Advance(1);
    EXPECT_EQ(Ctx().consent->Sent(), 0);
    EXPECT_FALSE(AnalyticsFileExists());
}

TEST_F(ServicesGame, AfterAgreeTheReportsGoOutAndAWinIsLogged) {
    Boot();
    Advance(1.3);
    ASSERT_NE(Consent(), nullptr);
    ASSERT_FALSE(AnalyticsFileExists());
    Tap(Agree());
    // The waiting reporting objects speak as soon as the gate opens, and the map lesson that
    // Agree starts reports its first step through the open gate.
    auto lines = AnalyticsLines();
    ASSERT_EQ(Events(lines), (std::vector<std::string>{"attribution", "app_metrics", "tutorial", "tutorial"}));
    EXPECT_EQ(lines[0]["app_id"], "com.rankfall.solitaire");
    EXPECT_EQ(lines[3]["step"], 1);

    Ctx().navigator.EnterTable(2);
    Advance(3);
    Table().ShowWin();
    lines = AnalyticsLines();
    ASSERT_EQ(Events(lines).back(), "level_up");
    EXPECT_EQ(lines.back()["level"], 3);

    // Given earlier: the reports go out at start, with no question.
    engine.reset();
    std::filesystem::remove(dataDir / "analytics.jsonl");
    Boot();
    Advance(2);
    EXPECT_EQ(Consent(), nullptr);
    EXPECT_EQ(Events(AnalyticsLines()), (std::vector<std::string>{"attribution", "app_metrics"}));
}

}  // namespace
}  // namespace rf::test
