/*
 * Keeps a list of named events, each with its listeners in the order they were added, and calls
 * them with the sender when the event is triggered. An entry is made by the first StartListening
 * and removed with its last listener.
 */
#include "support/event_center.hpp"

#include <algorithm>

namespace support {

EventCenter& EventCenter::GetInstance() {
    static EventCenter eventCenter;
    return eventCenter;
}

EventArg* EventCenter::Find(const std::string& eventName) {
    for (auto& entry : callbackList)
        if (entry.ArgName == eventName) return &entry;
    return nullptr;
}

bool EventCenter::HasEntry(const std::string& eventName) const {
    return std::any_of(callbackList.begin(), callbackList.end(),
                       [&](const EventArg& e) { return e.ArgName == eventName; });
}

void EventCenter::StartListening(const std::string& eventName, const EventListener& listener) {
    if (!listener) return;
    if (EventArg* entry = Find(eventName)) {
        // Duplicates are kept: a listener added twice is called twice and must be stopped twice.
        entry->CallBack.push_back(listener);
        return;
    }
    callbackList.push_back(EventArg{eventName, {listener}});
}

void EventCenter::StopListening(const std::string& eventName, const EventListener& listener) {
    EventArg* entry = Find(eventName);
    if (!entry) return;
    auto& list = entry->CallBack;
    if (auto it = std::find(list.begin(), list.end(), listener); it != list.end()) list.erase(it);
    if (list.empty()) {
        // This erase invalidates entry and list, so neither may be used after it.
        callbackList.erase(std::remove_if(callbackList.begin(), callbackList.end(),
                                          [&](const EventArg& e) { return e.ArgName == eventName; }),
                           callbackList.end());
    }
}

void EventCenter::TriggerEvent(const std::string& eventName, const std::any& sender) {
    EventArg* entry = Find(eventName);
    if (!entry) return;
    // A copy: a listener may stop listening while the event runs.
    const auto listeners = entry->CallBack;
    // A listener stopped during the event is still called this time; one added waits for the next
    // trigger.
    for (const auto& listener : listeners) (*listener)(sender);
}

}  // namespace support
