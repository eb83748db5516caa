// The game scene booted headless with the real panel templates, plus the
// seams the panels talk through: a native library that records analytics
// events and answers advert questions, and a URL opener that records the
// addresses it is asked to open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_fixture.hpp"
#include "engine/services/url_opener.hpp"
#include "platform/native_bridge.hpp"
#include "platform/qz_utils.hpp"
#include "ui/ui_layer_modules.hpp"

namespace paneltest {

class RecordingLibrary : public platform::NativeLibrary {
public:
    std::vector<std::string> events;
    bool advertReady = true;
    std::string CallStatic(const std::string&, const std::string&, const platform::NativeArgs& args) override {
        if (args.size() < 2) return "";
        const int* action = std::get_if<int>(&args[0]);
        const std::string* param = std::get_if<std::string>(&args[1]);
        if (!action || !param) return "";
        if (*action == platform::QzUtils::ACTION_VOID_TRACK_EVENT) events.push_back(*param);
        if (*action == platform::QzUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED) return advertReady ? "yes" : "no";
        return "";
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }
};

class PanelsTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::QzUtils::Reset();
        library = std::make_shared<RecordingLibrary>();
        platform::NativeBridge::Install(library);
        engine::SetUrlLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
    }
    void TearDown() override {
        engine::SetUrlLauncher({});
        platform::NativeBridge::Install(nullptr);
        platform::QzUtils::Reset();
        UITest::TearDown();
    }

    // The panel component T on the object the layer made (null when absent).
    template <typename T>
    static T* On(engine::GameObject* panel) {
        return panel ? panel->GetComponent<T>() : nullptr;
    }
    static std::string TextOf(const engine::GameObject* root, const std::string& path);
    static bool Shown(const engine::GameObject* root, const std::string& path = "");

    std::shared_ptr<RecordingLibrary> library;
    std::vector<std::string> opened;
};

}  // namespace paneltest
