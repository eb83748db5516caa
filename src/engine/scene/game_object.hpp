// Scene objects: a name, tag, layer and active flag, a parent and ordered
// children, a local transform (2D position plus depth z, Euler rotation of
// which z is drawn, scale) and the components that give it behaviour.
//
// Conventions: world units, y up, angles in degrees counter-clockwise. The
// depth z orders sprites drawn at the same sorting order (larger z is farther
// and drawn first). Objects are made and freed by the Engine; Destroy only
// marks them, and they go at the end of the frame, so a traversal never sees
// a freed object.
#pragma once

#include "engine/scene/affine.hpp"
#include "engine/tween/tween.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Engine;
class RectTransform;
class Template;

class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // --- identity
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) {
        if (layer == m_layer) return;
        m_layer = layer;
        ++s_layerVersion;
    }
    // Changes with every layer change anywhere.
    static std::uint64_t LayerVersion() { return s_layerVersion; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    // Destroy has been called on it or an ancestor (it goes at the frame's end).
    bool IsDestroyed() const { return m_destroyed; }

    // --- tree
    GameObject* Parent() const { return m_parent; }
    // null makes it a root of the scene.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    std::size_t ChildCount() const { return m_children.size(); }
    GameObject* GetChild(std::size_t index) const;
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_children; }
    // Descendant by "a/b/c" (each step a direct child's name, first match), or null.
    GameObject* Find(std::string_view path) const;
    // Direct child by name, or null.
    GameObject* FindChild(std::string_view name) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const GameObject* ancestor) const;
    // The path from the root, "Root/a/b" (for logs).
    std::string PathName() const;

    // --- transform
    Vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 position);
    Vec3 Position() const {
        const Affine2D& w = LocalToWorld();
        return {w.tx, w.ty, m_worldZ};
    }
    void SetPosition(Vec3 position);
    Vec3 LocalEulerAngles() const { return m_localEuler; }
    void SetLocalEulerAngles(Vec3 degrees);
    float LocalRotationZ() const { return m_localEuler.z; }
    void SetLocalRotationZ(float degrees) { SetLocalEulerAngles({m_localEuler.x, m_localEuler.y, degrees}); }
    // World z rotation in degrees.
    float RotationZ() const;
    void SetRotationZ(float degrees);
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vec3 scale);
    void SetLocalScale(float uniform) { SetLocalScale({uniform, uniform, uniform}); }
    Vec2 LossyScale() const { return LocalToWorld().ScaleXY(); }
    // Local space to world space (2D part; depth is Position().z).
    const Affine2D& LocalToWorld() const {
        if (m_worldDirty) UpdateWorld();
        return m_world;
    }
    Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }
    // Changes with every transform change anywhere (colliders resync on it).
    static std::uint64_t TransformVersion() { return s_transformVersion; }
    // Its world transform may differ from what it was when TransformVersion()
    // was `version` (and the transform was read then).
    bool MovedSince(std::uint64_t version) const { return m_worldDirty || m_dirtiedAt > version; }
    // Something follows this object's moves (its colliders, while enabled):
    // each time its world transform changes, WatchedMoves() changes.
    void WatchMoves(bool on) { m_moveWatchers += on ? 1 : -1; }
    static std::uint64_t WatchedMoves() { return s_watchedMoves; }
    // Changes whenever a component may have become active and enabled (it
    // was added, enabled, or its object activated): the frame loop looks for
    // components to start only then.
    static std::uint64_t ActivationVersion() { return s_activationVersion; }
    // Changes whenever the scene's shape may have changed for drawing: an
    // object (de)activated, added, moved in the tree or among its siblings,
    // a component added, or anything marked or freed for destruction.
    static std::uint64_t HierarchyVersion() { return s_hierarchyVersion; }
    static void HierarchyChanged() { ++s_hierarchyVersion; }

    // --- components
    template <typename T>
    T* AddComponent();
    // By registered name; null (and an error line) for an unknown name.
    Component* AddComponent(std::string_view typeName);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    RectTransform* Rect() const { return m_rect; }

    // --- lifetime
    // Expires when the object is freed; tweens and routines linked to it die then.
    LifetimeToken Token() const { return m_life; }
    Engine& GetEngine() const { return *m_engine; }
    // The definition it was instantiated from (for copies), or null.
    const std::shared_ptr<const Template>& Source() const { return m_source; }
    void SetSource(std::shared_ptr<const Template> source) { m_source = std::move(source); }
    // Creation order, used for stable draw and update ties.
    std::uint64_t Serial() const { return m_serial; }

    // Engine internals (template building): change the flag without callbacks,
    // then recompute activity from the parent.
    void SetActiveSelfQuiet(bool active) { m_activeSelf = active; }
    void RefreshActive() { RefreshActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true); }

private:
    friend class Engine;
    friend class RectTransform;
    friend class Component;
    explicit GameObject(Engine& engine, std::string name);

    Component* Attach(std::unique_ptr<Component> component);
    void MarkTransformDirty();
    void UpdateWorld() const;
    void RefreshActiveInHierarchy(bool parentActive);
    void SetLocalPositionRaw(Vec3 position);
    std::vector<std::unique_ptr<GameObject>>& SiblingList();

    Engine* m_engine;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyed = false;
    bool m_dontDestroyOnLoad = false;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    RectTransform* m_rect = nullptr;

    Vec3 m_localPosition;
    Vec3 m_localEuler;
    Vec3 m_localScale{1, 1, 1};
    mutable Affine2D m_world;
    mutable float m_worldZ = 0;
    mutable bool m_worldDirty = true;
    std::uint64_t m_dirtiedAt = 0;  // TransformVersion() when it last became dirty
    int m_moveWatchers = 0;

    std::shared_ptr<char> m_life = std::make_shared<char>(0);
    std::shared_ptr<const Template> m_source;
    std::uint64_t m_serial = 0;
    static inline std::uint64_t s_transformVersion = 1;
    static inline std::uint64_t s_activationVersion = 1;
    static inline std::uint64_t s_hierarchyVersion = 1;
    static inline std::uint64_t s_layerVersion = 1;
    static inline std::uint64_t s_watchedMoves = 1;
};

// Marks the object (and its subtree) or the component for destruction at the
// end of the frame. Safe on null and on already destroyed objects.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace engine

#include "engine/scene/game_object_inl.hpp"
