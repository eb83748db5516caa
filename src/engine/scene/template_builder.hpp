// Builds object trees from template definitions (used by Engine::Instantiate
// and scene loading).
#pragma once

#include <memory>
#include <string>

namespace engine {

class Engine;
class GameObject;
class Template;

// Builds the tree under parent (null: a scene root), reads the fields and
// wakes the tree when it is active. Null (with an error line) when the
// definition is not an object.
GameObject* BuildTemplate(Engine& engine, const std::shared_ptr<const Template>& tmpl, GameObject* parent);

// A scene: the definition's children become root objects. Returns false
// when the definition is not an object.
bool BuildScene(Engine& engine, const std::shared_ptr<const Template>& scene);

}  // namespace engine
