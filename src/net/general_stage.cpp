#include "net/general_stage.hpp"

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/log_excerpt.hpp"
#include "common/reply_number.hpp"
#include "net/http_helper.hpp"
#include "net/main_thread.hpp"
#include "net/qz_util.hpp"

namespace net {
namespace {

struct State {
    std::string domain;
    std::string idfa;
};

State& S() {
    static State s;
    return s;
}

std::string UtcSeconds() {
    using namespace std::chrono;
    return std::to_string(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

GeneralArgs CommonArgs() {
    NativeServices& native = QzUtil::Native();
    return {{"af_id", native.GetAppsFlyerId()}, {"bundle_id", native.GetPackageName()}, {"timestamp", UtcSeconds()}};
}

// The default text of a double, as the backend reads it back.
std::string DoubleText(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    double back = 0;
    // Tries growing precision until the text reads back as the same double. For 0.25, one digit
    // gives "0.2", which differs, and two digits give "0.25", which is returned. NaN equals
    // nothing, so it falls through to the 17-digit text.
    for (int p = 1; p <= 17; ++p) {
        std::ostringstream shortest;
        shortest.precision(p);
        shortest << v;
        back = std::strtod(shortest.str().c_str(), nullptr);
        if (back == v) return shortest.str();
    }
    return out.str();
}

engine::Routine LoginWhenIdKnown() {
    float elapsed = 0;
    // An id known at the first check logs in without waiting. Otherwise each pass waits one
    // second, and after ten passes Login runs with whatever GetGAID returns then.
    while (!QzUtil::Native().IsGAIDGot()) {
        co_await engine::WaitForSeconds(1.0f);
        elapsed += 1;
        if (elapsed >= GeneralStage::MAX_GAID_TIME) break;
    }
    GeneralStage::Login(QzUtil::Native().GetGAID());
}

}  // namespace

// Trailing slashes go because the url_ paths start with one: "host/" would otherwise give
// "host//api/login". A domain made only of slashes becomes empty, which turns reporting off.
void GeneralStage::SetDomain(std::string domain) {
    while (!domain.empty() && domain.back() == '/') domain.pop_back();
    S().domain = std::move(domain);
}
const std::string& GeneralStage::Domain() { return S().domain; }
const std::string& GeneralStage::Idfa() { return S().idfa; }
void GeneralStage::ResetForTests() { S().idfa.clear(); }

void GeneralStage::Awake() { Insantance = this; }
void GeneralStage::OnDestroy() {
    if (Insantance == this) Insantance = nullptr;
}
// Repeats the check in OnDestroy so that Insantance does not dangle if that was not called. A
// newer stage's registration is left in place.
GeneralStage::~GeneralStage() {
    if (Insantance == this) Insantance = nullptr;
}

void GeneralStage::StartLogin() { StartRoutine(LoginWhenIdKnown()); }

void GeneralStage::Login(const std::string& idfaGAID) {
    if (S().domain.empty()) {
        common::LogInfo("no general backend address set; the general login is not sent");
        return;
    }
    GeneralArgs args = CommonArgs();
    args.emplace_back("idfa", idfaGAID);
    args.emplace_back("version", "3");
    // Set only when a login is really sent; until then AdWorth reports an empty "idfa".
    S().idfa = idfaGAID;
    HttpHelper::PostAsync(S().domain + url_login, args, {}, {});
}

void GeneralStage::UploadABTestTags(const common::RequestArgs& abtest) {
    if (S().domain.empty()) return;
    GeneralArgs args = CommonArgs();
    // This list fixes the sending order, and tags missing from the map are left out.
    for (const char* key : {"test_no", "test_name", "test_group", "test_group_name"}) {
        auto it = abtest.find(key);
        if (it != abtest.end()) args.emplace_back(key, it->second);
    }
    HttpHelper::PostAsync(S().domain + url_abtest, args, {}, {});
}

void GeneralStage::AdWorth(const std::string& networkId, const std::string& networkName, int type, double revenue) {
    if (S().domain.empty()) return;
    GeneralArgs args = CommonArgs();
    args.emplace_back("network_id", networkId);
    args.emplace_back("ad_source", networkName);
    args.emplace_back("type", std::to_string(type));
    args.emplace_back("revenue", DoubleText(revenue));
    args.emplace_back("idfa", S().idfa);
    HttpHelper::PostAsync(S().domain + url_adworth, args, [type](const std::string& text) {
        common::LogInfo("看广告上报通用后台结果：" + common::LogExcerpt(text));
        common::Json reply;
        if (!common::TryParseJson(text, reply) || !reply.is_object()) return;
        auto data = reply.find("data");
        if (data == reply.end() || !data->is_object()) return;
        auto worth = data->find("worth");
        if (worth == data->end()) return;
        // A worth is a sum of money: NaN, infinity or a negative one is not tracked.
        const auto value = common::ReadAmount(*worth);
        if (!value) {
            common::LogWarning("the general backend's advert worth is not an amount; not tracked");
            return;
        }
        QzUtil::Native().TrackRevenue(type, *value);
    }, {});
}

}  // namespace net
