#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "board/map_datas.hpp"
#include "board_recorder.hpp"
#include "common/log.hpp"
#include "common/random.hpp"

using namespace BubblesCore;
using namespace BubblesTest;
using Events = std::vector<std::string>;

TEST(LoadLevel, BottomLineSetsFAndRowsStackFromLastY) {
    RecordedBoard rb;
    rb.recordCreates = true;
    // The blank line is dropped, which leaves three rows: the 3s are row 0 and set F to 11, the 1s
    // are row 2 with a hole at x = 1. LastY becomes 3, the next free row.
    ASSERT_TRUE(rb.board.LoadLevel("1||1|1|1|1|1|1|1|1|1\n2|2|2|2|2|2|2|2|2|2\n\n3|3|3|3|3|3|3|3|3|3|3\n", {}));
    EXPECT_EQ(rb.events.front(), "F 11");
    EXPECT_EQ(rb.events[1], "create 0*0");
    EXPECT_EQ(rb.board.LastY, 3);
    EXPECT_EQ(rb.board.FindNode(0, 2)->ColumnCount, 11);
    EXPECT_EQ(rb.board.FindNode(0, 1)->ColumnCount, 10);
    EXPECT_EQ(rb.TypeAt(1, 2), 0);  // an empty cell

    // The second chunk starts on row 3 and the old top row links up to it.
    ASSERT_TRUE(rb.board.LoadLevel("4|4|4|4|4|4|4|4|4|4|4\r\n0|0|0|0|0|0|0|0|0|0\r\n", {}));
    EXPECT_EQ(rb.board.LastY, 5);  // an all-empty line still takes its row
    EXPECT_EQ(std::count(rb.events.begin(), rb.events.end(), "F 11"), 1);
    RecordedBoard linked;
    linked.Load("1|1|1|1|1|1|1|1|1|1|1");
    ASSERT_TRUE(linked.board.LoadLevel("2|2|2|2|2|2|2|2|2|2|2\n2|2|2|2|2|2|2|2|2|2", {}));
    // Row 0 is long, so its slot 1 keeps x; row 1 is short, so its slots 3 and 4 lead down to x =
    // 4 and x = 3.
    EXPECT_EQ(linked.board.FindNode(3, 0)->N1()->ID, "3*1");
    EXPECT_EQ(linked.board.FindNode(3, 1)->N3()->ID, "4*0");
    EXPECT_EQ(linked.board.FindNode(3, 1)->N4()->ID, "3*0");
}

// Every link on the board has its way back: a node a neighbour points at
// points at that neighbour, so destroying either leaves nothing dangling.
void ExpectLinksBothWays(const NodeManager& board) {
    for (int y = board.MinY - 2; y <= board.LastY + 1; ++y) {
        for (int x = -1; x <= 11; ++x) {
            const Node* n = board.FindNode(x, y);
            if (!n) continue;
            for (int slot = 1; slot <= 6; ++slot) {
                const Node* nb = n->Neighbor(slot);
                if (!nb) continue;
                // (slot + 2) % 6 + 1 is the opposite slot: 1 gives 4, 4 gives 1, 6 gives 3.
                EXPECT_EQ(nb->Neighbor((slot + 2) % 6 + 1), n) << n->ID << " slot " << slot << " -> " << nb->ID;
            }
        }
    }
}

TEST(LoadLevel, ANewChunkLinksBothWaysToABubbleAlreadyInItsRows) {
    RecordedBoard rb;
    rb.Load("1|1|1|1|1|1|1|1|1|1|1");
    // A bubble in row 1 before the chunk that fills row 1 arrives.
    rb.board.Match(3, 1, NodeType(2), "");
    ASSERT_TRUE(rb.board.FindNode(3, 1));
    ASSERT_TRUE(rb.board.LoadLevel("4|4|4|4|4|4|4|4|4|4|4\n3|3|3|0|3|3|3|3|3|3", {}));
    ExpectLinksBothWays(rb.board);
    EXPECT_EQ(rb.board.FindNode(3, 1)->N2()->ID, "4*1");
    EXPECT_EQ(rb.board.FindNode(3, 1)->N1()->ID, "4*2");

    // Destroying the new neighbours and bombing next to the old bubble used to
    // reach freed nodes through its one-way links.
    for (const char* id : {"4*1", "2*1", "3*2", "4*2"}) rb.board.FindNode(id)->DestroyNode();
    ExpectLinksBothWays(rb.board);
    rb.board.Match(3, 2, NodeType::BOMB, "");
    ExpectLinksBothWays(rb.board);
}

