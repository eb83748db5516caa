#include "economy/game_manager.hpp"

#include <cstdio>

#include "board/app_const.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "economy/health_center.hpp"
#include "economy/rate_helper.hpp"
#include "economy/rewards_reward.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "net/i_qz_util.hpp"
#include "net/inner_message_center.hpp"
#include "net/qz_request_msg.hpp"
#include "platform/access_sdk_config.hpp"
#include "platform/application_scene.hpp"
#include "platform/appsflyer_center.hpp"
#include "engine/resources/resources.hpp"
#include "platform/qz_utils.hpp"
#include "play/bubble_core.hpp"
#include "play/bubble_manager.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_command_registry.hpp"
#include "ui/ui_manager.hpp"

namespace economy {
namespace {

constexpr const char* kOfflineConfig = "config/offline";

// A whole number of the offline configuration's balls, from 0 to a day in
// seconds (far above any cap or interval); a missing or damaged one is
// reported with its file and key and reads as 0, so the balls start full.
long long OfflineBallFigure(const common::Json& balls, const char* key) {
    constexpr long long kMost = 86400;
    const auto it = balls.find(key);
    if (it != balls.end() && it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= kMost)
        return it->get<long long>();
    common::LogError(std::string(kOfflineConfig) + ".json: \"physical_strength\"." + key +
                     " is not a whole number from 0 to " + std::to_string(kMost) + "; 0 is used");
    return 0;
}

void Notice(int textKey) { ui::UIManager::CallUICmd(ui::UICommands::ShowNotice, ui::UIArgs{ui::TextGetter::Get(textKey)}); }

}  // namespace

// Pads to four digits, so 7 gives "ball_0007"; a number above 9999 is written in full and still
// fits the buffer.
std::string BallCountEventName(int n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "ball_%04d", n);
    return buf;
}

// The bands are tested in rising order, so each test sees only numbers above the previous limit:
// 50 passes the first, 75 fails and 100 passes the second, 1250 fails and 1500 passes the third.
// Zero and negative numbers give false.
bool SendsBallCountEvent(int n) {
    if (n <= 50) return n >= 1;
    if (n <= 1000) return n % 50 == 0;
    if (n <= 9000) return n % 500 == 0;
    return false;
}

// Defined here and not in the header, because the unique_ptr members need the complete
// InnerMessageCenter type, which the header only declares.
GameManager::GameManager() = default;

// Clears Instance only while it still points here, so destroying an older manager does not cut off
// a newer one.
GameManager::~GameManager() {
    if (Instance == this) Instance = nullptr;
}

// Takes back the channel subscriptions, whose callbacks captured this and would otherwise call a
// destroyed object when a late reply comes in. The static callbacks and links are reset only while
// this is the current Instance, so the wiring of a manager that has taken over survives.
void GameManager::OnDestroy() {
    // The channel lives on the native library's object, across scenes.
    if (util) {
        // WireServerLink stores all three handles together or none, in the order success, failure,
        // video; each handle must go back to the event that issued it.
        if (m_utilHandles.size() == 3) {
            util->OnReceiveSuccessTask().Unsubscribe(m_utilHandles[0]);
            util->OnReceiveFailureTask().Unsubscribe(m_utilHandles[1]);
            util->OnPlayRewardVideoResult().Unsubscribe(m_utilHandles[2]);
        }
        m_utilHandles.clear();
    }
    if (Instance == this) {
        HealthCenter::TrackEvent = nullptr;
        HealthCenter::SetPushTags = nullptr;
        StatisticModul::TrackEvent = nullptr;
        StatisticModul::RegisterDealer = nullptr;
        net::InnerMessageCenter::Links() = {};
    }
}

void GameManager::InitInstance() {
    Instance = this;
    // The UI and the attribution centre sit below the game manager and cannot
    // name it; they reach whichever manager is current through these.
    ui::UIManager::SetControlMaskListener([](bool blocked) {
        if (Instance) Instance->MaskControl = blocked;
    });
    platform::AppsflyerCenter::SetMessageCenterSource(
        []() -> net::InnerMessageCenter* { return Instance ? Instance->innerMessageCenter : nullptr; });
}

