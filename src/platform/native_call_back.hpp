// NativeCallBack: decides what the native library's advert and attribution
// callbacks mean for the game. A rewarded video's close gives the game
// manager its result (true only when the video's lock was opened by a
// payout) and, for a paid-out video, reports the advert's worth to the
// general backend and its network to the game backend. Attribution data
// becomes organic / paid for the attribution centre.
//
// One instance, made with the game scene; it finds the request channel on
// the library's object and starts the general backend's login.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/event.hpp"
#include "engine/scene/component.hpp"
#include "platform/ad_type.hpp"

namespace net {
class IQzUtil;
}

namespace platform {

class NativeCallBack : public engine::Component {
public:
    static NativeCallBack* Singleton() { return s_singleton; }

    net::IQzUtil* util = nullptr;
    // The advert unit ids from the login reply ("" until then).
    std::string MopubRewardVideoID;
    std::string MopubInterVideoID;

    void Awake() override;
    void OnDestroy() override;

    void OnRewardAdsStart(const std::string& value, const std::string& getFreeLockKey, int tag);
    void OnRewardAdsClose(const std::string& value, const std::string& getFreeLockKey, int tag);
    void OnAppFlyerConversionData(const std::string& value, int tag);
    void BackStageAsync(const std::string& value, const std::string& getFreeLockKey, int tag, ADType adsType);
    void UploadWatchAdInfo(const std::string& networkId, const std::string& networkName, ADType type);
    void OnMoPubRewardLoadFailedCallBack(const std::string&, int) {}
    void OnMoPubRewardPlayFailedCallBack(const std::string&, int) {}
    void OnInserAdsStart(const std::string& value, int tag);
    void OnInserAdsClose(const std::string& value, int tag);

    // "playRewardVideo_3" -> turntable; a key without "_" or without a
    // number after it -> none.
    static ADType AdsTypeFromLockKey(const std::string& key);

private:
    static inline NativeCallBack* s_singleton = nullptr;
    std::vector<std::pair<int, common::EventHandle>> m_handles;
};

}  // namespace platform
