// One occupied cell of the board.
//
// A node is created by NodeManager::CreateNode, which owns it through its table
// (shared ownership: event payloads and the views' bomb queue keep a destroyed
// node readable, the way the views expect). The six neighbour links are plain
// pointers that DestroyNode clears on both sides, so no link ever outlives its
// target. X, Y and ID never change; the type changes only through ChangeType.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/hex_grid.hpp"
#include "board/node_event.hpp"
#include "board/node_type.hpp"

namespace BubblesCore {

class NodeManager;

class Node : public std::enable_shared_from_this<Node> {
public:
    // Only NodeManager::CreateNode makes nodes; it enters them into its table.
    Node(NodeManager& owner, int x, int y, NodeType type, int columnCount);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const int X;
    const int Y;
    // Width of the row the node came from (level line) or of its row by parity (shot).
    const int ColumnCount;
    const std::string ID;

    NodeType TYPE() const { return m_type; }
    // Sets the type and sends nodeChangeType.
    void ChangeType(NodeType tp);

    // The neighbour in slot 1..6, or null (also for a slot outside 1..6).
    Node* Neighbor(int slot) const { return slot >= 1 && slot <= 6 ? m_links[slot - 1] : nullptr; }
    Node* N1() const { return m_links[0]; }
    Node* N2() const { return m_links[1]; }
    Node* N3() const { return m_links[2]; }
    Node* N4() const { return m_links[3]; }
    Node* N5() const { return m_links[4]; }
    Node* N6() const { return m_links[5]; }

    // Whether the node is still in its manager's table.
    bool OnBoard() const { return m_onBoard; }

    // Looks up the six cells around and stores what is there.
    void FullNeighbor();
    // Lets every neighbour re-link, so that they point back at this node.
    void NeighborFullNeighbor();
    // Leaves the table and unlinks from both sides. Sends no event; a second
    // call does nothing.
    void DestroyNode();
    // Clears the first slot (1..6) that holds a node with n's ID.
    void RemoveContact(const Node& n);

    Node* GetNeighborBomb() const;
    NodeList GetNeighborAny() const;
    // The node r steps away in direction slot, or null.
    Node* GetNeighborById(int slot, int r) const;

    // The connected region of nodes of exactly this node's type, this node
    // first, then in depth-first walk order (slots 1..6 at every node). A node
    // with no same-type neighbour gives an empty list.
    NodeList Match();
    // The same-type region of the neighbour in that slot; empty when the slot
    // is empty or holds a prop.
    NodeList MatchNeighbor(int slot);
    // Every node linked to this one, directly or through others, this node included.
    void NoFall(std::vector<Node*>& reached);
    // Sorts the nodes within r cells: other bombs into blist (they explode
    // next), everything else, this bomb included, into nlist; ring order.
    void GetBombRangeNode(NodeList& nlist, NodeList& blist, int r) const;

    // Geometry with the parity of this node's board.
    static int getMaxX(int y, int firstRowColumnCount) { return HexGrid::MaxX(y, firstRowColumnCount); }
    static Cell GetXYByID(int slot, int X, int Y, int firstRowColumnCount) {
        return HexGrid::Step(slot, {X, Y}, firstRowColumnCount);
    }
    static Cell GetXYByID(int slot, int X, int Y, int r, int firstRowColumnCount) {
        return HexGrid::Walk(slot, {X, Y}, r, firstRowColumnCount);
    }
    // The hexagon of cells within r steps of centre, in ring order (see HexGrid::Ring).
    static std::vector<Cell> GetXYByID(Cell centre, int r, int firstRowColumnCount) {
        return HexGrid::Ring(centre, r, firstRowColumnCount);
    }
    Cell GetXYByID(int slot, int r) const;

private:
    friend class NodeManager;

    NodeManager& m_owner;
    NodeType m_type;
    std::array<Node*, 6> m_links{};
    bool m_onBoard = false;
    // Visit stamp of the board walks: a node is "seen" in a walk when its
    // stamp equals the walk's, which keeps each walk linear in what it reaches.
    std::uint64_t m_mark = 0;
};

}  // namespace BubblesCore
