/*
 * Gives background code one way to run work on the main thread: the live component is the gateway
 * to the engine's queue, claimed in Awake and given up on destruction.
 */
#include "net/main_thread.hpp"

#include "common/log.hpp"
#include "engine/services/main_thread_queue.hpp"

namespace net {

bool MainThread::PostTask(std::any arg, Handler handler) {
    if (!instance_) {
        common::LogError("PostTask failed because instance_ is null");
        return false;
    }
    instance_->PostTask_(std::move(arg), std::move(handler));
    return true;
}

void MainThread::PostTask_(std::any arg, Handler handler) {
    // Dropped here, since calling an empty std::function later would throw inside the queue.
    if (!handler) return;
    engine::MainThreadQueue::Default().Post(
        [arg = std::move(arg), handler = std::move(handler)]() mutable { handler(std::move(arg)); });
}

void MainThread::Awake() {
    if (!instance_) instance_ = this;
}

void MainThread::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

MainThread::~MainThread() {
    if (instance_ == this) instance_ = nullptr;
}

}  // namespace net
