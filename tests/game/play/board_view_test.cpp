// The board view's sequencing on a real headless engine with the game scene:
// a chosen level chunk is loaded, shots are placed the way a landing flight
// places them, and frames are stepped at 1/60 s.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_components.hpp"
#include "app/start_scene.hpp"
#include "common/test_folder.hpp"
#include "board/map_datas.hpp"
#include "board/node_manager.hpp"
#include "common/inner_msg.hpp"
#include "common/paths.hpp"
#include "economy/game_manager.hpp"
#include "economy/health_center.hpp"
#include "economy/statistics.hpp"
#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/preferences.hpp"
#include "engine/resources/resources.hpp"
#include "play/bubble.hpp"
#include "play/bubble_core.hpp"
#include "play/bubble_manager.hpp"
#include "play/input_data.hpp"
#include "play/play_components.hpp"
#include "play/touch_input.hpp"
#include "engine/ui/text.hpp"
#include "ui/award_effect.hpp"
#include "ui/ui_command_registry.hpp"
#include "ui/ui_manager.hpp"

namespace {

using BubblesCore::NodeEvent;
using BubblesCore::NodeEventPayload;
using BubblesCore::NodeManager;
using BubblesCore::NodeType;
using play::BubbleManager;
using play::TouchInput;

// Counts what the shooter is asked to do (served shots are Create calls).
class ShooterSpy : public play::ShotQueueView {
public:
    void UpdateView() override {}
    void Create() override { ++served; }
    void Change() override { ++swaps; }
    void Send() override { ++sent; }
    int served = 0;
    int swaps = 0;
    int sent = 0;
};

class BoardView : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("vexel-board-view").string();
        common::Paths::SetDataDir(m_dir);
        common::Paths::SetAssetRoots({VEXEL_TEST_DATA_DIR "/play", VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
        engine::Resources::ClearCache();
        engine::Preferences::Reopen(m_dir + "/preferences.json");
        // Past the tutorial: the hand would aim on its own.
        engine::Preferences::SetInt("sendCount", 4);
        app::RegisterGameComponents();
        play::RegisterPlayComponents();
        app::StartScene::ResetHooks();
        // Offline figures: a full cap of balls, the bundled prize tables.
        app::StartScene::SetGameManagerStart([] { economy::GameManager::Instance->InitManager(); });
        app::StartScene::SetConnectionStarter([] { economy::GameManager::Instance->StartOffline(); });
        ui::UIManager::ResetForTests();
        NodeManager::Instance().Reset();
        play::InputData::Instance().Reset();
        engine::EngineConfig config;
        config.headless = true;
        m_engine = std::make_unique<engine::Engine>(config);
    }
    void TearDown() override {
        m_engine.reset();
        for (const auto& [e, h] : m_handles) NodeManager::Instance().RemoveEventControl(e, h);
        NodeManager::Instance().Reset();
        play::InputData::Instance().view = nullptr;
        play::InputData::Instance().Reset();
        BubblesCore::MapDatas::ClearCheckPoints();
        ui::UICommandRegistry::SetObserver(nullptr);
        ui::UIManager::ResetForTests();
        app::StartScene::ResetHooks();
        common::Paths::SetAssetRoots({VEXEL_GENERATED_ASSETS_DIR, VEXEL_ASSETS_DIR});
        engine::Resources::ClearCache();
        std::filesystem::remove_all(m_dir);
    }

    // The game scene with the board started on the given level chunk.
    void Boot(int level) {
        common::Json config = {{"0", {{"levels", std::to_string(level)}, {"item", 0}, {"weights", common::Json::array()}}}};
        common::InnerMsg msg(config);
        msg.msgType = common::InnerMessageType::Checkpoint;
        BubblesCore::MapDatas().DealMsg(msg);
        ASSERT_TRUE(m_engine->LoadScene("BubbleGame"));
        play::BubbleCore* core = m_engine->FindComponent<play::BubbleCore>(true);
        ASSERT_NE(core, nullptr);
        core->m_isStartGame = true;
        Step(3);
        ASSERT_NE(BubbleManager::Instance, nullptr);
        ASSERT_NE(TouchInput::Instance, nullptr);
        ASSERT_GT(NodeManager::Instance().Count(), 0u);
        play::InputData::Instance().view = &spy;
        Step(30);  // the shooter's first animations are over
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) m_engine->Step(1.0f / 60);
    }
    double Now() const { return engine::Time::GameTime(); }

    // What a landing flight does: place the shot in that cell.
    void Land(int x, int y, NodeType type) {
        TouchInput* t = TouchInput::Instance;
        t->m_isCanInput = false;  // closed at release
        t->m_isCanSendMatch = true;
        t->m_matchX = x;
        t->m_matchY = y;
        t->m_flyingType = type;  // what was in the shooter at release
        t->Match();
    }

