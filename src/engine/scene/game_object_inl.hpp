// Template members of GameObject (needs Component complete).
#pragma once

#include "engine/scene/component.hpp"
#include "engine/scene/game_object.hpp"

namespace engine {

template <typename T>
T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(std::make_unique<T>()));
}

// Matches with dynamic_cast, so asking for a base class also finds derived components; the first
// match in list order wins. Components marked destroyed can still sit in the list and are passed
// over.
template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) return t;
    return nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // Tested again at each level of the recursion, so an inactive child hides its whole subtree
    // while its siblings are still searched.
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : m_children)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// Appends in parent-before-child order and never clears out, so results of several calls can share
// a vector.
template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) out.push_back(t);
    for (const auto& child : m_children) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    // The search starts at this object itself, not at its parent.
    for (const GameObject* o = this; o; o = o->m_parent)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
