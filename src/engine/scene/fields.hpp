// A component's settings as its template or scene file gives them: the
// members of its entry in "components". Every getter takes the default to
// use when the key is missing or has the wrong type (a wrong type is logged),
// so a component reads its fields as
//
//   void ReadFields(const Fields& f) override {
//       m_speed = f.Float("m_speed", m_speed);
//       m_bubble = f.GetTemplate("m_bubble");
//       m_pointer = f.GetComponent<Pointer>("m_pointer");
//   }
//
// Value forms: numbers, booleans, texts; vectors as [x, y] or [x, y, z];
// colours as [r, g, b, a] in 0..1 or "#RRGGBB" / "#RRGGBBAA"; an object of
// the same instance as a path text from the instance's root ("root/ring";
// "" or "." is the root itself; in a scene the first step names a root
// object); templates, sprites and sound clips as resource paths.
#pragma once

#include "common/color.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/vector.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Component;
class Template;
class Sprite;
class AudioClip;

class Fields {
public:
    // `root` resolves object paths; null makes them start at the scene's
    // root objects (fields written in a scene file).
    Fields(const common::Json& entry, GameObject* root, std::string owner);

    bool Has(std::string_view key) const;
    const common::Json* Get(std::string_view key) const;
    const common::Json& Raw() const { return m_entry; }

    float Float(std::string_view key, float fallback) const;
    int Int(std::string_view key, int fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    std::string String(std::string_view key, std::string fallback = "") const;
    common::Vec2 Vec2(std::string_view key, common::Vec2 fallback) const;
    common::Vec3 Vec3(std::string_view key, common::Vec3 fallback) const;
    common::Color Color(std::string_view key, common::Color fallback) const;
    std::vector<std::string> Strings(std::string_view key) const;
    std::vector<float> Floats(std::string_view key) const;
    template <typename E>
    E Enum(std::string_view key, E fallback) const {
        return static_cast<E>(Int(key, static_cast<int>(fallback)));
    }

    GameObject* Object(std::string_view key) const;
    template <typename T>
    T* GetComponent(std::string_view key) const;
    std::shared_ptr<const engine::Template> GetTemplate(std::string_view key) const;
    std::shared_ptr<const engine::Sprite> GetSprite(std::string_view key) const;
    std::shared_ptr<const engine::AudioClip> GetClip(std::string_view key) const;

    // Parsing helpers shared with the template reader.
    static bool ParseVec3(const common::Json& v, common::Vec3& out);
    static bool ParseColor(const common::Json& v, common::Color& out);

private:
    void WrongType(std::string_view key, const char* expected) const;

    const common::Json& m_entry;
    GameObject* m_root;
    std::string m_owner;
};

}  // namespace engine

#include "engine/scene/game_object.hpp"

namespace engine {
template <typename T>
T* Fields::GetComponent(std::string_view key) const {
    GameObject* o = Object(key);
    if (!o) return nullptr;
    T* c = o->GetComponent<T>();
    if (!c) {
        common::LogWarning(m_owner + ": field " + std::string(key) + " names an object without the expected component");
    }
    return c;
}
}  // namespace engine
