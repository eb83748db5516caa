// A headless engine with the channel's two components on one object, in
// lockstep (as headless runs are), and one small HTTP server for the whole
// suite whose answers each test sets per path. Every request the server sees
// is recorded with its method, headers and arguments, and every exchange the
// channel sends with the frame it was sent in.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/test_folder.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "net/exchange_runner.hpp"
#include "net/main_thread.hpp"
#include "net/qz_util.hpp"
#include "ui/text_getter.hpp"

namespace nettest {

inline const std::string kKey = "NetTestKey0123456789abcdefghijkl";

struct Seen {
    std::string method;
    std::string path;
    // Query and form arguments share this map. A repeated name keeps its last value, and a form
    // value replaces a query value of the same name.
    std::map<std::string, std::string> args;
    std::map<std::string, std::string> headers;
    // The lookup is case-sensitive, unlike the library's own header map, so the name must be
    // spelled as it was sent.
    bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
};

// What the test server answers on a path: a status and a body (or nothing at all).
struct Answer {
    int status = 200;
    std::string body;
    bool hang = false;  // accept and never answer (until the suite ends)
};
using Responder = std::function<Answer(const Seen&)>;

class TestServer {
public:
    // The server is created on first use and deliberately never deleted, so its detached thread
    // can't touch a destroyed object while the process exits. All tests in the process share the
    // one port.
    static TestServer& Get() {
        static TestServer* server = new TestServer();
        return *server;
    }
    int Port() const { return m_port; }

