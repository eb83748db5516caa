// A headless engine over a private data folder, a captured log and a native
// library that records every call and answers from a table, so the bridge
// can be driven from both sides.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/test_folder.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/services/main_thread_queue.hpp"
#include "platform/native_bridge.hpp"
#include "platform/qz_utils.hpp"

namespace platformtest {

struct NativeCall {
    std::string bridgeClass;
    std::string method;
    platform::NativeArgs args;
};

class RecordingLibrary : public platform::NativeLibrary {
public:
    std::string CallStatic(const std::string& bridgeClass, const std::string& method,
                           const platform::NativeArgs& args) override {
        calls.push_back({bridgeClass, method, args});
        // The call is recorded before this point, so void calls show up in the list too. They
        // return an empty text, as does a code the table lacks. The check for empty arguments
        // guards args[0], which has to hold an int.
        if (method != platform::QzUtils::kMethodRetstr || args.empty()) return "";
        const auto it = answers.find(std::get<int>(args[0]));
        return it == answers.end() ? "" : it->second;
    }
    std::vector<NativeCall> calls;
    std::map<int, std::string> answers;  // by action code
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is set before the preferences are opened and the engine is built, so
        // that what they store stays inside this test's own folder.
        m_dir = testing_support::FreshTestFolder("vexel-platform").string();
        common::Paths::SetDataDir(m_dir);
        engine::Preferences::Reopen(m_dir + "/preferences.json");
        m_sink = common::Log::AddSink([this](common::LogLevel level, std::string_view text) {
            m_log.push_back({level, std::string(text)});
        });
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
        platform::QzUtils::Reset();
        library = std::make_shared<RecordingLibrary>();
        platform::NativeBridge::Install(library);
        // The default queue outlives a single test, so work left over from an earlier one is
        // dropped here.
        engine::MainThreadQueue::Default().Clear();
    }
    void TearDown() override {
        engine::MainThreadQueue::Default().Clear();
        platform::NativeBridge::Install(nullptr);
        platform::QzUtils::Reset();
        m_engine.reset();
        // The sink captures this object and must not outlive it. It is removed after the engine is
        // gone, so messages logged during shutdown are still caught.
        common::Log::RemoveSink(m_sink);
        std::filesystem::remove_all(m_dir);
    }

    engine::Engine& E() { return *m_engine; }
    void Step(int frames = 1) {
        // A fixed 1/60 second per frame makes timing independent of the machine's speed: Step(30)
        // is half a second of game time.
        for (int i = 0; i < frames; ++i) m_engine->Step(1.0f / 60);
    }
    // Counts log entries of exactly this level; a text that occurs twice within one entry counts
    // once.
    int CountLogged(const std::string& part, common::LogLevel level) const {
        int n = 0;
        for (const auto& [l, text] : m_log)
            if (l == level && text.find(part) != std::string::npos) ++n;
        return n;
    }
    bool Logged(const std::string& part) const {
        for (const auto& entry : m_log)
            if (entry.second.find(part) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<RecordingLibrary> library;
    std::unique_ptr<engine::Engine> m_engine;
    std::vector<std::pair<common::LogLevel, std::string>> m_log;
    std::string m_dir;
    int m_sink = 0;
};

// "TAG#$#VALUE#$#CODE"
inline std::string Callback(int tag, const std::string& value, int code) {
    // Callback(1, "x", 102) gives 1#$#x#$#102. The value is inserted as it is, without escaping.
    return std::to_string(tag) + "#$#" + value + "#$#" + std::to_string(code);
}

}  // namespace platformtest
