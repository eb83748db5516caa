/*
 * Checks what the board sends and keeps after a shot lands, a bomb fires, unsupported nodes fall
 * or the map moves. The shot and fall tests load a small level into a RecordedBoard, call one rule
 * and compare event lines in order, or read types, MinY and Count afterwards. Loading fixes F and
 * the rows, so it comes before Match, Bomb or Fall; the MapMove tests set the row counters by hand
 * instead. In level text 1 is BLUE, 4 is RED, 3001 is BOMB and 3002 is ANY.
 */
#include <gtest/gtest.h>

#include "board_recorder.hpp"
#include "common/log.hpp"

using namespace BubblesCore;
using namespace BubblesTest;
using Events = std::vector<std::string>;

namespace {

struct ShotCase {
    const char* name;
    const char* level;  // top line first
    int x, y;
    NodeType type;
    Events expected;
};

// Rows below are two lines: row 1 (10 cells) over row 0 (11 cells). A shot at
// (x, -1) touches (x, 0) as N6 and (x+1, 0) as N1.
const ShotCase kShots[] = {
    {"PairPopsNothing", "2|2|2|2|2|2|2|2|2|2\n1|3|3|3|3|3|3|3|3|3|3", 0, -1, NodeType::BLUE, {"fall null"}},
    {"ThreeInARowShotFirst", "2|2|2|2|2|2|2|2|2|2\n1|1|0|3|3|3|3|3|3|3|3", 2, 0, NodeType::BLUE,
     {"matched 2*0,1*0,0*0", "fall null"}},
    {"BombBeatsAPairOfTheShotsColour", "5|6|5|6|5|6|5|6|5|6\n1|1|0|3001|3|3|3|3|3|3|3", 2, 0, NodeType::BLUE,
     {"bombing 1*1,2*1,3*1,4*1,1*0,2*0,3*0,4*0,5*0", "willbomb "}},
    {"FirstBombInSlotOrderFiresSecondIsQueued", "5|6|5|6|5|6|5|6|5|6\n3|3001|0|3001|3|3|3|3|3|3|3", 2, 0,
     NodeType::BLUE, {"bombing 1*1,2*1,3*1,4*1,2*0,3*0,4*0,5*0", "willbomb 1*0"}},
    {"ChangerTakesTheRedPairLeavesTheBlue", "3|3|3|3|3|3|3|3|3|3\n2|2|2|4|4|1|2|2|2|2|2", 4, -1, NodeType::ANY,
     {"colourMatch 4*-1 [4*0,3*0]", "fall null"}},
    {"ChangerReachingOneRegionTwiceListsItTwice", "3|3|3|3|3|3|3|3|3|3\n2|2|2|2|4|4|2|2|2|2|2", 4, -1,
     NodeType::ANY, {"colourMatch 4*-1 [5*0,4*0] [4*0,5*0]", "fall null"}},
    {"ChangerWithoutPairsStays", "5|5|5|5|5|5|5|5|5|5\n2|3|2|3|2|3|2|3|2|3|2", 4, -1, NodeType::ANY, {"fall null"}},
    {"ShotNextToAChangerPopsOnlyThroughIt", "5|6|5|6|5|6|5|6|5|6\n2|2|2|4|3002|1|2|2|2|2|2", 3, -1, NodeType::RED,
     {"colourMatch 4*0 [3*-1,3*0] [3*0,3*-1]", "fall null"}},
};

class ShotRules : public ::testing::TestWithParam<ShotCase> {};

}  // namespace

// In BombBeatsAPairOfTheShotsColour the shot at (2, 0) touches the bomb 3*0, which clears the
// cells within two steps: 1 to 4 in row 1, then 1 to 5 in row 0. The blue 0*0 is three steps away
// and survives, and no matched or fall line is sent.
TEST_P(ShotRules, SendsExactlyTheseEvents) {
    const ShotCase& c = GetParam();
    RecordedBoard rb;
    rb.Load(c.level);
    rb.board.Match(c.x, c.y, c.type, "");
    EXPECT_EQ(rb.events, c.expected);
}