void GameManager::InitManager() {
    // A second call stops here, so the subscriptions, the dealers and the turntable handler are
    // registered once.
    if (m_wired) return;
    m_wired = true;
    common::LogInfo("初始化gamemanager");
    // Looks up Instance on each call instead of capturing this, so an event raised after the
    // manager is gone is dropped.
    auto track = [](const std::string& name) {
        if (Instance) Instance->TrackEvent(name);
    };
    HealthCenter::TrackEvent = track;
    StatisticModul::TrackEvent = track;

    // Has to come before the steps below: it finds util, which the attribution centre needs for
    // its Init.
    WireServerLink();

    engine::GameObject* self = gameObject();
    // A component already on the object is used as it is, and one is added only when it is
    // missing. With no object the pointer stays null, which the later uses test for.
    healthCenter = self ? self->GetComponent<HealthCenter>() : nullptr;
    if (!healthCenter && self) healthCenter = self->AddComponent<HealthCenter>();
    if (healthCenter) healthCenter->InitInstance();
    HealthCenter::SetPushTags = [](const common::Json& tags) {
        if (auto* push = platform::AccessSdkConfig::Instance()) push->Onesignal_SendTags(tags);
    };

    appsflyerCenter = self ? self->GetComponent<platform::AppsflyerCenter>() : nullptr;
    if (!appsflyerCenter && self) appsflyerCenter = self->AddComponent<platform::AppsflyerCenter>();
    if (appsflyerCenter && util) appsflyerCenter->Init(util);

    statisticModul = self ? self->GetComponent<StatisticModul>() : nullptr;
    if (!statisticModul && self) statisticModul = self->AddComponent<StatisticModul>();
    // Set before InitWithoutOther runs, so the way to register dealers is in place during that
    // call.
    StatisticModul::RegisterDealer = [](common::InnerMessageType type, common::IInnerMsgDealer* dealer) {
        net::InnerMessageCenter::RegisterInnerMsgDealer(type, dealer);
    };
    if (statisticModul) statisticModul->InitWithoutOther();

    // The unique_ptr owns the tables and the plain pointer lends them out; the same object deals
    // with both RewardConfig and FixedAward messages.
    m_rewardDatas = std::make_unique<RewardDatas>();
    rewardDatas = m_rewardDatas.get();
    rewardDatas->Init();
    net::InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::RewardConfig, rewardDatas);
    net::InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::FixedAward, rewardDatas);
    net::InnerMessageCenter::RegisterInnerMsgDealer(common::InnerMessageType::Checkpoint, &mapDatas);

    // A build without the turntable panel declines the offer at once, so the
    // board goes on (it scrolls and reopens aiming when the panel closes).
    ui::UICommandRegistry::Register(ui::UICommands::OpenTurnTable, [](const ui::UIArgs&) {
        // The count includes this handler: 1 means it is alone and must answer the offer itself,
        // while 2 or more means another handler is registered and takes care of it.
        if (ui::UICommandRegistry::HandlerCount(ui::UICommands::OpenTurnTable) > 1) return;
        common::LogInfo("turntable offered; no turntable panel, closing it");
        ui::UICommandRegistry::Call(ui::UICommands::CloseTurntablePanel);
    });
}

// Searches the components of the native library's object for one that implements IQzUtil; if
// several do, the last one is kept.
void GameManager::WireServerLink() {
    engine::GameObject* self = gameObject();
    engine::GameObject* native =
        self ? self->GetEngine().Find(platform::QzApplication::LibraryObjectName()) : nullptr;
    if (native)
        for (const auto& c : native->Components())
            if (auto* channel = dynamic_cast<net::IQzUtil*>(c.get())) util = channel;
    // Returning here leaves the message centre null and the links unfilled, and the rest of the
    // class takes that as playing without a backend.
    if (!util) {
        common::LogInfo("no request channel on \"" + platform::QzApplication::LibraryObjectName() +
                        "\": nothing goes to the backend");
        return;
    }
    const auto failure =
        util->OnReceiveFailureTask().Subscribe([this](const net::QzRequestMsg& m) { OnReceiveFailureTask(m); });
    const auto success =
        util->OnReceiveSuccessTask().Subscribe([this](const net::QzRequestMsg& m) { OnReceiveSuccessTask(m); });
    const auto video = util->OnPlayRewardVideoResult().Subscribe(
        [this](platform::ADType type, bool result) { OnPlayRewardVideoResult(type, result); });
    // Success is stored first although failure was subscribed first; OnDestroy relies on this
    // order.
    m_utilHandles = {success, failure, video};
    m_innerMessageCenter = std::make_unique<net::InnerMessageCenter>(util);
    innerMessageCenter = m_innerMessageCenter.get();
    FillLinks();
}

