// The skeletal rig: bones built from data, clips posing them, repeats and "complete".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/skeleton.h"
#include "engine_fixture.h"

namespace {

// Body is listed before Lid because a parent must precede its children. The hop clip carries its
// own repeat count, 3 rounds of 0.5 s, while shine loops without end and fires a cue halfway
// through each one-second round.
const char* kRig = R"({
  "name": "box",
  "bones": [
    {"name": "Body", "y": -10},
    {"name": "Lid", "parent": "Body", "sprite": "icon/chest", "y": 30, "w": 80, "h": 40},
    {"name": "Glow", "sprite": "ui/circle", "alpha": 0, "active": false}
  ],
  "clips": [
    {"name": "hop", "length": 0.5, "repeat": 3, "tracks": [{"path": "Body/Lid", "property": "y", "keys": [[0, 30], [0.5, 50]]}]},
    {"name": "shine", "loop": true, "length": 1, "tracks": [{"path": "Glow", "property": "imageAlpha", "keys": [[0, 0], [1, 1]]}],
     "cues": [{"time": 0.5, "name": "half"}]}
  ]
})";

struct SkeletonTest : EngineTest {
    // Builds the rig under a node named Chest, so bone paths start with Canvas/Chest and not with
    // the rig's own name. The returned reference is to a component of that node and is good only
    // while the node lives.
    eng::SkeletonAnimation& Rig() {
        eng::Node* n = engine.CreateNode("Chest");
        auto& s = n->AddComponent<eng::SkeletonAnimation>();
        s.Build(eng::LoadSkeleton(kRig, "box.json"));
        return s;
    }
};

TEST_F(SkeletonTest, BonesAreNodesInDrawOrderWithTheirPictures) {
    eng::SkeletonAnimation& s = Rig();
    ASSERT_NE(s.Bone("Lid"), nullptr);
    EXPECT_EQ(s.Bone("Lid")->Path(), "Canvas/Chest/Body/Lid");
    EXPECT_EQ(s.Bone("Lid")->GetComponent<eng::Image>()->Sprite(), "icon/chest");
    EXPECT_EQ(s.Bone("Lid")->Position().y, 30);
    EXPECT_EQ(s.Bone("Body")->SiblingIndex(), 0);
    EXPECT_FALSE(s.Bone("Glow")->ActiveSelf());
    EXPECT_EQ(s.Bone("Glow")->GetComponent<eng::Image>()->Alpha(), 0.f);
    EXPECT_EQ(s.Bone("Missing"), nullptr);
}

TEST_F(SkeletonTest, ACompleteComesAfterTheLastRepeatAndAfterEveryRoundOfALoop) {
    eng::SkeletonAnimation& s = Rig();
    std::vector<std::pair<std::string, double>> done;
    s.OnComplete([&](const std::string& clip) { done.emplace_back(clip, engine.Time().time); });
    s.Play("hop");  // three rounds of half a second, stored with the clip
    // The three rounds end at 1.5 s. At 1.2 s the third is still running, and the next advance
    // reaches 1.7 s.
    engine.Advance(1.2);
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(s.IsPlaying());
    engine.Advance(0.5);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, "hop");
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.Bone("Lid")->Position().y, 50) << "the last pose holds";

    done.clear();
    // At double speed the 0.5 s clip takes 0.25 s, and the explicit count of 1 overrides the 3
    // stored with it.
    s.Play("hop", 2, 1);  // once, twice as fast
    engine.Advance(0.3);
    EXPECT_EQ(done.size(), 1u);

    done.clear();
    int halves = 0;
    s.OnEvent("half", [&] { ++halves; });
    s.Bone("Glow")->SetActive(true);
    s.Play("shine");
    // Rounds end at 1, 2 and 3 s and the cue fires at 0.5, 1.5 and 2.5 s. The extra 0.05 s keeps
    // the third end clear of rounding in the summed frame times.
    engine.Advance(3.05);
    EXPECT_EQ(done.size(), 3u) << "one per round";
    EXPECT_EQ(halves, 3);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(SkeletonTest, AListenerDroppedInACompleteIsNotToldAndUnknownClipsAreLogged) {
    eng::SkeletonAnimation& s = Rig();
    int first = 0, second = 0, id2 = 0;
    // The id is captured by reference because it is assigned only after this listener is
    // registered. The removal happens while listeners are being told, and the second must already
    // be skipped in that same round.
    s.OnComplete([&](const std::string&) {
        ++first;
        s.RemoveCompleteListener(id2);
    });
    id2 = s.OnComplete([&](const std::string&) { ++second; });
    s.Play("hop", 1, 1);
    engine.Advance(0.6);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    s.Play("fly");
    EXPECT_TRUE(LogHas("no clip 'fly'"));
}

// Each pair holds a rig and a piece of the expected message. A rig that loads is recorded as a
// failure without stopping the loop, so the remaining rigs are still tried.
TEST(SkeletonData, MalformedRigsNameTheSourceAndTheProblem) {
    const char* bad[][2] = {
        {R"({"bones": []})", "bones must be a non-empty array"},
        {R"({"bones": [{"name": "A", "parent": "B"}]})", "parent 'B' must come before its bone"},
        {R"({"bones": [{"name": "A"}, {"name": "A"}]})", "bone 'A' named twice"},
        {R"({"bones": [{"name": "A/B"}]})", "must be a plain name"},
        {R"({"bones": [{"name": "A", "x": "1"}]})", "bones[0].x must be a number"},
        {R"({"bones": [{"name": "A"}], "clips": [{"name": "c", "repeat": 0, "tracks": []}]})", "repeat must be"},
        {R"({"bones": [)", "rig.json"},
        // Past a double, past a float: once an exception no loader caught, or an infinite bone.
        {R"({"bones": [{"name": "A", "x": 1e999}]})", "bones[0].x: invalid JSON: number out of range"},
        {R"({"bones": [{"name": "A", "w": -1e300}]})", "bones[0].w is out of range"},
        {R"({"bones": [{"name": "A"}], "clips": [{"name": "c", "tracks": [{"path": "A", "property": "y", "keys": [[0, 1e39]]}]}]})",
         "key value is out of range"},
    };
    for (const auto& b : bad) {
        try {
            eng::LoadSkeleton(b[0], "rig.json");
            ADD_FAILURE() << b[0];
        } catch (const eng::AnimClipError& e) {
            EXPECT_NE(std::string(e.what()).find(b[1]), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the start, so this demands
            // that the message begins with the source name.
            EXPECT_EQ(std::string(e.what()).rfind("rig.json", 0), 0u) << e.what();
        }
    }
}

}  // namespace
