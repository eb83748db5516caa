/*
 * Checks the queue of bubbles to shoot: three colours wait in m_first, m_second and m_third, props
 * wait apart from them, and m_send is what gets fired. SendEnd moves the queue on, serving waiting
 * props before the colours, while Change swaps the first two colours. New colours are drawn
 * through the typeRange callback. The queue is a process-wide instance, so the fixture resets it
 * on both sides of each test and listens through a recording view.
 */
#include "play/input_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/random.hpp"
#include "economy/prop_time_logic.hpp"

namespace {

using play::InputData;
using BubblesCore::NodeType;

// Adds one letter per call, so a single string comparison checks both the number and the order of
// the notifications.
class RecordingView : public play::ShotQueueView {
public:
    void UpdateView() override { calls += "U"; }
    void Create() override { calls += "C"; }
    void Change() override { calls += "X"; }
    void Send() override { calls += "S"; }
    std::string calls;
};

class ShotQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the drawn colours repeat from run to run.
        common::Random::Seed(7);
        q.Reset();
        q.view = &view;
        // Reads the member at each call, so a test can change range halfway and the next draw sees
        // it.
        q.typeRange = [this] { return range; };
        propTime.m_isStartPropTime = false;
    }
    // The queue outlives the fixture, and both the view pointer and the callback refer to fixture
    // members. Leaving them set would let a later test call into destroyed objects.
    void TearDown() override {
        q.view = nullptr;
        q.typeRange = nullptr;
        q.Reset();
        propTime.m_isStartPropTime = false;
    }
    economy::PropTimeLogic propTime;  // outside prop time unless a test says so
    InputData& q = InputData::Instance();
    RecordingView view;
    std::vector<NodeType> range{NodeType::BLUE, NodeType::GREEN, NodeType::RED};
};

TEST_F(ShotQueue, PropsAreServedFirstAndKeepTheColoursWhereTheyWere) {
    q.Init();
    const NodeType first = q.m_first, second = q.m_second, third = q.m_third;
    q.PushProp(NodeType::BOMB, false);
    q.PushProp(NodeType::ANY, false);
    // The first SendEnd serves BOMB while ANY waits, the second serves ANY. The third finds no
    // prop left, so the old second colour becomes first and the old third becomes second.
    q.SendEnd();
    EXPECT_EQ(q.m_send, NodeType::BOMB);
    EXPECT_EQ(q.m_firstProp, NodeType::BOMB);
    EXPECT_EQ(q.m_secondProp, NodeType::ANY);
    q.SendEnd();
    EXPECT_EQ(q.m_send, NodeType::ANY);
    EXPECT_EQ(q.m_secondProp, NodeType::NoramlStart);
    EXPECT_EQ(q.m_first, first);
    EXPECT_EQ(q.m_second, second);
    EXPECT_EQ(q.m_third, third);
    // Props used up: the colours move up again.
    q.SendEnd();
    EXPECT_EQ(q.m_firstProp, NodeType::NoramlStart);
    EXPECT_EQ(q.m_first, second);
    EXPECT_EQ(q.m_second, third);
    EXPECT_EQ(q.m_send, q.m_first);
    // One U comes from the start and one C from each of the three SendEnd calls; queuing the props
    // adds no letter.
    EXPECT_EQ(view.calls, "UCCC");
}

TEST_F(ShotQueue, SwapsAreRefusedWhileAPropIsServed) {
    q.Init();
    q.m_first = NodeType::BLUE;
    q.m_second = NodeType::RED;
    q.PushProp(NodeType::BOMB, false);
    q.SendEnd();
    const NodeType first = q.m_first;
    q.Change();
    EXPECT_EQ(q.m_first, first);
    EXPECT_EQ(q.m_send, NodeType::BOMB);
    EXPECT_EQ(view.calls.find('X'), std::string::npos);
}

TEST_F(ShotQueue, SwapExchangesCurrentAndNext) {
    q.Init();
    q.m_first = NodeType::BLUE;
    q.m_second = NodeType::RED;
    q.Change();
    EXPECT_EQ(q.m_first, NodeType::RED);
    EXPECT_EQ(q.m_second, NodeType::BLUE);
    EXPECT_EQ(q.m_send, NodeType::RED);
}

TEST_F(ShotQueue, FallenPropsAreDroppedDuringPropTimeUnlessForced) {
    propTime.m_isStartPropTime = true;
    // The second argument is the force flag: false loses the prop while prop time runs, true
    // queues it all the same.
    q.PushProp(NodeType::BOMB, false);
    EXPECT_TRUE(q.m_props.empty());
    q.PushProp(NodeType::BOMB, true);
    EXPECT_EQ(q.m_props.size(), 1u);
}

TEST_F(ShotQueue, ColoursThatLeftTheBoardAreReplacedFromTheRange) {
    // Red was just fired; blue is next and green third, but no blue is left.
    q.m_first = NodeType::RED;
    q.m_second = NodeType::BLUE;
    q.m_third = NodeType::GREEN;
    range = {NodeType::RED, NodeType::GREEN};
    // Replacements are random, so one round could pass by luck. Create shifts the colours, which
    // is why the second and third are set again each time: BLUE is out of range and gets replaced
    // on its way to first, GREEN is in range and moves up unchanged.
    for (int i = 0; i < 20; ++i) {
        q.m_second = NodeType::BLUE;
        q.m_third = NodeType::GREEN;
        q.Create();
        EXPECT_TRUE(q.m_first == NodeType::RED || q.m_first == NodeType::GREEN);
        EXPECT_EQ(q.m_second, NodeType::GREEN);
        EXPECT_TRUE(q.m_third == NodeType::RED || q.m_third == NodeType::GREEN);
    }
}

TEST_F(ShotQueue, NextColourOutOfRangeIsReplacedToo) {
    q.m_second = NodeType::BLUE;
    // GREEN is out of range as well, so the colour moving up to second is replaced just like the
    // one moving to first.
    q.m_third = NodeType::GREEN;
    range = {NodeType::RED};
    q.Create();
    EXPECT_EQ(q.m_first, NodeType::RED);
    EXPECT_EQ(q.m_second, NodeType::RED);
    EXPECT_EQ(q.m_third, NodeType::RED);
}

TEST_F(ShotQueue, AnEmptyRangeStillDealsColoursButNeverPurple) {
    range = {};
    q.Init();
    for (int i = 0; i < 50; ++i) {
        q.SendEnd();
        EXPECT_TRUE(BubblesCore::IsColour(q.m_send));
        EXPECT_NE(q.m_send, NodeType::PURPLE);
    }
}

}  // namespace
