// ReportArg: one pending prize report, as it is stored in "Reports.txt" and
// uploaded to the backend.
#pragma once

#include "common/json.hpp"

namespace net {

class ReportArg {
public:
    int guid = 0;            // unique within the store
    int origin = 0;          // where the prize came from (1 play, 2 turntable, 3 lucky free spin)
    common::Json rewards = common::Json::array();  // prize dictionaries: "type", "amount", "fixed_num", "level"
    int bubble_num = 0;      // bubbles cleared by the shot (0 when not from a shot)
    int free_turntable = 0;  // 1 for a turntable prize while the spin was free

    // {"guid", "origin", "bubble_num", "free_turntable", "rewards"}, in that order.
    common::Json GetArgDic() const;
};

}  // namespace net
