/*
 * Reads text and visibility by path under a panel root, answering a missing root, object or
 * component with a marker string or false instead of dereferencing null.
 */
#include "panels_fixture.hpp"

#include "engine/ui/text.hpp"

namespace paneltest {

std::string PanelsTest::TextOf(const engine::GameObject* root, const std::string& path) {
    engine::GameObject* o = root ? root->Find(path) : nullptr;
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<no text at " + path + ">";
}

bool PanelsTest::Shown(const engine::GameObject* root, const std::string& path) {
    if (!root) return false;
    const engine::GameObject* o = path.empty() ? root : root->Find(path);
    return o && o->ActiveInHierarchy();
}

}  // namespace paneltest
