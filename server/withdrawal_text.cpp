#include "server/withdrawal_text.hpp"

#include <ctime>

namespace server {

std::string UtcText(std::int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char buffer[32];
    strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

}  // namespace server
