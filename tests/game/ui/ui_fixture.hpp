// A headless engine with the game's components, a fresh preferences file in
// a private data folder and an empty UI registry and mask stack; Boot() runs
// the game scene's start object, so the real layer and panel templates are
// built exactly as the game builds them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_components.hpp"
#include "app/start_scene.hpp"
#include "common/test_folder.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"
#include "economy/game_manager.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/resources/resources.hpp"
#include "ui/ui_manager.hpp"

namespace uitest {

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-ui").string();
        common::Paths::SetDataDir(m_dir);
        common::Paths::SetAssetRoots({VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
        engine::Preferences::Reopen(m_dir + "/preferences.json");
        app::RegisterGameComponents();
        app::StartScene::ResetHooks();
        ui::UIManager::ResetForTests();
        // Tests that never boot the scene still need a game manager to mask.
        m_gameManager.InitInstance();
        m_sink = common::Log::AddSink([this](common::LogLevel level, std::string_view text) {
            m_log.push_back({level, std::string(text)});
        });
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
    }
    void TearDown() override {
        m_engine.reset();
        common::Log::RemoveSink(m_sink);
        ui::UIManager::ResetForTests();
        app::StartScene::ResetHooks();
        common::Paths::SetAssetRoots({VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
        std::filesystem::remove_all(m_dir);
    }

    engine::Engine& E() { return *m_engine; }
    // Loads the game scene (its start object builds the UI) before the first frame.
    ui::UIManager& Boot() {
        EXPECT_TRUE(E().LoadScene("BubbleGame"));
        EXPECT_NE(ui::UIManager::Instance(), nullptr);
        return *ui::UIManager::Instance();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) m_engine->Step(1.0f / 60);
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }

    bool Logged(const std::string& part, common::LogLevel level) const {
        for (const auto& [l, text] : m_log)
            if (l == level && text.find(part) != std::string::npos) return true;
        return false;
    }
    int CountLogged(const std::string& part) const {
        int n = 0;
        for (const auto& entry : m_log)
            if (entry.second.find(part) != std::string::npos) ++n;
        return n;
    }
    bool MaskControl() const { return economy::GameManager::Instance->MaskControl; }

    economy::GameManager m_gameManager;
    std::unique_ptr<engine::Engine> m_engine;
    std::vector<std::pair<common::LogLevel, std::string>> m_log;
    std::string m_dir;
    int m_sink = 0;
};

}  // namespace uitest
