#include "net/qz_util.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include "common/log.hpp"
#include "common/log_excerpt.hpp"
#include "common/reply_envelope.hpp"
#include "engine/preferences.hpp"
#include "net/exchange_runner.hpp"
#include "net/qz_tools.hpp"
#include "support/delay_to_invoke.hpp"
#include "ui/text_getter.hpp"

namespace net {
namespace {

struct Settings {
    std::string mainUrl;
    std::string signKey;
    std::shared_ptr<NativeServices> native;
    QzUtil::AbTestSender abTest;
};

Settings& S() {
    static Settings s;
    return s;
}


std::string ArgsJson(const common::RequestArgs& args) {
    common::Json j = common::Json::object();
    for (const auto& [k, v] : args) j[k] = v;
    // The replace handler swaps invalid UTF-8 for a substitute character; the default one would
    // throw, and a log line must not break a request.
    return j.dump(-1, ' ', false, common::Json::error_handler_t::replace);
}

// The body for the log: a JSON body with its secrets hidden, other text as it
// is; either cut to an excerpt.
std::string BodyForLog(const std::string& body) {
    common::Json doc;
    if (!common::TryParseJson(body, doc)) return common::LogExcerpt(body);
    return common::LogExcerpt(HideSecrets(doc).dump(-1, ' ', false, common::Json::error_handler_t::replace));
}

// The last "/"-separated segment of the address: the request's name in logs.
std::string RequestName(const std::string& url) {
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

engine::HttpFields QueryFields(const common::RequestArgs& args) {
    engine::HttpFields fields;
    for (const auto& [k, v] : args) fields.emplace_back(k, v);
    return fields;
}

}  // namespace

// Trailing slashes go because route paths are appended as they stand: "host//" is stored as
// "host".
void QzUtil::Configure(std::string mainUrl, std::string urlSignAuthStr) {
    while (!mainUrl.empty() && mainUrl.back() == '/') mainUrl.pop_back();
    S().mainUrl = std::move(mainUrl);
    S().signKey = std::move(urlSignAuthStr);
}

void QzUtil::SetNativeServices(std::shared_ptr<NativeServices> services) { S().native = std::move(services); }

NativeServices& QzUtil::Native() {
    // Made on first use, so services installed earlier win. Installing null brings the default
    // back on the next call.
    if (!S().native) S().native = std::make_shared<NativeServices>();
    return *S().native;
}

void QzUtil::SetAbTestSender(AbTestSender sender) { S().abTest = std::move(sender); }

// --- requests

void QzUtil::SendRequestMessage(std::shared_ptr<QzRequestMsg> requestMsg, common::RequestArgs& args,
                                RequestHandler callback, bool) {
    if (!requestMsg) return;
    const RequestRoute* route = FindRequestRoute(requestMsg->requestUrl);
    if (!route) return;
    // These arguments go to the installed sender unsigned, and neither m_success nor m_failure is
    // raised from here.
    if (route->method == RequestMethod::General) {
        if (S().abTest) S().abTest(args);
        return;
    }
    if (route->method != RequestMethod::Get && route->method != RequestMethod::Post) return;

    // Read at send time, so a newly stored login applies to the next request. The same value feeds
    // the signature and the header, which keeps the two in agreement.
    const std::string authorization = route->storedAuthorization ? GetAuthorization() : std::string();
    common::SignRequestArgs(args, authorization, S().signKey);
    // A shared constant copy outlives the caller's map and serves every resend, so a retry carries
    // exactly the arguments that were signed.
    auto signedArgs = std::make_shared<const common::RequestArgs>(args);
    const std::string url = S().mainUrl + route->path;
    if (route->method == RequestMethod::Get) GetRequest(requestMsg, url, signedArgs, authorization, std::move(callback));
    else PostRequest(requestMsg, url, signedArgs, authorization);
}

void QzUtil::GetRequest(std::shared_ptr<QzRequestMsg> requestMsg, const std::string& url,
                        std::shared_ptr<const common::RequestArgs> args, const std::string& authorization,
                        RequestHandler callback) {
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Get;
    // Values are percent-encoded so that any text survives the trip; the
    // backend decodes them before checking the signature.
    request.url = url + "?" + engine::HttpClient::EncodeForm(QueryFields(*args));
    request.contentType = "application/x-www-form-urlencoded;charset=utf-8";
    if (!authorization.empty()) request.headers.emplace_back("Authorization", authorization);

    const int kind = static_cast<int>(requestMsg->requestUrl);
    const auto path = url.substr(S().mainUrl.size());
    engine::LifetimeToken life = Token();
    ExchangeRunner::Send(std::move(request), kind, path,
                         [this, life, requestMsg, url, args, authorization, callback, kind](const engine::HttpResponse& r) {
        if (life.expired()) return;
        std::string error;
        std::optional<common::ReplyEnvelope> reply;
        if (!r.ok) error = r.error;
        else if (r.status != 200) error = "HTTP status " + std::to_string(r.status);
        else {
            common::LogInfo("Success Get: url:" + url + " " + BodyForLog(r.body));
            reply = common::ParseReplyEnvelope(r.body, common::ReplyForm::Get, &error);
        }
        if (!reply) {
            common::LogError("Get " + url + " failed: " + (error.empty() ? "empty reply" : error));
            ExchangeRunner::TraceReply(kind, -1);
            if (requestMsg->resendCount > 0) {
                --requestMsg->resendCount;
                Resend([this, requestMsg, url, args, authorization, callback] {
                    GetRequest(requestMsg, url, args, authorization, callback);
                });
                return;
            }
            Undelivered(*requestMsg);
            m_failure.Invoke(*requestMsg);
            if (callback) callback(*requestMsg);
            return;
        }
        ExchangeRunner::TraceReply(kind, reply->code);
        requestMsg->code = reply->code;
        requestMsg->time = reply->time;
        if (reply->code != 0) {
            requestMsg->message = reply->message;
            m_failure.Invoke(*requestMsg);
            if (callback) callback(*requestMsg);
            return;
        }
        requestMsg->data = std::move(reply->data);
        requestMsg->tag = std::move(reply->tag);
        m_success.Invoke(*requestMsg);
    });
}

void QzUtil::PostRequest(std::shared_ptr<QzRequestMsg> requestMsg, const std::string& url,
                         std::shared_ptr<const common::RequestArgs> args, const std::string& authorization) {
    common::LogInfo("Post: url:" + url + " " + ArgsJson(*args));
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    request.url = url;
    request.form = QueryFields(*args);
    request.headers.emplace_back("Authorization", authorization);
    // The request's default time-outs and reply cap hold, as for a GET: a
    // backend that never answers, or never stops, must not hold it for ever.

    const int kind = static_cast<int>(requestMsg->requestUrl);
    const auto path = url.substr(S().mainUrl.size());
    engine::LifetimeToken life = Token();
    ExchangeRunner::Send(std::move(request), kind, path,
                         [this, life, requestMsg, url, args, authorization, kind](const engine::HttpResponse& r) {
        if (life.expired()) return;
        const std::string name = RequestName(url);
        QzRequestMsg reply(requestMsg->requestUrl);
        std::string error;
        std::optional<common::ReplyEnvelope> envelope;
        if (!r.ok) error = r.error;
        else {
            common::LogInfo(name + " " + BodyForLog(r.body));
            envelope = common::ParseReplyEnvelope(r.body, common::ReplyForm::Post, &error);
            if (r.body.empty()) error = "empty reply (HTTP status " + std::to_string(r.status) + ")";
        }
        if (!envelope) {
            common::LogError(name + " " + error);
            ExchangeRunner::TraceReply(kind, -1);
            if (requestMsg->resendCount < 1) {
                Undelivered(reply);
                m_failure.Invoke(reply);
                return;
            }
            common::LogInfo("requestMsg.resendCount:" + std::to_string(requestMsg->resendCount));
            --requestMsg->resendCount;
            Resend([this, requestMsg, url, args, authorization] { PostRequest(requestMsg, url, args, authorization); });
            return;
        }
        ExchangeRunner::TraceReply(kind, envelope->code);
        reply.code = envelope->code;
        reply.tag = std::move(envelope->tag);
        reply.time = envelope->time;
        if (envelope->code != 0) {
            reply.message = envelope->message;
            m_failure.Invoke(reply);
            return;
        }
        reply.data = std::move(envelope->data);
        m_success.Invoke(reply);
    });
}

void QzUtil::Undelivered(QzRequestMsg& reply) {
    reply.code = -1;
    reply.message = ui::TextGetter::Get(ui::kTextRequestFailed);
}

void QzUtil::Resend(std::function<void()> again) {
    // The wait runs as a routine of this component, so the main thread is not blocked between
    // attempts.
    StartRoutine(support::DelayToInvoke::DelayToInvokeDo(std::move(again), static_cast<float>(kResendDelaySeconds)));
}

// --- settings and stored values

void QzUtil::SetAuthorization(const std::string& authStr) {
    engine::Preferences::SetString(PREF_AUTHORIZATION_KEY, authStr);
    engine::Preferences::Save();
}

std::string QzUtil::GetAuthorization() { return engine::Preferences::GetString(PREF_AUTHORIZATION_KEY, ""); }

std::string QzUtil::GetUserID() {
    // A missing key gives the word "empty", which differs from a stored id that is an empty
    // string.
    return engine::Preferences::HasKey("user_id") ? engine::Preferences::GetString("user_id", "") : "empty";
}

std::string QzUtil::GetURLSignAuthStr() { return S().signKey; }
std::string QzUtil::GetMainUrl() { return S().mainUrl; }

std::string QzUtil::GetAPI(RequestUrl url) {
    // Only webCashout has an address to hand out. Its route is used without a null test, so it
    // must stay in the route table.
    if (url != RequestUrl::webCashout) return "";
    return S().mainUrl + FindRequestRoute(url)->path;
}

// The offset is simply added: 1000 with an offset of 3600 gives "4600".
std::string QzUtil::TimeStampFor(std::int64_t utcSeconds, std::int64_t utcOffsetSeconds) {
    return std::to_string(utcSeconds + utcOffsetSeconds);
}

std::string QzUtil::GetTimeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Local wall-clock seconds, that is UTC plus the zone's current offset including daylight
    // saving. The fraction is kept until the rounding below, so 10.6 becomes 11. The offset is
    // already in, hence the 0 passed on.
    const double seconds = duration<double>(now.time_since_epoch()).count() + static_cast<double>(local.tm_gmtoff);
    return TimeStampFor(static_cast<std::int64_t>(std::nearbyint(seconds)), 0);
}

std::int64_t QzUtil::GetTimeStampOnLong() {
    using namespace std::chrono;
    // Plain UTC seconds with the fraction cut off, so this differs from GetTimeStamp by the local
    // offset and possibly by one second of rounding.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// --- the native library's services

void QzUtil::InitMopubSDK(const std::string& rewardVideoID, const std::string& interVideoID) {
    common::LogInfo("初始化mopubsdk:rewardVideoID:" + rewardVideoID + " ---interVideoID:" + interVideoID);
    Native().InitMopubSDK(rewardVideoID, interVideoID);
}

bool QzUtil::PlayRewardVideoAds(ADType adType, bool isBidding) {
    return Native().PlayRewardVideoAds(static_cast<int>(adType), isBidding);
}

bool QzUtil::PlayInterstitialAd() { return Native().PlayInterstitialAd(); }
void QzUtil::TrackEvent(const std::string& eventName) { Native().TrackEvent(eventName); }

void QzUtil::OnRewardVideoPlayResultEvent(ADType adsType, bool result) {
    common::LogInfo("播放广告结束了:" + std::to_string(static_cast<int>(adsType)) + " ,是否正常结束：" +
                    (result ? "True" : "False"));
    m_rewardVideo.Invoke(adsType, result);
}

void QzUtil::OnAppsFlyerResultEvent(int tag, bool organic, const std::string& media_source) {
    // A tag of 0 means failure and overrides `organic`. Otherwise organic gives 1 and non-organic
    // 2, so tag 1 with organic false yields 2. The cast below needs AppsFlyerResult to keep these
    // numbers.
    const int result = tag == 0 ? 0 : (organic ? 1 : 2);
    const char* label = tag == 0 ? "归因数据失败:" : (organic ? "自然量" : "非自然量");
    common::LogInfo(std::string(label) + std::to_string(result));
    m_appsFlyer.Invoke(static_cast<AppsFlyerResult>(result), media_source);
}

void QzUtil::SetAdsManagerVideoID(const std::string& rewardVideoID, const std::string& interVideoID) {
    Native().SetAdsManagerVideoID(rewardVideoID, interVideoID);
}

std::string QzUtil::GetUUID() { return Native().GetUUID(); }
std::string QzUtil::GetAppsFlyerId() { return Native().GetAppsFlyerId(); }
std::string QzUtil::GetPackageName() { return Native().GetPackageName(); }
std::string QzUtil::GetDeviceInfo() { return Native().GetDeviceInfo(); }
std::string QzUtil::GetLanguage() { return Native().GetLanguage(); }
std::string QzUtil::GetTimezone() { return Native().GetTimezone(); }
std::string QzUtil::GetAppsflyerID() { return Native().GetAppsFlyerId(); }
std::string QzUtil::GetSystemVersion() { return Native().GetSystemVersion(); }
bool QzUtil::IsBangsScreen() { return Native().HasNotchInScreen(); }

}  // namespace net
