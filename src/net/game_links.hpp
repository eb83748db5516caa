// The server link's side of the game manager's start-up wiring, kept beside
// the centre it feeds so the two cannot drift apart:
//
//   LinkGameManager(*this);   // in GameManager::InitManager, once util is found
//
// It creates the inner message centre over the manager's `util` (setting
// `innerMessageCenter`), fills InnerMessageCenter::Links() from the manager,
// the ball-energy manager, the coin rates and the UI manager, and subscribes
// the channel's outcomes to the manager's OnReceiveSuccessTask /
// OnReceiveFailureTask. The manager then routes them to the centre
// (DealSuccessfulMessage / DealFailureMessage); StartConnection opens the
// loading panel and calls innerMessageCenter->CheckUpgrade().
#pragma once

namespace economy {
class GameManager;
}

namespace net {

// False (logged) when the manager has no request channel.
bool LinkGameManager(economy::GameManager& manager);

}  // namespace net
