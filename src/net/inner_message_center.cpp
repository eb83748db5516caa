#include "net/inner_message_center.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "common/daily_free_spin_status.hpp"
#include "common/log.hpp"
#include "common/log_excerpt.hpp"
#include "common/number_format.hpp"
#include "common/random.hpp"
#include "common/reply_number.hpp"
#include "common/request_signature.hpp"
#include "common/upgrade_kind.hpp"
#include "engine/preferences.hpp"
#include "engine/services/advertising_id.hpp"
#include "net/qz_tools.hpp"
#include "net/reporter.hpp"
#include "ui/text_getter.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_manager.hpp"

namespace net {
namespace {

using common::Json;
using ui::UICommands;

// The centre built last, or null. Callbacks that may outlive a centre check this pointer before
// they use one.
InnerMessageCenter* g_current = nullptr;

// A value for the log: secrets hidden, cut to an excerpt.
std::string Dump(const Json& j) {
    return common::LogExcerpt(HideSecrets(j).dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Accepts only text that is a whole number from end to end: "12" passes, while "", "1.5" and "12x"
// fail. `out` may be written even on failure ("12x" leaves 12), so callers must test the result
// first.
bool ParseWhole(const Json& value, long long& out) {
    const std::string text = common::TextForm(value);
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end;
}

// Bounds of the reply's figures. A figure outside its bound, NaN or infinite
// is refused like a missing key (logged, the state left as it was).
struct FigureBound {
    const char* key;
    double high;
};
// The turntable chance's factors (the luck curve is a·b^x; real ones are
// about 0.08 and 1.6).
constexpr FigureBound kRateA{"rate_a", 1000};
constexpr FigureBound kRateB{"rate_b", 1000};
// Seconds before an advert may be closed.
constexpr FigureBound kCloseAdDelay{"close_ad_delay", 3600};
// Coins per matched or fallen bubble: a shot of a few hundred bubbles still
// earns far less than the largest balance.
constexpr FigureBound kMatchCoin{"match_coin", 1e6};
constexpr FigureBound kFallCoin{"fall_coin", 1e6};

// An optional figure of `data`: absent gives nullopt quietly; present and
// not a finite number of 0 to its bound gives nullopt with a log line.
std::optional<float> OptionalFigure(const Json& data, const FigureBound& bound) {
    auto it = data.find(bound.key);
    if (it == data.end()) return std::nullopt;
    const auto v = common::ReadInRange(*it, 0, bound.high);
    if (!v) {
        common::LogError(std::string("reply figure \"") + bound.key + "\" is not a number of 0 to " +
                         common::DoubleText(bound.high) + "; it is not used");
        return std::nullopt;
    }
    return static_cast<float>(*v);
}

template <typename F>
void CallWith(const F& f, const std::optional<float>& v) {
    if (f && v) f(*v);
}

// A text element of a list at `path`, else "" (the unit id is optional).
std::string FirstText(const Json& root, std::initializer_list<const char*> path) {
    // Walks down by key, so {"video":{"custom":{"X":["u1","u2"]}}} with the path video, custom, X
    // gives "u1". A missing step ends the walk with "".
    const Json* at = &root;
    for (const char* key : path) {
        if (!at->is_object() || !at->contains(key)) return "";
        at = &(*at)[key];
    }
    if (!at->is_array() || at->empty() || !(*at)[0].is_string()) return "";
    return (*at)[0].get<std::string>();
}

// The conversation cannot read a reply it relies on.
struct BadReply {
    std::string what;
};

// Fetches a field the conversation cannot do without. The throw is caught in
// DealSuccessfulMessage, which stops the conversation; the returned reference points into `data`
// and lives no longer than it.
const Json& Need(const Json& data, const char* key) {
    if (!data.is_object() || !data.contains(key)) throw BadReply{std::string("no \"") + key + "\""};
    return data[key];
}

// A link that was not filled in is skipped, because calling an empty std::function would throw.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

}  // namespace

InnerMessageCenter::InnerMessageCenter(IQzUtil* u) : util(u) {
    g_current = this;
    // "Later" on an optional update goes on where the version check left off.
    ui::NoticeModul::SetIgnoreUpdateHandler([] {
        if (auto* center = Current()) center->ReportToServer_Login();
    });
}

InnerMessageCenter::~InnerMessageCenter() {
    if (g_current != this) return;
    g_current = nullptr;
    ui::NoticeModul::SetIgnoreUpdateHandler({});
}

InnerMessageCenter* InnerMessageCenter::Current() { return g_current; }

GameLinks& InnerMessageCenter::Links() {
    static GameLinks links;
    return links;
}

// --- registry

std::map<InnerMessageType, std::vector<IInnerMsgDealer*>>& InnerMessageCenter::innerMsgCenter() {
    static std::map<InnerMessageType, std::vector<IInnerMsgDealer*>> registry;
    return registry;
}

// Dealers are called in the order of registration, and one registered twice for a type gets each
// message twice. The registry does not own them, so each must unregister before it is destroyed.
void InnerMessageCenter::RegisterInnerMsgDealer(InnerMessageType messageType, IInnerMsgDealer* dealer) {
    if (!dealer) return;
    innerMsgCenter()[messageType].push_back(dealer);
}

// Removes one registration per call. A list that becomes empty stays in the map until the next
// unregister call for that type erases it.
void InnerMessageCenter::UnregisterInnerMsgDealer(InnerMessageType messageType, IInnerMsgDealer* dealer) {
    auto it = innerMsgCenter().find(messageType);
    if (it == innerMsgCenter().end()) return;
    auto& list = it->second;
    if (list.empty()) {
        innerMsgCenter().erase(it);
        return;
    }
    auto d = std::find(list.begin(), list.end(), dealer);
    if (d != list.end()) list.erase(d);
}

void InnerMessageCenter::DealMsg(const InnerMsg& msg) {
    auto it = innerMsgCenter().find(msg.msgType);
    if (it == innerMsgCenter().end()) return;
    // A dealer may register or unregister while it deals: walk a copy.
    const auto dealers = it->second;
    // A dealer unregistered during this walk is still called from the copy, so it must stay alive
    // until the walk ends. One registered meanwhile gets only later messages.
    for (auto* dealer : dealers) dealer->DealMsg(msg);
}

void InnerMessageCenter::ClearDealersForTests() { innerMsgCenter().clear(); }

void InnerMessageCenter::Publish(InnerMessageType type, const Json& value) {
    InnerMsg msg(value);
    msg.msgType = type;
    DealMsg(msg);
}

// --- sending

void InnerMessageCenter::Send(RequestUrl kind, common::RequestArgs args, int resendCount) {
    if (!util) return;
    auto msg = std::make_shared<QzRequestMsg>(kind);
    msg->resendCount = resendCount;
    // The channel adds the signature to `args` in place, so it works on this method's own copy.
    util->SendRequestMessage(msg, args);
}

// --- the conversation

void InnerMessageCenter::CheckUpgrade() {
    // Both the first start and the retry action enter here, so the stopped mark of an earlier
    // attempt is cleared first.
    m_stopped = false;
    Send(RequestUrl::checkVersion,
         {{"bundle_id", util->GetPackageName()},
          {"timestamp", util->GetTimeStamp()},
          {"udid", util->GetUUID()},
          {"version", util->GetCommunicateVersionCode()}},
         20);
    // The target stays below 1.0, which is requested only once the configuration has been read.
    const float target = common::Random::Range(0.7f, 0.9f);
    ui::UIManager::CallUICmd(UICommands::LoadingProgress, {target, 6.0f});
}

void InnerMessageCenter::HandleUpdateData(const Json& data) {
    long long upgrade = 0;
    if (!data.is_object() || !data.contains("upgrade") || !ParseWhole(data["upgrade"], upgrade)) {
        StopConversation(ui::TextGetter::Get(kUnreadableReplyTextId));
        common::LogError("version reply without a readable \"upgrade\"");
        return;
    }
    if (upgrade == common::kUpgradeNone || upgrade == common::kUpgradeNotNeeded) {
        common::LogInfo("不需要更新");
        ReportToServer_Login();
        return;
    }
    const std::string version = data.contains("version") ? common::TextForm(data["version"]) : "";
    const std::string skipped = engine::Preferences::GetString("Vexel_Update", "");
    common::LogInfo("currentVersion:" + skipped + "  version:" + version);
    std::any url;
    if (data.contains("url") && data["url"].is_string()) url = data["url"].get<std::string>();
    else url = std::string();
    if (upgrade == common::kUpgradeOptional && skipped != version) {
        ui::UIManager::CallUICmd(UICommands::UpdateVersion, {false, url, version});
    } else if (upgrade == common::kUpgradeForced) {
        ui::UIManager::CallUICmd(UICommands::UpdateVersion, {true, url, version});
    } else {
        ReportToServer_Login();
    }
}

// Pending reward reports go up before login. Both outcomes of that upload call Loggin, so a failed
// report does not hold up the start.
void InnerMessageCenter::ReportToServer_Login() {
    if (Reporter::Count() == 0) {
        Loggin();
        return;
    }
    // Read once, because the signature covers these two values and must match the arguments sent.
    // The login report carries its own signature, and the channel keeps a preset one.
    const std::string udid = util->GetUUID();
    const std::string timestamp = util->GetTimeStamp();
    Send(RequestUrl::Report_login,
         {{"rewards", Reporter::ReportList(kMaxReportsPerUpload).dump()},
          {"udid", udid},
          {"timestamp", timestamp},
          {std::string(common::kSignatureArg),
           common::LoginReportSignature(udid, timestamp, util->GetURLSignAuthStr())}},
         0);
}

// A stored authorization value selects oldLogin, an empty one guestLogin. If oldLogin fails,
// DealFailureMessage clears the value and calls this again, which then takes the guest path.
void InnerMessageCenter::Loggin() {
    const bool automatic = !util->GetAuthorization().empty();
    Send(automatic ? RequestUrl::oldLogin : RequestUrl::guestLogin,
         {{"bundle_id", util->GetPackageName()},
          {"device_info", util->GetDeviceInfo()},
          {"language", util->GetLanguage()},
          {"timestamp", util->GetTimeStamp()},
          {"timezone", util->GetTimezone()},
          {"udid", util->GetUUID()},
          {"version", util->GetCommunicateVersionCode()}},
         20);
}

void InnerMessageCenter::GetConfig() { Send(RequestUrl::getConfig, {{"version", util->GetCommunicateVersionCode()}}, 20); }

// --- the login reply, read whole before any of it is applied: a reply that
// fails half-way through must not leave the user id, balance or tokens of a
// reply that the retry then applies a second time.

struct InnerMessageCenter::LoginReply {
    std::string userId;
    std::optional<int> guid;
    const Json* balance = nullptr;
    std::string authorization;
    const Json* adUnit = nullptr;
    const Json* health = nullptr;
    const Json* abTests = nullptr;
    const Json* fruits = nullptr;
    std::optional<float> rateA, rateB, closeAdDelay;
    std::optional<long long> noMoAds, freeTurntableStatus;
};

InnerMessageCenter::LoginReply InnerMessageCenter::ReadLoginReply(const Json& data) {
    if (!data.is_object()) throw BadReply{"login data is not an object"};
    LoginReply r;
    r.userId = common::TextForm(Need(data, "user_id"));
    if (auto it = data.find("guid"); it != data.end() && !it->is_null()) {
        long long guid = 0;
        if (ParseWhole(*it, guid) && guid >= 0 && guid <= Reporter::kMaxReportID) r.guid = static_cast<int>(guid);
        else common::LogError("login reply: \"guid\" is not a report id; the reports count on from the stored ones");
    }
    r.balance = &Need(data, "balance");
    for (const char* key : {"chips", "money"}) {
        if (!r.balance->is_object() || !r.balance->contains(key) || !common::ReadAmount((*r.balance)[key]))
            throw BadReply{std::string("\"balance\" holds no amount of 0 to a trillion for \"") + key + "\""};
    }
    const Json& authorization = Need(data, "authorization");
    r.authorization = authorization.is_string() ? authorization.get<std::string>() : "";
    r.adUnit = &Need(data, "ad_unit");
    r.health = &Need(data, "physical_strength");
    r.abTests = &Need(data, "abtest_tags");
    if (!r.abTests->is_object()) throw BadReply{"\"abtest_tags\" is not an object"};
    r.fruits = &Need(data, "fruits");
    r.rateA = OptionalFigure(data, kRateA);
    r.rateB = OptionalFigure(data, kRateB);
    r.closeAdDelay = OptionalFigure(data, kCloseAdDelay);
    long long n = 0;
    if (data.contains("nomoads") && ParseWhole(data["nomoads"], n)) r.noMoAds = n;
    if (data.contains("daily_free_turntable_status") && ParseWhole(data["daily_free_turntable_status"], n))
        r.freeTurntableStatus = n;
    return r;
}

void InnerMessageCenter::PlayerLoginReceiveResult(const QzRequestMsg& msg) {
    common::LogInfo("login reply: " + common::LogExcerpt(msg.ToString()));
    const Json& data = msg.data;
    const LoginReply r = ReadLoginReply(data);
    engine::Preferences::SetString("user_id", r.userId);
    common::LogInfo("user_id:" + r.userId);
    if (data.contains("is_organic")) Call(Links().CheckServerAppsflyerResult, common::TextForm(data["is_organic"]));
    if (r.guid) Reporter::SetReportID(*r.guid);
    Publish(InnerMessageType::Balance, *r.balance);
    util->SetAuthorization(r.authorization);
    HandleAdUnitData(*r.adUnit);
    Call(Links().SetHealthData, r.health->is_object() ? *r.health : Json());
    HandelABTestTagsData(*r.abTests);
    Publish(InnerMessageType::Login, data);
    Publish(InnerMessageType::Fruit, *r.fruits);
    if (data.contains("fixed_reward")) Publish(InnerMessageType::FixedAward, data["fixed_reward"]);
    CallWith(Links().SetRateA, r.rateA);
    CallWith(Links().SetRateB, r.rateB);
    if (r.noMoAds) Call(Links().SetVideoBiding, *r.noMoAds == 1);
    if (r.freeTurntableStatus) {
        const bool firstFree = *r.freeTurntableStatus == common::kDailyFreeSpinWaiting;
        Call(Links().SetTurntableFirstFree, firstFree);
        common::LogInfo("daily_free_turntable_status : " + std::string(firstFree ? "True" : "False"));
    }
    CallWith(Links().SetCloseAdDelay, r.closeAdDelay);
    SaveIDFA();
    GetConfig();
}

// A missing unit id becomes "", and the advert setup still runs with it.
void InnerMessageCenter::HandleAdUnitData(const Json& adUnit) {
    const std::string reward = FirstText(adUnit, {"video", "custom", "X"});
    const std::string inter = FirstText(adUnit, {"inter", "custom", "X"});
    util->InitMopubSDK(reward, inter);
    util->SetAdsManagerVideoID(reward, inter);
}

void InnerMessageCenter::HandelABTestTagsData(const Json& tags) {
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        const char* number = it.key() == "healthy" ? "001" : it.key() == "turntable_configs" ? "002" : nullptr;
        if (!number) continue;
        UploadBackABTest(number, it.key(), it.value().is_string() ? it.value().get<std::string>() : "", "");
    }
}

void InnerMessageCenter::ConfigDataReceiveResult(const QzRequestMsg& msg) {
    const Json& data = msg.data;
    if (!data.is_object()) throw BadReply{"configuration data is not an object"};
    // Check the three tables first, so a bad reply publishes nothing.
    const Json& normal = Need(data, "normal_reward");
    const Json& cash = Need(data, "cash");
    const Json& checkpoint = Need(data, "checkpoint");
    // Without a chunk to load the board would open empty, with no shot.
    if (std::string why; Links().CheckLevelChunks && !Links().CheckLevelChunks(checkpoint, why)) throw BadReply{why};
    Publish(InnerMessageType::RewardConfig, normal);
    Publish(InnerMessageType::CashList, cash);
    Publish(InnerMessageType::Checkpoint, checkpoint);
    CallWith(Links().SetMatchCoin, OptionalFigure(data, kMatchCoin));
    CallWith(Links().SetFallCoin, OptionalFigure(data, kFallCoin));
    long long n = 0;
    if (data.contains("cash_switch") && ParseWhole(data["cash_switch"], n)) Call(Links().SetCashSwitch, n == 1);
    ui::UIAction start = [] {
        ui::UIManager::CallUICmd(UICommands::LoadingPanelClose);
        Call(Links().StartGame);
    };
    ui::UIManager::CallUICmd(UICommands::LoadingProgress, {1.0f, 0.3f, start, 0.3f});
}

// Ends the current attempt with a notice and offers a retry, which restarts from the version check
// and not from the step that failed.
void InnerMessageCenter::StopConversation(const std::string& message) {
    m_stopped = true;
    ui::UIManager::CallUICmd(UICommands::ShowNotice, {message});
    // Looks up the current centre when pressed instead of capturing this one, which may have been
    // replaced by then.
    ui::UIAction retry = [] {
        if (auto* center = Current()) center->CheckUpgrade();
    };
    ui::UIManager::CallUICmd(UICommands::ConnectionRetry, {retry, message});
}

// --- outcomes

void InnerMessageCenter::DealSuccessfulMessage(const QzRequestMsg& msg) {
    common::LogInfo("request " + std::to_string(static_cast<int>(msg.requestUrl)) + " succeeded: " + Dump(msg.data));
    // Every reply handler runs inside this block, so an unreadable reply ends in a log line
    // instead of an exception in the caller. BadReply always stops the conversation; a JSON
    // library error stops it only for the logins and the configuration, and other kinds are just
    // logged.
    try {
        switch (msg.requestUrl) {
        // A reply that is not an object becomes null, which HandleUpdateData treats as unreadable.
        case RequestUrl::checkVersion: HandleUpdateData(msg.data.is_object() ? msg.data : Json()); break;
        case RequestUrl::guestLogin:
        case RequestUrl::oldLogin: PlayerLoginReceiveResult(msg); break;
        case RequestUrl::watchVideoAddHealth:
            ui::UIManager::CallUICmd(UICommands::GlobalLoading, {false});
            Call(Links().AddHealthByAd);
            break;
        case RequestUrl::getConfig: ConfigDataReceiveResult(msg); break;
        case RequestUrl::UploadNoOrginc: {
            // True only when "is_organic" reads "0". A missing field counts as organic, and the
            // link and the UI are still told.
            const bool noOrganic = msg.data.is_object() && msg.data.contains("is_organic") &&
                                   common::TextForm(msg.data["is_organic"]) == "0";
            Call(Links().RefreshNoOrginc, noOrganic);
            ui::UIManager::CallUICmd(UICommands::UpdateNoOrgincResult);
            break;
        }
        case RequestUrl::UploadRewardItem: ReportSuccess(msg.data); break;
        case RequestUrl::Report_login:
            // Confirmed reports are removed before the login goes out. Login follows even when the
            // reply confirms nothing.
            ReportSuccess(msg.data);
            Loggin();
            break;
        case RequestUrl::WithdrawHistory: Publish(InnerMessageType::WithdrawHistory, msg.data); break;
        default: break;
        }
    } catch (const BadReply& bad) {
        common::LogError("reply " + std::to_string(static_cast<int>(msg.requestUrl)) + " cannot be read: " + bad.what);
        StopConversation(ui::TextGetter::Get(kUnreadableReplyTextId));
    } catch (const Json::exception& e) {
        common::LogError("reply " + std::to_string(static_cast<int>(msg.requestUrl)) + " cannot be read: " + e.what());
        if (msg.requestUrl == RequestUrl::guestLogin || msg.requestUrl == RequestUrl::oldLogin ||
            msg.requestUrl == RequestUrl::getConfig)
            StopConversation(ui::TextGetter::Get(kUnreadableReplyTextId));
    }
}

void InnerMessageCenter::DealFailureMessage(const QzRequestMsg& msg) {
    common::LogInfo("request " + std::to_string(static_cast<int>(msg.requestUrl)) + " failed: code " +
                    std::to_string(msg.code) + " " + msg.message);
    switch (msg.requestUrl) {
    case RequestUrl::checkVersion:
    case RequestUrl::guestLogin:
    case RequestUrl::getConfig: StopConversation(msg.message); break;
    case RequestUrl::oldLogin:
        util->SetAuthorization("");
        Loggin();
        break;
    case RequestUrl::Report_login:
        // What the backend did not confirm stays pending for the next upload.
        Loggin();
        break;
    case RequestUrl::watchVideoAddHealth:
        // The ring holds every touch until this exchange ends: a refusal or a
        // lost reply must take it down too, and say why no balls came.
        ui::UIManager::CallUICmd(UICommands::GlobalLoading, {false});
        ui::UIManager::CallUICmd(UICommands::ShowNotice, {ui::TextGetter::Get(kRefillFailedTextId)});
        break;
    default: break;
    }
}

void InnerMessageCenter::ReportSuccess(const Json& data) {
    if (!data.is_object() || !data.contains("success_guid") || !data["success_guid"].is_array()) {
        common::LogWarning("report reply names no confirmed guids; the reports stay pending");
        return;
    }
    // Only the named reports leave the pending list: with 5, 6 and 7 waiting and [5, 7] confirmed,
    // 6 is sent again with the next upload. The file is written once, after the loop.
    for (const auto& guid : data["success_guid"]) Reporter::RemoveReportArg(common::TextForm(guid));
    Reporter::SaveReportFile();
}

// --- play

void InnerMessageCenter::WatchVideoAddHealth() { Send(RequestUrl::watchVideoAddHealth, {}, 0); }

// Records a reward locally before telling the backend. The report is added to the pending list and
// saved before the send, so a failed request does not lose it; ReportSuccess removes it once
// confirmed. The upload carries the pending list, up to kMaxReportsPerUpload, so earlier
// unconfirmed rewards travel too.
void InnerMessageCenter::UploadPublicRewardInfo(int origin, const Json& rewardsReward, int bubble_num,
                                                int free_turntable) {
    ReportArg arg;
    arg.guid = Reporter::NextReportID();
    // Advances the counter at once, so the next reward does not get the same guid.
    Reporter::SetReportID(arg.guid);
    arg.origin = origin;
    arg.rewards = rewardsReward.is_array() ? rewardsReward : Json::array();
    arg.bubble_num = bubble_num;
    arg.free_turntable = free_turntable;
    Reporter::AddReportArg(arg);
    Reporter::SaveReportFile();
    Send(RequestUrl::UploadRewardItem, {{"rewards", Reporter::ReportList(kMaxReportsPerUpload).dump()}}, 0);
}

void InnerMessageCenter::UploadNoOrganic(const std::string& result, const std::string& media_source) {
    Send(RequestUrl::UploadNoOrginc, {{"is_organic", result}, {"media_source", media_source}}, 10);
}

void InnerMessageCenter::UploadBackABTest(const std::string& test_no, const std::string& test_name,
                                          const std::string& test_group, const std::string& test_group_name) {
    Send(RequestUrl::uploadBackStageABTestTag,
         {{"test_no", test_no}, {"test_name", test_name}, {"test_group", test_group}, {"test_group_name", test_group_name}},
         0);
}

void InnerMessageCenter::SaveIDFA() {
    IQzUtil* u = util;
    engine::RequestAdvertisingId([this, u](const std::string& id, bool trackingEnabled, const std::string& error) {
        common::LogInfo("advertisingId " + id + " " + (trackingEnabled ? "True" : "False") + " " + error);
        // The answer may come after this centre has been replaced. The check reads only the global
        // pointer, so it touches no member of a destroyed centre, and it must stay ahead of Send.
        if (g_current != this) return;
        Send(RequestUrl::saveIDFA, {{"appsflyer_id", u->GetAppsflyerID()}, {"idfa", id}}, 0);
    });
}

// The reply is not stored here; DealSuccessfulMessage publishes it to the WithdrawHistory dealers,
// which must be registered by then to receive it.
void InnerMessageCenter::RequestWithdrawHistory() { Send(RequestUrl::WithdrawHistory, {}, 0); }

}  // namespace net
