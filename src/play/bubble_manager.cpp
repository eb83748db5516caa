#include "play/bubble_manager.hpp"

#include "board/app_const.hpp"
#include "board/map_datas.hpp"
#include "board/node_manager.hpp"
#include "common/log.hpp"
#include "economy/statistic_modul.hpp"
#include "economy/statistics.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/object_tweens.hpp"
#include "play/board_geometry.hpp"
#include "play/board_outlets.hpp"
#include "play/bubble.hpp"
#include "play/effect_manager.hpp"
#include "play/input_data.hpp"
#include "play/touch_input.hpp"

namespace play {

using BubblesCore::AppConst;
using BubblesCore::NodeEvent;
using BubblesCore::NodeEventPayload;
using BubblesCore::NodeList;
using BubblesCore::NodeManager;
using BubblesCore::NodePtr;
using economy::Statistics;

void BubbleManager::ReadFields(const engine::Fields& f) {
    LevelPath = f.String("LevelPath", LevelPath);
    if (f.Has("m_bubble")) m_bubble = f.GetTemplate("m_bubble");
}

void BubbleManager::Awake() {
    Instance = this;
    Subscribe();
    m_closeTurntableHandler =
        Outlets::RegisterCMD(ui::UICommands::CloseTurntablePanel, [this](const ui::UIArgs&) { CloseTurntablePanel(); });
    NodeManager& board = NodeManager::Instance();
    board.hooks.pushProp = [](BubblesCore::NodeType t, bool force) {
        if (onCallOut) onCallOut("pushProp", static_cast<int>(t));
        InputData::Instance().PushProp(t, force);
    };
    board.hooks.activeInput = [] {
        if (onCallOut) onCallOut("activeInput", 0);
        if (TouchInput::Instance) TouchInput::Instance->ActiveInput();
    };
    m_levelIDList = LevelIDs();
}

std::vector<std::string> BubbleManager::LevelIDs() { return engine::Resources::ListFolder("Levels", ".txt"); }

void BubbleManager::Start() { LoadLevel(); }

void BubbleManager::Subscribe() {
    NodeManager& board = NodeManager::Instance();
    auto on = [&](NodeEvent e, BubblesCore::NodeEventHandle h) {
        const common::EventHandle handle = board.RegisterEventControl(e, std::move(h));
        m_subscriptions.emplace_back(e, handle);
        return handle;
    };
    m_createHandle = on(NodeEvent::create, [this](const NodeEventPayload& p) { CreateBubble(std::get<NodePtr>(p)); });
    on(NodeEvent::firstRowColumnCount, [this](const NodeEventPayload& p) { m_firstRowColumnCount = std::get<int>(p); });
    on(NodeEvent::matched, [this](const NodeEventPayload& p) { Matched(std::get<NodeList>(p)); });
    on(NodeEvent::fall, [this](const NodeEventPayload& p) { Fall(p); });
    on(NodeEvent::willbomb, [this](const NodeEventPayload& p) { WillBomb(std::get<NodeList>(p)); });
    on(NodeEvent::bombing, [this](const NodeEventPayload& p) { Bombing(std::get<NodeList>(p)); });
    on(NodeEvent::colourMatch,
       [this](const NodeEventPayload& p) { ColourMatch(std::get<BubblesCore::ColourMatchGroups>(p)); });
    on(NodeEvent::mapMoveDown, [this](const NodeEventPayload& p) { MapMoveDown(std::get<int>(p)); });
    on(NodeEvent::nodeChangeType, [this](const NodeEventPayload& p) { NodeChangeType(std::get<NodePtr>(p)); });
    on(NodeEvent::loadlevel, [this](const NodeEventPayload&) { LoadLevel(); });
}

void BubbleManager::OnDisable() {
    // Only the create subscription goes: a hidden board still follows the
    // model, it just makes no new views.
    if (m_createHandle == 0) return;
    NodeManager::Instance().RemoveEventControl(NodeEvent::create, m_createHandle);
    std::erase_if(m_subscriptions,
                  [&](const auto& s) { return s.first == NodeEvent::create && s.second == m_createHandle; });
    m_createHandle = 0;
}

// Can run twice, from the engine and again from the destructor, so nothing is left for a second
// pass: the list is emptied, the handler zeroed and Instance cleared.
void BubbleManager::OnDestroy() {
    NodeManager& board = NodeManager::Instance();
    for (const auto& [e, handle] : m_subscriptions) board.RemoveEventControl(e, handle);
    m_subscriptions.clear();
    if (m_closeTurntableHandler) ui::UICommandRegistry::Unregister(ui::UICommands::CloseTurntablePanel, m_closeTurntableHandler);
    m_closeTurntableHandler = 0;
    // If a newer manager has already taken over in its Awake, the hooks are its own and must stay.
    if (Instance != this) return;
    board.hooks = {};
    Instance = nullptr;
}

Bubble* BubbleManager::FindBubble(const std::string& id) const {
    auto it = m_activeBubbles.find(id);
    return it == m_activeBubbles.end() ? nullptr : it->second;
}

void BubbleManager::Add(const std::string& id, Bubble* bubble) { m_activeBubbles[id] = bubble; }

void BubbleManager::RemoveBubble(const std::string& id) { m_activeBubbles.erase(id); }

// The cell's board position goes through this object's transform, so the result follows the
// scroll. With an 11-cell first row, cell (6, 0) is at (0.98, 0) in board space.
common::Vec2 BubbleManager::XY2WorldPos(int x, int y) const {
    return gameObject()->TransformPoint(CellPos(x, y, m_firstRowColumnCount).XY());
}

bool BubbleManager::LoadLevel() {
    std::vector<BubblesCore::NodeType> props;
    const std::optional<int> level = BubblesCore::MapDatas::GetMapConfigData(props, m_levelIDList);
    if (!level) {
        common::LogError("no level chunk could be chosen");
        return false;
    }
    common::LogInfo("LoadLevel-->:" + std::to_string(*level));
    const std::optional<std::string> text = engine::Resources::LoadText(LevelPath + std::to_string(*level));
    if (!text) {
        common::LogError("level " + std::to_string(*level) + " is missing");
        return false;
    }
    if (onLoadLevel) onLoadLevel(*level, props);
    return NodeManager::Instance().LoadLevel(*text, props, std::to_string(*level));
}

void BubbleManager::CreateBubble(const NodePtr& node) {
    engine::GameObject* o = m_bubble ? engine::Instantiate(m_bubble, gameObject()) : nullptr;
    if (!o) {
        // A damaged template: the bubble component sets up its own sprite,
        // collider, layer and tag, so a plain object still plays.
        if (m_bubble && !m_saidBubbleBroken)
            common::LogError("BubbleManager: the bubble template " + m_bubble->Path() +
                             " cannot be built; plain bubbles are used");
        m_saidBubbleBroken = m_bubble != nullptr;
        o = gameObject()->GetEngine().CreateObject("bubble", gameObject());
    }
    Bubble* b = o->AddComponent<Bubble>();
    b->Init(*node);
}

void BubbleManager::NodeChangeType(const NodePtr& node) {
    if (Bubble* b = FindBubble(node->ID)) b->ChangeType(node->TYPE());
}

void BubbleManager::Matched(const NodeList& list) {
    if (list.empty()) return;
    // Looked up before the loop because the first node's view is itself the origin and unregisters
    // as it pops. Its object outlives the loop, since removal waits for the end of the frame, so
    // the others can still measure their distance from it.
    Bubble* origin = FindBubble(list.front()->ID);
    for (const NodePtr& n : list) {
        if (Bubble* b = FindBubble(n->ID)) b->Matched(origin);
        Statistics::AddMatched();
    }
}

void BubbleManager::ColourMatch(const BubblesCore::ColourMatchGroups& groups) {
    Bubble* changer = FindBubble(groups.changerId);
    // Unregisters the changer but leaves its object for this frame, so the groups below can take
    // their delays from it. With no changer view they pop at once.
    if (changer) changer->ColourActive();
    common::LogInfo("O:" + groups.changerId);
    Statistics::AddMatched();
    // An id in two groups counts once: groups of 3 and 4 that share one id, all with views, add 6
    // to the changer's 1.
    for (const BubblesCore::IdList& group : groups.groups) {
        for (const std::string& id : group) {
            common::LogInfo("z:" + groups.changerId);
            Bubble* b = FindBubble(id);
            if (!b) continue;  // listed twice: already popped
            b->Matched(changer);
            Statistics::AddMatched();
        }
    }
}

void BubbleManager::Bombing(const NodeList& list) {
    for (const NodePtr& n : list) {
        if (Bubble* b = FindBubble(n->ID)) b->Bomb(0);
        Statistics::AddMatched();
    }
    Outlets::PlaySound("bomb");
}

// Queues bombs and keeps one routine setting them off. An empty list while bombs are still queued
// changes nothing; an empty list with an empty queue ends the chain, so the routine is retired and
// the model's Fall is called.
void BubbleManager::WillBomb(const NodeList& list) {
    for (const NodePtr& n : list) m_bombList.push_back(n);
    if (!m_bombList.empty() && !m_bombStart) {
        m_bombStart = true;
        StartRoutine(BombRoutine(++m_bombGeneration));
    }
    if (m_bombList.empty() && m_bombStart) {
        // The routine notices on its own; this may run inside it.
        m_bombStart = false;
        // Outdates a routine still asleep in its wait. Say it runs as generation 1: this makes 2,
        // a new chain starts 3, and the old routine, waking with m_bombStart true again, sees 1
        // against 3 and ends.
        ++m_bombGeneration;
    }
    if (m_bombList.empty()) {
        common::LogInfo("----bombFall-->");
        NodeManager::Instance().Fall();
    }
}

engine::Routine BubbleManager::BombRoutine(int generation) {
    while (m_bombStart && generation == m_bombGeneration) {
        co_await engine::WaitForSeconds(AppConst::BombIntervalTime);
        if (!m_bombStart || generation != m_bombGeneration) co_return;
        if (!m_bombList.empty()) {
            NodePtr bomb = m_bombList.front();
            // Taken off before Bomb is called, because Bomb may lead back into WillBomb, which
            // tests whether the queue is empty.
            m_bombList.pop_front();
            NodeManager::Instance().Bomb(bomb);
        } else {
            co_await engine::NextFrame();
        }
    }
}

void BubbleManager::Fall(const NodeEventPayload& payload) {
    const auto* ids = std::get_if<BubblesCore::IdList>(&payload);
    // A payload without an id list means nothing falls, so there is no drop to wait for and input
    // reopens here.
    if (!ids) {
        Outlets::PlaySound("link");
        NextProcess(Statistics::Save());
        if (TouchInput::Instance) TouchInput::Instance->OpenInput();
        return;
    }
    for (const std::string& id : *ids) {
        Bubble* b = FindBubble(id);
        if (!b) {
            common::LogError("fall: no view for " + id);
            continue;
        }
        // Tracked apart from m_activeBubbles, since Bubble::Fall unregisters the view at once
        // while its drop is still to come. FallSingleDone strikes the id off when the drop ends.
        m_fallList.push_back(id);
        b->Fall(0);
        Statistics::AddFall();
    }
    const bool nothingDrops = m_fallList.empty();
    NextProcess(Statistics::Save());
    // Views that were already gone cannot report back; serve the next shot now.
    if (nothingDrops && TouchInput::Instance) TouchInput::Instance->OpenInput();
}

void BubbleManager::FallSingleDone(const std::string& id) {
    auto it = std::find(m_fallList.begin(), m_fallList.end(), id);
    if (it == m_fallList.end()) return;
    m_fallList.erase(it);
    if (m_fallList.empty() && TouchInput::Instance) TouchInput::Instance->OpenInput();
}

void BubbleManager::NextProcess(bool isShowUI) {
    if (!isShowUI) {
        NodeManager::Instance().MapMove();
        return;
    }
    // Waits out the longest pop delay, which Bubble::Matched and Bubble::Bomb raise as they run,
    // so the fireworks start after the last pop.
    const float delay = m_processMatchedTime + AppConst::MatchedEffectTime + AppConst::DelayedTimeShowFireworks;
    m_processMatchedTime = 0.0f;
    Invoke(delay, [this] { ShowFireworks(); });
}

void BubbleManager::ShowFireworks() {
    if (EffectManager::Instance)
        EffectManager::Instance->PlayEffect(EffectName::fireworks, {0.0f, AppConst::FireWorksY, 0.0f}, nullptr, {});
    Outlets::PlaySound("turntable");
    Invoke(AppConst::DelayedTimeShowTurntable, [] {
        Outlets::CallUICmd(ui::UICommands::OpenTurnTable, ui::UIArgs{std::any(economy::StatisticModul::Instance)});
    });
}

// Makes the map move that NextProcess put off when it chose the fireworks and the turntable.
void BubbleManager::CloseTurntablePanel() { NodeManager::Instance().MapMove(); }

void BubbleManager::MapMoveDown(int row) {
    if (TouchInput::Instance) TouchInput::Instance->CloseInput();
    // The target comes from row alone, not from the current height: row 3 gives -(3 * 0.853) =
    // -2.559. Input is closed before the move and activated again when it completes.
    engine::TweenMoveY(gameObject(), -(static_cast<float>(row) * AppConst::BubbleH), AppConst::MapMoveTime)
        .OnComplete([] {
            if (TouchInput::Instance) TouchInput::Instance->ActiveInput();
        });
}

}  // namespace play

namespace play {
// The engine may free the board without OnDestroy (a whole scene torn down):
// the model must not keep calling into a freed view.
BubbleManager::~BubbleManager() { OnDestroy(); }
}  // namespace play
