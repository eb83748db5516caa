// InnerMessageCenter: turns the game backend's replies into game state.
//
// It runs the start-up conversation - version check, upload of the pending
// reward reports, login (automatic with the stored authorization, falling
// back to a guest login), advertising-id upload and configuration - and the
// requests sent during play (advert refill, reward reports, attribution
// result, A/B tags). Parts of replies reach the rest of the game through the
// dealer registry: a consumer registers an IInnerMsgDealer for the message
// types it wants and receives the JSON value of that reply key.
//
// What the conversation sets outside the server link (the game manager's
// flags, the ball-energy data, coin rates, the attribution result) goes
// through GameLinks, filled by the game manager when it creates the centre.
//
// A conversation that stops (failed version check, guest login or
// configuration, or a login or configuration reply it cannot read) shows the
// failure's notice and offers to try again, which restarts from the version
// check. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/inner_msg.hpp"
#include "common/json.hpp"
#include "net/i_qz_util.hpp"
#include "ui/text_ids.hpp"

namespace net {

using common::IInnerMsgDealer;
using common::InnerMessageType;
using common::InnerMsg;

struct GameLinks {
    std::function<void()> StartGame;
    std::function<void(bool)> SetVideoBiding;
    std::function<void(bool)> SetTurntableFirstFree;
    std::function<void(bool)> SetCashSwitch;
    // The login reply's "physical_strength" (null when it is not an object).
    std::function<void(const common::Json&)> SetHealthData;
    // Whether the configuration's "checkpoint" names a level chunk the game
    // holds for every region (false with the reason); unset: not checked.
    std::function<bool(const common::Json&, std::string&)> CheckLevelChunks;
    // The advert refill was granted: the ball-energy clock moves on.
    std::function<void()> AddHealthByAd;
    std::function<void(float)> SetRateA;
    std::function<void(float)> SetRateB;
    std::function<void(float)> SetMatchCoin;
    std::function<void(float)> SetFallCoin;
    std::function<void(float)> SetCloseAdDelay;
    // The login reply's "is_organic" text.
    std::function<void(const std::string&)> CheckServerAppsflyerResult;
    // The backend accepted the attribution result; true when not organic.
    std::function<void(bool)> RefreshNoOrginc;
};

class InnerMessageCenter {
public:
    // Upper bound on the reports one upload carries; the rest go with the
    // next one (the backend refuses more than 100 in one request).
    static constexpr std::size_t kMaxReportsPerUpload = 50;
    // The notice text shown with the offer to try again when the
    // conversation stops on a reply it cannot read.
    static constexpr int kUnreadableReplyTextId = ui::kTextRequestFailed;
    // The notice when the backend refuses or never confirms an advert's balls.
    static constexpr int kRefillFailedTextId = ui::kTextRefillFailed;

    explicit InnerMessageCenter(IQzUtil* util);
    ~InnerMessageCenter();
    InnerMessageCenter(const InnerMessageCenter&) = delete;
    InnerMessageCenter& operator=(const InnerMessageCenter&) = delete;

    // --- the dealer registry (shared by every centre)
    static void RegisterInnerMsgDealer(InnerMessageType messageType, IInnerMsgDealer* dealer);
    static void UnregisterInnerMsgDealer(InnerMessageType messageType, IInnerMsgDealer* dealer);
    static void DealMsg(const InnerMsg& msg);
    static void ClearDealersForTests();

    static GameLinks& Links();
    // The centre the game manager made (null before); the retry command uses it.
    static InnerMessageCenter* Current();

    // --- the start-up conversation
    void CheckUpgrade();
    void ReportToServer_Login();
    void Loggin();
    void GetConfig();

    // --- outcomes, from the game manager's channel handlers
    void DealSuccessfulMessage(const QzRequestMsg& msg);
    void DealFailureMessage(const QzRequestMsg& msg);

    // --- requests during play
    void WatchVideoAddHealth();
    // Stores the prize as a pending report, then uploads every pending report
    // (at most kMaxReportsPerUpload, oldest first). `rewardsReward` is the JSON
    // array of the prizes' dictionaries ("type", "amount", "fixed_num", "level").
    void UploadPublicRewardInfo(int origin, const common::Json& rewardsReward, int bubble_num, int free_turntable);
    void UploadNoOrganic(const std::string& result, const std::string& media_source);
    void UploadBackABTest(const std::string& test_no, const std::string& test_name, const std::string& test_group,
                          const std::string& test_group_name);
    void SaveIDFA();
    // The withdrawal history; its "data" list reaches WithdrawHistory dealers.
    void RequestWithdrawHistory();

    // True after a stop that offers the retry (until it is taken).
    bool Stopped() const { return m_stopped; }

private:
    void Send(RequestUrl kind, common::RequestArgs args, int resendCount);
    void Publish(InnerMessageType type, const common::Json& value);
    void HandleUpdateData(const common::Json& data);
    struct LoginReply;
    // Every key the login reply must hold, checked and read; throws at the
    // first one missing or malformed, before anything is applied.
    static LoginReply ReadLoginReply(const common::Json& data);
    void PlayerLoginReceiveResult(const QzRequestMsg& msg);
    void ConfigDataReceiveResult(const QzRequestMsg& msg);
    void HandleAdUnitData(const common::Json& adUnit);
    void HandelABTestTagsData(const common::Json& tags);
    void ReportSuccess(const common::Json& data);
    // The conversation cannot go on: notice, and the offer to start again.
    void StopConversation(const std::string& message);

    IQzUtil* util;
    bool m_stopped = false;
    static std::map<InnerMessageType, std::vector<IInnerMsgDealer*>>& innerMsgCenter();
};

}  // namespace net
