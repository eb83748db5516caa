/*
 * Turns what happens in a run into a file of JSON lines. Open truncates the file and then
 * subscribes one handler to each sent board event and one callback to each of the level, call-out,
 * shot, UI command and exchange hooks. Each handler builds a small JSON body and passes it to
 * Write, which adds the current frame number. Close undoes the subscriptions before it closes the
 * stream, since the handlers hold a pointer to this writer.
 */
#include "play/trace_writer.hpp"

#include "board/event_json.hpp"
#include "board/node.hpp"
#include "board/node_manager.hpp"
#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "net/exchange_runner.hpp"
#include "play/bubble_manager.hpp"
#include "play/touch_input.hpp"
#include "ui/ui_command_registry.hpp"

namespace play {

using BubblesCore::NodeEvent;
using BubblesCore::NodeEventPayload;
using common::Json;

Json TraceWriter::WithFrame(long long frame, const Json& body) {
    Json line = {{"frame", frame}};
    // A body key named "frame" would replace the number passed in, because body keys are assigned
    // after it.
    for (auto it = body.begin(); it != body.end(); ++it) line[it.key()] = it.value();
    return line;
}

bool TraceWriter::Open(const std::string& path) {
    m_out.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!m_out) {
        common::LogError("cannot write the trace file " + path);
        return false;
    }
    m_open = true;
    Subscribe();
    return true;
}

void TraceWriter::Close() {
    // Lets the destructor run after an explicit Close without clearing hooks that someone else may
    // have set since.
    if (!m_open) return;
    m_open = false;
    BubblesCore::NodeManager& board = BubblesCore::NodeManager::Instance();
    for (const auto& [e, h] : m_handles) board.RemoveEventControl(static_cast<NodeEvent>(e), h);
    m_handles.clear();
    BubbleManager::onLoadLevel = nullptr;
    BubbleManager::onCallOut = nullptr;
    TouchInput::onShot = nullptr;
    ui::UICommandRegistry::SetObserver(nullptr);
    net::ExchangeRunner::SetTraceObserver(nullptr);
    m_out.close();
}

void TraceWriter::Write(const Json& body) {
    // Indent -1 keeps the object on one line, and the replace handler substitutes invalid UTF-8
    // where dump would otherwise throw.
    m_out << WithFrame(engine::Time::FrameCount(), body).dump(-1, ' ', false, Json::error_handler_t::replace)
          << '\n';
    m_out.flush();
}

void TraceWriter::Subscribe() {
    BubblesCore::NodeManager& board = BubblesCore::NodeManager::Instance();
    auto on = [&](NodeEvent e, BubblesCore::NodeEventHandle h) {
        // The event is stored beside its handle because removal needs both.
        m_handles.emplace_back(static_cast<int>(e), board.RegisterEventControl(e, std::move(h)));
    };
    for (NodeEvent e : BubblesCore::kSentNodeEvents)
        on(e, [this, e](const NodeEventPayload& p) { Write(BubblesCore::NodeEventJson(e, p)); });

    BubbleManager::onLoadLevel = [this](int level, const std::vector<BubblesCore::NodeType>& props) {
        Json types = Json::array();
        for (auto t : props) types.push_back(static_cast<int>(t));
        Write({{"load", {{"level", level}, {"props", types}}}});
    };
    BubbleManager::onCallOut = [this](const char* call, int type) {
        // Only "pushProp" uses the type; other calls are written by name alone.
        if (std::string(call) == "pushProp") Write(BubblesCore::PushPropJson(static_cast<BubblesCore::NodeType>(type)));
        else Write({{"event", call}});
    };
    TouchInput::onShot = [this](int x, int y, BubblesCore::NodeType type) {
        Write({{"shot", {{"x", x}, {"y", y}, {"type", static_cast<int>(type)}}}});
    };
    ui::UICommandRegistry::SetObserver([this](ui::UICommands cmd) {
        Write({{"uicmd", static_cast<int>(cmd)}, {"name", std::string(ui::UICommandName(cmd))}});
    });
    net::ExchangeRunner::SetTraceObserver([this](const Json& line) { Write(line); });
}

bool OpenRunTrace(const std::string& path) {
    // Never destroyed: the board it listens to lives to the end of the
    // process, and the writer must not be torn down before it.
    static TraceWriter* trace = new TraceWriter();
    return trace->Open(path);
}

}  // namespace play
