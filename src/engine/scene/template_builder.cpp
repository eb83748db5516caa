/*
 * Turns JSON definitions into live object trees in two passes. BuildNode walks a definition
 * recursively, creates objects and components under an inactive holder, and queues the components'
 * JSON entries in the Build. ReadAll then reads the fields, once the whole tree exists and
 * references between its objects can resolve. Last, the tree leaves the holder or is refreshed,
 * and may wake. Keep that order, or a component could wake with its fields unread.
 */
#include "engine/scene/template_builder.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

using common::Json;

namespace {

// A component whose fields are still to be read. entry points into a template's JSON, and
// keepAlive holds that template, since a nested one may have no other owner once BuildNode
// returns.
struct PendingFields {
    Component* component;
    const Json* entry;
    std::shared_ptr<const Template> keepAlive;
    GameObject* root;  // null in a scene: paths start at the scene roots
};

// State of one build, shared by the whole recursion. depth counts the BuildNode calls now open,
// for child objects as well as nested templates.
struct Build {
    Engine& engine;
    std::vector<PendingFields> pending;
    int depth = 0;
    bool scene = false;  // object paths of the scene's own nodes start at the scene roots
};

GameObject* BuildNode(Build& b, const std::shared_ptr<const Template>& tmpl, const Json& node,
                      GameObject* parent, GameObject* instanceRoot, bool sceneMode);


void ApplyTransform(GameObject* o, const Json& node, const std::string& where) {
    common::Vec3 v;
    if (auto it = node.find("position"); it != node.end()) {
        if (Fields::ParseVec3(*it, v)) o->SetLocalPosition(v);
        else common::LogWarning(where + ": \"position\" should be [x, y] or [x, y, z]");
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        // A single number is a turn about z: 90 means {0, 0, 90}.
        if (it->is_number()) o->SetLocalEulerAngles({0, 0, it->get<float>()});
        else if (Fields::ParseVec3(*it, v)) o->SetLocalEulerAngles(v);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        // v may still hold the position or rotation read above; starting from ones means a
        // component the parse leaves alone scales by 1.
        v = {1, 1, 1};
        if (Fields::ParseVec3(*it, v)) o->SetLocalScale(v);
    }
}

void ApplyIdentity(GameObject* o, const Json& node, const std::string& where) {
    if (auto it = node.find("name"); it != node.end() && it->is_string()) o->SetName(it->get<std::string>());
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) o->SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end()) {
        if (it->is_number_integer()) o->SetLayer(it->get<int>());
        else if (it->is_string()) {
            const int layer = Layers::NameToLayer(it->get<std::string>());
            if (layer < 0) common::LogWarning(where + ": unknown layer \"" + it->get<std::string>() + "\"");
            else o->SetLayer(layer);
        }
    }
}

void AddComponents(Build& b, const std::shared_ptr<const Template>& tmpl, GameObject* o, const Json& node,
                   GameObject* instanceRoot, const std::string& where) {
    if (auto it = node.find("rect"); it != node.end() && it->is_object()) {
        // An object that came from a nested template may already have its RectTransform. It is
        // reused, and this entry is queued after the template's own, so it is read later.
        RectTransform* rect = o->Rect() ? o->Rect() : o->AddComponent<RectTransform>();
        b.pending.push_back({rect, &*it, tmpl, instanceRoot});
    }
    auto comps = node.find("components");
    if (comps == node.end()) return;
    if (!comps->is_array()) {
        common::LogWarning(where + ": \"components\" should be a list");
        return;
    }
    for (const auto& entry : *comps) {
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            common::LogWarning(where + ": a component without a \"type\"");
            continue;
        }
        Component* c = o->AddComponent(type->get<std::string>());
        // The fields wait until ReadAll because they may refer to objects not built yet. A type
        // that yields no component is skipped.
        if (c) b.pending.push_back({c, &entry, tmpl, instanceRoot});
    }
}

void AddChildren(Build& b, const std::shared_ptr<const Template>& tmpl, GameObject* o, const Json& node,
                 GameObject* instanceRoot) {
    auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return;
    for (const auto& child : *children) BuildNode(b, tmpl, child, o, instanceRoot, instanceRoot == nullptr && b.scene);
}

