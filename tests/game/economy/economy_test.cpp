// The economy's arithmetic and the chest screen: rolling counters, texts, keys, a chest
// visit from first key to automatic close, and gold that is kept.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "content/economy_config.h"
#include "economy_fixture.h"
#include "game/core/pref_keys.h"
#include "game/economy/money_update.h"
#include "game/economy/smooth_int64_changer.h"
#include "game/economy/string_parser.h"

namespace rf::test {
namespace {

// ---------------------------------------------------------------- the rolling number

TEST(SmoothInt64Changer, MinimumStepIsATwoThousandthOfTheDistanceRoundedHalfToEven) {
    // The step is the distance divided by 2000, rounded with halves going to the even number, then
    // held between 1 and the largest int32. So 3000 gives 1.5 and 2, 5000 gives 2.5 and also 2,
    // 7000 gives 3.5 and 4. For 500 to -500 the quotient 0.5 rounds to 0 and is lifted to 1, and
    // the result stays positive although the value falls.
    struct Case {
        int64_t from, to, step;
    } cases[] = {{0, 3000, 2}, {0, 5000, 2}, {0, 100, 1}, {0, 1, 1},         {0, 7000, 4},
                 {500, -500, 1}, {0, 9000, 4}, {0, 11000, 6}, {0, std::numeric_limits<int64_t>::max(), 2147483647}};
    for (const Case& c : cases) {
        SmoothInt64Changer s;
        s.Init(c.from);
        s.SetNewValue(c.to);
        EXPECT_EQ(s.AddValue(), c.step) << c.from << " -> " << c.to;
    }
}

// UpdateValue returns true for a step that moved the value and false once there is nothing left to
// do, so it can drive the loop directly. The pairs cover a long rise, a long fall, a distance too
// small for a percentage step, and a start below zero.
TEST(SmoothInt64Changer, ALargeJumpArrivesInBoundedStepsWithoutSwinging) {
    for (auto [from, to] : {std::pair<int64_t, int64_t>{0, 1000000}, {1000000, 0}, {5, 7}, {-20, 20000}}) {
        SmoothInt64Changer s;
        s.Init(from);
        EXPECT_FALSE(s.UpdateValue(5)) << "nothing to do yet";
        s.SetNewValue(to);
        int steps = 0;
        int64_t last = from;
        while (s.UpdateValue(5)) {
            ++steps;
            const int64_t now = s.CurValue();
            // Always towards the target and never beyond it.
            if (to > from) {
                EXPECT_GT(now, last);
                EXPECT_LE(now, to);
            } else {
                EXPECT_LT(now, last);
                EXPECT_GE(now, to);
            }
            last = now;
            // A fatal check, because a counter swinging around its target would otherwise keep
            // this loop running for ever.
            ASSERT_LT(steps, 500) << "never arrives";
        }
        EXPECT_EQ(s.CurValue(), to);
        EXPECT_FALSE(s.UpdateValue(5));
    }
    // 10 % of what is left per 0.02 s step: a million is in after well under four seconds.
    SmoothInt64Changer s;
    // The loop below has no step limit of its own. It relies on the same jump, 0 to 1000000,
    // having arrived in the bounded loop above, whose ASSERT leaves the whole test on failure.
    s.Init(0);
    s.SetNewValue(1000000);
    int steps = 0;
    while (s.UpdateValue(5)) ++steps;
    // 180 steps of 0.02 s are 3.6 s, which is the upper bound on how long the roll may last.
    EXPECT_LT(steps, 180);
    EXPECT_GT(steps, 40) << "it rolls rather than jumps";
}

// ---------------------------------------------------------------- texts

TEST(StringParser, MoneyAndTimeTexts) {
    // Digits are grouped in threes from the right with a space, and a minus sign stays directly
    // before the first group without counting as a digit.
    struct Money {
        int64_t v;
        const char* text;
    } money[] = {{0, "0"}, {7, "7"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"},
                 {12345678901LL, "12 345 678 901"}, {-1500, "-1 500"}};
    for (const Money& m : money) EXPECT_EQ(StringParser::GetMoneyStringFormat(m.v), m.text);

    // Fractions are cut, not rounded: 59.5 shows 59 seconds. Whole days are dropped, so 90000 s,
    // which is 25 hours, shows 1 hour. The unit text leaves the hours out when they are zero,
    // while the clock text keeps them. With milli set the clock's three fields become minutes,
    // seconds and the fraction. A negative time reads as zero.
    struct Time {
        double t;
        bool milli;
        const char* units;
        const char* clock;
    } times[] = {
        {59.5, false, "00m 59s", "00:00:59"},       {3600, false, "1h 00m 00s", "01:00:00"},
        {90000, false, "1h 00m 00s", "01:00:00"},    {3725, false, "1h 02m 05s", "01:02:05"},
        {61.25, true, "01m 01s 25ms", "01:01:25"},   {0, false, "00m 00s", "00:00:00"},
        {-5, false, "00m 00s", "00:00:00"},
    };
    for (const Time& t : times) {
        EXPECT_EQ(StringParser::GetTimeString(t.t, t.milli), t.units) << t.t;
        EXPECT_EQ(StringParser::GetTimeStringNoUnit(t.t, t.milli), t.clock) << t.t;
    }
    // Starting from -1, a value no valid time gives, shows that GetTime writes all three outputs:
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    int h = -1, m = -1, sec = -1;
    StringParser::GetTime(3725, h, m, sec);
    EXPECT_EQ(std::tie(h, m, sec), std::make_tuple(1, 2, 5));

    // The first argument acts as a limit on characters: four hold "12.5", three hold only "12",
    // with no decimal point left hanging. Leaving it out gives the same text as three.
    EXPECT_EQ(StringParser::GetPercentString(3, 12.5f), "12");
    EXPECT_EQ(StringParser::GetPercentString(12.5f), "12");
    EXPECT_EQ(StringParser::GetPercentString(4, 12.5f), "12.5");
    EXPECT_EQ(StringParser::GetPercentString(3, 5.0f), "5");
}

TEST(StringParser, SecondsFromATextAndWhatItRefuses) {
    // One log is shared by the calls below, so the emptiness check after the three good texts
    // covers all of them, and the single entry after "45" belongs to that call alone.
    std::vector<std::string> logged;
    auto log = [&](const std::string& line) { logged.push_back(line); };
    EXPECT_EQ(StringParser::GetSeconds("1h:30m", log), 5400);
    EXPECT_EQ(StringParser::GetSeconds("45m", log), 2700);
    EXPECT_EQ(StringParser::GetSeconds("1h:30m:20m", log), 5400) << "a third part is ignored";
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(StringParser::GetSeconds("45", log), -1);
    ASSERT_EQ(logged.size(), 1u);
    // The message is Russian for "Invalid time format", followed by the refused text unchanged.
    EXPECT_EQ(logged[0], "Неверный формат времени: 45");
    // These fail in different ways: a unit without a number, a number that is not one, an empty
    // second part, and an hour count too large for an int. Each ends in -1 and not in an
    // exception.
    for (const char* bad : {"", "h", "xm", "1h:", "99999999999h"}) EXPECT_EQ(StringParser::GetSeconds(bad, log), -1) << bad;
    // GetTime on a text takes no log callback and reports an unknown unit by throwing, so its
    // callers need a catch where callers of GetSeconds compare with -1.
    EXPECT_THROW(StringParser::GetTime(std::string("3s")), std::invalid_argument);
}

// ---------------------------------------------------------------- the designer's numbers

TEST(EconomyConfig, ShippedFileReadsCleanAndBadFieldsAreNamed) {
    const EconomyLoad shipped = LoadEconomyConfig(RF_ASSETS_DIR);
    EXPECT_TRUE(shipped.Ok()) << (shipped.errors.empty() ? "" : shipped.errors[0]);
    EXPECT_EQ(shipped.config.cardFacePrices.size(), size_t(kCardFaceCount));

    // Four different faults in one text: a value over its cap, a list of the wrong length, a wrong
    // type and an unknown name. Getting four errors shows that parsing carries on after each
    // fault.
    const EconomyLoad bad = ParseEconomyConfig(
        R"({"keyNeedCount": 5, "cardBackPrices": [1, 2], "minReward": "x", "colour": 1})", "economy.json");
    ASSERT_EQ(bad.errors.size(), 4u);
    EXPECT_EQ(bad.config.keyNeedCount, 3) << "a need the cap can never meet is capped";
    // Looks for a part of any message, so the checks below do not depend on the order in which the
    // errors are reported.
    auto said = [&](const char* part) {
        return std::any_of(bad.errors.begin(), bad.errors.end(),
                           [&](const std::string& e) { return e.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(said("economy.json: keyNeedCount: 5 is above the key cap 3"));
    EXPECT_TRUE(said("economy.json: cardBackPrices: must list 16 prices"));
    EXPECT_TRUE(said("economy.json: minReward: must be a whole number"));
    EXPECT_TRUE(said("economy.json: colour: unknown field"));
    EXPECT_EQ(bad.config.cardBackPrices, DefaultEconomyConfig().cardBackPrices) << "a bad list keeps the shipped one";
    // Text that is not JSON at all also comes back as a failed load, without an exception reaching
    // the caller.
    EXPECT_FALSE(ParseEconomyConfig("{", "economy.json").Ok());
}

// ---------------------------------------------------------------- keys

TEST_F(EconomyGame, KeysAreCappedAtThreeFlooredAtZeroAndEveryChangeIsWrittenAndTold) {
    Boot();
    ChestGameManager& e = Economy();
    int told = 0;
    eng::Node* listener = engine->CreateNode("KeyListener");
    e.AddNewKeyListener([&] { ++told; }, listener);
    // Each entry holds the balance expected after it, carried over from the one before: 2, then 2
    // + 5 capped to 3, then 3 again, then down to 0, where a further removal changes nothing.
    struct Step {
        std::function<void()> act;
        int keys;
    } steps[] = {
        {[&] { e.AddKey(2); }, 2}, {[&] { e.AddKey(5); }, 3}, {[&] { e.AddKey(1); }, 3},
        {[&] { e.RemoveKey(); }, 2}, {[&] { e.RemoveKey(); }, 1}, {[&] { e.RemoveKey(); }, 0},
        {[&] { e.RemoveKey(); }, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(e.GetCurrentKey(), steps[i].keys) << "step " << i;
        EXPECT_EQ(StoredInt("ChestGameKeyCount"), steps[i].keys) << "step " << i;
        EXPECT_EQ(told, int(i) + 1) << "told even when nothing changed";
    }
    EXPECT_FALSE(e.IsCanOpenChest());
    engine->Destroy(listener);
    Advance(0.1);
    e.AddKey(1);
    EXPECT_EQ(told, int(std::size(steps))) << "a listener goes with its owner";
}

TEST_F(EconomyGame, StoredBalancesOutsideTheirRangeReadAsTheNearestOne) {
    // Both values must be stored before Boot, which builds the manager that reads them. 9 keys
    // become 3 and -40 gold becomes 0.
    prefs.SetInt("ChestGameKeyCount", 9);
    prefs.SetInt("ChestMoneyCount", -40);
    Boot();
    EXPECT_EQ(Economy().GetCurrentKey(), 3);
    EXPECT_EQ(Economy().ChestMoney, 0);
}

// ---------------------------------------------------------------- a chest visit

TEST_F(EconomyGame, TheChestScreenNeedsItsKeysAndAChestWithoutAKeyOnlyShowsTheHint) {
    Boot();
    ChestGameManager& e = Economy();
    e.AddKey(2);
    // Starts as true so that the false below can only come from the call writing its output.
    bool shown = true;
    EXPECT_FALSE(e.CheckShowChestMiniGame(shown));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(e.ScreenOpen());
    e.AddKey(1);
    EXPECT_TRUE(e.CheckShowChestMiniGame(shown));
    EXPECT_TRUE(e.ScreenOpen());
    EXPECT_EQ(Ctx().navigator.OpenModals().back(), "ChestGame") << "back closes it first";
    Advance(1);
    ASSERT_EQ(Chests().chestButtons.size(), size_t(e.config.chestCount));

    // Keys gone (spent elsewhere): a touch only fades the hint in and out.
    e.RemoveKey();
    e.RemoveKey();
    e.RemoveKey();
    const int gold = e.ChestMoney;
    TapChest(0);
    eng::CanvasGroup& hint = *Chest(0).needAKeyGroup;
    EXPECT_TRUE(Chest(0).needAKeyText->ActiveSelf());
    // The hint takes one second to fade in, so half way its alpha is near 0.5. The wide limits
    // leave room for the two frames the tap itself ran.
    Advance(0.5);
    EXPECT_GT(hint.Alpha(), 0.3f);
    EXPECT_LT(hint.Alpha(), 0.7f);
    Advance(0.5);
    EXPECT_NEAR(hint.Alpha(), 1.f, 0.05f);
    Advance(1.05);
    EXPECT_FALSE(Chest(0).needAKeyText->ActiveSelf()) << "in for a second, out for a second";
    EXPECT_FALSE(Chest(0).isOpened);
    // Long enough for coins to land if the touch had paid out after all, which gives the unchanged
    // gold below its meaning.
    Advance(3);
    EXPECT_EQ(e.ChestMoney, gold);
    EXPECT_EQ(e.GetCurrentKey(), 0);
}

// The chests breathe and the close label pulses a few times, then the screen rests: one left
// open asks for no frames, and the chests stand in their first pose.
TEST_F(EconomyGame, AChestScreenLeftOpenGoesStill) {
    for (const char* lesson : {"MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP", "EVENT_NO_ACTION"})
        prefs.SetInt(std::string("tutorial_") + lesson, 1);  // no lesson hand moving on the table
    Boot();
    OpenChestScreen();
    Advance(2);
    EXPECT_TRUE(engine->NeedsFrames()) << "the chests breathe";
    TapChest(0);
    TapChest(1);
    TapChest(2);
    // Outlasts the limited number of breaths and pulses. Any animation still repeating after this
    // would keep NeedsFrames true.
    Advance(30);
    ChestGameView& v = *Chests().view;
    ASSERT_TRUE(v.closeButton.node->ActiveSelf());
    EXPECT_FLOAT_EQ(v.closeText->Alpha(), 1.f) << "the label rests lit";
    EXPECT_FALSE(engine->NeedsFrames());
    EXPECT_FALSE(Chest(4).skeleton->IsPlaying());
    eng::Node* body = Chest(4).skeleton->Bone("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->Scale().y, 1.f) << "an unopened chest rests in its first pose";
    // The next visit breathes again.
    Chests().CloseScreen();
    Advance(2);
    OpenChestScreen();
    EXPECT_TRUE(Chest(4).skeleton->IsPlaying());
}

TEST_F(EconomyGame, AVisitSpendsAKeyAChestThenOffersTheVideoKeysAndClosesByItselfAfterThem) {
    Boot();
    ChestGameManager& e = Economy();
    OpenChestScreen();
    ChestGameView& v = *Chests().view;
    // The gold is compared as a difference from here, and the rewards are read back from the
    // chests because they are drawn at random.
    const int startGold = e.ChestMoney;

    TapChest(0);
    EXPECT_TRUE(Chest(0).isOpened);
    EXPECT_EQ(e.GetCurrentKey(), 2);
    TapChest(0);
    EXPECT_EQ(e.GetCurrentKey(), 2) << "an opened chest takes no second key";
    TapChest(1);
    TapChest(2);
    EXPECT_EQ(e.GetCurrentKey(), 0);
    // The keys are spent: the video button grows in, the key icons go, the close button
    // follows two seconds later with its breathing label.
    Advance(0.55);
    EXPECT_TRUE(v.rewardAdsButton.node->ActiveSelf());
    EXPECT_FLOAT_EQ(v.rewardAdsButton.node->Scale().x, 1.f);
    EXPECT_FALSE(v.keyList[0]->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(v.closeButton.node->ActiveSelf());
    // 0.55 + 1.5 = 2.05 s since the last chest, just past the close button's two seconds.
    Advance(1.5);
    EXPECT_TRUE(v.closeButton.node->ActiveSelf());
    Advance(0.5);
    EXPECT_LT(v.closeText->Alpha(), 0.9f) << "the label breathes";
    Advance(4);
    EXPECT_TRUE(e.ScreenOpen()) << "no automatic close before the video keys";
    int credited = 0;
    for (int i = 0; i < 3; ++i) credited += Chest(i).chestReward;
    EXPECT_EQ(e.ChestMoney, startGold + credited);
    EXPECT_GT(credited, 0);

    // Three keys for a video, once a visit.
    v.rewardAdsButton.button->Click();
    EXPECT_EQ(ads.rewarded, 1);
    EXPECT_EQ(e.GetCurrentKey(), 3);
    EXPECT_TRUE(e.IsGetKeyAds);
    EXPECT_FALSE(v.rewardAdsButton.node->ActiveSelf());
    EXPECT_FALSE(v.closeButton.node->ActiveSelf());
    for (int i = 3; i < 6; ++i) TapChest(i);
    EXPECT_EQ(e.GetCurrentKey(), 0);
    // The waits from here add up to 0.6 + 2.0 + 1.6 = 4.2 s after the last chest. The screen must
    // still be open at 2.6 s and closed at 4.2 s, so a change to the coins' flight time or to the
    // 1.5 s delay can break these checks.
    Advance(0.6);
    EXPECT_FALSE(v.rewardAdsButton.node->ActiveSelf()) << "not offered twice";
    Advance(2.0);
    EXPECT_TRUE(e.ScreenOpen()) << "the last coins have just landed";
    Advance(1.6);
    EXPECT_FALSE(e.ScreenOpen()) << "closed 1.5 s after the last coins";
    credited = 0;
    for (int i = 0; i < 6; ++i) credited += Chest(i).chestReward;
    EXPECT_EQ(e.ChestMoney, startGold + credited);
    EXPECT_EQ(StoredInt("ChestMoneyCount"), e.ChestMoney);

    // A new visit closes every chest again.
    OpenChestScreen();
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Chest(i).isOpened);
    EXPECT_FALSE(e.IsGetKeyAds);
}

TEST_F(EconomyGame, AVideoThatNeverPaysLeavesTheKeysAndTheCloseButton) {
    // ClosedEarly answers without a reward during the click. Never holds its answer back until the
    // test calls heldUncompleted, so the state in between can be checked.
    for (auto video : {FakeAds::Video::ClosedEarly, FakeAds::Video::Never}) {
        ads.video = video;
        Boot();
        ChestGameManager& e = Economy();
        OpenChestScreen();
        for (int i = 0; i < 3; ++i) TapChest(i);
        Advance(2.6);
        ChestGameView& v = *Chests().view;
        v.rewardAdsButton.button->Click();
        if (video == FakeAds::Video::Never) {
            EXPECT_FALSE(e.IsGetKeyAds) << "still waiting for the video";
            ads.heldUncompleted();
        }
        // The flag means that this visit's offer is used up, not that keys were paid: it is set
        // here while the key count stays 0.
        EXPECT_TRUE(e.IsGetKeyAds);
        EXPECT_EQ(e.GetCurrentKey(), 0);
        Advance(0.1);
        EXPECT_FALSE(v.rewardAdsButton.button->IsInteractable()) << "once a visit";
        EXPECT_TRUE(v.closeButton.node->ActiveSelf());
        v.closeButton.button->Click();
        EXPECT_FALSE(e.ScreenOpen());
        // The prefs outlive the engine, so the next round boots on what this one stored. That
        // works because the keys ended at 0 and OpenChestScreen adds its own three.
        engine.reset();
    }
}

TEST_F(EconomyGame, TestShowOpensAtAnyTimeAndAVisitOpenedThereStillClosesByItself) {
    Boot();
    ChestGameManager& e = Economy();
    // Both flags are set by hand to values a finished visit could leave behind. TestShow has to
    // clear them and fill the keys to three without an AddKey.
    e.IsGetKeyAds = true;
    e.isCloseScreen = true;  // left over from an earlier visit
    e.TestShow();
    EXPECT_TRUE(e.ScreenOpen());
    EXPECT_EQ(e.GetCurrentKey(), 3);
    EXPECT_FALSE(e.IsGetKeyAds);
    EXPECT_FALSE(e.isCloseScreen);
    Advance(1);
    for (int i = 0; i < 3; ++i) TapChest(i);
    Advance(3);
    Chests().view->rewardAdsButton.button->Click();
    for (int i = 3; i < 6; ++i) TapChest(i);
    Advance(5);
    EXPECT_FALSE(e.ScreenOpen());
}

// ---------------------------------------------------------------- gold

TEST_F(EconomyGame, TwoQuickChestsCreditTheirOwnRewardsAndTheGoldSurvivesARestart) {
    // A seed whose two draws differ, so crediting one reward twice would show.
    for (uint64_t seed = 1; seed < 40; ++seed) {
        // The store survives each engine.reset, so gold from a rejected seed would otherwise count
        // in the next try. Leftover keys do no harm, since AddKey(3) stops at the cap.
        prefs.SetInt("ChestMoneyCount", 0);
        Boot(2, seed);
        OpenChestScreen();
        TapChest(0);
        TapChest(1);  // before the first chest's coins land
        if (Chest(0).chestReward != Chest(1).chestReward) break;
        engine.reset();
    }
    // The loop breaks with the engine alive only when the two rewards differ. If no seed fits, the
    // last reset leaves it null and the test ends here.
    ASSERT_TRUE(engine);
    const int a = Chest(0).chestReward, b = Chest(1).chestReward;
    ASSERT_NE(a, b);
    EXPECT_EQ(Economy().ChestMoney, 0) << "credited when the coins land, not before";
    // Steps single frames for up to four seconds and stops on the frame that credits the second
    // reward. A longer Advance would let the counter finish rolling and the check below would
    // fail.
    for (int f = 0; f < 60 * 4 && Economy().ChestMoney != a + b; ++f) engine->Frame(1.0 / 60);
    EXPECT_EQ(Economy().ChestMoney, a + b);
    // The counter rolls up to it rather than jumping.
    EXPECT_LT(Chests().counter->Shown(), a + b);
    Advance(3);
    EXPECT_EQ(Chests().counter->Shown(), a + b);
    EXPECT_EQ(Chests().view->goldValue->Value(), std::to_string(a + b));

    engine.reset();
    Boot();
    EXPECT_EQ(Economy().ChestMoney, a + b) << "kept across a restart";
}

TEST_F(EconomyGame, CoinsCutShortCreditAtOnceWhetherTheScreenClosesOrTheirParentGoes) {
    Boot();
    ChestGameManager& e = Economy();
    OpenChestScreen();
    TapChest(0);
    Advance(0.3);
    EXPECT_GT(Ctx().coins->CoinsInFlight(), 0);
    const int reward = Chest(0).chestReward;
    Chests().CloseScreen();
    EXPECT_EQ(e.ChestMoney, reward) << "the screen closed under the coins";
    // Long enough for any coin still flying to land, so a second credit would show.
    Advance(3);
    EXPECT_EQ(e.ChestMoney, reward) << "and never twice";
    EXPECT_EQ(Ctx().coins->CoinsInFlight(), 0);

    // A burst whose parent is destroyed.
    eng::Node* parent = engine->CreateNode("Somewhere");
    eng::Node* from = parent->CreateChild("From");
    int credits = 0;
    Ctx().coins->OnRewardTween([&] { ++credits; }, from, nullptr, parent, 3, false);
    Advance(0.1);
    engine->Destroy(parent);
    Advance(0.1);
    // One credit for a burst of three coins: the callback belongs to the burst, not to each coin,
    // and losing the parent still triggers it.
    EXPECT_EQ(credits, 1);
    Advance(3);
    EXPECT_EQ(credits, 1);
    // No coins, no credit.
    Ctx().coins->OnRewardTween([&] { ++credits; }, nullptr, nullptr, &engine->Root(), 0, false);
    Advance(3);
    EXPECT_EQ(credits, 1);
}

// Being a component, it is destroyed together with its node, which lets the test end a listener's
// life by destroying the owner.
struct CountingListener final : eng::Component, IMoneyListener {
    // Points at a counter in the test, which can still be read after this component is gone.
    int* heard;
    explicit CountingListener(int* h) : heard(h) {}
    void OnMoneyChange(int64_t, int64_t) override { ++*heard; }
};

// The count of calls runs through the whole test: one for the 150 added, none for the two refused
// removals, one for the 150 removed, then one for each of the three extreme additions, even the
// 1000 that changes nothing. That makes five, and the last AddGold must not raise it.
TEST_F(EconomyGame, GoldSaturatesSpendingNeedsTheBalanceAndListenersGoWithTheirOwners) {
    Boot();
    ChestGameManager& e = Economy();
    int heard = 0;
    eng::Node* n = engine->CreateNode("Counter");
    auto& l = n->AddComponent<CountingListener>(&heard);
    e.AddMoneyListener(&l, &l);
    e.AddMoneyListener(&l, &l);  // held once
    e.AddGold(150);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(StoredInt("ChestMoneyCount"), 150);
    EXPECT_FALSE(e.RemoveGold(151));
    // A negative price is refused as well; subtracting it would add gold.
    EXPECT_FALSE(e.RemoveGold(-5));
    EXPECT_EQ(e.ChestMoney, 150);
    EXPECT_TRUE(e.RemoveGold(150));
    EXPECT_EQ(e.ChestMoney, 0);
    EXPECT_EQ(heard, 2);
    e.AddGold(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(e.ChestMoney, std::numeric_limits<int32_t>::max());
    e.AddGold(1000);
    EXPECT_EQ(e.ChestMoney, std::numeric_limits<int32_t>::max()) << "saturates, never wraps";
    e.AddGold(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(e.ChestMoney, 0);
    // Its owner gone, the listener is never called again (the sanitizer would see it).
    engine->Destroy(n);
    Advance(0.1);
    e.AddGold(10);
    EXPECT_EQ(heard, 5);
}

TEST_F(EconomyGame, RewardsStayBelowTheCapOfTheVisit) {
    Boot();
    ChestGameManager& e = Economy();
    const int unit = e.defaultAddedGold;
    // The cap itself is excluded: with 3 units the draws are 1 or 2, with 4 units they are 1 to 3.
    // 200 draws are enough to meet both ends of such small ranges.
    for (int best : {3, 4}) {
        e.MoneyBestReward = unit * best;
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            int r = 0;
            e.GenerateReward(r);
            EXPECT_EQ(e.RewardValue, r);
            seen.insert(r / unit);
            EXPECT_EQ(r % unit, 0);
        }
        EXPECT_EQ(*seen.begin(), 1);
        EXPECT_EQ(*seen.rbegin(), best - 1) << "never reaches the cap";
    }
    // Zero means no cap, not a cap of nothing.
    e.MoneyBestReward = 0;
    std::set<int> seen;
    // GenerateReward both returns the reward and writes it to its argument. 400 draws make it
    // practically certain that each of the nine sizes turns up.
    for (int i = 0, r = 0; i < 400; ++i) seen.insert(e.GenerateReward(r) / unit);
    EXPECT_EQ(seen.size(), 9u) << "1 to 9 units without a cap";
}

}  // namespace
}  // namespace rf::test
