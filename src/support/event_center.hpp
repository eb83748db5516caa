// EventCenter: a string-keyed event bus. Each name has at most one entry; its
// listeners run in the order they started listening. A listener is a shared
// callback object so that StopListening can find the very one that was added.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace support {

using Event_CallBack = std::function<void(const std::any& sender)>;
using EventListener = std::shared_ptr<const Event_CallBack>;

inline EventListener MakeEventListener(Event_CallBack callback) {
    return std::make_shared<const Event_CallBack>(std::move(callback));
}

struct EventArg {
    std::string ArgName;
    std::vector<EventListener> CallBack;
};

class EventCenter {
public:
    static EventCenter& GetInstance();

    void StartListening(const std::string& eventName, const EventListener& listener);
    void StopListening(const std::string& eventName, const EventListener& listener);
    void TriggerEvent(const std::string& eventName, const std::any& sender = {});

    bool HasEntry(const std::string& eventName) const;

private:
    EventArg* Find(const std::string& eventName);
    std::vector<EventArg> callbackList;
};

}  // namespace support
