// Named object layers (0..31). Ray casts and collision masks select layers by
// bit; game code names them ("RayLayer" is 11, where bubble views and walls
// live, so a ray that must see only those uses LayerMask of that layer).
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for a layer without a name.
    static std::string LayerToName(int layer);
    // Bit mask of the named layers; unknown names add nothing.
    static unsigned GetMask(std::initializer_list<std::string_view> names);

    static constexpr int kDefault = 0;
    static constexpr int kUI = 5;
    static constexpr int kRayLayer = 11;
};

}  // namespace engine
