// The game scene booted headless with the real panel templates, plus the
// seams the panels talk through: a native library that records analytics
// events and answers advert questions, and a URL opener that records the
// addresses it is asked to open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_fixture.hpp"
#include "economy/game_manager.hpp"
#include "engine/services/url_opener.hpp"
#include "net/i_qz_util.hpp"
#include "net/inner_message_center.hpp"
#include "platform/native_bridge.hpp"
#include "platform/qz_utils.hpp"
#include "ui/ui_layer_modules.hpp"

namespace paneltest {

// Sorts calls by the integer action in args[0] and ignores both name arguments. Events keep their
// order and duplicates, so a test can tell one report from two.
class RecordingLibrary : public platform::NativeLibrary {
public:
    std::vector<std::string> events;
    bool advertReady = true;
    std::string CallStatic(const std::string&, const std::string&, const platform::NativeArgs& args) override {
        // The size test must come before the indexing below; short or wrongly typed arguments get
        // the same empty reply as an unhandled action.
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

// The request channel as the panels use it: adverts that start or not,
// fixed device answers, and a record of every request sent.
class FakeUtil : public net::IQzUtil {
public:
    // Holds its own args object rather than the caller's reference, so a test can read a request
    // after the send has returned.
    struct Sent {
        net::RequestUrl kind;
        common::RequestArgs args;
    };
    std::vector<Sent> sent;
    std::vector<platform::ADType> adverts;
    // Only sets what PlayRewardVideoAds returns; the attempt is added to adverts either way, so
    // refused starts are counted too.
    bool advertStarts = true;
    std::string cashoutPage = "http://127.0.0.1:18080/api/withdraw/verify";
    // The timestamp must stay numeric, because GetTimeStampOnLong passes it to std::stoll, which
    // throws on other text.
    std::string userId = "77", timestamp = "1700000000", authorization = "auth-token";
    std::string signKey = "abcdefghijklmnopqrstuvwxyz012345";

    int Count(net::RequestUrl kind) const {
        int n = 0;
        for (const auto& s : sent) n += s.kind == kind;
        return n;
    }

    net::RequestEvent& OnReceiveSuccessTask() override { return m_success; }
    net::RequestEvent& OnReceiveFailureTask() override { return m_failure; }
    net::RewardVideoEvent& OnPlayRewardVideoResult() override { return m_video; }
    net::AppsFlyerEvent& OnAppsFlyerConversitionResult() override { return m_appsflyer; }
    void InitMopubSDK(const std::string&, const std::string&) override {}
    bool PlayRewardVideoAds(platform::ADType type, bool) override {
        adverts.push_back(type);
        return advertStarts;
    }
    bool PlayInterstitialAd() override { return false; }
    // The handler is dropped, so no request is ever answered from here; a test plays the server's
    // part through Deliver.
    void SendRequestMessage(std::shared_ptr<net::QzRequestMsg> msg, common::RequestArgs& args, net::RequestHandler,
                            bool) override {
        sent.push_back({msg->requestUrl, args});
    }
    void SetAuthorization(const std::string& a) override { authorization = a; }
    std::string GetAuthorization() override { return authorization; }
    void TrackEvent(const std::string&) override {}
    void OnRewardVideoPlayResultEvent(platform::ADType, bool) override {}
    void OnAppsFlyerResultEvent(int, bool, const std::string&) override {}
    void SetAdsManagerVideoID(const std::string&, const std::string&) override {}
    std::string GetTimeStamp() override { return timestamp; }
    std::int64_t GetTimeStampOnLong() override { return std::stoll(timestamp); }
    std::string GetUUID() override { return "uuid"; }
    std::string GetAppsFlyerId() override { return ""; }
    std::string GetPackageName() override { return "com.vexel.bubbles"; }
    std::string GetDeviceInfo() override { return "Desktop"; }
    std::string GetLanguage() override { return "en"; }
    std::string GetTimezone() override { return "UTC"; }
    std::string GetAppsflyerID() override { return ""; }
    std::string GetCommunicateVersionCode() override { return "1"; }
    std::string GetUserID() override { return userId; }
    std::string GetURLSignAuthStr() override { return signKey; }
    std::string GetMainUrl() override { return "http://127.0.0.1:18080"; }
    std::string GetAPI(net::RequestUrl url) override { return url == net::RequestUrl::webCashout ? cashoutPage : ""; }
    std::string GetSystemVersion() override { return "12"; }
    bool IsBangsScreen() override { return false; }

private:
    net::RequestEvent m_success, m_failure;
    net::RewardVideoEvent m_video;
    net::AppsFlyerEvent m_appsflyer;
};

class PanelsTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The game of an earlier test is gone; so are the dealers it registered.
        net::InnerMessageCenter::ClearDealersForTests();
        platform::QzUtils::Reset();
        library = std::make_shared<RecordingLibrary>();
        platform::NativeBridge::Install(library);
        engine::SetUrlLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
    }
    void TearDown() override {
        if (auto* game = economy::GameManager::Instance) {
            game->util = nullptr;
            game->innerMessageCenter = nullptr;
        }
        center.reset();
        engine::SetUrlLauncher({});
        platform::NativeBridge::Install(nullptr);
        platform::QzUtils::Reset();
        UITest::TearDown();
        StopOfflineBoard();
    }

    // The panel component T on the object the layer made (null when absent).
    template <typename T>
    static T* On(engine::GameObject* panel) {
        return panel ? panel->GetComponent<T>() : nullptr;
    }
    // Boots the game scene and puts the fake channel and a message centre
    // over it behind the game manager.
    ui::UIManager& BootWithChannel() {
        ui::UIManager& mgr = Boot();
        economy::GameManager* game = economy::GameManager::Instance;
        EXPECT_NE(game, nullptr);
        center = std::make_unique<net::InnerMessageCenter>(&util);
        if (game) {
            game->util = &util;
            game->innerMessageCenter = center.get();
        }
        ui::UIManager::RegisterCMD(ui::UICommands::ShowNotice, [this](const ui::UIArgs& args) {
            notices.push_back(args.Get<std::string>(0).value_or(""));
        });
        return mgr;
    }
    // The offline board as a player starts it (real templates, art, ball
    // view and shooter), with the fake channel and a message centre behind
    // the game manager.
    void StartOfflineBoard();
    // Clears what the board left in the process (run at tear-down).
    void StopOfflineBoard();
    bool m_boardStarted = false;
    void Deliver(common::InnerMessageType type, common::Json data) {
        common::InnerMsg msg(std::move(data));
        msg.msgType = type;
        net::InnerMessageCenter::DealMsg(msg);
    }

    static std::string TextOf(const engine::GameObject* root, const std::string& path);
    static bool Shown(const engine::GameObject* root, const std::string& path = "");

    // Declared before center, which keeps a pointer to it, so that util is destroyed after center.
    FakeUtil util;
    std::unique_ptr<net::InnerMessageCenter> center;
    std::vector<std::string> notices;
    std::shared_ptr<RecordingLibrary> library;
    std::vector<std::string> opened;
};

}  // namespace paneltest