TEST(LoadLevel, ABadChunkLoadsNothingAndSaysWhere) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"1|1|1|1|1|1|1|1|1|1\n1|1|1|x|1|1|1|1|1|1|1", "level bad: line 2, cell 4: \"x\" is not a bubble type"},
        {"1|1|1|1|1|1|1|1|1|1\n1|1|1|7|1|1|1|1|1|1|1", "level bad: line 2, cell 4: \"7\" is not a bubble type"},
        {"1|1|1|1|1|1|1|1|1|1|1\n1|1|1|1|1|1|1|1|1|1|1", "level bad: line 1: 11 cells, but row 1 has 10"},
        {"1|1|1|1|1|1|1|1|1", "level bad: line 1: the first row of the board must have 10 or 11 cells, not 9"},
        {"\n\n", "level bad: the chunk has no rows"},
    };
    for (const auto& c : cases) {
        RecordedBoard rb;
        rb.recordCreates = true;
        std::string error;
        EXPECT_FALSE(rb.board.LoadLevel(c.text, {}, "bad", &error));
        EXPECT_EQ(error, c.reason);
        // The chunk is refused as a whole: no F, node or row may remain from the lines that were
        // good.
        EXPECT_TRUE(rb.events.empty());
        EXPECT_EQ(rb.board.Count(), 0u);
        EXPECT_EQ(rb.board.LastY, 0);
        EXPECT_EQ(rb.board.FirstRowColumnCount(), 0);
    }
}

TEST(LoadLevel, PropsGoToDistinctNewNodesAndOverflowIsOnlyWarned) {
    common::Random::Seed(11);
    RecordedBoard rb;
    rb.Load("1|1|1|1|1|1|1|1|1|1|1");
    rb.events.clear();
    // Only the two nodes of this chunk can take props, one each. If a node could be chosen twice,
    // the other would keep type 2.
    ASSERT_TRUE(rb.board.LoadLevel("2|0|0|0|0|0|0|0|0|0|2\n0|0|0|0|0|0|0|0|0|0",
                                   {NodeType::BOMB, NodeType::ANY, NodeType::BOMB, NodeType::BOMB}));
    // Two new nodes: both become bombs (in row 2, never row 0), the third bomb is left over.
    EXPECT_EQ(rb.events.size(), 2u);
    EXPECT_EQ(rb.TypeAt(0, 2), 3001);
    EXPECT_EQ(rb.TypeAt(10, 2), 3001);
    EXPECT_EQ(rb.board.LastY, 3);
}

TEST(TypeRange, ColoursOfTheFourLowestRowsWithoutPropsOrPurple) {
    RecordedBoard rb;
    rb.Load("1|1|1|1|1|1|1|1|1|1|1\n6|6|6|6|6|6|6|6|6|6\n6|3002|6|6|6|6|6|6|6|6|5\n6|6|6|6|6|6|6|6|6|4\n6|6|3001|6|6|6|6|6|6|3|6");
    // Colours come in the order met from the lowest row up: 3 in row 0, 4 in row 1, 5 in row 2,
    // while row 3 is all purple. The blue in row 4 lies outside the four rows.
    EXPECT_EQ(rb.board.GetTypeRange(), (std::vector<NodeType>{NodeType::YELLO, NodeType::RED, NodeType::ORANGE}));
    rb.board.MinY = 1;
    // The window is now rows 1 to 4: the 3 drops out and blue comes in last.
    EXPECT_EQ(rb.board.GetTypeRange(), (std::vector<NodeType>{NodeType::RED, NodeType::ORANGE, NodeType::BLUE}));
    RecordedBoard purple;
    purple.Load("6|6|6|6|6|6|6|6|6|6\n6|3001|6|6|6|6|6|6|6|3002|6");
    EXPECT_TRUE(purple.board.GetTypeRange().empty());
}