// The case name becomes the last part of the test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Landings, ShotRules, ::testing::ValuesIn(kShots),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShotOutcome, APairBelowTheBoardLowersMinY) {
    RecordedBoard rb;
    rb.Load("2|2|2|2|2|2|2|2|2|2\n1|3|3|3|3|3|3|3|3|3|3");
    rb.board.Match(0, -1, NodeType::BLUE, "");
    EXPECT_EQ(rb.board.MinY, -1);
    EXPECT_EQ(rb.TypeAt(0, -1), 1);
    EXPECT_EQ(rb.TypeAt(0, 0), 1);
}

// The first changer touches the blue 5*0 and the red 4*0. The red has a partner at 3*0, so both
// reds and the changer go. The second changer finds no pair and stays.
TEST(ShotOutcome, ChangersKeepTheirGroundOrGoWithWhatTheyConsume) {
    RecordedBoard rb;
    rb.Load("3|3|3|3|3|3|3|3|3|3\n2|2|2|4|4|1|2|2|2|2|2");
    rb.board.Match(4, -1, NodeType::ANY, "");
    EXPECT_EQ(rb.TypeAt(4, -1), 0);
    EXPECT_EQ(rb.TypeAt(3, 0), 0);
    EXPECT_EQ(rb.TypeAt(4, 0), 0);
    EXPECT_EQ(rb.TypeAt(5, 0), 1);  // the single blue stays

    RecordedBoard lone;
    lone.Load("5|5|5|5|5|5|5|5|5|5\n2|3|2|3|2|3|2|3|2|3|2");
    lone.board.Match(4, -1, NodeType::ANY, "");
    EXPECT_EQ(lone.TypeAt(4, -1), 3002);
    EXPECT_EQ(lone.board.MinY, -1);
}

TEST(ShotOutcome, QueuedBombIsStillOnTheBoardAndFiresFromItsCellLater) {
    RecordedBoard rb;
    rb.Load("5|6|5|6|5|6|5|6|5|6\n3|3001|0|3001|3|3|3|3|3|3|3");
    NodePtr queued;
    // Runs beside the recorder's own handler. The shared pointer keeps the queued bomb alive for
    // the last Bomb call, and skipping empty lists keeps it set when later blasts queue nothing.
    rb.board.RegisterEventControl(NodeEvent::willbomb, [&](const NodeEventPayload& p) {
        const auto& list = std::get<NodeList>(p);
        if (!list.empty()) queued = list.front();
    });
    rb.board.Match(2, 0, NodeType::BLUE, "");
    ASSERT_TRUE(queued);
    EXPECT_TRUE(queued->OnBoard());
    rb.events.clear();
    // From 1*0 the range holds only what the first blast left: 1*1, 2*1, 2*0 and 3*0 are already
    // gone.
    rb.board.Bomb(queued);
    EXPECT_EQ(rb.events, (Events{"bombing 0*1,0*0,1*0", "willbomb "}));
    // A bomb that has left the board clears whatever is in its range now.
    rb.board.CreateNode(0, 0, NodeType::RED, 0);
    rb.events.clear();
    rb.board.Bomb(queued);
    EXPECT_EQ(rb.events, (Events{"bombing 0*0", "willbomb "}));
}

TEST(Falling, WhatIsNotLinkedToTheFirstTopBubbleFallsPropsGoBackToTheQueueFirst) {
    RecordedBoard rb;
    // Top row: the anchor 0*2 stands alone; the right-hand region touches the
    // top row but hangs from nothing linked to the anchor.
    rb.Load("1|0|0|0|0|0|2|2|3001|3002|2\n0|0|0|0|0|0|0|0|2|2\n0|0|0|0|0|0|0|0|0|2|0");
    std::vector<std::string> logs;
    // The sink writes to a local vector by reference, so it has to be removed before the test
    // returns.
    const int sink = common::Log::AddSink([&](common::LogLevel, std::string_view m) { logs.emplace_back(m); });
    bool stillInTable = false;
    // Asks the table during the event: a view handling the fall must still find the nodes, which
    // leave the board afterwards.
    rb.board.RegisterEventControl(NodeEvent::fall, [&](const NodeEventPayload&) {
        stillInTable = rb.board.IsHadNode("9*0");
    });
    rb.board.Fall();
    common::Log::RemoveSink(sink);
    // Fallen nodes are listed from the lowest row up, left to right. Nine nodes were loaded and
    // eight fall, so Count is 1 and MinY climbs to the anchor's row 2.
    EXPECT_EQ(rb.events, (Events{"pushProp 3001", "pushProp 3002", "fall 9*0,8*1,9*1,6*2,7*2,8*2,9*2,10*2"}));
    EXPECT_TRUE(stillInTable);
    EXPECT_EQ(rb.board.Count(), 1u);
    EXPECT_EQ(rb.board.MinY, 2);
    EXPECT_NE(std::find(logs.begin(), logs.end(), "有掉落！8"), logs.end());
}

