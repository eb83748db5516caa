// LmSettingsObject: a settings asset holding one text, nameSpace (a JSON
// resource {"nameSpace": "..."}). Nothing in the game reads it yet.
#pragma once

#include <optional>
#include <string>

namespace support {

struct LmSettingsObject {
    std::string nameSpace;

    // The asset at a resource path; nullopt (and a warning) when it is
    // missing or not an object whose "nameSpace" is a text.
    static std::optional<LmSettingsObject> Load(const std::string& resourcePath);
};

}  // namespace support
