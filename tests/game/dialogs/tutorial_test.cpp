// The lessons in the whole game: each one's show and hide (overlay, lifted control returned
// to its place, hand, stage and state stored), stopping during a lift, and the stored
// progress rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/dialogs/tutorial_manager.h"
#include "game/dialogs/tutorial_view.h"
#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

constexpr TutorialFor kMap = TutorialFor::MAP;

struct TutorialLessons : HomeGame {
    TutorialLessons() {
        mapLessonDone = false;  // a new player: consent, then the map lesson
        consentGiven = false;
    }
    TutorialManager& Tut() { return *Ctx().tutorial; }
    TutorialOverlay& Overlay(TutorialFor t) { return Tut().view->overlays[size_t(t)]; }
    int State(TutorialFor t) { return Tut().LoadStateTutorial(t); }
    int Stage(TutorialFor t) { return Tut().LoadStageTutorial(t); }
    static float Distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(TutorialLessons, TheMapLessonLiftsPlayOverItsDimAndGivesItBackWhenPressed) {
    BootHome();
    eng::Node& play = *View().playBtn.node;
    eng::Node* home = View().AllObject[3];  // the play row
    ASSERT_TRUE(Tut().IsShown(kMap));
    TutorialOverlay& o = Overlay(kMap);
    EXPECT_TRUE(o.node->ActiveSelf());
    EXPECT_EQ(play.Parent(), o.lift) << "lifted over the dim";
    EXPECT_TRUE(o.dimGroup->BlocksRaycasts());
    // Where it stood on screen, so the hand points at the button the player knows.
    const eng::Vec2 at = play.WorldPosition();
    EXPECT_LT(Distance(at, home->WorldPosition() + play.Position()), 0.5f);
    EXPECT_EQ(o.hand.node->Rotation(), -190);
    EXPECT_LT(Distance(o.hand.node->WorldPosition(), at), play.Size().y);
    EXPECT_EQ(o.hand.group->Alpha(), 1.f);
    EXPECT_TRUE(o.hand.animator->IsPlaying("HandFocus"));
    EXPECT_EQ(prefs.GetInt("step_tutorial", 1), 2);
    EXPECT_TRUE(LogHas("step 1"));

    // Everything else waits: the map button under the dim does nothing.
    Tap(*View().mapBtn.node);
    Advance(0.6);
    EXPECT_TRUE(HomeUp());
    EXPECT_FALSE(Map().IsShowing);

    Tap(play);
    EXPECT_EQ(play.Parent(), home) << "back in its row";
    EXPECT_FALSE(o.node->ActiveSelf());
    EXPECT_FALSE(Tut().IsShown(kMap));
    EXPECT_EQ(Stage(kMap), 1);
    EXPECT_EQ(State(kMap), 0);
    Advance(1);
    EXPECT_TRUE(TableUp()) << "Play did what it always does";
}

TEST_F(TutorialLessons, ShownAndHiddenOnceTheMapLessonNeverComesBackAfterARestart) {
    BootHome();
    Tap(*View().playBtn.node);
    Advance(1);
    engine.reset();
    BootHome();
    EXPECT_FALSE(Tut().IsShown(kMap));
    EXPECT_FALSE(Overlay(kMap).node->ActiveSelf());
    EXPECT_EQ(View().playBtn.node->Parent(), View().AllObject[3]);
    // Played on from stage 1, a second hide finishes it for good.
    Tut().HideTutorial(kMap);
    EXPECT_EQ(State(kMap), 1);
    EXPECT_EQ(Stage(kMap), 1);
}

TEST_F(TutorialLessons, StoppingDuringALiftGivesTheControlBackAtOnceAndTheOverlayGoesASecondLater) {
    BootHome();
    eng::Node& play = *View().playBtn.node;
    const int index = play.SiblingIndex();
    TutorialOverlay& o = Overlay(kMap);
    ASSERT_EQ(play.Parent(), o.lift);
    Tut().StopAllTutorialCorutine();
    EXPECT_EQ(play.Parent(), View().AllObject[3]);
    EXPECT_EQ(play.SiblingIndex(), index);
    EXPECT_FALSE(o.dimGroup->BlocksRaycasts()) << "the player is not held up meanwhile";
    EXPECT_TRUE(Tut().paused);
    EXPECT_FALSE(Tut().IsShown(kMap));
    Advance(0.9);
    EXPECT_TRUE(o.node->ActiveSelf());
    Advance(0.2);
    EXPECT_FALSE(o.node->ActiveSelf());
    EXPECT_FALSE(Tut().paused);
    EXPECT_EQ(Stage(kMap), 0) << "stopping counts nothing as done";

    // Shown again, it lifts again: a stop leaves nothing marked as on screen.
    Tut().ShowTutorial(kMap);
    EXPECT_EQ(play.Parent(), o.lift);
    Tut().ShowTutorial(kMap);
    EXPECT_EQ(Tut().listBufferOldParents.size(), 1u) << "a second show lifts nothing twice";
}

TEST_F(TutorialLessons, ProgressStartsFromTheStoredStageAndNeverFallsBack) {
    // A second lesson at its last stage, stored by an earlier run; this run never tested its
    // need, so the stage field still reads 0.
    prefs.SetInt("tutorial_stage_SECOND_LEVEL", 3);
    mapLessonDone = true;
    BootHome();
    ASSERT_EQ(Tut().stage[size_t(TutorialFor::SECOND_LEVEL)], 0);
    Tut().HideTutorial(TutorialFor::SECOND_LEVEL);
    EXPECT_EQ(Stage(TutorialFor::SECOND_LEVEL), 3);
    EXPECT_EQ(State(TutorialFor::SECOND_LEVEL), 1) << "at its last stage a hide finishes it";

    // With a maximum of 1: the first hide moves 0 to 1, the second finishes.
    Tut().SaveStateTutorial(TutorialFor::EVENT_SKIP, 0);
    Tut().HideTutorial(TutorialFor::EVENT_SKIP);
    EXPECT_EQ(Stage(TutorialFor::EVENT_SKIP), 1);
    EXPECT_FALSE(Tut().CheckNeedShowTutorial(TutorialFor::EVENT_SKIP)) << "shown once is enough";
    EXPECT_EQ(State(TutorialFor::EVENT_SKIP), 1) << "its hide step already finished it";
}

TEST_F(TutorialLessons, StepsGoToTheAnalyticsOnlyWithConsent) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("rankfall-lesson-steps-" + std::to_string(getpid()))).string();
    for (int consent : {0, 1}) {
        SCOPED_TRACE(consent ? "consent given" : "no consent");
        std::filesystem::remove_all(dir);
        platform.SetDataDir(dir);
        prefs.DeleteAll();
        prefs.SetInt("TumblequillUserAcceptGDPR", consent);
        agreeWhenAsked = false;  // without consent the question stays unanswered
        BootHome();
        Tut().ShowTutorial(kMap);  // what the consent's Agree leads to, or shown some other way
        ASSERT_TRUE(Tut().IsShown(kMap));
        Tap(*View().playBtn.node);
        std::vector<long long> steps;
        std::ifstream in(dir + "/analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["event"] == "tutorial") steps.push_back(e["step"].get<long long>());
        }
        const std::vector<long long> sent = consent ? std::vector<long long>{-1, 1, -2} : std::vector<long long>{};
        EXPECT_EQ(steps, sent);
        EXPECT_EQ(prefs.GetInt("step_tutorial", 1), 2) << "the step counts either way";
        engine.reset();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rf::test
