/*
 * Searches the scene tree by name, creates objects through the current engine and fills in their
 * texts. InstantiateDump ties these together: it prefers a template made for the current language,
 * and otherwise creates the plain one and runs ApplyStringsTemplate over it.
 */
#include "support/common_scene.hpp"

#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/ui/text.hpp"
#include "ui/local_language.hpp"
#include "ui/strings_template.hpp"

namespace support {

using engine::GameObject;

GameObject* CommonScene::FindChild(const GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (const auto& child : parent->Children())
        if (child->Name() == name) return child.get();
    return nullptr;
}

GameObject* CommonScene::FindChildDeep(const GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    if (GameObject* direct = FindChild(parent, name)) return direct;
    // Each subtree is searched to its end before the next, so a deep match under the first child
    // beats a shallower one under the second.
    for (const auto& child : parent->Children())
        if (GameObject* found = FindChildDeep(child.get(), name)) return found;
    return nullptr;
}

GameObject* CommonScene::Instantiate(const std::string& path) { return Instantiate(path, nullptr); }

GameObject* CommonScene::Instantiate(const std::string& path, GameObject* parent) {
    auto* engine = engine::Engine::CurrentOrNull();
    return engine ? engine->Instantiate(path, parent) : nullptr;
}

GameObject* CommonScene::Instantiate(const std::string& path, common::Vec3 position, float rotationZ,
                                     GameObject* parent) {
    auto* engine = engine::Engine::CurrentOrNull();
    return engine ? engine->Instantiate(path, position, rotationZ, parent) : nullptr;
}

GameObject* CommonScene::AddChild(GameObject* parent, GameObject* child, bool layerFollowParent) {
    if (!child) return nullptr;
    if (layerFollowParent && parent) child->SetLayer(parent->Layer());
    child->SetParent(parent, false);
    // The local transform is reset after the parent changes, so whatever SetParent leaves there is
    // overwritten.
    child->SetLocalScale(1.0f);
    child->SetLocalEulerAngles({0, 0, 0});
    child->SetLocalPosition({0, 0, 0});
    return child;
}

void CommonScene::ApplyStringsTemplate(GameObject* root) {
    if (!root) return;
    std::vector<engine::Text*> texts;
    root->GetComponentsInChildren<engine::Text>(texts, true);
    for (engine::Text* text : texts) {
        const std::string& name = text->gameObject()->Name();
        // The whole object name, "@" included, is the key of the string table.
        if (name.empty() || name[0] != '@') continue;
        const ui::StringsTemplate* row = ui::StringsTemplate::Tem(name);
        if (!row) continue;
        text->SetText(row->text);
        // A row with size 0 or less keeps the template's own font size.
        if (row->fontSize > 0) text->SetFontSize(row->fontSize);
    }
}

GameObject* CommonScene::InstantiateDump(const std::string& path) {
    const std::string localized = ui::LocalLanguage::GetPrefabLanguageFilePath(path);
    // The language's copy is used only if its path differs and its .json file exists; its texts
    // are left as they are, without the string table.
    if (localized != path && !engine::Resources::FindFile(localized, {".json"}).empty())
        return Instantiate(localized);
    GameObject* made = Instantiate(path);
    ApplyStringsTemplate(made);
    return made;
}

GameObject* CommonScene::InstantiateDump(const std::string& path, GameObject* parent, bool layerFollowParent) {
    return AddChild(parent, InstantiateDump(path), layerFollowParent);
}

}  // namespace support
