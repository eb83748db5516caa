/*
 * Translates between layer numbers and names through one fixed table, where the index is the layer
 * number, and builds bit masks on top of the name lookup.
 */
#include "engine/scene/layers.hpp"

#include <array>
#include <initializer_list>

namespace engine {
namespace {

constexpr std::array<std::string_view, 32> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "", "", "",
    "RayLayer", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (kNames[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return std::string(kNames[layer]);
}

unsigned Layers::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (auto n : names) {
        const int l = NameToLayer(n);
        // GetMask({"UI", "RayLayer"}) sets bits 5 and 11: 32 + 2048 = 2080. The unsigned 1u keeps
        // the shift valid for layer 31.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace engine
