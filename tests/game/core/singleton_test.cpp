// Singleton<T>: found, named, built or made; loud when there are two.
#include "game/core/singleton.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/prefs.h"

namespace rf::test {
namespace {

// Checks how a singleton is found or made in an engine: a live component is preferred, then a node
// with the type's name gets one, then a registered prefab is built, and last an empty node is
// made. Two live instances are an error, logged and thrown. The instance is cached between calls,
// and destruction has to clear that cache, so tests run a frame after destroying a node before
// they ask again. Two small types serve for this, one with a prefab path and one without.
struct Service final : Singleton<Service> {
    static constexpr std::string_view kTypeName = "Service";
    int value = 0;
};

struct Built final : Singleton<Built> {
    static constexpr std::string_view kTypeName = "Built";
    static constexpr std::string_view kPrefab = "Services/Built";
};

struct SingletonTest : ::testing::Test {
    eng::Platform platform;
    eng::PrefsStore prefs{":memory:"};
    eng::Audio audio{eng::MakeHeadlessAudioBackend()};
    // Declared last because it is built from the three members above, and so destroyed before
    // them.
    eng::Engine engine{platform, prefs, audio};
};

TEST_F(SingletonTest, TwoLiveInstancesFailWithTheirCountAndType) {
    engine.CreateNode("A")->AddComponent<Service>();
    engine.CreateNode("B")->AddComponent<Service>();
    try {
        // The lookup runs through the type's own count, so the error can name both the number and
        // the type; the same text must also be the last line logged.
        Service::Instance(engine);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Singleton: there are 2 of Service");
    }
    const auto log = platform.TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Singleton: there are 2 of Service");
}

TEST_F(SingletonTest, FindsTheLiveOneThenANamedNodeElseMakesOne) {
    // A node named like the type (or its clone) gets the component.
    eng::Node* clone = engine.CreateNode("Service(Clone)");
    Service* s = Service::Instance(engine);
    EXPECT_EQ(&s->GetNode(), clone);
    EXPECT_EQ(Service::Instance(engine), s) << "cached";
    engine.Destroy(clone);
    // Destroyed nodes leave with the frame; a step of 0 seconds is enough.
    engine.Frame(0);

    Service* made = Service::Instance(engine);  // nothing left: an empty node named like it
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made->GetNode().Name(), "Service");
    EXPECT_EQ(made->GetNode().Parent(), &engine.Root());
}

TEST_F(SingletonTest, APrefabBuildsItAndAMissingOneIsLoggedAndMadeEmpty) {
    // The type names a prefab that isn't registered yet: the path is logged and an instance is
    // made all the same, so callers get no null.
    Built* plain = Built::Instance(engine);
    ASSERT_NE(plain, nullptr);
    bool logged = false;
    for (const auto& line : platform.TakeLog()) logged |= line.find("Services/Built") != std::string::npos;
    EXPECT_TRUE(logged);
    // Without this the lookup would return the plain instance, and the prefab registered below
    // would not be built.
    engine.Destroy(&plain->GetNode());
    engine.Frame(0);

    engine.Prefabs().Register("Services/Built", [](eng::Engine&, eng::Node* parent) {
        eng::Node* n = parent->CreateChild("BuiltFromPrefab");
        n->CreateChild("Panel");
        // The node returned here is the one that gets the component; it keeps its own name and
        // children.
        return n;
    });
    Built* built = Built::Instance(engine);
    EXPECT_EQ(built->GetNode().Name(), "BuiltFromPrefab");
    EXPECT_NE(built->GetNode().Find("Panel"), nullptr);
}

TEST_F(SingletonTest, ActivationIsAnnouncedAndParentsAreFoundOrMade) {
    std::vector<std::string> heard;
    Service::OnActiveChangedTyped(engine).push_back(
        [&](bool on, std::string_view type) { heard.push_back(std::string(type) + (on ? " on" : " off")); });
    eng::Node* holder = engine.CreateNode("Holder");
    Service* s = Service::Activate(engine, holder);
    EXPECT_EQ(s->GetNode().Parent(), holder);
    s->GetNode().SetActive(false);
    // Activating an instance that exists but is switched off turns it on again, which is the third
    // announcement.
    Service::Activate(engine);
    EXPECT_EQ(heard, (std::vector<std::string>{"Service on", "Service off", "Service on"}));

    // No node has this name yet, so one is made and the instance moves under it.
    s->SetParent("Popups");
    ASSERT_NE(engine.FindByName("Popups"), nullptr);
    EXPECT_EQ(s->GetNode().Parent(), engine.FindByName("Popups"));
    s->CloseWindowAndDestroy();
    engine.Frame(0);
    EXPECT_NE(Service::Instance(engine), s) << "the cache forgets a destroyed instance";
    // The listener holds a reference to a local list, and the engine outlives this function, so it
    // must be removed before the list goes.
    Service::OnActiveChangedTyped(engine).clear();
}

}  // namespace
}  // namespace rf::test
