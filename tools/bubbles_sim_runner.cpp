// The scenario runner behind bubbles-sim (see bubbles_sim.cpp for the format).
#include "bubbles_sim_runner.hpp"

#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "board/node.hpp"
#include "board/node_manager.hpp"
#include "board/event_json.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/random.hpp"

using BubblesCore::NodeEvent;
using BubblesCore::NodeEventPayload;
using BubblesCore::NodeList;
using BubblesCore::NodeManager;
using BubblesCore::NodePtr;
using BubblesCore::NodeType;
using common::Json;

namespace {

struct SimError {
    std::string message;
};

[[noreturn]] void Fail(std::string message) { throw SimError{std::move(message)}; }

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Where the events go; one scenario runs at a time.
std::ostream* g_out = &std::cout;

void PrintLine(const std::string& line) { *g_out << line << '\n'; }
void Print(const Json& j) { PrintLine(Dump(j)); }

std::string Quoted(const char* key) {
    std::string s(1, '"');
    s.append(key);
    s.push_back('"');
    return s;
}

int RequireInt(const Json& op, const char* key) {
    const auto it = op.find(key);
    if (it == op.end() || !it->is_number_integer()) Fail(Quoted(key).append(" must be an integer"));
    const auto v = it->get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) Fail(Quoted(key).append(" is out of range"));
    return static_cast<int>(v);
}

std::string RequireString(const Json& op, const char* key) {
    const auto it = op.find(key);
    if (it == op.end() || !it->is_string()) Fail(Quoted(key).append(" must be a string"));
    return it->get<std::string>();
}

class Simulation {
public:
    Simulation(std::deque<std::string> chunks, bool view) : m_chunks(std::move(chunks)), m_view(view) {
        Subscribe();
        m_board.hooks.pushProp = [](NodeType t, bool) {
            Print(BubblesCore::PushPropJson(t));
        };
        m_board.hooks.activeInput = [] { Print(BubblesCore::ActiveInputJson()); };
    }

    void Run(const Json& op) {
        if (!op.is_object()) Fail("every op must be an object");
        const std::string name = RequireString(op, "op");
        if (name == "load") Load(op);
        else if (name == "shot") Shot(op);
        else if (name == "bomb") m_board.Bomb(RequireNode(op)->shared_from_this());
        else if (name == "colourmatch") ColourMatch(op);
        else if (name == "fall") m_board.Fall();
        else if (name == "mapmove") m_board.MapMove();
        else if (name == "typerange") TypeRange();
        else if (name == "state") State();
        else if (name == "node") NodeInfo(op);
        else if (name == "ring") Ring(op);
        else Fail("unknown op \"" + name + "\"");
        if (m_view) WorkOffBombs();
    }

private:
    void Subscribe() {
        for (NodeEvent e : BubblesCore::kSentNodeEvents)
            On(e, [e](const NodeEventPayload& p) { Print(BubblesCore::NodeEventJson(e, p)); });

        if (!m_view) return;
        // The view's reactions run after the printers, as later subscribers.
        On(NodeEvent::willbomb, [this](const NodeEventPayload& p) {
            for (const NodePtr& b : std::get<NodeList>(p)) m_bombQueue.push_back(b);
            if (m_bombQueue.empty()) {
                common::LogInfo("----bombFall-->");
                m_board.Fall();
            }
        });
        On(NodeEvent::fall, [this](const NodeEventPayload&) { m_board.MapMove(); });
        On(NodeEvent::loadlevel, [this](const NodeEventPayload&) { LoadNext({}); });
    }

    template <typename F>
    void On(NodeEvent ne, F handler) {
        m_board.RegisterEventControl(ne, handler);
    }

    void WorkOffBombs() {
        while (!m_bombQueue.empty()) {
            NodePtr bomb = m_bombQueue.front();
            m_bombQueue.pop_front();
            m_board.Bomb(bomb);
        }
    }

    void LoadNext(const std::vector<NodeType>& props) {
        if (m_chunks.empty()) {
            PrintLine(R"({"note": "no chunk left"})");
            return;
        }
        const std::string text = std::move(m_chunks.front());
        m_chunks.pop_front();
        ++m_loaded;
        std::string error;
        if (!m_board.LoadLevel(text, props, "chunk " + std::to_string(m_loaded), &error)) Fail(error);
    }

    void Load(const Json& op) {
        std::vector<NodeType> props;
        if (const auto it = op.find("props"); it != op.end()) {
            if (!it->is_array()) Fail("\"props\" must be an array of types");
            for (const auto& p : *it) {
                if (!p.is_number_integer() || !BubblesCore::IsBubbleTypeValue(p.get<long long>()))
                    Fail("\"props\" holds " + Dump(p) + ", which is not a bubble type");
                props.push_back(static_cast<NodeType>(p.get<int>()));
            }
        }
        LoadNext(props);
    }

    void Shot(const Json& op) {
        const int x = RequireInt(op, "x");
        const int y = RequireInt(op, "y");
        const int type = RequireInt(op, "type");
        if (!BubblesCore::IsBubbleTypeValue(type)) Fail("shot type " + std::to_string(type) + " is not a bubble type");
        // A shot lands in a loaded row or the row just below the lowest one,
        // never above the board's top.
        const int F = m_board.FirstRowColumnCount();
        if (y < m_board.MinY - 1 || y >= m_board.LastY || x < 0 || x >= BubblesCore::HexGrid::MaxX(y, F))
            Fail("shot at " + BubblesCore::HexGrid::CellId(x, y) + " is outside the board (rows " +
                 std::to_string(m_board.MinY - 1) + " to " + std::to_string(m_board.LastY - 1) + ")");
        if (m_board.IsHadNode(x, y)) Fail("shot into occupied cell " + BubblesCore::HexGrid::CellId(x, y));
        m_board.Match(x, y, static_cast<NodeType>(type), "");
    }