    // A touch in reference pixels (1080 x 1920, top left).
    void Touch(engine::PointerEventKind kind, float x, float y) {
        m_engine->Input().Queue({kind, {x, y}});
        Step();
    }

    template <typename F>
    void On(NodeEvent e, F f) {
        m_handles.emplace_back(e, NodeManager::Instance().RegisterEventControl(e, f));
    }

    std::unique_ptr<engine::Engine> m_engine;
    std::vector<std::pair<NodeEvent, common::EventHandle>> m_handles;
    std::string m_dir;
    ShooterSpy spy;
};

TEST_F(BoardView, NextBubbleComesOnlyAfterTheLastDropWhileAimingReopensAtOnce) {
    Boot(900);
    ASSERT_EQ(NodeManager::Instance().FindNode(2, 0)->TYPE(), NodeType::YELLO);
    On(NodeEvent::mapMoveDown, [&](const NodeEventPayload& p) { ADD_FAILURE() << "scroll " << std::get<int>(p); });
    // Completes the green three; three yellows hang on it (six cleared: no
    // turntable offer, so the board goes straight on).
    Land(2, 1, NodeType::GREEN);
    EXPECT_EQ(BubbleManager::Instance->m_fallList.size(), 3u);
    EXPECT_TRUE(TouchInput::Instance->m_isCanInput);  // no scroll needed: aiming is open
    EXPECT_EQ(spy.served, 0);
    int frames = 0;
    while (!BubbleManager::Instance->m_fallList.empty() && frames < 600) {
        EXPECT_EQ(spy.served, 0);
        Step();
        ++frames;
    }
    EXPECT_TRUE(BubbleManager::Instance->m_fallList.empty());
    EXPECT_EQ(spy.served, 1);
    EXPECT_GT(frames, 30);  // a drop of about seven units takes a while
}

// A large drop's awards would stack on one line at the hide height; each
// fallen bubble rests somewhere in the range above it and shows its award
// there, neighbours at clearly different heights.
TEST_F(BoardView, FallenBubblesShowTheirAwardsAtSpreadHeightsOnTheDeck) {
    Boot(900);
    Land(2, 1, NodeType::GREEN);  // three yellows drop
    ASSERT_EQ(BubbleManager::Instance->m_fallList.size(), 3u);
    std::vector<float> heights;
    std::set<const ui::AwardEffect*> up;
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        std::set<const ui::AwardEffect*> now;
        for (const auto& root : m_engine->Roots()) {
            std::vector<ui::AwardEffect*> views;
            root->GetComponentsInChildren(views);
            for (ui::AwardEffect* v : views) {
                now.insert(v);
                if (!up.count(v) && v->AwardText() && v->AwardText()->GetText() == "30")
                    heights.push_back(v->gameObject()->Position().y);
            }
        }
        up = now;
    }
    ASSERT_EQ(heights.size(), 3u);
    std::sort(heights.begin(), heights.end());
    for (float y : heights) {
        EXPECT_GE(y, BubblesCore::AppConst::BallFallHideY);
        EXPECT_LE(y, BubblesCore::AppConst::BallFallHideY + BubblesCore::AppConst::BallFallHideRange);
    }
    EXPECT_GT(heights[1] - heights[0], 0.2f);
    EXPECT_GT(heights[2] - heights[1], 0.2f);
}

TEST_F(BoardView, PressOnTheShooterSwapsOnceAndFiresNothing) {
    Boot(903);
    Touch(engine::PointerEventKind::Down, 540, 1600);  // the shooter's centre
    for (int i = 0; i < 10; ++i) Touch(engine::PointerEventKind::Move, 545, 1600);
    Touch(engine::PointerEventKind::Up, 545, 1600);
    Step(10);
    EXPECT_EQ(spy.swaps, 1);
    EXPECT_EQ(spy.sent, 0);
    EXPECT_TRUE(TouchInput::Instance->m_isCanInput);
}

TEST_F(BoardView, ReleaseTooLowFiresNothingButAnAimedReleaseFires) {
    Boot(903);
    Touch(engine::PointerEventKind::Down, 900, 1560);  // not above shooter + 0.6
    Touch(engine::PointerEventKind::Up, 900, 1560);
    EXPECT_EQ(spy.sent, 0);
    EXPECT_TRUE(TouchInput::Instance->m_isCanInput);
    Touch(engine::PointerEventKind::Down, 600, 900);
    Touch(engine::PointerEventKind::Move, 620, 900);
    Touch(engine::PointerEventKind::Up, 620, 900);
    EXPECT_EQ(spy.sent, 1);
    EXPECT_FALSE(TouchInput::Instance->m_isCanInput);  // closed until the shot is settled
    int landed = 0;
    TouchInput::onShot = [&](int, int, NodeType type) {
        ++landed;
        EXPECT_EQ(type, play::InputData::Instance().m_send);
    };
    Step(60);  // the flight arrives and the shot is placed
    TouchInput::onShot = nullptr;
    EXPECT_EQ(landed, 1);
}

