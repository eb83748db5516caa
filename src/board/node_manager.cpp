/*
 * Keeps the table of nodes on the board and plays out the rules when a shot lands. Match enters
 * and links the shot, then takes one path: bomb, colour-changer, group of three or more, or no
 * hit. Apart from the bomb path, paths that destroy nodes end in Fall, which drops whatever no
 * longer hangs from the top row and recomputes MinY. MapMove then uses LastY, MinY and LastMinY to
 * ask for another chunk or report a move. Handlers run inside these calls, so the order of events
 * and destruction is part of the contract.
 */
#include "board/node_manager.hpp"

#include <algorithm>
#include <cstdlib>

#include "board/app_const.hpp"
#include "common/log.hpp"

namespace BubblesCore {

NodeManager::NodeManager() = default;

NodeManager::~NodeManager() {
    // Break the links first so no node is left pointing at a freed neighbour
    // while payloads elsewhere still hold nodes.
    Reset();
}

NodeManager& NodeManager::Instance() {
    // A function-local static is created once, under the compiler's lock.
    static NodeManager instance;
    return instance;
}

// Links are cleared before the table lets go, because a node still held elsewhere would otherwise
// keep raw pointers to freed neighbours. Event registrations and hooks are left in place.
void NodeManager::Reset() {
    m_activeNodes.ForEach([](std::int64_t, NodePtr& n) {
        n->m_links.fill(nullptr);
        n->m_onBoard = false;
    });
    m_activeNodes.Clear();
    MinY = 0;
    LastMinY = 0;
    LastY = 0;
    m_firstRowColumnCount = 0;
}

// Returns 0 for a refused event; otherwise the handle that RemoveEventControl needs.
common::EventHandle NodeManager::RegisterEventControl(NodeEvent ne, NodeEventHandle h) {
    const int index = static_cast<int>(ne);
    if (index <= 0 || index >= NodeEventCount) {
        common::LogError("RegisterEventControl: unknown board event " + std::to_string(index));
        return 0;
    }
    return m_eventHandls[index].Subscribe(std::move(h));
}

void NodeManager::RemoveEventControl(NodeEvent ne, common::EventHandle handle) {
    const int index = static_cast<int>(ne);
    if (index <= 0 || index >= NodeEventCount) return;
    auto& event = m_eventHandls[index];
    // Comparing the count before and after shows whether the handle was really registered.
    const std::size_t before = event.Count();
    event.Unsubscribe(handle);
    if (event.Count() == before)
        common::LogError("RemoveEventControl: board event " + std::to_string(index) +
                         " has no such registration");
}

void NodeManager::SendMsg(NodeEvent ne, const NodeEventPayload& obj) {
    const int index = static_cast<int>(ne);
    if (index <= 0 || index >= NodeEventCount) return;
    m_eventHandls[index].Invoke(obj);
}

bool NodeManager::AddNode(const NodePtr& n) {
    if (!m_activeNodes.Insert(HexGrid::CellKey(n->X, n->Y), n)) {
        common::LogError("AddNode: cell " + n->ID + " already holds a node");
        return false;
    }
    // Set only after the insert succeeds. A refused node shares its ID with the cell's occupant,
    // and with the flag still false its DestroyNode returns early instead of removing that
    // occupant.
    n->m_onBoard = true;
    return true;
}

// Takes the node out of the table but leaves its neighbours' links alone; DestroyNode does both.
// The flag is cleared first because Erase may release the last owner.
void NodeManager::remove(const std::string& id) {
    int x = 0, y = 0;
    if (!HexGrid::ParseCellId(id, x, y)) return;
    const auto key = HexGrid::CellKey(x, y);
    if (NodePtr* n = m_activeNodes.Find(key)) {
        (*n)->m_onBoard = false;
        m_activeNodes.Erase(key);
    }
}

Node* NodeManager::Lookup(int x, int y) const {
    const NodePtr* n = m_activeNodes.Find(HexGrid::CellKey(x, y));
    return n ? n->get() : nullptr;
}

Node* NodeManager::FindNode(const std::string& id) const {
    int x = 0, y = 0;
    return HexGrid::ParseCellId(id, x, y) ? Lookup(x, y) : nullptr;
}

Node* NodeManager::FindNode(int x, int y) const { return Lookup(x, y); }

// A columnCount of 0 means the width is taken from the row. The node is returned unlinked, and the
// create event goes out before linking, so its handlers see six empty slots; the caller must link
// both sides, as Match does.
NodePtr NodeManager::CreateNode(int x, int y, NodeType nt, int columnCount) {
    if (!IsBubbleType(nt)) {
        common::LogError("CreateNode: " + std::to_string(static_cast<int>(nt)) + " is not a bubble type");
        return nullptr;
    }
    if (columnCount == 0) columnCount = GetMaxX(y);
    auto node = std::make_shared<Node>(*this, x, y, nt, columnCount);
    if (!AddNode(node)) return nullptr;
    SendMsg(NodeEvent::create, node);
    return node;
}

// ---------------------------------------------------------------- rules

void NodeManager::Match(int x, int y, NodeType nt, const std::string& /*tagID*/) {
    const NodePtr node = CreateNode(x, y, nt, 0);
    if (!node) return;
    // Both directions are needed: without the second call the neighbours would not point back, and
    // walks starting from them would miss the shot.
    node->FullNeighbor();
    node->NeighborFullNeighbor();

    // A bomb fires when it is shot or when anything lands next to it; the
    // view works off the chain and runs Fall itself afterwards.
    if (nt == NodeType::BOMB) {
        Bomb(node);
        return;
    }
    // Only the first bomb in slot order fires here; others within its blast reach the view through
    // willbomb.
    if (Node* bomb = node->GetNeighborBomb()) {
        Bomb(bomb->shared_from_this());
        return;
    }

    if (nt == NodeType::ANY) ColourMatch(node);
    // If the shot was a changer that found a group, it is already destroyed and its links are
    // empty, so this list is empty too. If it found none, neighbouring changers still get their
    // turn.
    const NodeList changers = node->GetNeighborAny();
    if (!changers.empty()) {
        // The shot's own group pops only as a group next to a changer.
        for (const NodePtr& changer : changers) ColourMatch(changer);
        Fall();
        return;
    }
    if (nt == NodeType::ANY) {
        Fall();
        return;
    }

    const NodeList group = node->Match();
    if (group.size() >= 3) {
        // Sent before the destruction, so handlers still find the group on the board.
        SendMsg(NodeEvent::matched, group);
        for (const NodePtr& n : group) n->DestroyNode();
        Fall();
        return;
    }
    // Nothing was destroyed, so no attachment walk is needed; only the lowest row can have
    // changed.
    LowerMinYOverShot();
    SendMsg(NodeEvent::fall, std::monostate{});
}

// Rows count downward: with MinY at -4 and a shot resting in row -5, MinY becomes -5 and the loop
// stops at the empty row -6.
void NodeManager::LowerMinYOverShot() {
    // A shot that rests below the lowest row extends the board downward.
    auto rowHasNode = [this](int row) {
        for (int x = 0; x < AppConst::ColumnMaxCount; ++x)
            if (Lookup(x, row)) return true;
        return false;
    };
    while (rowHasNode(MinY - 1)) --MinY;
}

void NodeManager::ColourMatch(const NodePtr& n) {
    // All groups are gathered before anything is destroyed, since destroying nodes cuts the links
    // that the walks from later slots follow.
    std::vector<NodeList> groups;
    for (int slot = 1; slot <= 6; ++slot) {
        Node* nb = n->Neighbor(slot);
        if (!nb || IsProp(nb->TYPE())) continue;
        NodeList group = n->MatchNeighbor(slot);
        // A pair is enough: the changer makes the third.
        if (group.size() >= 2) groups.push_back(std::move(group));
    }
    // Without a group the changer stays on the board and no event is sent.
    if (groups.empty()) return;

    n->DestroyNode();
    ColourMatchGroups payload{n->ID, {}};
    payload.groups.reserve(groups.size());
    for (const NodeList& group : groups) {
        IdList ids;
        ids.reserve(group.size());
        for (const NodePtr& g : group) {
            ids.push_back(g->ID);
            g->DestroyNode();  // a region kept twice is destroyed once
        }
        payload.groups.push_back(std::move(ids));
    }
    // The nodes have left the board by now, which is why the payload carries IDs.
    SendMsg(NodeEvent::colourMatch, payload);
}

// Bombs caught in the blast stay on the board and are handed over in willbomb, which is sent even
// when the list is empty. A changer in range is destroyed like a plain bubble, without matching
// colours.
void NodeManager::Bomb(const NodePtr& n) {
    NodeList nlist;
    NodeList blist;
    n->GetBombRangeNode(nlist, blist, AppConst::BombR);
    for (const NodePtr& victim : nlist) victim->DestroyNode();
    SendMsg(NodeEvent::bombing, nlist);
    SendMsg(NodeEvent::willbomb, blist);
}

void NodeManager::Fall() {
    // Everything hangs from the first bubble of the topmost loaded row.
    Node* anchor = nullptr;
    for (int x = 0; x < AppConst::ColumnMaxCount && !anchor; ++x) anchor = Lookup(x, LastY - 1);
    if (!anchor) {
        common::LogError("找不到最顶点LastY:" + std::to_string(LastY));
        return;
    }

    // Starts above the loaded rows and is lowered by attached nodes only, so rows about to fall no
    // longer count.
    MinY = LastY;
    std::vector<Node*> attached;
    attached.reserve(m_activeNodes.Size());
    anchor->NoFall(attached);
    // NoFall stamped each node it reached with this mark, so the loop below can tell loose nodes
    // apart without searching attached.
    const std::uint64_t attachedMark = m_mark;
    for (const Node* n : attached) MinY = std::min(MinY, n->Y);

    const std::size_t board = m_activeNodes.Size();
    if (attached.size() == board) {
        SendMsg(NodeEvent::fall, std::monostate{});
        common::LogInfo("无掉落！");
        return;
    }
    // Each node is reached once, so a surplus means some link leads to a node outside the table.
    // Nothing is dropped and no fall event is sent.
    if (attached.size() > board) {
        ReportBrokenFall(attached);
        return;
    }

    common::LogInfo("有掉落！" + std::to_string(board - attached.size()));
    // The table enumerates in insertion order, so the fall list comes out in
    // the order the nodes were created; the views rely on that order.
    NodeList falling;
    IdList ids;
    // Loose nodes are only collected here; destroying them inside the loop would erase from the
    // table while it is being enumerated.
    m_activeNodes.ForEach([&](std::int64_t, const NodePtr& n) {
        if (n->m_mark == attachedMark) return;
        falling.push_back(n);
        ids.push_back(n->ID);
    });
    for (const NodePtr& n : falling)
        if (IsProp(n->TYPE()) && hooks.pushProp) hooks.pushProp(n->TYPE(), false);
    // Handlers run while the falling nodes are still on the board and can be found by ID.
    SendMsg(NodeEvent::fall, std::move(ids));
    for (const NodePtr& n : falling) n->DestroyNode();
}

// Must run before another walk, as m_mark has to be the stamp of the failed one. Nodes are
// compared by pointer, so a stale node whose cell now holds a different one is reported too.
void NodeManager::ReportBrokenFall(const std::vector<Node*>& attached) {
    common::LogError("掉落比总数多：" + std::to_string(attached.size() - m_activeNodes.Size()));
    static const char* const kSlotNames[6] = {"N1:", "N2:", "N3:", "N4:", "N5:", "N6:"};
    const std::uint64_t mark = m_mark;
    for (const Node* n : attached) {
        if (Lookup(n->X, n->Y) == n) continue;
        common::LogError("only in fall:" + n->ID);
        for (int slot = 0; slot < 6; ++slot)
            if (n->m_links[slot]) common::LogError(kSlotNames[slot] + n->m_links[slot]->ID);
    }
    m_activeNodes.ForEach([&](std::int64_t, const NodePtr& n) {
        if (n->m_mark != mark) common::LogError("only in active:" + n->ID);
    });
}

void NodeManager::MapMove() {
    // LastY - MinY is the number of rows held: 12 and 3 give 9. Handlers load inside this call, so
    // the move below is measured afterwards.
    if (LastY - MinY < AppConst::MatchMinYRange) SendMsg(NodeEvent::loadlevel, std::monostate{});
    // LastMinY is not updated on this path, so small shifts add up: with a range of 2, three
    // shifts of 1 the same way send the event on the third.
    if (std::abs(MinY - LastMinY) <= AppConst::VisibleRange) {
        if (hooks.activeInput) hooks.activeInput();
        return;
    }
    SendMsg(NodeEvent::mapMoveDown, MinY);
    LastMinY = MinY;
}

}  // namespace BubblesCore
