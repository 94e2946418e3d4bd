// A headless engine for tests: fixed screen, in-memory prefs, headless audio.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"

// "C" + std::to_string(i) trips a false g++ 12 -O3 warning; this says the same.
inline std::string Numbered(const char* base, int i) {
    std::string s = base;
    s += std::to_string(i);
    return s;
}

// Records what happens, in order, for lifecycle and timing checks.
using Trace = std::vector<std::string>;

struct EngineTest : ::testing::Test {
    Trace log;  // outlives the engine: behaviours may still report while it tears down
    eng::Platform platform;
    eng::PrefsStore prefs{":memory:"};
    eng::Audio audio{eng::MakeHeadlessAudioBackend()};
    eng::Engine engine{platform, prefs, audio};

    // A node under the root with an Image of the given size.
    eng::Node* Box(const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::Node* parent = nullptr) {
        eng::Node* n = engine.CreateNode(name, parent);
        n->SetPosition(pos);
        n->SetSize(size);
        n->AddComponent<eng::Image>();
        return n;
    }
    bool LogHas(const std::string& part) {
        for (const auto& line : platform.TakeLog())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};
