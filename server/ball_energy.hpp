// Ball energy as the backend keeps it, on its own clock (Unix seconds). The
// game runs the same arithmetic on its side from the login figures, so every
// rule here mirrors the game's: timed balls accumulate one per interval from
// the stamp up to the cap, extra balls sit on top and are spent first, and a
// ball spent at the cap restarts the refill one full interval from now.
#pragma once

#include <cstdint>

#include "common/json.hpp"
#include "server/server_config.hpp"
#include "server/storage.hpp"

namespace server {

int TimedBalls(const PlayerRecord& player, const ServerConfig& config, std::int64_t now);
int BallsAvailable(const PlayerRecord& player, const ServerConfig& config, std::int64_t now);

// Spends one ball; false (and nothing changed) when none is left, allowing
// the configured grace for the game's clock running slightly ahead.
bool SpendBall(PlayerRecord& player, const ServerConfig& config, std::int64_t now);

// A new player starts with a full pool.
void FillBalls(PlayerRecord& player, const ServerConfig& config, std::int64_t now);

// One completed advert: `recovery_num` timed balls, moved in the same way as
// the game moves its stamp.
void RefillBallsByAdvert(PlayerRecord& player, const ServerConfig& config);

// The login reply's "physical_strength" object.
common::Json PhysicalStrengthJson(const PlayerRecord& player, const ServerConfig& config,
                                  std::int64_t now);

}  // namespace server