void GameManager::FillLinks() {
    net::GameLinks& links = net::InnerMessageCenter::Links();
    links.StartGame = [] {
        if (Instance) Instance->StartGame();
    };
    links.SetVideoBiding = [](bool on) {
        if (Instance) Instance->videoBiding = on;
    };
    links.SetTurntableFirstFree = [](bool on) {
        if (Instance) Instance->TurntableFirstFree = on;
    };
    links.SetCashSwitch = [](bool on) {
        if (Instance) Instance->cash_switch = on;
    };
    links.SetHealthData = [](const common::Json& dic) {
        if (HealthCenter::Instance) HealthCenter::Instance->SetHealthData(dic);
    };
    links.CheckLevelChunks = [](const common::Json& checkpoint, std::string& why) {
        return BubblesCore::MapDatas::NamesLoadableChunks(checkpoint, play::BubbleManager::LevelIDs(), why);
    };
    links.AddHealthByAd = [] {
        if (HealthCenter::Instance) HealthCenter::Instance->AddAdRefill();
    };
    links.SetRateA = [](float v) { RateHelper::a = v; };
    links.SetRateB = [](float v) { RateHelper::b = v; };
    links.SetMatchCoin = [](float v) { RateHelper::MatchCoin = v; };
    links.SetFallCoin = [](float v) { RateHelper::FallCoin = v; };
    links.CheckServerAppsflyerResult = [](const std::string& isOrganic) {
        if (Instance && Instance->appsflyerCenter) Instance->appsflyerCenter->CheckServerAppsflyerResult(isOrganic);
    };
    links.RefreshNoOrginc = [](bool noOrganic) {
        if (Instance && Instance->appsflyerCenter)
            Instance->appsflyerCenter->appsflyerResult =
                noOrganic ? platform::AppsFlyerResult::noOrganic : platform::AppsFlyerResult::organic;
    };
    links.SetCloseAdDelay = [](float v) {
        if (auto* uiManager = ui::UIManager::Instance()) uiManager->close_ad_delay = v;
    };
}

// The panel opens before the request goes out, so it already covers the wait for the answer.
// Without a message centre the panel still opens, but no version check is sent.
void GameManager::StartConnection() {
    ui::UIManager::CallUICmd(ui::UICommands::LoadingPanelOpen);
    if (innerMessageCenter) innerMessageCenter->CheckUpgrade();
}

void GameManager::OnReceiveSuccessTask(const net::QzRequestMsg& msg) {
    // The clock offset has to be taken before the message is dealt with, because ball figures that
    // arrive through the SetHealthData link are measured against it. A version check reply skips
    // this step.
    if (msg.requestUrl != net::RequestUrl::checkVersion && healthCenter)
        healthCenter->UpdateServerTime(static_cast<int>(msg.requestUrl), msg.time, msg.tag);
    if (innerMessageCenter) innerMessageCenter->DealSuccessfulMessage(msg);
}

void GameManager::OnReceiveFailureTask(const net::QzRequestMsg& msg) {
    if (innerMessageCenter) innerMessageCenter->DealFailureMessage(msg);
}

void GameManager::StartGame() {
    if (play::BubbleCore::Instance) play::BubbleCore::Instance->StartGame();
    else common::LogError("StartGame: the scene has no BubbleCore");
}

