/*
 * Runs the object tree: ownership, activity, transforms and components. Each object is owned by
 * its parent's child list, or by the engine's root list when it has no parent, and moving it means
 * moving that owning pointer. Activity is pushed down the tree and fires Awake, OnEnable and
 * OnDisable on the way, while world transforms are only marked dirty and worked out when read.
 * Shared version counters tell other code that something has changed. Destruction is queued with
 * the engine.
 */
#include "engine/scene/game_object.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

namespace engine {

// A new object is not yet active in the hierarchy, so components attached before the first refresh
// get no Awake until that refresh activates it.
GameObject::GameObject(Engine& engine, std::string name) : m_engine(&engine), m_name(std::move(name)) {
    m_serial = engine.NextSerial();
}

GameObject::~GameObject() {
    // Children first, then our components: a component's destructor may still
    // look at its own object, never at a freed child's.
    m_children.clear();
    m_components.clear();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    RefreshActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true);
}

// Recomputes the effective flag and stops where it has not changed, since the subtree depends only
// on that flag. Activation runs this object's components before its children; deactivation runs
// the children first.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && m_activeSelf && !m_destroyed;
    if (now == m_activeInHierarchy) return;
    // Stored before the callbacks, so a component added during Awake is woken by Attach; the loop
    // then sees its flags set and does not call it twice.
    m_activeInHierarchy = now;
    ++s_hierarchyVersion;
    if (now) {
        ++s_activationVersion;
        // Indexed with the size read afresh each time, because a callback may add components and a
        // growing vector would invalidate iterators.
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            Component* c = m_components[i].get();
            if (c->m_destroyed) continue;
            if (!c->m_awoken) {
                c->m_awoken = true;
                c->Awake();
            }
            // Tested after Awake, which may have disabled the component or deactivated the object.
            if (c->m_enabled && !c->m_enableCalled && m_activeInHierarchy) {
                c->m_enableCalled = true;
                c->OnEnable();
            }
        }
        // Passes the current flag, not now, in case a callback has switched this object off again.
        for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshActiveInHierarchy(m_activeInHierarchy);
    } else {
        for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshActiveInHierarchy(false);
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            Component* c = m_components[i].get();
            // A deactivated object's routines stop; a disabled component's do not.
            c->StopAllRoutines();
            // OnDisable goes only to components that had OnEnable, which keeps the two calls
            // paired.
            if (c->m_enableCalled) {
                c->m_enableCalled = false;
                c->OnDisable();
            }
        }
    }
}

std::vector<std::unique_ptr<GameObject>>& GameObject::SiblingList() {
    return m_parent ? m_parent->m_children : m_engine->MutableRoots();
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // Such a move would close a loop in the parent links, and walks such as IsChildOf would never
    // end.
    if (parent && (parent == this || parent->IsChildOf(this))) {
        common::LogError("SetParent: " + m_name + " cannot become a child of its own descendant");
        return;
    }
    // Read while the old parent is still linked, since the world values depend on it.
    const Vec3 worldPos = Position();
    const float worldRot = RotationZ();
    const Vec2 worldScale = LossyScale();

    auto& from = SiblingList();
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // Ownership is taken out first, so the erase removes an empty slot instead of freeing this
    // object.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    // SiblingList follows m_parent, so from here it names the new list, while from still refers to
    // the old one.
    m_parent = parent;
    SiblingList().push_back(std::move(self));
    ++s_hierarchyVersion;
    RectTransform::LayoutChanged();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotationZ(worldRot);
        // Local scale is world scale over the parent's: 2 under a parent of 4 becomes 0.5. A
        // parent scale of zero gives 0 instead of dividing by it.
        const Vec2 parentScale = parent ? parent->LossyScale() : Vec2{1, 1};
        SetLocalScale({parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : 0, m_localScale.z});
    } else {
        MarkTransformDirty();
    }
    if (m_rect) m_rect->Relayout();
    // Comes last so that enable and disable callbacks see the new parent and the final transform.
    RefreshActiveInHierarchy(parent ? parent->m_activeInHierarchy : true);
}

GameObject* GameObject::GetChild(std::size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& c : m_children)
        if (c->m_name == name && !c->m_destroyed) return c.get();
    return nullptr;
}

// Empty steps and "." are skipped, so "./a//b" equals "a/b" and an empty path gives this object.
// There is no backtracking: if the first child "a" has no "b", a second child named "a" is not
// tried.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        at = at->FindChild(step);
        if (!at) return nullptr;
    }
    return const_cast<GameObject*>(at);
}

