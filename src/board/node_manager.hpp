// The board: every node, keyed by its cell, plus the row counters and the
// event hub through which the views learn what happened.
//
// Conventions: see hex_grid.hpp for coordinates and slots. Events are
// delivered synchronously, in registration order, inside the operation that
// sends them; a fall handler still finds the falling nodes in the table.
// Main thread only; only the creation of Instance() is locked.
//
// The game reaches one board through Instance(). Tests, tools and benchmarks
// may construct their own boards, or Reset() the shared one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/node.hpp"
#include "board/node_event.hpp"
#include "board/node_type.hpp"
#include "common/event.hpp"
#include "common/insertion_ordered_map.hpp"

namespace BubblesCore {

using NodeEventHandle = std::function<void(const NodeEventPayload&)>;

// Calls out of the model that the game installs. Unset hooks do nothing.
struct BoardHooks {
    // A fallen prop goes back to the shot queue (type, force).
    std::function<void(NodeType, bool)> pushProp;
    // Aiming may be used again.
    std::function<void()> activeInput;
};

class NodeManager {
public:
    NodeManager();
    ~NodeManager();
    NodeManager(const NodeManager&) = delete;
    NodeManager& operator=(const NodeManager&) = delete;

    static NodeManager& Instance();

    // Back to an empty board with every counter and F at 0. Subscribers and
    // hooks stay: they belong to the views, which outlive a board.
    void Reset();

    BoardHooks hooks;

    // Lowest row holding a bubble still attached to the board.
    int MinY = 0;
    // The MinY at which the view was last scrolled into place.
    int LastMinY = 0;
    // Rows loaded so far: the row at which the next chunk starts.
    int LastY = 0;
    // F, the width of row 0; 0 until the first chunk is loaded.
    int FirstRowColumnCount() const { return m_firstRowColumnCount; }
    int GetMaxX(int y) const { return HexGrid::MaxX(y, m_firstRowColumnCount); }

    // --- events
    common::EventHandle RegisterEventControl(NodeEvent ne, NodeEventHandle h);
    // Removes that registration; an unknown handle is logged and ignored.
    void RemoveEventControl(NodeEvent ne, common::EventHandle handle);
    void SendMsg(NodeEvent ne, const NodeEventPayload& obj);

    // --- table
    // False (logged, nothing changed) when the cell is already occupied.
    bool AddNode(const NodePtr& n);
    void remove(const std::string& id);
    Node* FindNode(const std::string& id) const;
    Node* FindNode(int x, int y) const;
    bool IsHadNode(const std::string& id) const { return FindNode(id) != nullptr; }
    bool IsHadNode(int x, int y) const { return FindNode(x, y) != nullptr; }
    // Creates the node (columnCount 0: the row's width by parity), enters it
    // into the table and sends create. No links are made. Null, logged, when
    // the cell is taken or the type is not a bubble.
    NodePtr CreateNode(int x, int y, NodeType nt, int columnCount);
    std::size_t Count() const { return m_activeNodes.Size(); }
    // Every node, in the order it entered the table.
    template <typename F>
    void ForEachNode(F&& f) const {
        m_activeNodes.ForEach([&](std::int64_t, const NodePtr& n) { f(*n); });
    }

    // --- rules
    // Places a shot of type nt in the empty cell (x, y) and runs the rules.
    // tagID (the bubble the aiming ray hit) is not used by the rules.
    void Match(int x, int y, NodeType nt, const std::string& tagID);
    void ColourMatch(const NodePtr& n);
    // Works from n's cell, so a bomb that already left the board still clears
    // whatever is in range now.
    void Bomb(const NodePtr& n);
    void Fall();
    void MapMove();

    // --- level chunks
    // Stacks a chunk's text on the board and turns random new nodes into the
    // props of nlist. The whole chunk is checked first: a bad one loads
    // nothing, logs which level, line and cell, and gives false (and the
    // reason in *error).
    bool LoadLevel(const std::string& level, const std::vector<NodeType>& nlist,
                   const std::string& levelName = "", std::string* error = nullptr);
    // Colours in the four rows from MinY up, first met first, without props
    // and purple: what the shot queue may deal.
    std::vector<NodeType> GetTypeRange() const;

private:
    friend class Node;

    Node* Lookup(int x, int y) const;
    std::uint64_t NextMark() { return ++m_mark; }
    void LowerMinYOverShot();
    void ReportBrokenFall(const std::vector<Node*>& attached);

    common::InsertionOrderedMap<std::int64_t, NodePtr> m_activeNodes;
    int m_firstRowColumnCount = 0;
    std::array<common::Event<const NodeEventPayload&>, NodeEventCount> m_eventHandls;
    std::uint64_t m_mark = 0;
};

}  // namespace BubblesCore
