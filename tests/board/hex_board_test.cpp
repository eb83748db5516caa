/*
 * Checks the cell arithmetic and the node table that rests on it. The HexGrid tests call functions
 * of a cell and F, the width of row 0, from which the other row widths and the x offset of a step
 * follow. The table tests go through NodeManager: a node is found by cell or by id, linked to its
 * neighbours through slots 1 to 6, and unlinked when destroyed. The last tests cover event
 * subscription and the shared board instance.
 */
#include <gtest/gtest.h>

#include "board/hex_grid.hpp"
#include "board_recorder.hpp"

using namespace BubblesCore;
using namespace BubblesTest;

// Rows alternate between 11 and 10 cells, row 0 having F. From a long row slot 1 keeps x and slot
// 6 lowers it; from a short row slot 1 raises x and slot 6 keeps it. A slot outside 1 to 6 gives
// {-1, -1}.
TEST(HexGrid, NeighbourStepsFollowTheRowParity) {
    struct Case {
        int F;
        Cell from;
        int slot;
        Cell to;
    };
    const Case cases[] = {
        {11, {0, 0}, 6, {-1, 1}},  // off the board, never holds a node
        {11, {0, 0}, 1, {0, 1}},
        {10, {0, 0}, 1, {1, 1}},   // row 0 is short when F = 10
        {11, {3, 1}, 1, {4, 2}},   {11, {3, 1}, 2, {4, 1}}, {11, {3, 1}, 3, {4, 0}},
        {11, {3, 1}, 4, {3, 0}},   {11, {3, 1}, 5, {2, 1}}, {11, {3, 1}, 6, {3, 2}},
        {11, {3, 2}, 3, {3, 1}},   {11, {3, 2}, 4, {2, 1}},
        {11, {4, -1}, 1, {5, 0}},  // row -1 is odd, so short with F = 11
        {11, {4, -1}, 6, {4, 0}},
        {11, {4, 0}, 7, {-1, -1}}, {11, {4, 0}, 0, {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexGrid::Step(c.slot, c.from, c.F), c.to)
            << "F=" << c.F << " from " << c.from.x << "*" << c.from.y << " slot " << c.slot;
}

TEST(HexGrid, RowWidthsAlternateAndWalksReapplyParity) {
    EXPECT_EQ(HexGrid::MaxX(0, 11), 11);
    EXPECT_EQ(HexGrid::MaxX(1, 11), 10);
    EXPECT_EQ(HexGrid::MaxX(-1, 11), 10);
    EXPECT_EQ(HexGrid::MaxX(0, 10), 10);
    EXPECT_EQ(HexGrid::MaxX(-3, 10), 11);
    // Two up-right steps from a long row: (5,0) → (5,1) → (6,2).
    EXPECT_EQ(HexGrid::Walk(1, {5, 0}, 2, 11), (Cell{6, 2}));
    EXPECT_EQ(HexGrid::Walk(9, {5, 0}, 2, 11), (Cell{-1, -1}));
}

TEST(HexGrid, RingListsRowsTopDownThenBottomUp) {
    // The result is a filled disc, centre included: 3 + 4 + 3 + 4 + 5 = 19 cells for radius 2.
    const auto ring = HexGrid::Ring({5, 10}, 2, 11);
    ASSERT_EQ(ring.size(), 19u);
    const std::vector<Cell> expected = {
        {4, 12}, {5, 12}, {6, 12},           // 3 in row 12
        {3, 11}, {4, 11}, {5, 11}, {6, 11},  // 4 in row 11
        {4, 8},  {5, 8},  {6, 8},            // 3 in row 8
        {3, 9},  {4, 9},  {5, 9},  {6, 9},   // 4 in row 9
        {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10},
    };
    EXPECT_EQ(ring, expected);
    // The sizes are 1, 7, 19, 37 and 61. From (2, 3) radius 4 reaches x = -2, so cells outside the
    // board are part of the result.
    for (int r = 0; r <= 4; ++r)
        EXPECT_EQ(HexGrid::Ring({2, 3}, r, 10).size(), static_cast<std::size_t>(1 + 3 * r * (r + 1)));
}

TEST(HexGrid, CellIdsRoundTripOnlyInTheirWrittenForm) {
    EXPECT_EQ(HexGrid::CellId(3, 12), "3*12");
    EXPECT_EQ(HexGrid::CellId(-1, -2), "-1*-2");
    int x = 0, y = 0;
    EXPECT_TRUE(HexGrid::ParseCellId("-1*-2", x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -2);
    // Ids serve as lookup keys, so a cell may have just one spelling; accepting "03*1" would give
    // 3*1 a second name.
    for (const char* bad : {"03*1", "3*01", "+3*1", "3*1 ", "-0*1", "3-1", "*1", "3*", "a*b", ""})
        EXPECT_FALSE(HexGrid::ParseCellId(bad, x, y)) << bad;
}

TEST(NodeTable, LookupsByIdAndCellAgreeAndDuplicatesAreRefused) {
    RecordedBoard rb;
    rb.recordCreates = true;
    const NodePtr n = rb.board.CreateNode(3, 12, NodeType::RED, 0);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->ColumnCount, 11);  // row 12 is long before any chunk (F = 0)
    EXPECT_EQ(rb.board.FindNode("3*12"), n.get());
    EXPECT_EQ(rb.board.FindNode(3, 12), n.get());
    EXPECT_TRUE(rb.board.IsHadNode("3*12"));
    EXPECT_FALSE(rb.board.IsHadNode(-1, 12));
    EXPECT_EQ(rb.board.FindNode("03*12"), nullptr);
    // A taken cell and the type NoramlStart both give null, with no create event and no change to
    // the count.
    EXPECT_EQ(rb.board.CreateNode(3, 12, NodeType::BLUE, 0), nullptr);
    EXPECT_EQ(rb.board.CreateNode(4, 12, NodeType::NoramlStart, 0), nullptr);
    EXPECT_EQ(rb.board.Count(), 1u);
    EXPECT_EQ(rb.events, std::vector<std::string>{"create 3*12"});
}

TEST(NodeTable, DestroyingANodeUnlinksItFromEveryNeighbour) {
    RecordedBoard rb;
    rb.Load("1|1|1|1|1|1|1|1|1|1\n1|1|1|1|1|1|1|1|1|1|1");
    Node* centre = rb.board.FindNode(4, 1);
    Node* below = rb.board.FindNode(4, 0);
    ASSERT_TRUE(centre && below);
    EXPECT_EQ(below->N1(), centre);
    // DestroyNode takes the node out of the table, so this extra owner keeps it valid for the
    // second call and the checks after it.
    const NodePtr keep = centre->shared_from_this();
    centre->DestroyNode();
    centre->DestroyNode();  // a second destruction does nothing
    EXPECT_FALSE(keep->OnBoard());
    EXPECT_EQ(rb.board.FindNode("4*1"), nullptr);
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(keep->Neighbor(slot), nullptr);
    rb.board.ForEachNode([&](const Node& n) {
        for (int slot = 1; slot <= 6; ++slot) EXPECT_NE(n.Neighbor(slot), keep.get()) << n.ID;
    });
    // Rebuilding the links must not bring the destroyed node back.
    below->FullNeighbor();
    EXPECT_EQ(below->N1(), nullptr);
    EXPECT_EQ(keep->ID, "4*1");  // still readable by whoever holds it
}

TEST(NodeTable, NeighbourQueriesReportPropsInSlotOrder) {
    RecordedBoard rb;
    rb.Load("3002|3001|2|3002|1|1|1|1|1|1\n1|1|3001|1|1|1|1|1|1|1|1");
    // (3,0): N1 is the changer 3*1, N5 the bomb 2*0.
    EXPECT_EQ(rb.board.FindNode(3, 0)->GetNeighborBomb()->ID, "2*0");
    EXPECT_EQ(rb.board.FindNode(5, 0)->GetNeighborBomb(), nullptr);
    // (2,1) on a short row: N4 is the bomb 2*0, N5 the bomb 1*1; the first in slot order wins.
    Node* top = rb.board.FindNode(2, 1);
    EXPECT_EQ(JoinNodes(top->GetNeighborAny()), "3*1");
    EXPECT_EQ(top->GetNeighborBomb()->ID, "2*0");
    // Slot 2 followed for three steps from 0*0 ends at 3*0; slot 7 doesn't exist and gives null.
    EXPECT_EQ(rb.board.FindNode(0, 0)->GetNeighborById(2, 3)->ID, "3*0");
    EXPECT_EQ(rb.board.FindNode(0, 0)->GetNeighborById(7, 1), nullptr);
}

TEST(NodeEvents, SubscribersRunInOrderAndCanBeRemoved) {
    NodeManager board;
    std::vector<int> calls;
    board.SendMsg(NodeEvent::loadlevel, std::monostate{});  // nobody listens: nothing happens
    const auto first = board.RegisterEventControl(NodeEvent::loadlevel, [&](const NodeEventPayload&) { calls.push_back(1); });
    board.RegisterEventControl(NodeEvent::loadlevel, [&](const NodeEventPayload&) { calls.push_back(2); });
    board.SendMsg(NodeEvent::loadlevel, std::monostate{});
    // The id returned on registering picks out one handler: the first send to both adds 1 and 2,
    // the one after the removal adds only 2.
    board.RemoveEventControl(NodeEvent::loadlevel, first);
    board.RemoveEventControl(NodeEvent::loadlevel, first);  // logged, ignored
    board.SendMsg(NodeEvent::loadlevel, std::monostate{});
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(NodeManagerInstance, IsOneBoardThatResetEmpties) {
    NodeManager& a = NodeManager::Instance();
    EXPECT_EQ(&a, &NodeManager::Instance());
    ASSERT_TRUE(a.LoadLevel("1|1|1|1|1|1|1|1|1|1|1", {}));
    // Set by hand so that Reset has a changed value to put back. The instance is shared by the
    // whole process, so emptying it also keeps these nodes out of other tests.
    a.MinY = -3;
    a.Reset();
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.LastY, 0);
    EXPECT_EQ(a.MinY, 0);
    EXPECT_EQ(a.FirstRowColumnCount(), 0);
}
