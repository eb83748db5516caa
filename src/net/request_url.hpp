// The kinds of request the game sends to its backend, each with its path,
// method and the "Authorization" value it travels with. Full addresses are
// the backend's base address followed by the path.
//
// Values 6, 9, 11 and 12 name no kind; a request of an unlisted value is
// dropped by the channel without effect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace net {

enum class RequestUrl : int {
    checkVersion = 1,
    guestLogin = 2,
    oldLogin = 3,
    watchVideoAddHealth = 4,
    watchVideoUpload = 5,
    getConfig = 7,
    saveIDFA = 8,
    webCashout = 10,
    UploadNoOrginc = 13,
    WithdrawHistory = 14,
    UploadRewardItem = 15,
    Report_login = 16,
    uploadBackStageABTestTag = 100,
    TurntableFree = 101,
};

enum class RequestMethod {
    Get,
    Post,
    Page,     // an address the game opens in the browser, never sends (webCashout)
    General,  // handed to the general backend's A/B tag upload
};

struct RequestRoute {
    RequestUrl kind;
    const char* path;  // "" for kinds without one
    RequestMethod method;
    // True: the stored authorization goes along; false: an empty one (the
    // version check and the guest login, which happen before there is one).
    bool storedAuthorization;
};

// Null for a value that names no kind.
const RequestRoute* FindRequestRoute(RequestUrl kind);
const std::vector<RequestRoute>& RequestRoutes();

// Paths the backend serves that no request kind uses.
const std::vector<std::string_view>& UnusedRequestPaths();

}  // namespace net