namespace {

common::InnerMsg Checkpoint(const char* json) {
    common::InnerMsg msg(common::Json::parse(json));
    msg.msgType = common::InnerMessageType::Checkpoint;
    return msg;
}

// Regions and the money source are static in MapDatas, so both are reset here; a source left
// behind would shift the region chosen in later tests.
struct CheckPointFixture : ::testing::Test {
    void SetUp() override { MapDatas::ClearCheckPoints(); }
    void TearDown() override {
        MapDatas::ClearCheckPoints();
        MapDatas::SetMoneySource(nullptr);
    }
    MapDatas datas;
};

}  // namespace

TEST_F(CheckPointFixture, DealMsgReadsRegionsInOrderAndSkipsColourWeights) {
    common::InnerMsg other = Checkpoint(R"({"0":{"levels":"1"}})");
    other.msgType = common::InnerMessageType::Balance;
    datas.DealMsg(other);
    EXPECT_TRUE(MapDatas::CheckPoints().Empty());

    // Regions keep the order of the message, 5 before 0. Both item and type may be written as a
    // number or a string. The weight for type 1 is a colour and is skipped, leaving only the bomb.
    datas.DealMsg(Checkpoint(R"({"5":{"levels":"4,5","item":"3","weights":[{"type":1,"weight":9},{"type":"3001","weight":2}]},
                                 "0":{"levels":"1,2,3","item":1,"weights":[]}})"));
    std::vector<std::string> keys;
    MapDatas::CheckPoints().ForEach([&](const std::string& k, const MapDatas::CheckPointModel&) { keys.push_back(k); });
    EXPECT_EQ(keys, (std::vector<std::string>{"5", "0"}));
    const auto* five = MapDatas::CheckPoints().Find("5");
    EXPECT_EQ(five->item, 3);
    ASSERT_EQ(five->weights.size(), 1u);
    EXPECT_EQ(five->weights[0].type, NodeType::BOMB);

    // A malformed message changes nothing; a region sent again replaces the old one.
    datas.DealMsg(Checkpoint(R"({"0":{"levels":"9"},"7":{"levels":"1","item":"many"}})"));
    EXPECT_EQ(MapDatas::CheckPoints().Find("0")->levels, "1,2,3");
    datas.DealMsg(Checkpoint(R"({"0":{"levels":"9"}})"));
    EXPECT_EQ(MapDatas::CheckPoints().Find("0")->levels, "9");
    EXPECT_EQ(MapDatas::CheckPoints().Size(), 2u);
}

TEST_F(CheckPointFixture, RegionIsTheHighestThresholdStrictlyBelowTheBalance) {
    datas.DealMsg(Checkpoint(R"({"0":{"levels":"1"},"20":{"levels":"1"},"5":{"levels":"1"},"10.5":{"levels":"1"}})"));
    // A balance equal to a threshold stays in the region below: 5 gives "0" and 5.01 gives "5".
    // With no threshold below the balance the answer is "0". Thresholds compare as numbers,
    // whatever their order in the message, so 12 finds "10.5".
    const std::pair<float, const char*> cases[] = {{12, "10.5"}, {0, "0"}, {-3, "0"}, {5, "0"}, {5.01f, "5"},
                                                   {10.5f, "5"}, {20, "10.5"}, {1000, "20"}};
    for (const auto& [money, region] : cases) EXPECT_EQ(MapDatas::GetMapRegionWithDollar(money), region) << money;
}

