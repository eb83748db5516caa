// MainThread: the hand-off from pool threads to the main thread. Tasks go to
// the engine's main-thread queue, of which the frame loop runs one per frame.
// The component must exist (on a scene object of the first scene) before the
// first request: until it does, PostTask logs and drops the task.
#pragma once

#include <any>
#include <functional>

#include "engine/scene/component.hpp"

namespace net {

class MainThread : public engine::Component {
public:
    using Handler = std::function<void(std::any)>;

    // Queues handler(arg) for the main thread; dropped (logged, false) with no
    // instance.
    static bool PostTask(std::any arg, Handler handler);
    void PostTask_(std::any arg, Handler handler);

    static MainThread* Instance() { return instance_; }

    void Awake() override;
    void OnDestroy() override;
    ~MainThread() override;

private:
    static inline MainThread* instance_ = nullptr;
};

}  // namespace net
