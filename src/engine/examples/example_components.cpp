/*
 * Demo components set up from scene data: ReadFields takes numbers and object references, and
 * Start or Update relies on them afterwards. The tween and panel demos do their setup in Start, by
 * building sequences or subscribing callbacks, and have no Update of their own. The ray demo
 * recomputes its whole path in each Update and reuses a growing pool of dot objects. References to
 * buttons, texts, targets and the marker are tested before use, so a scene may leave them out.
 */
#include "engine/examples/example_components.hpp"

#include "common/number_format.hpp"
#include "engine/components/collider_2d.hpp"
#include "engine/engine.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

#include <cmath>

namespace engine {

// --- tweens and sequences

void TweenSequenceDemo::ReadFields(const Fields& f) {
    m_distance = f.Float("distance", m_distance);
    m_duration = f.Float("duration", m_duration);
}

void TweenSequenceDemo::Start() {
    TweenManager& tweens = gameObject()->GetEngine().Tweens();
    for (std::size_t i = 0; i < gameObject()->ChildCount(); ++i) {
        GameObject* ball = gameObject()->GetChild(i);
        auto* sprite = ball->GetComponent<SpriteRenderer>();
        const Vec3 home = ball->LocalPosition();
        Sequence seq = tweens.CreateSequence();
        // Staggers the children: child 2 waits 0.3 s before moving. With the default duration,
        // child 0 moves and grows for 0.8 s, waits 0.2 s, spins for 0.5 s and is recoloured at 1.5
        // s.
        seq.AppendInterval(0.15f * static_cast<float>(i))
            .Append(TweenLocalMoveX(ball, home.x + m_distance, m_duration).SetEase(Ease::OutBack))
            .Join(TweenScale(ball, 1.4f, m_duration))
            .AppendInterval(0.2f)
            .Append(TweenRotateBy(ball, -180, 0.5f).SetEase(Ease::InOutSine))
            .AppendCallback([sprite] {
                // A child without a SpriteRenderer still moves, so the captured pointer may be
                // null.
                if (sprite) sprite->SetColor(common::Color{1.0f, 0.8f, 0.3f, 1});
            });
        seq.SetLoops(-1, LoopType::Yoyo);
        // The sequence loops without end and its callback holds a raw sprite pointer, so it is
        // tied to the ball's token.
        seq.SetLink(ball->Token());
    }
}

// --- ray casts

void RaycastBounceDemo::ReadFields(const Fields& f) {
    m_sweepDegrees = f.Float("sweepDegrees", m_sweepDegrees);
    m_speed = f.Float("speed", m_speed);
    m_maxBounces = f.Int("maxBounces", m_maxBounces);
    m_dotSprite = f.GetSprite("dotSprite");
    m_marker = f.Object("marker");
}

void RaycastBounceDemo::Start() {
    if (!m_dotSprite) m_dotSprite = Resources::LoadSprite("Scenes/Sprites/circle");
}

// Grows the pool up to index i and keeps the dots for later frames. New dots are children of this
// object and take the sprite that Start settled.
SpriteRenderer* RaycastBounceDemo::Dot(std::size_t i) {
    while (m_dots.size() <= i) {
        GameObject* dot = gameObject()->GetEngine().CreateObject("dot", gameObject());
        dot->SetLocalScale(0.16f);
        auto* sr = dot->AddComponent<SpriteRenderer>();
        sr->SetSprite(m_dotSprite);
        sr->SetSortingOrder(5);
        m_dots.push_back(sr);
    }
    return m_dots[i];
}

void RaycastBounceDemo::Update() {
    // The angle is measured from straight up and swings between plus and minus m_sweepDegrees; at
    // speed 0.6 a full swing takes about 10.5 s.
    const float angle = m_sweepDegrees * std::sin(static_cast<float>(Time::GameTime()) * m_speed) * 3.14159265f / 180;
    Vec2 start = gameObject()->Position().XY();
    Vec2 dir{std::sin(angle), std::cos(angle)};
    std::vector<Vec2> points{start};
    const std::uint32_t mask = LayerMask(Layers::NameToLayer("RayLayer"));
    // The first cast is not a bounce, so a limit of 4 allows up to 5 casts.
    for (int bounce = 0; bounce <= m_maxBounces; ++bounce) {
        const RaycastHit2D hit = Physics2D::Raycast(start, dir, 100, mask);
        if (!hit) {
            // Nothing was hit: the path ends with a stub 2 units long instead of the full cast
            // length.
            points.push_back(start + dir * 2);
            break;
        }
        points.push_back(hit.point);
        if (!hit.collider->gameObject()->CompareTag("wall")) break;
        dir = common::Reflect(dir, hit.normal);
        // Starts the next ray slightly off the surface, or it could hit the same wall again at
        // once.
        start = hit.point + dir * 0.01f;
    }
    // Dots every 0.6 units along the path, sliding with time.
    std::size_t used = 0;
    // The phase wraps every 0.4 s by exactly one dot spacing, so the sliding looks continuous.
    const float phase = std::fmod(static_cast<float>(Time::GameTime()) * 1.5f, 0.6f);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i], b = points[i + 1];
        const float len = (b - a).Length();
        // Spacing restarts at the phase on each segment: with phase 0.3 and length 2, dots sit at
        // 0.3, 0.9 and 1.5. A segment of zero length gets no dots, so the division by len is never
        // by zero.
        for (float d = phase; d < len; d += 0.6f) {
            SpriteRenderer* dot = Dot(used++);
            dot->gameObject()->SetActive(true);
            dot->gameObject()->SetPosition(Vec3(a + (b - a) * (d / len), 0));
        }
    }
    // Hides dots left over from a frame with a longer path.
    for (std::size_t i = used; i < m_dots.size(); ++i) m_dots[i]->gameObject()->SetActive(false);
    if (m_marker) m_marker->SetPosition(Vec3(points.back(), -0.5f));
}

