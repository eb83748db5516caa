#include "play/touch_input.hpp"

#include "board/app_const.hpp"
#include "board/node_manager.hpp"
#include "common/log.hpp"
#include "economy/game_manager.hpp"
#include "economy/statistics.hpp"
#include "engine/components/collider_2d.hpp"
#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/fields.hpp"
#include "engine/ui/event_system.hpp"
#include "play/bomb_range.hpp"
#include "play/board_outlets.hpp"
#include "play/bubble.hpp"
#include "play/bubble_manager.hpp"
#include "play/hand_move.hpp"
#include "play/input_data.hpp"
#include "play/input_view.hpp"
#include "play/move_bubble.hpp"
#include "play/send_bubble.hpp"
#include "play/send_path_point.hpp"
#include "play/teach_play.hpp"

namespace play {

using BubblesCore::NodeType;

void TouchInput::ReadFields(const engine::Fields& f) {
    m_isOpenPower = f.Bool("m_isOpenPower", m_isOpenPower);
    m_pointer = f.GetComponent<Pointer>("m_pointer");
    m_moveBuble = f.GetComponent<MoveBubble>("m_moveBuble");
    if (f.Has("m_keyPoint")) m_keyPoint = f.GetTemplate("m_keyPoint");
    if (f.Has("m_movePoint")) m_movePoint = f.GetTemplate("m_movePoint");
}

void TouchInput::Awake() {
    Instance = this;
    economy::Statistics::BallEnergyInForce = m_isOpenPower;
    BombRange::parent = gameObject();
    // Both hooks are static and outlive this object. makeHand captures this, so OnDestroy has to
    // clear it before the object goes away.
    TeachPlay::hideLine = [] {
        if (Instance) Instance->HideLine();
    };
    TeachPlay::makeHand = [this]() -> TeachHand* { return HandMove::Make(gameObject()); };
}

void TouchInput::Start() {
    TeachPlay::Init();
    if (m_pointer) m_pointer->gameObject()->SetActive(false);
}

void TouchInput::OnDestroy() {
    BombRange::Reset();
    TeachPlay::hideLine = nullptr;
    TeachPlay::makeHand = nullptr;
    TeachPlay::Reset();
    if (Instance == this) Instance = nullptr;
}

void TouchInput::OpenInput() { InputData::Instance().SendEnd(); }

// Dropping the touch as well means that a finger still held down when input reopens does not aim;
// a new press is needed.
void TouchInput::CloseInput() {
    m_isCanInput = false;
    isDrawLine = false;
    m_isTouching = false;
}

void TouchInput::Update() {
    auto* gm = economy::GameManager::Instance;
    if ((gm && gm->MaskControl) || !m_isCanInput) {
        isDrawLine = false;
        m_isTouching = false;
        TeachPlay::HideTeach();
        return;
    }
    if (m_isTouching) TeachPlay::HideTeach();
    else TeachPlay::ShowTeach(engine::Time::GameTime());

    // A selected UI element cancels the aim. A later release fires nothing unless a new press has
    // started another line.
    if (engine::EventSystem::Current().CurrentSelected()) {
        isDrawLine = false;
        return;
    }
    if (engine::Input::GetMouseButtonDown(0)) {
        if (m_isOpenPower && gm && !gm->CanShootBall()) return;
        m_isTouching = true;
        isDrawLine = true;
    }
    // Release is handled before any drawing, so the shot follows the path last traced, not the
    // pointer's position in the release frame. InputGame clears isDrawLine, which ends this frame
    // below.
    if (engine::Input::GetMouseButtonUp(0)) {
        m_isTouching = false;
        InputGame();
    }
    if (!isDrawLine) return;
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const common::Vec2 pos = cam->ScreenToWorldPoint(engine::Input::MousePosition()).XY();
    // Reaching the swap area while aiming swaps the bubbles and ends the line, so one press swaps
    // once and its release does not fire.
    if (InputView::Instance && AimRules::IsSwapTouch(pos, InputView::Instance->CenterPos())) {
        InputData::Instance().Change();
        isDrawLine = false;
        return;
    }
    DrawPath(pos);
}

void TouchInput::DrawPath(common::Vec2 pos) {
    if (!InputView::Instance) return;
    const common::Vec2 shooter = InputView::Instance->GetSendPos();
    // Too low an aim empties the key points, and InputGame needs at least two, so a release here
    // shoots nothing.
    if (!AimRules::HighEnough(pos, shooter)) {
        ClearPath();
        HideLine();
        return;
    }
    const common::Vec2 d = (pos - shooter).Normalized();
    if (AimRules::SameDirection(d, m_lastMousePosDirection)) return;
    RaycastDraw(d);
    m_lastMousePosDirection = d;
}

AimContext TouchInput::Context() const {
    AimContext ctx;
    engine::Engine& eng = gameObject()->GetEngine();
    engine::Collider2D::SyncAll(eng);
    ctx.world = &eng.Physics();
    ctx.layerMask = engine::LayerMask(Bubble::RayLayer);
    // A wall is found by its tag and carries no ID; a bubble carries the ID that later goes to the
    // board's Match. Dead colliders and other objects yield no target.
    ctx.classify = [](const engine::RayHit& hit) -> std::optional<RayTarget> {
        auto* c = static_cast<engine::Collider2D*>(hit.user);
        if (!c || !engine::Collider2D::IsLive(c)) return std::nullopt;
        engine::GameObject* o = c->gameObject();
        if (o->CompareTag("wall")) return RayTarget{true, ""};
        if (auto* b = o->GetComponent<Bubble>()) return RayTarget{false, b->ID};
        return std::nullopt;
    };
    ctx.board = &BubblesCore::NodeManager::Instance();
    ctx.cellToWorld = [](int x, int y) {
        return BubbleManager::Instance ? BubbleManager::Instance->XY2WorldPos(x, y) : common::Vec2{};
    };
    return ctx;
}

void TouchInput::RaycastDraw(common::Vec2 dir) {
    const AimTrace t = AimRules::Trace(Context(), InputView::Instance->GetSendPos(), dir);
    // Without a landing cell the earlier key points stay in place, so this flag is what stops
    // InputGame from firing along them.
    m_noLanding = t.noCandidate;
    if (t.noCandidate) return;  // the drawing of the previous frame stays
    m_keyPoints = t.keyPoints;
    m_tagPos = t.tagPos;
    m_isCanSendMatch = t.willMatch;
    // The cell is overwritten only for a valid match. Otherwise it holds old values, so
    // m_isCanSendMatch must be checked before it is used.
    if (t.willMatch) {
        m_tagNodeID = t.tagNodeId;
        m_matchX = t.matchX;
        m_matchY = t.matchY;
    }
    DrawLine();
}

void TouchInput::ClearPath() {
    m_keyPoints.clear();
    m_noLanding = false;
}

SendPathPoint* TouchInput::TakePoint(std::deque<SendPathPoint*>& idle, std::deque<SendPathPoint*>& shown,
                                     const std::shared_ptr<const engine::Template>& tmpl) {
    SendPathPoint* p = nullptr;
    if (!idle.empty()) {
        p = idle.front();
        idle.pop_front();
    } else if (tmpl) {
        if (engine::GameObject* o = engine::Instantiate(tmpl, gameObject())) {
            p = o->GetComponent<SendPathPoint>();
            if (!p) p = o->AddComponent<SendPathPoint>();
        } else if (!m_saidPointBroken) {
            // The aim line goes without that point; the shot itself is unaffected.
            common::LogError("TouchInput: the path point template " + tmpl->Path() + " cannot be built");
            m_saidPointBroken = true;
        }
    }
    if (p) shown.push_back(p);
    return p;
}

void TouchInput::DrawLine() {
    // Everything shown goes back to the idle queues first, so a redraw reuses the same objects
    // instead of adding more. The landing marker and bomb range are hidden too and turned on again
    // below.
    HideLine();
    const NodeType type = InputData::Instance().m_send;
    // The first and last points get no bounce marker: of four points, only indices 1 and 2 do.
    // With two points the loop does not run.
    for (std::size_t i = 1; i + 1 < m_keyPoints.size(); ++i)
        if (SendPathPoint* k = TakePoint(m_hideQueueKey, m_showQueueKey, m_keyPoint)) k->Show(type, m_keyPoints[i]);
    // The tutorial hand re-lays the path every couple of frames, which puts
    // the dots back at their start each time: marching between re-lays would
    // not be seen, but would redraw the whole path every frame.
    const bool march = !TeachPlay::m_isTeching;
    for (const AimRules::PathDot& dot : AimRules::LayDots(m_keyPoints)) {
        SendPathPoint* p = TakePoint(m_hideQueue, m_showQueue, m_movePoint);
        if (!p) continue;
        if (march) {
            p->Show(type, dot.pos, dot.segmentEnd, dot.segmentStart);
        } else {
            p->Hide();  // stops any march left from the last lay
            p->Show(type, dot.pos);
        }
    }
    if (m_pointer) {
        m_pointer->gameObject()->SetActive(true);
        m_pointer->gameObject()->SetPosition(common::Vec3(m_tagPos, m_pointer->gameObject()->Position().z));
        m_pointer->SetSendType(type);
    }
    if (type == NodeType::BOMB) BombRange::ShowRange(m_matchX, m_matchY);
}

void TouchInput::HideLine() {
    for (SendPathPoint* p : m_showQueue) {
        p->Hide();
        m_hideQueue.push_back(p);
    }
    m_showQueue.clear();
    for (SendPathPoint* p : m_showQueueKey) {
        p->Hide();
        m_hideQueueKey.push_back(p);
    }
    m_showQueueKey.clear();
    if (m_pointer) m_pointer->gameObject()->SetActive(false);
    BombRange::HideRange();
}

void TouchInput::InputGame() {
    if (isDrawLine && m_keyPoints.size() >= 2 && !m_noLanding && InputData::Instance().Loaded()) {
        AimTrace t;
        t.keyPoints = m_keyPoints;
        t.tagPos = m_tagPos;
        // The flight must be built before ClearPath empties the key points, and the type read
        // before Send lets the queue move on.
        const std::vector<common::Vec2> flight = AimRules::FlightPath(t);
        if (auto* gm = economy::GameManager::Instance) gm->BeginShootBall();
        m_flyingType = InputData::Instance().m_send;
        InputData::Instance().Send();
        ClearPath();
        m_isCanInput = false;
        isDrawLine = false;
        m_isTouching = false;
        if (m_moveBuble) m_moveBuble->Move(flight, m_flyingType);
        Outlets::PlaySound("shoot");
        TeachPlay::Add();
        TeachPlay::HideTeach();
    }
    // Reached by refused releases too, so the line disappears whether or not a shot was fired.
    isDrawLine = false;
    HideLine();
    // Forgetting the direction keeps the next press from being compared with this one and skipped
    // as unchanged.
    m_lastMousePosDirection = {};
}

void TouchInput::Match() {
    BubblesCore::NodeManager& board = BubblesCore::NodeManager::Instance();
    // The cell was free when aimed; the board cannot change during a flight,
    // but a taken cell must never be handed to the model.
    if (m_isCanSendMatch && board.IsHadNode(m_matchX, m_matchY)) {
        common::LogError("the landing cell is taken; the shot places nothing");
        m_isCanSendMatch = false;
    }
    if (m_isCanSendMatch) {
        economy::Statistics::Clear();
        common::LogInfo("matched-->");
        const NodeType type = m_flyingType;
        // The listener runs before the board changes, so it sees the state the shot was placed
        // into.
        if (onShot) onShot(m_matchX, m_matchY, type);
        board.Match(m_matchX, m_matchY, type, m_tagNodeID);
        m_tagNodeID.clear();
        m_matchX = -20;
        m_matchY = -10;
        m_isCanSendMatch = false;
        // A placed shot returns without opening either gate. Only a shot that places nothing goes
        // on to serve the shooter and accept touches right away.
        return;
    }
    OpenInput();
    m_isCanInput = true;
}

}  // namespace play

namespace play {
TouchInput::~TouchInput() {
    // After OnDestroy, Instance no longer points here, so the teardown does not run a second time.
    // In a destructor the virtual call resolves to this class's own version.
    if (Instance == this) OnDestroy();
}
}  // namespace play
