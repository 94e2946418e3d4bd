// The whole game started as a player starts it, with a data folder of its own (the
// analytics file lives there) and handles on the services: consent, rate-us, the panel.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/map/home_fixture.h"
#include "game/services/gdpr_popup.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/pop_up_rate_controller.h"
#include "game/services/rate_game_controller.h"

namespace rf::test {

struct ServicesGame : HomeGame {
    std::filesystem::path dataDir;

    ServicesGame() {
        consentGiven = false;  // a new player: the question and then the map lesson
        mapLessonDone = false;
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("rf-services-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        platform.SetDataDir(dataDir.string());
    }
    void TearDown() override {
        HomeGame::TearDown();
        std::filesystem::remove_all(dataDir);
    }

    // The same player starting the game again: the store is kept, the scene is new.
    void Restart() {
        engine.reset();
        Boot();
    }

    KelpUnifiedControl& Services() { return *Ctx().services; }
    GDPRPopup* Consent() {
        eng::Node* n = engine->FindByName("GDPRPopup");
        GDPRPopup* p = n && !n->IsDestroyed() ? n->GetComponent<GDPRPopup>() : nullptr;
        return p && p->IsShown() ? p : nullptr;
    }
    // The consent popup's Agree, while the popup lives (it may be hiding).
    eng::Node& Agree() {
        eng::Node* n = engine->Find("Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn");
        EXPECT_NE(n, nullptr);
        return *n;
    }
    PopUpRateController& RateUs() { return *Services().RateUs(); }
    RateGameController& RatePanel() { return *Services().RatePanel(); }
    eng::Node& Node(const std::string& name) {
        eng::Node* n = engine->FindByName(name);
        EXPECT_NE(n, nullptr) << name;
        return *n;
    }

    // Every line of the analytics file, parsed; none when it was never written.
    std::vector<nlohmann::json> AnalyticsLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    bool AnalyticsFileExists() const { return std::filesystem::exists(dataDir / "analytics.jsonl"); }
    static std::vector<std::string> Events(const std::vector<nlohmann::json>& lines) {
        std::vector<std::string> events;
        for (const auto& l : lines) events.push_back(l.value("event", ""));
        return events;
    }
};

}  // namespace rf::test
