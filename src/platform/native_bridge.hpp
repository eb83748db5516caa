// The one boundary between the game and the native library.
//
// Game -> library: a named static method of the library's bridge class
// (the "bridge_class_name" setting) is called with an argument list of
// integers and texts; the library answers with a text ("" for methods that
// return nothing). Library -> game: the library hands back one text per
// callback, which is delivered later on the main thread, through the
// engine's message delivery, as the message "Native_Callback" to the object
// named by the "native_object_name" setting.
//
// On the desktop the library behind this boundary is our stand-in
// (desktop_native_library.hpp); a phone build installs its own NativeLibrary
// and changes nothing else.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using NativeArg = std::variant<int, std::string>;
using NativeArgs = std::vector<NativeArg>;

// "(3, \"abc\")": for log lines and tests.
std::string DescribeNativeArgs(const NativeArgs& args);

class NativeLibrary {
public:
    virtual ~NativeLibrary() = default;
    // One static method of `bridgeClass`; the answer text ("" when none).
    virtual std::string CallStatic(const std::string& bridgeClass, const std::string& method,
                                   const NativeArgs& args) = 0;
};

class NativeBridge {
public:
    static constexpr const char* kCallbackMethod = "Native_Callback";

    // Puts `library` behind the boundary (null: none, every call answers "").
    static void Install(std::shared_ptr<NativeLibrary> library);
    static NativeLibrary* Library();
    static void SetBridgeClassName(std::string name);
    static const std::string& BridgeClassName();

    // Calls the method; "" (and a warning) when no library is installed.
    static std::string CallStatic(const std::string& method, const NativeArgs& args);

    // Library side: queues one callback text for the main thread. Safe from
    // any thread; it arrives at the earliest on the next frame, never inside
    // the call that caused it, at the object named by
    // QzApplication::LibraryObjectName().
    static void DeliverCallback(std::string message);
};

}  // namespace platform
