#include "server/withdrawal_text.hpp"

#include <ctime>

#include "server/storage.hpp"

namespace server {

std::string WithdrawalStatusName(int status) {
    switch (status) {
        case kWithdrawalWaiting: return "Waiting";
        case kWithdrawalPending: return "Pending";
        case kWithdrawalSuccess: return "Success";
        case kWithdrawalFailed: return "Failed";
        case kWithdrawalAuditing: return "Auditing";
        default: return std::to_string(status);
    }
}

std::string UtcText(std::int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char buffer[32];
    strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

}  // namespace server
