#include "play/trace_writer.hpp"

#include "board/node.hpp"
#include "board/node_manager.hpp"
#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "play/bubble_manager.hpp"
#include "play/touch_input.hpp"
#include "ui/ui_command_registry.hpp"

namespace play {

using BubblesCore::NodeEvent;
using BubblesCore::NodeEventPayload;
using BubblesCore::NodeList;
using BubblesCore::NodePtr;
using common::Json;

namespace {
Json Ids(const NodeList& nodes) {
    Json ids = Json::array();
    for (const NodePtr& n : nodes) ids.push_back(n->ID);
    return ids;
}
}  // namespace

Json TraceWriter::WithFrame(long long frame, const Json& body) {
    Json line = {{"frame", frame}};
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
    if (!m_open) return;
    m_open = false;
    BubblesCore::NodeManager& board = BubblesCore::NodeManager::Instance();
    for (const auto& [e, h] : m_handles) board.RemoveEventControl(static_cast<NodeEvent>(e), h);
    m_handles.clear();
    BubbleManager::onLoadLevel = nullptr;
    BubbleManager::onCallOut = nullptr;
    TouchInput::onShot = nullptr;
    ui::UICommandRegistry::SetObserver(nullptr);
    m_out.close();
}

void TraceWriter::Write(const Json& body) {
    m_out << WithFrame(engine::Time::FrameCount(), body).dump(-1, ' ', false, Json::error_handler_t::replace)
          << '\n';
    m_out.flush();
}

void TraceWriter::Subscribe() {
    BubblesCore::NodeManager& board = BubblesCore::NodeManager::Instance();
    auto on = [&](NodeEvent e, BubblesCore::NodeEventHandle h) {
        m_handles.emplace_back(static_cast<int>(e), board.RegisterEventControl(e, std::move(h)));
    };
    on(NodeEvent::create, [this](const NodeEventPayload& p) {
        const auto& n = std::get<NodePtr>(p);
        Write({{"event", "create"}, {"id", n->ID}, {"type", static_cast<int>(n->TYPE())}});
    });
    on(NodeEvent::matched, [this](const NodeEventPayload& p) {
        Write({{"event", "matched"}, {"ids", Ids(std::get<NodeList>(p))}});
    });
    on(NodeEvent::fall, [this](const NodeEventPayload& p) {
        Json ids = nullptr;
        if (const auto* list = std::get_if<BubblesCore::IdList>(&p)) ids = *list;
        Write({{"event", "fall"}, {"ids", ids}});
    });
    on(NodeEvent::firstRowColumnCount, [this](const NodeEventPayload& p) {
        Write({{"event", "firstRowColumnCount"}, {"value", std::get<int>(p)}});
    });
    on(NodeEvent::willbomb, [this](const NodeEventPayload& p) {
        Write({{"event", "willbomb"}, {"ids", Ids(std::get<NodeList>(p))}});
    });
    on(NodeEvent::bombing, [this](const NodeEventPayload& p) {
        Write({{"event", "bombing"}, {"ids", Ids(std::get<NodeList>(p))}});
    });
    on(NodeEvent::colourMatch, [this](const NodeEventPayload& p) {
        const auto& cm = std::get<BubblesCore::ColourMatchGroups>(p);
        Json groups = Json::array();
        for (const auto& g : cm.groups) groups.push_back(g);
        Write({{"event", "colourMatch"}, {"changer", cm.changerId}, {"groups", groups}});
    });
    on(NodeEvent::mapMoveDown, [this](const NodeEventPayload& p) {
        Write({{"event", "mapMoveDown"}, {"value", std::get<int>(p)}});
    });
    on(NodeEvent::nodeChangeType, [this](const NodeEventPayload& p) {
        const auto& n = std::get<NodePtr>(p);
        Write({{"event", "nodeChangeType"}, {"id", n->ID}, {"type", static_cast<int>(n->TYPE())}});
    });
    on(NodeEvent::loadlevel, [this](const NodeEventPayload&) { Write({{"event", "loadlevel"}}); });

    BubbleManager::onLoadLevel = [this](int level, const std::vector<BubblesCore::NodeType>& props) {
        Json types = Json::array();
        for (auto t : props) types.push_back(static_cast<int>(t));
        Write({{"load", {{"level", level}, {"props", types}}}});
    };
    BubbleManager::onCallOut = [this](const char* call, int type) {
        if (std::string(call) == "pushProp") Write({{"event", "pushProp"}, {"type", type}});
        else Write({{"event", call}});
    };
    TouchInput::onShot = [this](int x, int y, BubblesCore::NodeType type) {
        Write({{"shot", {{"x", x}, {"y", y}, {"type", static_cast<int>(type)}}}});
    };
    ui::UICommandRegistry::SetObserver([this](ui::UICommands cmd) {
        Write({{"uicmd", static_cast<int>(cmd)}, {"name", std::string(ui::UICommandName(cmd))}});
    });
}

}  // namespace play
