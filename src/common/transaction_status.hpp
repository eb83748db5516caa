// Where a withdrawal stands. The backend stores and sends these numbers in the
// history reply's "status", its operator's commands and cash-out page name
// them, and the game's history panel shows the same names.
#pragma once

#include <string>

namespace common {

// Kept in plain ints (the store, the reply), so an unscoped enum that compares
// with them as it stands.
enum TransactionStatus : int {
    kTransactionWaiting = 1,    // queued for payment
    kTransactionPending = 2,    // being paid
    kTransactionSuccess = 3,    // paid
    kTransactionFailed = 4,     // refused; the frozen amount went back to the balance
    kTransactionAuditing = 103, // held for the operator's review
};

// "Waiting" … "Auditing"; a number outside the list is shown as that number,
// so a status added on the backend later still reads as something.
std::string TransactionStatusName(int status);

}  // namespace common
