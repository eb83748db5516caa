// BubbleManager: the board view controller. It mirrors the board model on
// screen: a Bubble view per node, pops, explosions and falls in the order the
// model's events give them, bomb chains worked off one explosion every 0.2 s,
// the scroll when the lowest attached row moved, the next level chunk when
// the model asks, and fireworks and the turntable offer after a winning shot.
//
// It sits on the board root; the bubble views are its children, placed in
// board space (GetWordPos), so scrolling the root moves them all.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/node_event.hpp"
#include "board/node_type.hpp"
#include "common/event.hpp"
#include "common/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/template.hpp"
#include "ui/ui_command_registry.hpp"

namespace play {

class Bubble;

class BubbleManager : public engine::Component {
public:
    static inline BubbleManager* Instance = nullptr;
    // The level chunks the game holds ("1", "2", …: the files under Levels/).
    static std::vector<std::string> LevelIDs();

    // Observers for the headless trace: a chunk about to load, and the
    // model's two calls out (pushProp with its type, activeInput).
    static inline std::function<void(int level, const std::vector<BubblesCore::NodeType>& props)> onLoadLevel;
    static inline std::function<void(const char* call, int type)> onCallOut;

    std::map<std::string, Bubble*> m_activeBubbles;
    int m_firstRowColumnCount = 0;
    std::vector<std::string> m_fallList;
    std::deque<BubblesCore::NodePtr> m_bombList;
    bool m_bombStart = false;
    float m_processMatchedTime = 0.0f;
    std::string LevelPath = "Levels/";
    std::shared_ptr<const engine::Template> m_bubble;
    bool m_saidBubbleBroken = false;  // the damaged template is logged once
    std::vector<std::string> m_levelIDList;

    Bubble* FindBubble(const std::string& id) const;
    void Add(const std::string& id, Bubble* bubble);
    void RemoveBubble(const std::string& id);
    void FallSingleDone(const std::string& id);
    // The world centre of a cell, with the board's current scroll.
    common::Vec2 XY2WorldPos(int x, int y) const;
    // Loads the next level chunk onto the board; false when it could not.
    bool LoadLevel();

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~BubbleManager() override;

private:
    void Subscribe();
    void CreateBubble(const BubblesCore::NodePtr& node);
    void Matched(const BubblesCore::NodeList& list);
    void ColourMatch(const BubblesCore::ColourMatchGroups& groups);
    void Bombing(const BubblesCore::NodeList& list);
    void WillBomb(const BubblesCore::NodeList& list);
    void Fall(const BubblesCore::NodeEventPayload& payload);
    void MapMoveDown(int row);
    void NodeChangeType(const BubblesCore::NodePtr& node);
    void NextProcess(bool isShowUI);
    void ShowFireworks();
    void CloseTurntablePanel();
    engine::Routine BombRoutine(int generation);

    std::vector<std::pair<BubblesCore::NodeEvent, common::EventHandle>> m_subscriptions;
    common::EventHandle m_createHandle = 0;
    ui::UIHandlerId m_closeTurntableHandler = 0;
    int m_bombGeneration = 0;
};

}  // namespace play