    void Answer(const std::string& path, Responder responder) {
        std::lock_guard lock(m_mutex);
        m_answers[path] = std::move(responder);
    }
    // This forgets the answers as well as the requests, so every path gives 404 until a test sets
    // it again.
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_answers.clear();
        m_seen.clear();
    }
    // The list is returned as a copy made under the lock, because server threads may append to it
    // at any moment.
    std::vector<Seen> SeenRequests() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    TestServer() {
        // The body comes in as its own parameter because the POST route reads it by hand, and the
        // library then doesn't put form fields into req.params.
        auto handle = [this](const httplib::Request& req, httplib::Response& res, const std::string& body) {
            Seen seen{req.method, req.path, {}, {}};
            for (const auto& [k, v] : req.params) seen.args[k] = v;
            httplib::Params form;
            // This helper sits in the library's internal namespace, so an upgrade of httplib may
            // move or change it.
            httplib::detail::parse_query_text(body, form);
            for (const auto& [k, v] : form) seen.args[k] = v;
            for (const auto& [k, v] : req.headers) seen.headers[k] = v;
            Responder responder;
            {
                std::lock_guard lock(m_mutex);
                // The request is recorded before it is answered, so one that hangs or has no
                // responder is still seen.
                m_seen.push_back(seen);
                auto it = m_answers.find(req.path);
                if (it != m_answers.end()) responder = it->second;
            }
            // The responder was copied under the lock and runs outside it, so it may use the
            // server itself and a slow one doesn't block other requests. Inside this class Answer
            // names the method, hence the qualified name for the struct.
            nettest::Answer a = responder ? responder(seen) : nettest::Answer{404, ""};
            // The thread is held for twelve seconds and then still sends its status and body. A
            // client sees no answer only if its own timeout is shorter.
            if (a.hang) std::this_thread::sleep_for(std::chrono::seconds(12));
            res.status = a.status;
            res.set_content(a.body, "application/json");
        };
        // Bodies are read here, so the library's small limit on forms does not apply.
        m_http.Get(R"(/.*)", [handle](const httplib::Request& req, httplib::Response& res) { handle(req, res, ""); });
        m_http.Post(R"(/.*)", [handle](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
            std::string body;
            // The body can arrive in several pieces, and returning true asks for the next one.
            reader([&](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
            handle(req, res, body);
        });
        // Eight threads let other requests be answered while one hangs. The library takes
        // ownership of the pool.
        m_http.new_task_queue = [] { return new httplib::ThreadPool(8); };
        // Binding happens before the thread starts, so the port is already known here. The
        // constructor then waits until the server is running, so a caller of Get can connect at
        // once.
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        while (!m_http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_thread.detach();
    }

    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, Responder> m_answers;
    std::vector<Seen> m_seen;
};

// Wraps data in the reply format the channel's tests use. The tag and time are constants, so they
// are the same in every answer.
inline std::string Envelope(int code, const common::Json& data, const std::string& message = "") {
    common::Json j = {{"code", code}, {"message", message}, {"data", data},
                      {"tag", {{"opportunity_ad_healthy", 3}}}, {"time", 1800000000}};
    return j.dump();
}

class NetTest : public ::testing::Test {
protected:
    // Folder, preferences, text table and channel settings are all in place before the engine and
    // its components are created, so nothing starts up with values from an earlier test.
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-net").string();
        common::Paths::SetDataDir(m_dir);
        engine::Preferences::Reopen(m_dir + "/preferences.json");
        ui::TextGetter::LoadTable(R"({"30005":"Connection problem. Please try again."})");
        Server().Reset();
        net::QzUtil::Configure("http://127.0.0.1:" + std::to_string(Server().Port()), kKey);
        net::QzUtil::SetNativeServices(std::make_shared<net::NativeServices>());
        // Lockstep belongs to the runner, not to this fixture, so TearDown has to switch it off
        // again.
        net::ExchangeRunner::SetLockstep(true);
        net::ExchangeRunner::SetTraceObserver([this](const common::Json& line) {
            // The frame number is added first and the runner's fields are merged in after it.
            // SentFrames relies on this entry to tell when a request left.
            common::Json entry = {{"frame", engine::Time::FrameCount()}};
            entry.update(line);
            m_trace.push_back(entry);
        });
        m_sink = common::Log::AddSink([this](common::LogLevel, std::string_view text) {
            // Log lines may come from other threads while a test reads the text through Log(), so
            // both sides take this lock.
            std::lock_guard lock(m_logMutex);
            m_log += std::string(text) + "\n";
        });
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
        // The hook must be set before the first Step, so that the runner is told of every frame
        // from the start.
        m_engine->SetFrameStart([](std::int64_t frame, engine::Input&) { net::ExchangeRunner::FrameStart(frame); });
        auto* object = m_engine->CreateObject("VexelNative");
        object->AddComponent<net::MainThread>();
        util = object->AddComponent<net::QzUtil>();
        util->OnReceiveSuccessTask().Subscribe([this](const net::QzRequestMsg& m) { successes.push_back(m); });
        util->OnReceiveFailureTask().Subscribe([this](const net::QzRequestMsg& m) { failures.push_back(m); });
        Step();
    }
    // Pending exchanges are handed on while the components still exist, and only then is the
    // engine destroyed. The observer and the sink capture this fixture, so both must be removed
    // before it goes away. The sink stays until after the engine, so lines logged during its
    // destruction are still caught.
    void TearDown() override {
        net::ExchangeRunner::HandOnAll();
        m_engine.reset();
        net::ExchangeRunner::SetTraceObserver(nullptr);
        net::ExchangeRunner::SetLockstep(false);
        common::Log::RemoveSink(m_sink);
        std::filesystem::remove_all(m_dir);
    }

    static TestServer& Server() { return TestServer::Get(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) m_engine->Step(engine::Time::kFixedStep);
    }
    // Steps until nothing is in flight and no resend is waiting (at most `seconds`).
    void Settle(float seconds = 120) {
        // The default of 120 seconds gives 7200 steps. One frame always passes before the check,
        // so work started just before the call is noticed. Running routines are checked as well,
        // because a resend waiting for its time has nothing in flight. Reaching the limit is not
        // reported, so the test's own expectations must catch it.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            if (net::ExchangeRunner::InFlight() == 0 && !m_engine->Routines().RunningCount()) return;
        }
    }
    // Gives one frame number for each request of this kind, in sending order, so the differences
    // between neighbours show the wait before a resend. Trace lines without a request are skipped.
    std::vector<std::int64_t> SentFrames(int kind) const {
        std::vector<std::int64_t> frames;
        for (const auto& line : m_trace)
            if (line.contains("request") && line["request"]["kind"] == kind) frames.push_back(line["frame"]);
        return frames;
    }
    std::string Log() {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

    // The engine owns this component, so the pointer is no longer valid once TearDown has reset
    // m_engine.
    net::QzUtil* util = nullptr;
    std::vector<net::QzRequestMsg> successes;
    std::vector<net::QzRequestMsg> failures;
    std::vector<common::Json> m_trace;

private:
    std::string m_dir;
    std::unique_ptr<engine::Engine> m_engine;
    int m_sink = 0;
    std::mutex m_logMutex;
    std::string m_log;
};

}  // namespace nettest