int GameObject::SiblingIndex() const {
    const auto& list = const_cast<GameObject*>(this)->SiblingList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

// index is the final position, counted after the object is taken out: in A B C D, moving A to 2
// gives B C A D. Values outside the list are clamped to its ends.
void GameObject::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    const int from = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == from) return;
    ++s_hierarchyVersion;
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = m_parent; o; o = o->m_parent)
        if (o == ancestor) return true;
    return false;
}

std::string GameObject::PathName() const {
    return m_parent ? m_parent->PathName() + "/" + m_name : m_name;
}

void GameObject::MarkTransformDirty() {
    // Raised before the early return, so writing to an already dirty object still changes
    // TransformVersion().
    ++s_transformVersion;
    // A dirty object has only dirty descendants: reading any of them would
    // have cleaned this one first. So a moving parent marks its subtree once.
    if (m_worldDirty) return;
    m_worldDirty = true;
    m_dirtiedAt = s_transformVersion;
    if (m_moveWatchers) ++s_watchedMoves;
    for (auto& c : m_children) c->MarkTransformDirty();
}

void GameObject::SetLocalPositionRaw(Vec3 position) {
    m_localPosition = position;
    MarkTransformDirty();
}

void GameObject::SetLocalPosition(Vec3 position) {
    // With a RectTransform the position goes through it rather than being written here directly.
    if (m_rect) {
        m_rect->SetLocalPositionFromTransform(position);
        return;
    }
    SetLocalPositionRaw(position);
}

void GameObject::SetLocalEulerAngles(Vec3 degrees) {
    m_localEuler = degrees;
    MarkTransformDirty();
}

void GameObject::SetLocalScale(Vec3 scale) {
    m_localScale = scale;
    MarkTransformDirty();
}

// Refills the cached world transform. The parent's LocalToWorld call comes first because it also
// brings the parent's m_worldZ up to date. Depth is simply added, neither scaled nor rotated: 3 on
// the parent and 2 here give 5.
void GameObject::UpdateWorld() const {
    const Affine2D local = Affine2D::Compose(m_localPosition.XY(), m_localEuler.z, {m_localScale.x, m_localScale.y});
    if (m_parent) {
        m_world = m_parent->LocalToWorld() * local;
        m_worldZ = m_parent->m_worldZ + m_localPosition.z;
    } else {
        m_world = local;
        m_worldZ = m_localPosition.z;
    }
    m_worldDirty = false;
}

void GameObject::SetPosition(Vec3 position) {
    if (!m_parent) {
        SetLocalPosition(position);
        return;
    }
    const Vec2 local = m_parent->InverseTransformPoint(position.XY());
    (void)m_parent->LocalToWorld();
    // Undoes the sum in UpdateWorld: world depth 5 under a parent at 3 is stored as 2.
    SetLocalPosition({local.x, local.y, position.z - m_parent->m_worldZ});
}

float GameObject::RotationZ() const { return LocalToWorld().RotationDegrees(); }

void GameObject::SetRotationZ(float degrees) {
    const float parentRot = m_parent ? m_parent->RotationZ() : 0.0f;
    // World 90 under a parent turned by 30 is stored as 60.
    SetLocalRotationZ(degrees - parentRot);
}

// Takes ownership and links the component fully, with owner, list entry and engine registration,
// before Awake runs, so Awake can already use its object. On an inactive object both callbacks
// wait for RefreshActiveInHierarchy.
Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->m_owner = this;
    ++s_hierarchyVersion;
    if (auto* rect = dynamic_cast<RectTransform*>(c)) {
        m_rect = rect;
        RectTransform::LayoutChanged();
    }
    m_components.push_back(std::move(component));
    m_engine->RegisterComponent(c);
    if (m_activeInHierarchy) {
        c->m_awoken = true;
        c->Awake();
        // Awake may have disabled or destroyed the component, switched the object off, or already
        // led to OnEnable, so each is checked again.
        if (c->m_enabled && !c->m_enableCalled && !c->m_destroyed && m_activeInHierarchy) {
            c->m_enableCalled = true;
            c->OnEnable();
        }
    }
    return c;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    auto made = ComponentRegistry::Create(typeName);
    if (!made) {
        common::LogError("unknown component type \"" + std::string(typeName) + "\" on " + PathName());
        return nullptr;
    }
    return Attach(std::move(made));
}

void Destroy(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    object->GetEngine().QueueDestroy(object);
}

void Destroy(Component* component) {
    // Without an owning object there is no engine to queue with, so an unattached component is
    // ignored.
    if (!component || !component->gameObject()) return;
    component->gameObject()->GetEngine().QueueDestroy(component);
}

}  // namespace engine
