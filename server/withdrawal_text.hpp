// How a withdrawal reads where people see it: the cash-out page, the history
// reply and the operator's commands all name its status
// (common::TransactionStatusName) and its times alike.
#pragma once

#include <cstdint>
#include <string>

#include "common/transaction_status.hpp"

namespace server {

// "2027-01-03 23:52:00", UTC.
std::string UtcText(std::int64_t unixSeconds);

}  // namespace server