    BubblesCore::Node* RequireNode(const Json& op) {
        const std::string id = RequireString(op, "id");
        BubblesCore::Node* n = m_board.FindNode(id);
        if (!n) Fail("no node at \"" + id + "\"");
        return n;
    }

    void ColourMatch(const Json& op) {
        BubblesCore::Node* n = RequireNode(op);
        if (n->TYPE() != NodeType::ANY) Fail("node " + n->ID + " is not a colour-changer");
        m_board.ColourMatch(n->shared_from_this());
    }

    void TypeRange() {
        Json types = Json::array();
        for (NodeType t : m_board.GetTypeRange()) types.push_back(static_cast<int>(t));
        Print({{"typerange", types}});
    }

    void State() {
        Print({{"state",
                {{"MinY", m_board.MinY},
                 {"LastMinY", m_board.LastMinY},
                 {"LastY", m_board.LastY},
                 {"F", m_board.FirstRowColumnCount()},
                 {"count", m_board.Count()}}}});
    }

    void NodeInfo(const Json& op) {
        const BubblesCore::Node* n = m_board.FindNode(RequireString(op, "id"));
        if (!n) {
            Print({{"node", nullptr}});
            return;
        }
        Json j = {{"id", n->ID}, {"type", static_cast<int>(n->TYPE())}};
        static const char* const kSlots[6] = {"N1", "N2", "N3", "N4", "N5", "N6"};
        for (int slot = 1; slot <= 6; ++slot) {
            const BubblesCore::Node* nb = n->Neighbor(slot);
            j[kSlots[slot - 1]] = nb ? Json(nb->ID) : Json(nullptr);
        }
        Print({{"node", j}});
    }

    void Ring(const Json& op) {
        const int x = RequireInt(op, "x");
        const int y = RequireInt(op, "y");
        const int r = RequireInt(op, "r");
        if (r < 0 || r > 64) Fail("\"r\" must be 0 to 64");
        if (!BubblesCore::HexGrid::InRange({x, y}))
            Fail("ring centre " + BubblesCore::HexGrid::CellId(x, y) + " is outside the grid (|x|, |y| up to " +
                 std::to_string(BubblesCore::HexGrid::kMaxCoordinate) + ")");
        Json cells = Json::array();
        for (const auto& c : BubblesCore::HexGrid::Ring({x, y}, r, m_board.FirstRowColumnCount()))
            cells.push_back(Json::array({c.x, c.y}));
        Print({{"ring", cells}});
    }

    NodeManager m_board;
    std::deque<std::string> m_chunks;
    bool m_view;
    std::deque<NodePtr> m_bombQueue;
    int m_loaded = 0;
};

Json ReadScenario(std::string_view text, std::string_view name) {
    const std::string where = name.empty() ? std::string() : std::string(name) + ": ";
    Json scenario;
    std::string error;
    if (!common::TryParseJson(text, scenario, &error)) Fail(where + "the scenario is not JSON: " + error);
    if (!scenario.is_object()) Fail(where + "the scenario must be a JSON object");
    return scenario;
}

int Run(std::string_view text, std::string_view name) {
    const Json scenario = ReadScenario(text, name);
    if (const auto seed = scenario.find("seed"); seed != scenario.end()) {
        if (!seed->is_number_integer()) Fail("\"seed\" must be an integer");
        common::Random::Seed(seed->is_number_unsigned() ? seed->get<std::uint64_t>()
                                                        : static_cast<std::uint64_t>(seed->get<std::int64_t>()));
    }
    std::deque<std::string> chunks;
    if (const auto it = scenario.find("chunks"); it != scenario.end()) {
        if (!it->is_array()) Fail("\"chunks\" must be an array of level texts");
        for (const auto& c : *it) {
            if (!c.is_string()) Fail("every chunk must be a level text");
            chunks.push_back(c.get<std::string>());
        }
    }
    bool view = true;
    if (const auto it = scenario.find("view"); it != scenario.end()) {
        if (!it->is_boolean()) Fail("\"view\" must be true or false");
        view = it->get<bool>();
    }
    Json ops = Json::array();
    if (const auto it = scenario.find("ops"); it != scenario.end()) {
        if (!it->is_array()) Fail("\"ops\" must be an array");
        ops = *it;
    }

    Simulation sim(std::move(chunks), view);
    for (const auto& op : ops) sim.Run(op);
    return 0;
}

}  // namespace

namespace BubblesSim {

std::string QuotedJson(const std::string& text) { return Dump(Json(text)); }

int RunScenario(std::string_view text, std::ostream& out, std::string_view name) {
    g_out = &out;
    int status = 0;
    try {
        status = Run(text, name);
    } catch (const SimError& e) {
        out << "{\"error\": " << Dump(Json(e.message)) << "}\n";
        status = 1;
    }
    out.flush();
    g_out = &std::cout;
    return status;
}

}  // namespace BubblesSim
