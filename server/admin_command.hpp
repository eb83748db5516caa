// `vexel-server admin SUBCOMMAND --db DB [--operator NAME] [--json] ...`: the
// operator's side of withdrawals, on the same database the servers use and
// with no listener. Every change runs in one transaction together with its
// row in the audit table (time, operator, action, target).
//
//   list [--status N]      withdrawals, those held for review first
//   show PLAYER            balances, the hold, recent reports, the prize check
//   pay WITHDRAWAL         marks an open withdrawal paid
//   refuse WITHDRAWAL      refuses an open withdrawal; its frozen amount
//                          goes back to the player's balance
//   hold PLAYER            holds every new withdrawal of the player for review
//   release PLAYER         ends the hold
//   audit                  the latest changes, newest first
//
// Plain text by default, one JSON document with --json. Exit status 0 when
// done, 1 when the change cannot be made (unknown id, already settled, no
// database), 2 for a bad command line.
#pragma once

#include <ostream>

namespace server {

int RunAdmin(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace server
