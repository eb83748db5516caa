/*
 * Turns a JSON resource into a settings value, or nullopt if it does not fit.
 */
#include "support/lm_settings_object.hpp"

#include "common/log.hpp"
#include "engine/resources/resources.hpp"

namespace support {

std::optional<LmSettingsObject> LmSettingsObject::Load(const std::string& resourcePath) {
    const auto json = engine::Resources::LoadJson(resourcePath);
    // Nothing is logged at this point; the warning below is for an asset that loaded with the
    // wrong shape.
    if (!json) return std::nullopt;
    const auto it = json->find("nameSpace");
    if (!json->is_object() || it == json->end() || !it->is_string()) {
        common::LogWarning("settings asset " + resourcePath + " has no text \"nameSpace\"");
        return std::nullopt;
    }
    return LmSettingsObject{it->get<std::string>()};
}

}  // namespace support
