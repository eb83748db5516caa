// DelayToInvoke: a routine that waits some seconds of game time and then
// calls an action once. A scene component runs it (the request channel uses
// it to wait 3 s before a retry); stopping the routine cancels the call.
#pragma once

#include <functional>

#include "engine/routine/routine.hpp"

namespace support {

class DelayToInvoke {
public:
    static engine::Routine DelayToInvokeDo(std::function<void()> action, float delayTime) {
        co_await engine::WaitForSeconds(delayTime);
        if (action) action();
    }
};

}  // namespace support
