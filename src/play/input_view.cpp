/*
 * Shows the shot queue in fixed slots and animates its changes. InputView registers with InputData
 * in Awake and has it deal in Start; from then on the queue calls UpdateView, Create, Change and
 * Send. For a swap or a new shot the slots involved are hidden while BubbleSendChange or
 * BubbleSendCreate moves its own sprites between them. Their timers end by calling UpdateView,
 * which brings the slots back from the queue's state at that moment.
 */
#include "play/input_view.hpp"

#include "economy/health.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/object_tweens.hpp"
#include "play/bubble_core.hpp"
#include "play/send_bubble.hpp"

namespace play {

using BubblesCore::NodeType;

namespace {
constexpr float kNextScale = 0.7f;
constexpr float kGrowTime = 0.3f;
// The animators play at double speed: half of each clip's length.
constexpr float kCreateClip = 0.3f / 2.0f;
constexpr float kChangeClip = 0.5f / 2.0f;

// Adds a renderer when the object has none, so the result is null only for a null object.
engine::SpriteRenderer* RendererOf(engine::GameObject* o) {
    if (!o) return nullptr;
    auto* sr = o->GetComponent<engine::SpriteRenderer>();
    return sr ? sr : o->AddComponent<engine::SpriteRenderer>();
}

// An empty slot, or a call before BubbleCore exists, gives a null sprite.
engine::SpritePtr SpriteOf(NodeType t) {
    return BubbleCore::Instance && t != NodeType::NoramlStart ? BubbleCore::Instance->GetBubbleSprite(t) : nullptr;
}
}  // namespace

void BubbleSendChange::Awake() {
    m_b1 = RendererOf(gameObject()->Find("bubble1"));
    m_b2 = RendererOf(gameObject()->Find("bubble2"));
}

void BubbleSendChange::Play(NodeType type1, NodeType type2, common::Vec3 upPos, common::Vec3 rightPos) {
    if (!m_b1 || !m_b2) return;
    m_b1->SetSprite(SpriteOf(type1));
    m_b2->SetSprite(SpriteOf(type2));
    engine::GameObject* o1 = m_b1->gameObject();
    engine::GameObject* o2 = m_b2->gameObject();
    o1->SetPosition(upPos);
    // Both sprites start at the size of the slot they leave and shrink or grow to that of the slot
    // they reach, so handing over to the real slots shows no jump.
    o1->SetLocalScale(1.0f);
    o2->SetPosition(rightPos);
    o2->SetLocalScale(kNextScale);
    engine::TweenMove(o1, rightPos, kChangeClip).SetEase(engine::Ease::InOutSine);
    engine::TweenScale(o1, kNextScale, kChangeClip);
    engine::TweenMove(o2, upPos, kChangeClip).SetEase(engine::Ease::InOutSine);
    engine::TweenScale(o2, 1.0f, kChangeClip);
    // The moves take 0.25 s, so the sprites rest in their new places for another 0.25 s before the
    // slots replace them.
    Invoke(0.5f, [this] {
        m_b1->SetSprite(nullptr);
        m_b2->SetSprite(nullptr);
        if (InputView::Instance) InputView::Instance->UpdateView();
    });
}

void BubbleSendCreate::Awake() { m_sr = RendererOf(gameObject()); }

void BubbleSendCreate::Play(NodeType type, common::Vec3 from, common::Vec3 to) {
    m_sr->SetSprite(SpriteOf(type));
    gameObject()->SetPosition(from);
    gameObject()->SetLocalScale(kNextScale);
    // OutBack runs slightly past the target and settles back. The move lasts 0.15 s; the timer
    // below hands over to the slot at 0.3 s.
    engine::TweenMove(gameObject(), to, kCreateClip).SetEase(engine::Ease::OutBack);
    engine::TweenScale(gameObject(), 1.0f, kCreateClip);
    Invoke(0.3f, [this] {
        m_sr->SetSprite(nullptr);
        if (InputView::Instance) InputView::Instance->UpdateView();
    });
}

void InputView::ReadFields(const engine::Fields& f) {
    up = f.GetComponent<SendBubble>("up");
    right = f.GetComponent<SendBubble>("right");
    left = f.GetComponent<SendBubble>("left");
    propUp = f.GetComponent<SendBubble>("propUp");
    prop = f.GetComponent<SendBubble>("prop");
    m_change = f.GetComponent<BubbleSendChange>("m_change");
    m_create = f.GetComponent<BubbleSendCreate>("m_create");
    m_root = f.Object("m_root");
    m_rootPosition = f.Vec3("m_rootPosition", m_rootPosition);
}

void InputView::Awake() {
    Instance = this;
    // The shooter sits at the centre of the ball-energy view; without that
    // view (a bare board) at the scene's place.
    if (m_root) {
        common::Vec3 at = m_rootPosition;
        if (economy::Health::Instance) {
            const common::Vec3 anchor = economy::Health::Instance->GetImagePos();
            // Only x and y follow the anchor; z stays the shooter's own, which keeps its depth.
            at = {anchor.x, anchor.y, m_rootPosition.z};
        }
        m_root->SetPosition(at);
    }
    InputData::Instance().view = this;
}

// Init ends with a call to the view, so it has to wait until Awake has registered it.
void InputView::Start() { InputData::Instance().Init(); }

void InputView::OnDestroy() {
    // A newer view may already be registered; it must not be cleared by the old one going away.
    if (InputData::Instance().view == this) InputData::Instance().view = nullptr;
    if (Instance == this) Instance = nullptr;
}

// Fills the hidden slots as well; the callers decide which are visible.
void InputView::SetTypes() {
    const InputData& d = InputData::Instance();
    if (up) up->SetSendType(d.m_first);
    if (right) right->SetSendType(d.m_second);
    if (left) left->SetSendType(d.m_third);
    if (prop) prop->SetSendType(d.m_secondProp);
    if (propUp) propUp->SetSendType(d.m_firstProp);
}

void InputView::UpdateView() {
    SetTypes();
    const InputData& d = InputData::Instance();
    auto show = [](SendBubble* b, bool on) {
        if (b) b->SetVisible(on);
    };
    // A served prop takes the place of both colours. The slot beside it appears only when a second
    // prop waits, so a single prop stands alone.
    if (d.ServingProp()) {
        show(up, false);
        show(right, false);
        show(propUp, true);
        show(prop, d.m_secondProp != NodeType::NoramlStart);
    } else {
        show(up, true);
        show(right, true);
        show(prop, false);
        show(propUp, false);
    }
    show(left, false);
    // Create starts these two slots at scale 0, so their resting size is set again here.
    if (right) right->gameObject()->SetLocalScale(kNextScale);
    if (prop) prop->gameObject()->SetLocalScale(kNextScale);
}

void InputView::Create() {
    SetTypes();
    const InputData& d = InputData::Instance();
    // The bubble must not be null; both callers check first. It starts at nothing and reaches the
    // next-slot size of 0.7.
    auto grow = [](SendBubble* b) {
        b->SetVisible(true);
        b->gameObject()->SetLocalScale(0.0f);
        engine::TweenScale(b->gameObject(), kNextScale, kGrowTime);
    };
    if (left) left->SetVisible(false);
    if (d.ServingProp()) {
        if (up) up->SetVisible(false);
        if (right) right->SetVisible(false);
        // The main slot stays hidden while m_create rolls the bubble in; the UpdateView at the end
        // of that animation shows it.
        if (propUp) propUp->SetVisible(false);
        if (prop) {
            if (d.m_secondProp != NodeType::NoramlStart) grow(prop);
            else prop->SetVisible(false);
        }
        if (m_create && propUp && prop)
            m_create->Play(d.m_firstProp, prop->gameObject()->Position(), propUp->gameObject()->Position());
    } else {
        if (prop) prop->SetVisible(false);
        if (propUp) propUp->SetVisible(false);
        // As with a prop, the current slot is hidden until the rolling bubble arrives, while the
        // next slot grows in with its new colour.
        if (up) up->SetVisible(false);
        if (right) grow(right);
        if (m_create && up && right)
            m_create->Play(d.m_first, right->gameObject()->Position(), up->gameObject()->Position());
    }
}

void InputView::Change() {
    if (up) up->SetVisible(false);
    if (right) right->SetVisible(false);
    const InputData& d = InputData::Instance();
    // InputData has already swapped the two, so the colour that leaves the current slot is now
    // m_second and the one coming in is m_first.
    if (m_change && up && right)
        m_change->Play(d.m_second, d.m_first, up->gameObject()->Position(), right->gameObject()->Position());
}

// Hides both possible current slots, so it need not know whether a colour or a prop was fired. The
// next slot stays visible until Create.
void InputView::Send() {
    if (up) up->SetVisible(false);
    if (propUp) propUp->SetVisible(false);
}

common::Vec2 InputView::GetSendPos() const {
    // The current slot's position also serves for props and while the slot is hidden.
    return up ? up->gameObject()->Position().XY() : gameObject()->Position().XY();
}

common::Vec2 InputView::CenterPos() const { return gameObject()->Position().XY(); }

}  // namespace play

namespace play {
// Clears the shared pointers even if OnDestroy has not run before; a second run changes nothing,
// because both are compared with this object first.
InputView::~InputView() { OnDestroy(); }
}  // namespace play