bool GameManager::StartOffline() {
    m_offline = true;
    const auto config = engine::Resources::LoadJson(kOfflineConfig);
    if (!config || !config->is_object()) {
        common::LogError(std::string("offline play needs the bundled ") + kOfflineConfig + ".json");
        return false;
    }
    // Balls full from now on: the stamp lies a whole cap of intervals back.
    const auto ballsAt = config->find("physical_strength");
    if (ballsAt != config->end() && !ballsAt->is_object())
        common::LogError(std::string(kOfflineConfig) +
                         ".json: \"physical_strength\" is not an object; the balls keep their defaults");
    if (healthCenter && ballsAt != config->end() && ballsAt->is_object()) {
        common::Json balls = *ballsAt;
        const long long cap = OfflineBallFigure(balls, "max_physical_strength");
        const long long interval = OfflineBallFigure(balls, "recovery_interval_time");
        healthCenter->_differenceTime = 0;
        balls["dice_lifestamp"] = HealthCenter::DeviceNow() - cap * interval;
        healthCenter->SetHealthData(balls);
    }
    if (statisticModul) {
        statisticModul->ChangeCurrencyToMicros(CurrencyType::chip, 0, 0);
        statisticModul->ChangeCurrencyToMicros(CurrencyType::money, 0, 0);
        statisticModul->InitLuckyFreeData(0, 1, 0, 30);
    }
    if (config->contains("normal_reward")) {
        common::InnerMsg msg((*config)["normal_reward"]);
        msg.msgType = common::InnerMessageType::RewardConfig;
        rewardDatas->DealMsg(msg);
    }
    // Every fruit kind at 0, as the login reply lists them: a fruit won on the
    // wheel can only be added to a kind the collection names.
    if (config->contains("fruits")) {
        common::InnerMsg msg((*config)["fruits"]);
        msg.msgType = common::InnerMessageType::Fruit;
        net::InnerMessageCenter::DealMsg(msg);
    }
    TurntableFirstFree = true;
    return true;
}

// Reads the count as last worked out and spends nothing; a missing health centre counts as no
// balls.
bool GameManager::CanShootBall() {
    if (healthCenter && healthCenter->curHealth > 0) return true;
    HandleNoHealthEvent();
    return false;
}

void GameManager::BeginShootBall() {
    if (healthCenter) healthCenter->UseHealth();
}

void GameManager::HandleNoHealthEvent() {
    if (healthCenter && healthCenter->curHealth > 0) return;
    if (healthCenter && healthCenter->CanWatchAdToAddHealth()) ui::UIManager::CallUICmd(ui::UICommands::GetBallPanelOpen);
    else Notice(ui::kTextOutOfBalls);
}

void GameManager::AddDestoryBlockCount(int add) {
    if (statisticModul) statisticModul->AddDestoryBlockCount(add);
}

// The number lives under a preferences key and not in a member, so a new manager carries on from
// it. The first shot reads 0, stores 1 and sends "ball_fire" and "ball_0001"; shot 51 sends
// "ball_fire" alone.
void GameManager::HandleUserStartBallCount() {
    TrackEvent("ball_fire");
    const int n = engine::Preferences::GetInt(USER_BALL_COUNT_KEY, 0) + 1;
    engine::Preferences::SetInt(USER_BALL_COUNT_KEY, n);
    if (SendsBallCountEvent(n)) TrackEvent(BallCountEventName(n));
}

std::string GameManager::ShotCoinsText(int matchCount, int fallCount) {
    const float coins = RateHelper::MatchCoin * static_cast<float>(matchCount) +
                        RateHelper::FallCoin * static_cast<float>(fallCount);
    return common::FloatText(coins);
}

