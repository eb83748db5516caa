/*
 * Ties each request kind to its path, method and authorization choice in one table, which
 * FindRequestRoute searches from the top. The tables are built on first use and never change, so
 * returned references and row pointers stay valid while the program runs.
 */
#include "net/request_url.hpp"

namespace net {

const std::vector<RequestRoute>& RequestRoutes() {
    using K = RequestUrl;
    using M = RequestMethod;
    // A kind added to RequestUrl needs a row here, or FindRequestRoute returns null for it.
    // Columns are kind, path, method, and whether the stored authorization is sent.
    static const std::vector<RequestRoute> routes = {
        {K::checkVersion, "/api/upgrade/check", M::Get, false},
        {K::guestLogin, "/api/user/guest", M::Post, false},
        {K::oldLogin, "/api/user/auto_login", M::Post, true},
        {K::watchVideoAddHealth, "/api/ad/add_healthy_by_watch_ad", M::Post, true},
        {K::watchVideoUpload, "/api/ad/watch_ad", M::Post, true},
        {K::getConfig, "/api/config/get", M::Post, true},
        {K::saveIDFA, "/api/support/idfa_appsflyer_id", M::Post, true},
        {K::webCashout, "/api/withdraw/verify", M::Page, true},
        {K::UploadNoOrginc, "/api/support/set_user_organic", M::Post, true},
        {K::WithdrawHistory, "/api/withdraw/history", M::Post, true},
        {K::UploadRewardItem, "/api/reward/handle", M::Post, true},
        {K::Report_login, "/api/reward/login_handle", M::Post, true},
        {K::uploadBackStageABTestTag, "", M::General, false},
        {K::TurntableFree, "/api/turntable/close", M::Post, true},
    };
    return routes;
}

const RequestRoute* FindRequestRoute(RequestUrl kind) {
    for (const auto& r : RequestRoutes())
        if (r.kind == kind) return &r;
    return nullptr;
}

const std::vector<std::string_view>& UnusedRequestPaths() {
    static const std::vector<std::string_view> paths = {
        "/api/money/add", "/api/item/add", "/api/user/novice_level", "/api/slots/add_key",
        "/api/slots/reduct_key"};
    return paths;
}

}  // namespace net