TEST(Falling, NothingFallingSendsNullAndAnEmptyTopRowSendsNothing) {
    RecordedBoard rb;
    rb.Load("2|2|2|2|2|2|2|2|2|2\n1|3|3|3|3|3|3|3|3|3|3");
    std::vector<std::string> logs;
    const int sink = common::Log::AddSink([&](common::LogLevel, std::string_view m) { logs.emplace_back(m); });
    rb.board.Fall();
    EXPECT_EQ(rb.events, Events{"fall null"});
    EXPECT_EQ(rb.board.MinY, 0);

    // With no node in the top row there is no anchor to hang from, so Fall ends before sending
    // anything. The log says LastY:2 for two rows because LastY is the next free row.
    RecordedBoard empty;
    empty.Load("0|0|0|0|0|0|0|0|0|0\n1|3|3|3|3|3|3|3|3|3|3");
    empty.board.Fall();
    common::Log::RemoveSink(sink);
    EXPECT_TRUE(empty.events.empty());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "无掉落！"), logs.end());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "找不到最顶点LastY:2"), logs.end());
}

TEST(Matching, GroupIsTheConnectedSameTypeRegionInWalkOrder) {
    RecordedBoard rb;
    // Blues around a red (F = 10 here): the walk follows slots 1..6 depth first.
    rb.Load("3|1|1|3|3|3|3|3|3|3\n3|1|4|1|3|3|3|3|3|3|3\n3|1|1|3|3|3|3|3|3|3");
    Node* start = rb.board.FindNode(1, 0);
    // Slot 1 of 1*0 is the red, so slot 2 leads to 2*0, whose slot 1 is 3*1; the walk then goes
    // round by 2*2 and 1*2 to 1*1.
    EXPECT_EQ(JoinNodes(start->Match()), "1*0,2*0,3*1,2*2,1*2,1*1");
    EXPECT_TRUE(rb.board.FindNode(2, 1)->Match().empty());  // a lone red
    EXPECT_TRUE(rb.board.FindNode(2, 1)->MatchNeighbor(7).empty());
}

TEST(MapMove, LoadsWhenRowsRunShortThenScrollsOrReopensAiming) {
    struct Case {
        int lastY, minY, lastMinY;
        Events expected;
        int lastMinYAfter;
    };
    // With MinY at 0, a LastY of 19 asks for a level and 20 does not. A gap of 3 between MinY and
    // LastMinY, in either direction, scrolls and stores MinY in LastMinY; a gap of 2 only reopens
    // input.
    const Case cases[] = {
        {19, 0, -3, {"loadlevel", "mapMoveDown 0"}, 0},
        {19, 0, -2, {"loadlevel", "activeInput"}, -2},
        {20, 0, 0, {"activeInput"}, 0},
        {40, 5, 8, {"mapMoveDown 5"}, 5},
    };
    for (const auto& c : cases) {
        RecordedBoard rb;
        rb.board.LastY = c.lastY;
        rb.board.MinY = c.minY;
        rb.board.LastMinY = c.lastMinY;
        rb.board.MapMove();
        EXPECT_EQ(rb.events, c.expected) << c.lastY << "/" << c.minY << "/" << c.lastMinY;
        EXPECT_EQ(rb.board.LastMinY, c.lastMinYAfter);
    }
}

TEST(MapMove, WithoutHooksNothingHappensOutsideTheEvents) {
    // A plain board has no hooks installed, so getting through MapMove is itself the check.
    NodeManager board;
    board.LastY = 30;
    board.MapMove();  // no activeInput hook installed: nothing to call
    board.LastY = 0;
    board.MinY = 0;
    SUCCEED();
}
