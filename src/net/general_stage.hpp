// GeneralStage: reports to the general backend - the device login with the
// advertising id (once per start, when the id is known or after 10 s), the
// worth of each watched advert, and the A/B groups the game backend assigned.
// Unsigned form POSTs through HttpHelper; nothing is retried.
#pragma once

#include <map>
#include <string>

#include "common/request_signature.hpp"
#include "engine/scene/component.hpp"

namespace net {

class GeneralStage : public engine::Component {
public:
    static inline GeneralStage* Insantance = nullptr;

    static constexpr const char* url_login = "/api/login";
    static constexpr const char* url_adworth = "/api/ad_worth";
    static constexpr const char* url_abtest = "/api/ab_test_tag";
    static constexpr float MAX_GAID_TIME = 10.0f;

    // The general backend's base address (a deployment setting).
    static void SetDomain(std::string domain);
    static const std::string& Domain();
    // The advertising id sent at the general login ("" until then).
    static const std::string& Idfa();

    // Waits for the advertising id (at most MAX_GAID_TIME seconds), then Login.
    void StartLogin();
    static void Login(const std::string& idfaGAID);
    // Reports an advert's worth; the backend's valuation ("data"."worth") goes
    // to revenue tracking, never the revenue sent.
    static void AdWorth(const std::string& networkId, const std::string& networkName, int type, double revenue);
    static void UploadABTestTags(const common::RequestArgs& abtest);

    void Awake() override;
    void OnDestroy() override;
    ~GeneralStage() override;

    // Back to the first-start state (tests).
    static void ResetForTests();
};

}  // namespace net
