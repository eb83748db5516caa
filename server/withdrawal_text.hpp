// How a withdrawal reads where people see it: the cash-out page, the history
// reply and the operator's commands all name its status and its times alike.
#pragma once

#include <cstdint>
#include <string>

namespace server {

// "Waiting", "Pending", "Success", "Failed", "Auditing"; another number as itself.
std::string WithdrawalStatusName(int status);
// "2027-01-03 23:52:00", UTC.
std::string UtcText(std::int64_t unixSeconds);

}  // namespace server