// The shooter is empty from a release until the next bubble is served, which
// waits for the last dropped bubble; aiming is open meanwhile. A release then
// fires nothing, and a shot keeps the type it had at release even if the
// queue serves another one while it flies.
TEST_F(BoardView, AReleaseDuringADropFiresNothingAndAShotLandsAsTheTypeReleased) {
    Boot(900);
    play::InputData& queue = play::InputData::Instance();
    const int balls = economy::HealthCenter::Instance->CalcHealth();
    queue.Send();                      // the shot that is about to land left the shooter
    const int sentBefore = spy.sent;
    Land(2, 1, NodeType::GREEN);       // three yellows drop for a while
    ASSERT_FALSE(BubbleManager::Instance->m_fallList.empty());
    ASSERT_TRUE(TouchInput::Instance->m_isCanInput);
    ASSERT_FALSE(queue.Loaded());
    Touch(engine::PointerEventKind::Down, 600, 900);
    Touch(engine::PointerEventKind::Move, 620, 900);
    Touch(engine::PointerEventKind::Up, 620, 900);
    EXPECT_EQ(spy.sent, sentBefore);
    EXPECT_EQ(economy::HealthCenter::Instance->CalcHealth(), balls);  // no ball spent
    for (int i = 0; i < 600 && !BubbleManager::Instance->m_fallList.empty(); ++i) Step();
    ASSERT_TRUE(queue.Loaded());

    const NodeType released = queue.m_send;
    std::vector<NodeType> landed;
    TouchInput::onShot = [&](int, int, NodeType type) { landed.push_back(type); };
    Touch(engine::PointerEventKind::Down, 240, 700);  // at the blues left at the top left
    Touch(engine::PointerEventKind::Move, 230, 700);
    Touch(engine::PointerEventKind::Up, 230, 700);
    ASSERT_EQ(spy.sent, sentBefore + 1);
    EXPECT_EQ(economy::HealthCenter::Instance->CalcHealth(), balls - 1);
    Step(2);
    queue.PushProp(NodeType::BOMB, true);
    queue.SendEnd();  // something is served mid-flight: the shot stays what it was
    ASSERT_NE(queue.m_send, released);
    for (int i = 0; i < 240 && landed.empty(); ++i) Step();
    TouchInput::onShot = nullptr;
    EXPECT_EQ(landed, std::vector<NodeType>{released});
}

// A colour-changer touching one red region from two sides lists it twice;
// the second time its views are gone, so nothing pops or counts twice.
TEST_F(BoardView, ColourMatchCountsARegionListedTwiceOnce) {
    Boot(904);
    int groups = 0;
    On(NodeEvent::colourMatch, [&](const NodeEventPayload& p) {
        groups = static_cast<int>(std::get<BubblesCore::ColourMatchGroups>(p).groups.size());
    });
    Land(1, 1, NodeType::ANY);
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(economy::Statistics::oneSendMatched, 4);  // the changer and three reds
    EXPECT_EQ(BubbleManager::Instance->FindBubble("0*0"), nullptr);
    EXPECT_EQ(spy.served, 1);  // nothing falls: served at once
}

TEST_F(BoardView, ABubbleWithADollarShowsTheDollarInsteadOfItsCoins) {
    Boot(904);
    play::Bubble* red = BubbleManager::Instance->FindBubble("0*0");
    ASSERT_NE(red, nullptr);
    red->DollerAttachment();
    Land(2, 0, NodeType::RED);  // the reds become four
    // Every award label that comes up over the next second and a half, as it
    // reads last: labels that would overlap add up into one.
    std::vector<std::string> shown;
    std::map<const ui::AwardEffect*, std::string> up;
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        std::map<const ui::AwardEffect*, std::string> now;
        for (const auto& root : m_engine->Roots()) {
            std::vector<ui::AwardEffect*> views;
            root->GetComponentsInChildren(views);
            for (ui::AwardEffect* v : views)
                if (v->AwardText()) now[v] = v->AwardText()->GetText();
        }
        for (const auto& [view, text] : up)
            if (!now.count(view)) shown.push_back(text);
        up = now;
    }
    int coins = 0, dollars = 0;
    for (const std::string& text : shown) {
        if (text.starts_with("$")) {
            EXPECT_EQ(text, "$0.01");
            ++dollars;
        } else {
            coins += std::stoi(text);
        }
    }
    EXPECT_EQ(dollars, 1);
    EXPECT_EQ(coins, 30) << "three reds of 10 coins";
}

