// A hash map that enumerates its entries in insertion order.
//
// The board relies on the order in which nodes entered the table (the list of
// falling bubbles is reported in that order), so a plain unordered_map will not
// do, and a std::map would sort by key. Lookups, inserts and erases are O(1) on
// average; erasing leaves a hole that enumeration skips, and the slots are
// compacted once holes outnumber live entries, so memory stays proportional to
// the live entries.
//
// Do not insert or erase while enumerating: compaction moves the slots.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace common {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class InsertionOrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    std::size_t Size() const { return m_index.size(); }
    bool Empty() const { return m_index.empty(); }
    bool Contains(const Key& key) const { return m_index.count(key) != 0; }

    // Adds key → value at the end of the order; false (and no change) when the
    // key is already present.
    bool Insert(const Key& key, Value value) {
        if (m_index.count(key)) return false;
        m_index.emplace(key, m_slots.size());
        m_slots.emplace_back(Entry{key, std::move(value)});
        return true;
    }

    Value* Find(const Key& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_slots[it->second]->second;
    }
    const Value* Find(const Key& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_slots[it->second]->second;
    }

    // Removes the entry; false when absent.
    bool Erase(const Key& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        m_slots[it->second].reset();
        m_index.erase(it);
        ++m_holes;
        if (m_holes > 16 && m_holes > m_index.size()) Compact();
        return true;
    }

    void Clear() {
        m_slots.clear();
        m_index.clear();
        m_holes = 0;
    }

    // Calls f(key, value) for every entry, oldest first.
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& slot : m_slots)
            if (slot) f(slot->first, slot->second);
    }
    template <typename F>
    void ForEach(F&& f) {
        for (auto& slot : m_slots)
            if (slot) f(slot->first, slot->second);
    }

private:
    void Compact() {
        std::vector<std::optional<Entry>> live;
        live.reserve(m_index.size());
        for (auto& slot : m_slots) {
            if (!slot) continue;
            m_index[slot->first] = live.size();
            live.emplace_back(std::move(slot));
        }
        m_slots = std::move(live);
        m_holes = 0;
    }

    std::vector<std::optional<Entry>> m_slots;
    std::unordered_map<Key, std::size_t, Hash> m_index;
    std::size_t m_holes = 0;
};

}  // namespace common
