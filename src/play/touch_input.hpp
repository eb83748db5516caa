// TouchInput: the aiming controller. While the finger is down it traces the
// path from the shooter towards the finger (bouncing off the side walls) to
// the bubble it meets, picks the landing cell beside it and draws the path
// as moving dots with bounce markers and a landing marker. On release it
// spends a ball and starts the flight; when the flight ends it places the
// shot on the board. Two gates decide when the next shot may be aimed:
// m_isCanInput (touches accepted) and the shooter being served (OpenInput).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/node_type.hpp"
#include "common/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/template.hpp"
#include "play/aim_rules.hpp"

namespace play {

class Pointer;
class MoveBubble;
class SendPathPoint;

class TouchInput : public engine::Component {
public:
    static inline TouchInput* Instance = nullptr;
    // Sees every shot placed (the headless trace): cell and type.
    static inline std::function<void(int x, int y, BubblesCore::NodeType type)> onShot;

    bool isDrawLine = false;
    bool m_isTouching = false;
    bool m_isCanInput = true;
    bool m_isOpenPower = true;
    bool m_isCanSendMatch = false;
    common::Vec2 m_lastMousePosDirection;
    std::vector<common::Vec2> m_keyPoints;
    common::Vec2 m_tagPos;
    std::string m_tagNodeID;
    // The type the player saw in the shooter at release: it flies and lands,
    // whatever the queue serves meanwhile.
    BubblesCore::NodeType m_flyingType = BubblesCore::NodeType::NoramlStart;
    int m_matchX = -20;
    int m_matchY = -10;
    Pointer* m_pointer = nullptr;
    MoveBubble* m_moveBuble = nullptr;
    std::shared_ptr<const engine::Template> m_keyPoint;
    bool m_saidPointBroken = false;  // a damaged point template is logged once
    std::shared_ptr<const engine::Template> m_movePoint;
    std::deque<SendPathPoint*> m_showQueueKey, m_hideQueueKey;
    std::deque<SendPathPoint*> m_showQueue, m_hideQueue;

    void OpenInput();
    void ActiveInput() { m_isCanInput = true; }
    void CloseInput();
    void Match();
    void DrawPath(common::Vec2 pos);
    void HideLine();

    void ReadFields(const engine::Fields& f) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    ~TouchInput() override;

private:
    void InputGame();
    void RaycastDraw(common::Vec2 dir);
    void DrawLine();
    void ClearPath();
    SendPathPoint* TakePoint(std::deque<SendPathPoint*>& idle, std::deque<SendPathPoint*>& shown,
                             const std::shared_ptr<const engine::Template>& tmpl);
    AimContext Context() const;

    // The last trace ended on a bubble with no free cell beside it: a
    // release then fires nothing.
    bool m_noLanding = false;
};

}  // namespace play
