#include "common/transaction_status.hpp"

namespace common {

std::string TransactionStatusName(int status) {
    switch (status) {
        case kTransactionWaiting: return "Waiting";
        case kTransactionPending: return "Pending";
        case kTransactionSuccess: return "Success";
        case kTransactionFailed: return "Failed";
        case kTransactionAuditing: return "Auditing";
        default: return std::to_string(status);
    }
}

}  // namespace common