bool GameManager::UploadRewardInfo(int matchCount, int fallCount) {
    HandleUserStartBallCount();
    const int cleared = matchCount + fallCount;
    AddDestoryBlockCount(cleared);
    // A wheel needs its eight prizes: where the tables have none for this
    // balance the spin is not offered (RewardDatas logs why). That is asked
    // before the luck draw, which resets the stored luck on a win: a win with
    // no wheel to show would spend the player's luck for nothing.
    const float money = statisticModul ? statisticModul->Dollar().CurrentCurrency() : 0.0f;
    const bool offerTurntable = cleared >= BubblesCore::AppConst::ShowTurntableBubbleCount &&
                                RewardDatas::CanDraw(money, RewardGetterSource::turntable) &&
                                RateHelper::IsShow(cleared);
    Upload({RewardsReward(static_cast<int>(RewardCategory::chip), ShotCoinsText(matchCount, fallCount), 0, 0)},
           cleared);
    return offerTurntable;
}

// Coins and dollars go out as two awards in one report, so the cleared count is reported once for
// both.
bool GameManager::UploadRewardInfoOnly(int matchCount, int fallCount, float doller) {
    HandleUserStartBallCount();
    const int cleared = matchCount + fallCount;
    AddDestoryBlockCount(cleared);
    Upload({RewardsReward(static_cast<int>(RewardCategory::chip), ShotCoinsText(matchCount, fallCount), 0, 0),
            RewardsReward(static_cast<int>(RewardCategory::money), common::FloatText(doller), 0, 0)},
           cleared);
    return false;
}

// Takes the first route available: the hook, then the message centre, then the log alone. A set
// hook therefore keeps the report away from the message centre.
void GameManager::Upload(const std::vector<RewardsReward>& rewards, int bubbleNum) {
    if (UploadHook) {
        UploadHook(static_cast<int>(RewardGetterSource::normal), rewards, bubbleNum, 0);
        return;
    }
    if (innerMessageCenter) {
        common::Json list = common::Json::array();
        for (const auto& r : rewards) list.push_back(r.ToDictionary());
        innerMessageCenter->UploadPublicRewardInfo(static_cast<int>(RewardGetterSource::normal), list, bubbleNum, 0);
        return;
    }
    // Offline (or before the server link is up): the awards stay local.
    std::string text;
    for (const auto& r : rewards) text += r.ToString();
    common::LogInfo("shot settled locally: " + text);
}

void GameManager::OnPlayRewardVideoResult(platform::ADType adsType, bool result) {
    using platform::ADType;
    if (adsType == ADType::turntable) {
        if (result) {
            ui::UIManager::CallUICmd(ui::UICommands::StartTurnTableRoll);
            TrackEvent("turntable_ad_complete");
        } else {
            Notice(ui::kTextVideoNotFinished);
            ui::UIManager::CallUICmd(ui::UICommands::StartTurnTableRoll_Interupt);
        }
        return;
    }
    if (adsType == ADType::healthAd) {
        if (result) {
            if (WatchVideoAddHealthHook) {
                WatchVideoAddHealthHook();
            } else if (innerMessageCenter) {
                // The backend's answer, whatever it is, takes the ring down.
                innerMessageCenter->WatchVideoAddHealth();
            } else {
                // No backend to ask: the refill is granted here.
                if (healthCenter) healthCenter->AddAdRefill();
                ui::UIManager::CallUICmd(ui::UICommands::GlobalLoading, ui::UIArgs{false});
            }
            TrackEvent("ball_add_ad_complete");
        } else {
            Notice(ui::kTextVideoNotFinished);
            ui::UIManager::CallUICmd(ui::UICommands::GlobalLoading, ui::UIArgs{false});
        }
        return;
    }
    if (!result) Notice(ui::kTextVideoNotFinished);
}

// One empty balance is enough. The comparison uses whole micros, so even a tiny amount counts as
// not empty, with no float rounding involved.
void GameManager::CheckFresher() {
    if (!statisticModul) return;
    if (statisticModul->Coin().CurrentMicros() == 0 || statisticModul->Dollar().CurrentMicros() == 0)
        ui::UIManager::CallUICmd(ui::UICommands::OpenFresher);
}

// Exactly one receiver gets the event; the last branch gives it one even when no request channel
// was found.
void GameManager::TrackEvent(const std::string& eventName) {
    if (TrackEventHook) TrackEventHook(eventName);
    else if (util) util->TrackEvent(eventName);
    else platform::QzUtils::TrackEvent(eventName);
}

}  // namespace economy
