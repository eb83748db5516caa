// The live members of one kind (enabled colliders, renderers), in the order
// they joined, with constant-time removal: each member keeps its own slot.
// Removing leaves a hole that walks skip; holes are squeezed out once they
// outnumber the members and no walk is running, so a board of many objects
// tears down in linear time.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// A member's place in its list. A copy of a member is in no list.
class LiveSlot {
public:
    LiveSlot() = default;
    LiveSlot(const LiveSlot&) {}
    LiveSlot& operator=(const LiveSlot&) { return *this; }

private:
    template <typename T, LiveSlot T::*>
    friend class LiveList;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t m_index = kNone;
};

template <typename T, LiveSlot T::*Slot>
class LiveList {
public:
    // Joins at the end; a member already in the list stays where it is.
    void Add(T* item) {
        LiveSlot& slot = item->*Slot;
        if (slot.m_index != LiveSlot::kNone) return;
        slot.m_index = m_items.size();
        m_items.push_back(item);
        ++m_live;
    }

    // Leaves the list; nothing happens for a member that is not in it.
    void Remove(T* item) {
        LiveSlot& slot = item->*Slot;
        if (slot.m_index >= m_items.size() || m_items[slot.m_index] != item) return;
        m_items[slot.m_index] = nullptr;
        slot.m_index = LiveSlot::kNone;
        --m_live;
        Squeeze();
    }

    std::size_t Size() const { return m_live; }

    // Calls f(member) in join order. Members that join during the walk are
    // not visited; members that leave before their turn are skipped.
    template <typename F>
    void ForEach(F&& f) {
        ++m_walks;
        const std::size_t end = m_items.size();
        for (std::size_t i = 0; i < end; ++i)
            if (T* item = m_items[i]) f(item);
        --m_walks;
        Squeeze();
    }

private:
    void Squeeze() {
        if (m_walks > 0 || m_items.size() < 32 || m_items.size() - m_live <= m_live) return;
        std::size_t out = 0;
        for (T* item : m_items) {
            if (!item) continue;
            (item->*Slot).m_index = out;
            m_items[out++] = item;
        }
        m_items.resize(out);
    }

    std::vector<T*> m_items;
    std::size_t m_live = 0;
    int m_walks = 0;
};

}  // namespace engine
