/*
 * Builds a report's JSON object field by field, substituting an empty array when rewards is not an
 * array.
 */
#include "net/report_arg.hpp"

namespace net {

common::Json ReportArg::GetArgDic() const {
    common::Json dic = common::Json::object();
    dic["guid"] = guid;
    dic["origin"] = origin;
    dic["bubble_num"] = bubble_num;
    dic["free_turntable"] = free_turntable;
    dic["rewards"] = rewards.is_array() ? rewards : common::Json::array();
    return dic;
}

}  // namespace net
