#include "board/node.hpp"

#include "board/node_manager.hpp"

namespace BubblesCore {

Node::Node(NodeManager& owner, int x, int y, NodeType type, int columnCount)
    : X(x), Y(y), ColumnCount(columnCount), ID(HexGrid::CellId(x, y)), m_owner(owner), m_type(type) {}

void Node::ChangeType(NodeType tp) {
    m_type = tp;
    m_owner.SendMsg(NodeEvent::nodeChangeType, shared_from_this());
}

void Node::FullNeighbor() {
    const int F = m_owner.FirstRowColumnCount();
    for (int slot = 1; slot <= 6; ++slot) {
        const Cell c = HexGrid::Step(slot, {X, Y}, F);
        m_links[slot - 1] = m_owner.Lookup(c.x, c.y);
    }
}

void Node::NeighborFullNeighbor() {
    // Copy first: re-linking a neighbour never changes our own slots, but a
    // copy keeps that obvious.
    const auto links = m_links;
    for (Node* n : links)
        if (n) n->FullNeighbor();
}

void Node::DestroyNode() {
    if (!m_onBoard) return;
    // The table may hold the last owner; stay alive until the unlinking is done.
    const NodePtr self = shared_from_this();
    m_owner.remove(ID);
    for (Node* n : m_links)
        if (n) n->RemoveContact(*this);
    m_links.fill(nullptr);
}

void Node::RemoveContact(const Node& n) {
    for (Node*& link : m_links) {
        if (link && link->ID == n.ID) {
            link = nullptr;
            return;
        }
    }
}

Node* Node::GetNeighborBomb() const {
    for (Node* n : m_links)
        if (n && n->m_type == NodeType::BOMB) return n;
    return nullptr;
}

NodeList Node::GetNeighborAny() const {
    NodeList list;
    for (Node* n : m_links)
        if (n && n->m_type == NodeType::ANY) list.push_back(n->shared_from_this());
    return list;
}

Cell Node::GetXYByID(int slot, int r) const {
    return HexGrid::Walk(slot, {X, Y}, r, m_owner.FirstRowColumnCount());
}

Node* Node::GetNeighborById(int slot, int r) const {
    if (slot < 1 || slot > 6) return nullptr;
    const Cell c = GetXYByID(slot, r);
    return m_owner.Lookup(c.x, c.y);
}

NodeList Node::Match() {
    // Depth-first, slots 1..6 at every node, with an explicit stack so a huge
    // region cannot overflow the call stack. A node joins the list when it
    // first finds a same-type neighbour, and a node in the list is never
    // entered again; this is what fixes the order of the matched list.
    NodeList list;
    const std::uint64_t mark = m_owner.NextMark();
    struct Frame {
        Node* node;
        int slot;
    };
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.slot == 6) {
            stack.pop_back();
            continue;
        }
        Node* node = top.node;
        Node* nb = node->m_links[top.slot++];
        if (!nb || nb->m_type != m_type) continue;
        if (node->m_mark != mark) {
            node->m_mark = mark;
            list.push_back(node->shared_from_this());
        }
        if (nb->m_mark != mark) stack.push_back({nb, 0});
    }
    return list;
}

NodeList Node::MatchNeighbor(int slot) {
    Node* nb = Neighbor(slot);
    if (!nb || IsProp(nb->m_type)) return {};
    return nb->Match();
}

void Node::NoFall(std::vector<Node*>& reached) {
    const std::uint64_t mark = m_owner.NextMark();
    const std::size_t first = reached.size();
    m_mark = mark;
    reached.push_back(this);
    // The reached list doubles as the work queue.
    for (std::size_t i = first; i < reached.size(); ++i) {
        for (Node* nb : reached[i]->m_links) {
            if (nb && nb->m_mark != mark) {
                nb->m_mark = mark;
                reached.push_back(nb);
            }
        }
    }
}

void Node::GetBombRangeNode(NodeList& nlist, NodeList& blist, int r) const {
    for (const Cell& c : HexGrid::Ring({X, Y}, r, m_owner.FirstRowColumnCount())) {
        Node* n = m_owner.Lookup(c.x, c.y);
        if (!n) continue;
        if (n->m_type == NodeType::BOMB && n->ID != ID)
            blist.push_back(n->shared_from_this());
        else
            nlist.push_back(n->shared_from_this());
    }
}

}  // namespace BubblesCore
