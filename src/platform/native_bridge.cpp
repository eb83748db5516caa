/*
 * Passes calls from the game to whichever native library is installed and brings the library's
 * callbacks back to the main thread. Calls go out directly on the caller's thread; callbacks go
 * through the main thread queue and end as an engine message. The library and its class name sit
 * in one shared state behind a mutex.
 */
#include "platform/native_bridge.hpp"

#include <mutex>

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/services/main_thread_queue.hpp"
#include "platform/application_scene.hpp"

namespace platform {
namespace {

struct BridgeState {
    std::mutex mutex;
    std::shared_ptr<NativeLibrary> library;
    std::string bridgeClass = "com.vexel.bubbles.Bridge";
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

}  // namespace

std::string DescribeNativeArgs(const NativeArgs& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        if (const int* n = std::get_if<int>(&args[i])) out += std::to_string(*n);
        else out += "\"" + std::get<std::string>(args[i]) + "\"";
    }
    return out + ")";
}

void NativeBridge::Install(std::shared_ptr<NativeLibrary> library) {
    std::lock_guard lock(State().mutex);
    State().library = std::move(library);
}

NativeLibrary* NativeBridge::Library() {
    std::lock_guard lock(State().mutex);
    return State().library.get();
}

void NativeBridge::SetBridgeClassName(std::string name) {
    std::lock_guard lock(State().mutex);
    State().bridgeClass = std::move(name);
}

const std::string& NativeBridge::BridgeClassName() { return State().bridgeClass; }

std::string NativeBridge::CallStatic(const std::string& method, const NativeArgs& args) {
    std::shared_ptr<NativeLibrary> library;
    std::string bridgeClass;
    {
        // The lock covers only the copying. The library is called without it, so it may use the
        // bridge itself, and the copied shared_ptr keeps it alive even if Install replaces it
        // meanwhile.
        std::lock_guard lock(State().mutex);
        library = State().library;
        bridgeClass = State().bridgeClass;
    }
    if (!library) {
        common::LogWarning("native library: none installed; " + method + DescribeNativeArgs(args) +
                           " is not answered");
        return "";
    }
    return library->CallStatic(bridgeClass, method, args);
}

void NativeBridge::DeliverCallback(std::string message) {
    engine::MainThreadQueue::Default().Post([message = std::move(message)] {
        // Looked up on delivery, not when queued: the engine may be gone by then, and the message
        // is dropped.
        engine::Engine* engine = engine::Engine::CurrentOrNull();
        if (!engine) return;
        engine->SendMessageTo(QzApplication::LibraryObjectName(), kCallbackMethod, message);
    });
}

}  // namespace platform
