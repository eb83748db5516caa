#include "server/ball_energy.hpp"

#include <algorithm>

namespace server {

int TimedBalls(const PlayerRecord& player, const ServerConfig& config, std::int64_t now) {
    std::int64_t elapsed = now - player.diceLifestamp;
    if (elapsed <= 0) return 0;
    std::int64_t timed = elapsed / config.recoveryIntervalSeconds;
    return static_cast<int>(std::min<std::int64_t>(timed, config.maxBalls));
}

int BallsAvailable(const PlayerRecord& player, const ServerConfig& config, std::int64_t now) {
    return player.diceExtra + TimedBalls(player, config, now);
}

bool SpendBall(PlayerRecord& player, const ServerConfig& config, std::int64_t now) {
    if (player.diceExtra > 0) {
        --player.diceExtra;
        return true;
    }
    if (TimedBalls(player, config, now + config.clockGraceSeconds) <= 0) return false;
    if (TimedBalls(player, config, now) >= config.maxBalls) {
        player.diceLifestamp =
            now - std::int64_t(config.recoveryIntervalSeconds) * (config.maxBalls - 1);
    } else {
        player.diceLifestamp += config.recoveryIntervalSeconds;
    }
    return true;
}

void FillBalls(PlayerRecord& player, const ServerConfig& config, std::int64_t now) {
    player.diceLifestamp = now - std::int64_t(config.recoveryIntervalSeconds) * config.maxBalls;
    player.diceExtra = 0;
}

void RefillBallsByAdvert(PlayerRecord& player, const ServerConfig& config) {
    player.diceLifestamp -= std::int64_t(config.recoveryNum) * config.recoveryIntervalSeconds;
}

common::Json PhysicalStrengthJson(const PlayerRecord& player, const ServerConfig& config,
                                  std::int64_t now) {
    common::Json j = common::Json::object();
    j["max_physical_strength"] = config.maxBalls;
    j["recovery_interval_time"] = config.recoveryIntervalSeconds;
    j["dice_lifestamp"] = player.diceLifestamp;
    j["dice_extra"] = player.diceExtra;
    j["opportunity_ad_healthy"] = player.adRefillsLeft;
    j["physical_strength"] = BallsAvailable(player, config, now);
    j["recovery_num"] = config.recoveryNum;
    return j;
}

}  // namespace server