// --- UI widgets

void UiPanelDemo::ReadFields(const Fields& f) {
    m_button = f.GetComponent<Button>("button");
    m_slider = f.GetComponent<Slider>("slider");
    m_countText = f.GetComponent<Text>("countText");
    m_valueText = f.GetComponent<Text>("valueText");
    m_target = f.Object("target");
}

void UiPanelDemo::Start() {
    if (m_button) {
        m_button->OnClick().Subscribe([this] {
            ++m_clicks;
            if (m_countText) m_countText->SetText("Clicks: " + std::to_string(m_clicks));
            // Each click fades the target to the next colour of a small palette.
            static const common::Color kPalette[] = {{1, 0.35f, 0.35f, 1}, {0.33f, 0.82f, 0.43f, 1},
                                                     {1, 0.82f, 0.25f, 1}, {0.3f, 0.6f, 1, 1}};
            // The count was raised just above, so click 1 takes colour 0 and click 5 wraps back to
            // it.
            if (auto* sprite = m_target ? m_target->GetComponent<SpriteRenderer>() : nullptr)
                sprite->TweenColor(kPalette[(m_clicks - 1) % 4], 0.25f);
        });
    }
    if (m_slider) {
        m_slider->OnValueChanged().Subscribe([this](float v) {
            // For v = 0.25 the text reads 25% and the target's scale becomes 0.875.
            if (m_valueText) m_valueText->SetText(common::FormatFixed(v * 100, 0) + "%");
            if (m_target) m_target->SetLocalScale(0.5f + v * 1.5f);
        });
    }
}

void RegisterExampleComponents() {
    ComponentRegistry::Register<TweenSequenceDemo>("TweenSequenceDemo");
    ComponentRegistry::Register<RaycastBounceDemo>("RaycastBounceDemo");
    ComponentRegistry::Register<UiPanelDemo>("UiPanelDemo");
}

}  // namespace engine