// Builds one node and its subtree, or returns null on failure. With sceneMode the paths in its
// fields start at the scene roots; otherwise they start at instanceRoot, or at the new object when
// that is null.
GameObject* BuildNode(Build& b, const std::shared_ptr<const Template>& tmpl, const Json& node,
                      GameObject* parent, GameObject* instanceRoot, bool sceneMode) {
    const std::string where = tmpl->Path();
    if (!node.is_object()) {
        common::LogError(where + ": an object definition must be a JSON object");
        return nullptr;
    }
    // Level 64 still builds and level 65 fails. Each return after this increment must undo it, or
    // later siblings would start too deep.
    if (++b.depth > 64) {
        common::LogError(where + ": templates nest more than 64 deep (a template that includes itself?)");
        --b.depth;
        return nullptr;
    }
    GameObject* o = nullptr;
    if (auto nested = node.find("template"); nested != node.end() && nested->is_string()) {
        auto inner = Resources::LoadTemplate(nested->get<std::string>());
        // The nested template is built whole first, as an instance with its own root for paths.
        // The keys of the including node are then applied on top, so its name, position or extra
        // children adjust this instance alone.
        if (inner) o = BuildNode(b, inner, inner->Definition(), parent, nullptr, false);
        if (!o) {
            --b.depth;
            return nullptr;
        }
    } else {
        o = b.engine.CreateObject("GameObject", parent);
        o->SetActiveSelfQuiet(true);
    }
    // This root serves the entries written in this node. Inside a nested template they resolve
    // within that instance, while entries beside the "template" key resolve in the including
    // template or scene.
    GameObject* root = sceneMode ? nullptr : (instanceRoot ? instanceRoot : o);
    ApplyIdentity(o, node, where);
    ApplyTransform(o, node, where);
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) o->SetActiveSelfQuiet(it->get<bool>());
    AddComponents(b, tmpl, o, node, root, where);
    AddChildren(b, tmpl, o, node, root);
    --b.depth;
    return o;
}

// Reads in queue order: a node before its children, and a nested template's entries before those
// of the node that includes it.
void ReadAll(Build& b) {
    for (auto& p : b.pending) {
        Fields fields(*p.entry, p.root, p.component->gameObject()->PathName());
        p.component->ReadFields(fields);
    }
}

}  // namespace

GameObject* BuildTemplate(Engine& engine, const std::shared_ptr<const Template>& tmpl, GameObject* parent) {
    if (!tmpl) return nullptr;
    Build b{engine, {}};
    // The tree is built hanging off an inactive holder so nothing wakes early.
    GameObject* holder = engine.CreateObject("(building)", nullptr);
    holder->SetActive(false);
    GameObject* o = BuildNode(b, tmpl, tmpl->Definition(), holder, nullptr, false);
    if (o) {
        o->SetSource(tmpl);
        ReadAll(b);
        // The tree leaves the inactive holder only after ReadAll, so components have their fields
        // before they can wake.
        o->SetParent(parent, false);
    }
    engine.EraseEmptyRoot(holder);
    return o;
}

bool BuildScene(Engine& engine, const std::shared_ptr<const Template>& scene) {
    if (!scene || !scene->Definition().is_object()) {
        common::LogError("a scene file must hold a JSON object");
        return false;
    }
    Build b{engine, {}};
    b.scene = true;
    GameObject* holder = engine.CreateObject("(building)", nullptr);
    holder->SetActive(false);
    std::vector<GameObject*> roots;
    if (auto children = scene->Definition().find("children");
        children != scene->Definition().end() && children->is_array()) {
        // A child that fails to build is left out and the rest of the scene still loads.
        for (const auto& child : *children)
            if (GameObject* o = BuildNode(b, scene, child, holder, nullptr, true)) roots.push_back(o);
    }
    // Move the roots out first so paths from the scene roots resolve.
    for (GameObject* o : roots) {
        const bool active = o->ActiveSelf();
        // Switched off for the move, because leaving the inactive holder would otherwise let the
        // root wake before ReadAll. The definition's own flag is then put back quietly.
        o->SetActiveSelfQuiet(false);
        o->SetParent(nullptr, false);
        o->SetActiveSelfQuiet(active);
    }
    ReadAll(b);
    engine.EraseEmptyRoot(holder);
    // Wakes the roots only now that all of them have their fields, so one root may use another as
    // it wakes.
    for (GameObject* o : roots) o->RefreshActive();
    return true;
}

}  // namespace engine
