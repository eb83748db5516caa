#include "net/exchange_runner.hpp"

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "engine/services/thread_pool.hpp"
#include "net/main_thread.hpp"

namespace net {
namespace {

struct Pending {
    std::int64_t sentFrame = 0;
    std::shared_future<engine::HttpResponse> response;
    ExchangeRunner::Done done;
};

struct State {
    bool lockstep = false;
    std::deque<std::shared_ptr<Pending>> pending;  // lockstep only; main thread only
    // Sent and not yet handed on. Outside lockstep a pool thread takes back
    // an outcome that could not be posted, so the count never stays up for
    // an exchange that will not be handed on.
    std::atomic<std::size_t> inFlight = 0;
    ExchangeRunner::TraceObserver trace;
};

State& S() {
    static State state;
    return state;
}

void Trace(const common::Json& line) {
    if (S().trace) S().trace(line);
}

void HandOnFront() {
    auto entry = S().pending.front();
    // Taken off the queue before the callback runs, as the callback may send again and change the
    // queue. The local pointer keeps the response alive meanwhile.
    S().pending.pop_front();
    // Blocks the caller until the pool thread has delivered the response.
    const engine::HttpResponse& response = entry->response.get();
    // Lowered first, so the callback no longer sees its own exchange in the count.
    --S().inFlight;
    if (entry->done) entry->done(response);
}

}  // namespace

void ExchangeRunner::Send(engine::HttpRequest request, int kind, std::string path, Done done) {
    Trace({{"request", {{"kind", kind}, {"path", path}}}});
    ++S().inFlight;
#ifdef __EMSCRIPTEN__
    // The browser has no threads to block: fetch hands the outcome to the
    // frame itself, lockstep or not (a headless page runs offline).
    engine::HttpClient::SendAsync(std::move(request), [done = std::move(done)](const engine::HttpResponse& response) {
        --S().inFlight;
        if (done) done(response);
    });
#else
    auto promise = std::make_shared<std::promise<engine::HttpResponse>>();
    if (S().lockstep) {
        auto entry = std::make_shared<Pending>();
        entry->sentFrame = engine::Time::FrameCount();
        entry->response = promise->get_future().share();
        entry->done = std::move(done);
        S().pending.push_back(std::move(entry));
        engine::ThreadPool::Default().Submit([promise, request = std::move(request)] {
            promise->set_value(engine::HttpClient::Send(request));
        });
        return;
    }
    engine::ThreadPool::Default().Submit([request = std::move(request), done = std::move(done)]() mutable {
        engine::HttpResponse response = engine::HttpClient::Send(request);
        const bool posted =
            MainThread::PostTask(std::any(), [response = std::move(response), done = std::move(done)](std::any) {
                --S().inFlight;
                if (done) done(response);
            });
        if (!posted) --S().inFlight;
    });
#endif
}

// Affects later sends only; entries already queued are still handed on by FrameStart.
void ExchangeRunner::SetLockstep(bool on) { S().lockstep = on; }
bool ExchangeRunner::Lockstep() { return S().lockstep; }

// The strict comparison holds a request sent in frame 10 until frame 11 at the earliest, even if
// its response is already there.
void ExchangeRunner::FrameStart(std::int64_t frame) {
    while (!S().pending.empty() && S().pending.front()->sentFrame < frame) HandOnFront();
}

// Also drains, and counts, exchanges that the callbacks queue while it runs.
std::size_t ExchangeRunner::HandOnAll() {
    std::size_t n = 0;
    while (!S().pending.empty()) {
        HandOnFront();
        ++n;
    }
    return n;
}

std::size_t ExchangeRunner::InFlight() { return S().inFlight; }

void ExchangeRunner::SetTraceObserver(TraceObserver observer) { S().trace = std::move(observer); }

void ExchangeRunner::TraceReply(int kind, int code) { Trace({{"reply", {{"kind", kind}, {"code", code}}}}); }

}  // namespace net
