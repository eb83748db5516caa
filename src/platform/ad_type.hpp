// The purpose of an advert and the install's attribution, as numbers the
// native library and the backend share.
#pragma once

namespace platform {

// What an advert is shown for. The value is part of the rewarded video's
// lock key ("playRewardVideo_2") and of the reports sent to the backends.
enum class ADType : int {
    none = 1,
    healthAd = 2,        // ball refill
    turntable = 3,       // turntable spin
    interstitialAd = 10,
};

// Whether the install counts as organic, as the attribution library (or the
// backend) sees it.
enum class AppsFlyerResult : int {
    error = 0,
    organic = 1,
    noOrganic = 2,
};

}  // namespace platform
