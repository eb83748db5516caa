// CommonScene: the scene-tree routines of Common — child searches by name,
// finding a component by object name, creating objects from templates,
// re-parenting with a reset transform, and the language-aware creation that
// fills "@"-named texts from the built-in string table. All static; every
// routine takes null parents and missing templates quietly (null result).
#pragma once

#include <string>
#include <string_view>

#include "common/vector.hpp"
#include "engine/scene/game_object.hpp"

namespace support {

class CommonScene {
public:
    // The first direct child named `name`, or null (also for a null parent).
    static engine::GameObject* FindChild(const engine::GameObject* parent, std::string_view name);
    // Breadth first at each level: the direct children win over anything
    // deeper, then each child's subtree in order.
    static engine::GameObject* FindChildDeep(const engine::GameObject* parent, std::string_view name);

    template <typename T>
    static T* FindComponent(const engine::GameObject* object, std::string_view name) {
        engine::GameObject* found = FindChildDeep(object, name);
        return found ? found->GetComponent<T>() : nullptr;
    }

    // Template creation by resource path: at the scene root, under a parent,
    // or under a parent at a world position and z rotation.
    static engine::GameObject* Instantiate(const std::string& path);
    static engine::GameObject* Instantiate(const std::string& path, engine::GameObject* parent);
    static engine::GameObject* Instantiate(const std::string& path, common::Vec3 position, float rotationZ,
                                           engine::GameObject* parent);

    // Parents the child (optionally on the parent's drawing layer) and resets
    // its local position, rotation and scale. Returns the child.
    static engine::GameObject* AddChild(engine::GameObject* parent, engine::GameObject* child,
                                        bool layerFollowParent = true);

    // Like Instantiate, but the language's own copy of the template wins;
    // from the plain template, "@"-named texts take the string table's rows.
    static engine::GameObject* InstantiateDump(const std::string& path);
    static engine::GameObject* InstantiateDump(const std::string& path, engine::GameObject* parent,
                                               bool layerFollowParent = true);

    // Fills every text under `root` whose object name starts with "@".
    static void ApplyStringsTemplate(engine::GameObject* root);
};

}  // namespace support
