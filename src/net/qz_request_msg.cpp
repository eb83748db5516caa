#include "net/qz_request_msg.hpp"

namespace net {

common::Json HideSecrets(const common::Json& value) {
    if (value.is_array()) {
        common::Json out = common::Json::array();
        for (const auto& v : value) out.push_back(HideSecrets(v));
        return out;
    }
    if (!value.is_object()) return value;
    common::Json out = common::Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
        common::AppendMember(out, it.key(),
                             it.key() == "authorization" ? common::Json("(hidden)") : HideSecrets(it.value()));
    return out;
}

std::string QzRequestMsg::ToString() const {
    return "code : " + std::to_string(code) + "\nmessage : " + message + "\ndata : " +
           HideSecrets(data).dump(-1, ' ', false, common::Json::error_handler_t::replace) + "\n";
}

}  // namespace net