TEST_F(BoardView, ShotThatMatchesNothingIsServedAtOnce) {
    Boot(900);
    Land(5, -1, NodeType::RED);
    EXPECT_EQ(spy.served, 1);
    EXPECT_TRUE(BubbleManager::Instance->m_fallList.empty());
}

// A bomb shot whose blast catches two further bombs: they go off 0.2 s apart,
// and the shot's falling runs once, after the last. When the second bomb's
// blast reaches the third as well, the third is queued twice and goes off twice.
TEST_F(BoardView, BombChainsExplodeOneEveryIntervalThenFallOnce) {
    struct Case {
        int level;
        std::size_t explosions;
    } cases[] = {{901, 3}, {902, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        Boot(c.level);
        std::vector<double> bombings;
        std::vector<double> falls;
        On(NodeEvent::bombing, [&](const NodeEventPayload&) { bombings.push_back(Now()); });
        On(NodeEvent::fall, [&](const NodeEventPayload&) { falls.push_back(Now()); });
        Land(5, -1, NodeType::RED);  // next to the bomb at (5, 0)
        Step(120);
        ASSERT_EQ(bombings.size(), c.explosions);
        for (std::size_t i = 1; i < bombings.size(); ++i) EXPECT_NEAR(bombings[i] - bombings[i - 1], 0.2, 1.5 / 60);
        ASSERT_EQ(falls.size(), 1u);
        EXPECT_GE(falls[0], bombings.back());
        EXPECT_FALSE(BubbleManager::Instance->m_bombStart);
        EXPECT_TRUE(BubbleManager::Instance->m_bombList.empty());
    }
}

TEST_F(BoardView, WinningShotShowsFireworksThenOffersTheTurntableAndScrollsOnlyAfterItCloses) {
    // A luck value this high makes the odds of a 12-bubble shot certain.
    engine::Preferences::SetFloat("Vexel_RateHelper_X", 10.0f);
    Boot(903);
    // A turntable panel that stays open until the test closes it.
    ui::UICommandRegistry::Register(ui::UICommands::OpenTurnTable, [](const ui::UIArgs&) {});
    std::vector<std::pair<ui::UICommands, double>> sent;
    ui::UICommandRegistry::SetObserver([&](ui::UICommands cmd) {
        // Leave out the balance, ball-energy and lucky-free updates of every shot and frame.
        using ui::UICommands;
        for (UICommands economy : {UICommands::RefreshHUDTopBar, UICommands::SetHealthCount,
                                   UICommands::SetHealthRecoverTime, UICommands::RefreshTurntableProgress})
            if (cmd == economy) return;
        sent.emplace_back(cmd, Now());
    });
    bool mapMoved = false;
    On(NodeEvent::loadlevel, [&](const NodeEventPayload&) { mapMoved = true; });
    // The longest pop delay, as the views have raised it by the time the
    // matched event is handled (the fall handler then starts the clock).
    float lastPop = 0;
    On(NodeEvent::matched, [&](const NodeEventPayload&) { lastPop = BubbleManager::Instance->m_processMatchedTime; });
    const double landed = Now();
    Land(5, -1, NodeType::BLUE);  // pops the whole bottom row: 12 bubbles
    EXPECT_GT(lastPop, 0.5f);  // the far ends are about 5.46 units from the shot
    Step(150);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, ui::UICommands::OpenTurnTable);
    // Fireworks after the last pop plus 0.3 s, the turntable 0.3 s after that.
    EXPECT_NEAR(sent[0].second - landed, lastPop + 0.3 + 0.3, 2.0 / 60);
    EXPECT_FALSE(mapMoved);
    EXPECT_FALSE(TouchInput::Instance->m_isCanInput);
    ui::UIManager::CallUICmd(ui::UICommands::CloseTurntablePanel);
    EXPECT_TRUE(mapMoved);  // 4 rows left of 20: the next chunk comes first
}

TEST_F(BoardView, FourRowScrollMovesTheBoardByRowHeightsOverOneSecondWithAimingClosed) {
    Boot(903);
    engine::GameObject* root = BubbleManager::Instance->gameObject();
    NodeManager::Instance().SendMsg(NodeEvent::mapMoveDown, 4);
    EXPECT_FALSE(TouchInput::Instance->m_isCanInput);
    Step(30);
    EXPECT_FALSE(TouchInput::Instance->m_isCanInput);
    EXPECT_LT(root->Position().y, 0.0f);
    EXPECT_GT(root->Position().y, -3.412f);
    Step(31);
    EXPECT_NEAR(root->Position().y, -3.412f, 1e-4f);
    EXPECT_TRUE(TouchInput::Instance->m_isCanInput);
    // Views scroll with their root: a cell's world centre moves with it.
    EXPECT_NEAR(BubbleManager::Instance->XY2WorldPos(5, 4).y, 4 * 0.853f - 3.412f, 1e-4f);
}

}  // namespace
