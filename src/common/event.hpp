// Multicast event: listeners run in subscription order. Subscribe returns a
// handle; unsubscribing inside a callback is safe (the listener is skipped
// from then on, the current pass is not disturbed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace common {

using EventHandle = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    EventHandle Subscribe(Listener listener) {
        const EventHandle handle = ++m_nextHandle;
        m_entries.push_back(std::make_shared<Entry>(Entry{handle, std::move(listener), true}));
        return handle;
    }

    void Unsubscribe(EventHandle handle) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->handle == handle) {
                (*it)->alive = false;
                m_entries.erase(it);
                return;
            }
        }
    }

    void Clear() {
        for (auto& e : m_entries) e->alive = false;
        m_entries.clear();
    }

    std::size_t Count() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }

    // Listeners added during the pass run from the next Invoke on.
    void Invoke(Args... args) const {
        if (m_entries.empty()) return;
        auto snapshot = m_entries;
        for (auto& e : snapshot) {
            if (e->alive) e->listener(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        EventHandle handle;
        Listener listener;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
    EventHandle m_nextHandle = 0;
};

}  // namespace common