TEST_F(CheckPointFixture, WeightedDrawsFollowTheWeights) {
    EXPECT_EQ(MapDatas::GetRandomMapNode({}), NodeType::NoramlStart);
    EXPECT_EQ(MapDatas::GetRandomMapNode({{NodeType::BOMB, 0}}), NodeType::NoramlStart);
    common::Random::Seed(5);
    int bombs = 0;
    for (int i = 0; i < 4000; ++i)
        bombs += MapDatas::GetRandomMapNode({{NodeType::BOMB, 3}, {NodeType::ANY, 1}}) == NodeType::BOMB;
    // Bombs have 3 of 4 parts of the weight. Over 4000 draws the standard deviation is about
    // 0.007, so 0.03 allows more than four of them.
    EXPECT_NEAR(bombs / 4000.0, 0.75, 0.03);
}

TEST_F(CheckPointFixture, ChoosesOnlyAvailableLevelsAndDrawsItemProps) {
    datas.DealMsg(Checkpoint(R"({"0":{"levels":"1,2,3","item":3,"weights":[{"type":3001,"weight":5}]},
                                 "50":{"levels":"7,8","item":4,"weights":[{"type":3002,"weight":5}]}})"));
    std::set<int> seen;
    // Level 1 isn't available and 9 isn't in the region, which leaves 2 and 3; sixty draws give
    // both ample chance to turn up. An item of 3 asks for three props, and the bomb is the only
    // one with a weight.
    for (int i = 0; i < 60; ++i) {
        std::vector<NodeType> props;
        const auto level = MapDatas::GetMapConfigData(props, {"2", "3", "9"});
        ASSERT_TRUE(level);
        seen.insert(*level);
        EXPECT_EQ(props, std::vector<NodeType>(3, NodeType::BOMB));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3}));
    std::vector<NodeType> props;
    EXPECT_EQ(MapDatas::GetMapConfigData(props, {}), 1);  // none available: the first configured

    // 60 lies above the threshold 50, so that region takes over; with no source set the draws came
    // from "0".
    MapDatas::SetMoneySource([] { return 60.0f; });
    props.clear();
    EXPECT_EQ(MapDatas::GetMapConfigData(props, {"8"}), 8);
    EXPECT_EQ(props.size(), 4u);  // changers are drawn; LoadLevel places none of them
}

