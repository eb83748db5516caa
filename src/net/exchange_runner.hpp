// ExchangeRunner: every HTTP exchange the server link makes (game backend and
// general backend) goes through here. The blocking request runs on the
// engine's thread pool; its outcome comes back to the main thread:
//
//  - normally through MainThread, one task per frame, whenever it is ready;
//  - in lockstep (headless runs and tests), at the start of the frame after
//    it was sent: the frame loop waits for it there (the HTTP time-outs bound
//    the wait), so the same seed and input give the same run whatever the
//    network's timing.
//
// Each exchange sent and each outcome handed on is reported to the trace
// observer as {"request":{"kind":K,"path":P}} and {"reply":{"kind":K,"code":C}}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/json.hpp"
#include "engine/services/http_client.hpp"

namespace net {

class ExchangeRunner {
public:
    // Runs on the main thread with the exchange's response.
    using Done = std::function<void(const engine::HttpResponse&)>;
    using TraceObserver = std::function<void(const common::Json&)>;

    // Main thread. `kind` and `path` name the exchange in the trace.
    static void Send(engine::HttpRequest request, int kind, std::string path, Done done);

    static void SetLockstep(bool on);
    static bool Lockstep();
    // Lockstep: waits for and hands on, in the order they were sent, every
    // exchange sent before `frame`. The frame loop calls it first thing.
    static void FrameStart(std::int64_t frame);
    // Lockstep: waits for and hands on everything in flight, including what
    // the handed-on outcomes send in turn (tests). Returns how many ran.
    static std::size_t HandOnAll();
    // Exchanges sent and not yet handed on.
    static std::size_t InFlight();

    static void SetTraceObserver(TraceObserver observer);
    // The "reply" line; the channel writes it when it hands an outcome on.
    static void TraceReply(int kind, int code);
};

}  // namespace net
