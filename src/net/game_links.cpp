/*
 * Wires one game manager to the server link at start-up. Values read from replies reach the game
 * through the setters stored in the shared link table, while request outcomes go from the
 * channel's two events to the manager's handlers. The setters and subscriptions hold a plain
 * pointer to the manager, so it must still exist whenever one of them runs.
 */
#include "net/game_links.hpp"

#include <memory>

#include "common/log.hpp"
#include "economy/game_manager.hpp"
#include "economy/health_center.hpp"
#include "economy/rate_helper.hpp"
#include "net/inner_message_center.hpp"
#include "ui/ui_manager.hpp"

namespace net {

bool LinkGameManager(economy::GameManager& manager) {
    if (!manager.util) {
        common::LogError("the game manager has no request channel; the server link stays off");
        return false;
    }
    // One centre for the run; a later link (a test's second game) replaces it.
    static std::unique_ptr<InnerMessageCenter> center;
    // The new centre is built before the old one is destroyed. Its constructor has already made it
    // current, so the old destructor finds another centre registered and leaves it alone.
    center = std::make_unique<InnerMessageCenter>(manager.util);
    manager.innerMessageCenter = center.get();

    economy::GameManager* gm = &manager;
    GameLinks& links = InnerMessageCenter::Links();
    links.StartGame = [gm] { gm->StartGame(); };
    links.SetVideoBiding = [gm](bool on) { gm->videoBiding = on; };
    links.SetTurntableFirstFree = [gm](bool on) { gm->TurntableFirstFree = on; };
    links.SetCashSwitch = [gm](bool on) { gm->cash_switch = on; };
    links.SetHealthData = [gm](const common::Json& data) {
        if (gm->healthCenter && !gm->healthCenter->SetHealthData(data))
            common::LogError("the login reply's \"physical_strength\" could not be read whole");
    };
    links.AddHealthByAd = [gm] {
        if (gm->healthCenter) gm->healthCenter->AddAdRefill();
    };
    links.SetRateA = [](float v) { economy::RateHelper::a = v; };
    links.SetRateB = [](float v) { economy::RateHelper::b = v; };
    links.SetMatchCoin = [](float v) { economy::RateHelper::MatchCoin = v; };
    links.SetFallCoin = [](float v) { economy::RateHelper::FallCoin = v; };
    links.SetCloseAdDelay = [](float v) {
        // The UI manager is looked up at each call, so it need not exist yet when the links are
        // made.
        if (auto* ui = ui::UIManager::Instance()) ui->close_ad_delay = v;
    };

    manager.util->OnReceiveSuccessTask().Subscribe([gm](const QzRequestMsg& msg) {
        // The event passes a const message; the copy gives the manager one it may change.
        QzRequestMsg copy = msg;
        gm->OnReceiveSuccessTask(copy);
    });
    manager.util->OnReceiveFailureTask().Subscribe([gm](const QzRequestMsg& msg) {
        QzRequestMsg copy = msg;
        gm->OnReceiveFailureTask(copy);
    });
    return true;
}

}  // namespace net