TEST(CheckPointCheck, AConfigurationMustNameAHeldChunkInEveryRegion) {
    const std::vector<std::string> held = {"1", "2", "3"};
    struct Case {
        const char* checkpoint;
        bool ok;
    } cases[] = {
        {R"({"0":{"levels":"1,2"},"40":{"levels":"900, 3"}})", true},
        {R"({"0":{"levels":"1"},"40":{"levels":"900,901"}})", false},  // the board past $40 would be empty
        {R"({"0":{"levels":"900"}})", false},
        {R"({"0":{"levels":""}})", false},
        {R"({"0":{"item":1}})", false},
        {R"({})", false},
        {R"([])", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(MapDatas::NamesLoadableChunks(common::Json::parse(c.checkpoint), held, why), c.ok) << c.checkpoint;
        EXPECT_EQ(why.empty(), c.ok) << c.checkpoint;
    }
}

TEST_F(CheckPointFixture, AChunkDrawsAtMostTheBoundOfPropsHoweverManyAreAskedFor) {
    datas.DealMsg(Checkpoint(R"({"0":{"levels":"1","item":2000000000,"weights":[{"type":3001,"weight":5}]}})"));
    std::vector<NodeType> props;
    ASSERT_EQ(MapDatas::GetMapConfigData(props, {"1"}), 1);
    EXPECT_EQ(props.size(), static_cast<std::size_t>(MapDatas::kMaxItems));
}

TEST_F(CheckPointFixture, LoadNextChunkFailsClearlyWithoutRegionOrSource) {
    NodeManager board;
    EXPECT_FALSE(MapDatas::LoadNextChunk(board, {"1"}, LevelSource::Default()));  // no region "0"
    datas.DealMsg(Checkpoint(R"({"0":{"levels":"1"}})"));
    EXPECT_FALSE(MapDatas::LoadNextChunk(board, {"1"}, LevelSource{}));
    EXPECT_EQ(board.Count(), 0u);
    // This source can be called but has no text for a level, so the failure comes at reading, not
    // at choosing.
    LevelSource missing{[] { return std::vector<std::string>{}; },
                        [](const std::string&) { return std::optional<std::string>{}; }};
    EXPECT_FALSE(MapDatas::LoadNextChunk(board, {"1"}, missing));
    ASSERT_TRUE(MapDatas::LoadNextChunk(board, {"1"}, LevelSource::Default()));
    EXPECT_GT(board.Count(), 0u);
}

// Every shipped chunk and the shipped configuration: a bad level must never ship.
TEST(ShippedLevels, EveryChunkStacksOnEveryOtherAndHangsFromItsTopLine) {
    const LevelSource source = LevelSource::Default();
    const auto names = source.listLevels();
    ASSERT_GE(names.size(), 40u);
    for (const auto& name : names) {
        SCOPED_TRACE("level " + name);
        const auto text = source.readText("Levels/" + name);
        ASSERT_TRUE(text);
        int lines = 0;
        std::istringstream in(*text);
        for (std::string line; std::getline(in, line);) lines += !line.empty();
        // An even number of rows puts the next chunk on an even row again, so its 11-wide bottom
        // line fits whichever chunk came before.
        EXPECT_EQ(lines % 2, 0);
        EXPECT_GE(lines, 10);
        EXPECT_LE(lines, 30);
        // Stacked on a chunk of its own, so the bottom line must be 11 wide
        // on an even row; and nothing may fall on the first Fall.
        NodeManager board;
        std::string error;
        ASSERT_TRUE(board.LoadLevel("1|1|1|1|1|1|1|1|1|1\n1|1|1|1|1|1|1|1|1|1|1", {}, "base", &error));
        const std::size_t base = board.Count();
        ASSERT_TRUE(board.LoadLevel(*text, {}, name, &error)) << error;
        EXPECT_EQ(board.FirstRowColumnCount(), 11);
        EXPECT_GT(board.Count(), base);
        bool fell = false;
        board.RegisterEventControl(NodeEvent::fall, [&](const NodeEventPayload& p) {
            // Only an id list means something fell; the null payload leaves fell false.
            fell = std::holds_alternative<IdList>(p);
        });
        board.Fall();
        EXPECT_FALSE(fell);
    }
}

TEST(ShippedLevels, CheckpointConfigurationNamesOnlyShippedLevelsForEveryMoneyRegion) {
    std::ifstream in(std::string(VEXEL_ASSETS_DIR) + "/config/checkpoint.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const auto json = common::Json::parse(text.str());
    // There is no fixture here, so the static regions are cleared by hand before and after.
    MapDatas::ClearCheckPoints();
    MapDatas datas;
    common::InnerMsg msg(json);
    msg.msgType = common::InnerMessageType::Checkpoint;
    datas.DealMsg(msg);
    // The regions follow the dollar-chance thresholds of prop time.
    std::vector<std::string> keys;
    MapDatas::CheckPoints().ForEach([&](const std::string& k, const MapDatas::CheckPointModel&) { keys.push_back(k); });
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "40", "60", "80", "90"}));

    const auto names = LevelSource::Default().listLevels();
    const std::set<std::string> shipped(names.begin(), names.end());
    MapDatas::CheckPoints().ForEach([&](const std::string& key, const MapDatas::CheckPointModel& m) {
        SCOPED_TRACE("region " + key);
        std::stringstream levels(m.levels);
        int count = 0;
        // Entries are split at commas and not trimmed, so a space after a comma would make the
        // name unknown.
        for (std::string entry; std::getline(levels, entry, ',');) {
            EXPECT_TRUE(shipped.count(entry)) << entry;
            ++count;
        }
        EXPECT_GT(count, 0);
        EXPECT_GT(m.item, 0);
        EXPECT_FALSE(m.weights.empty());
        // DealMsg skips colour weights, so a stored list shorter than the one in the file would
        // reveal one.
        EXPECT_EQ(m.weights.size(), json[key]["weights"].size());  // no colour weights shipped
    });
    MapDatas::ClearCheckPoints();
}
