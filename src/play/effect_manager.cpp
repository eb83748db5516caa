/*
 * Plays particle effects from reusable copies. PlayEffect takes an idle copy from the pool of that
 * name, or instantiates one from the template, and starts it; the effect's own timer then calls
 * Pause, which hands the copy back through HideEffect and runs the callback. A copy is out of its
 * pool while it plays, so two calls do not share one.
 */
#include "play/effect_manager.hpp"

#include <algorithm>

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/fields.hpp"
#include "play/particle_view.hpp"

namespace play {

const char* EffectNameText(EffectName n) {
    switch (n) {
        case EffectName::bomb: return "bomb";
        case EffectName::fireworks: return "fireworks";
        default: return "";
    }
}

void EffectEvent::ReadFields(const engine::Fields& f) { duration = f.Float("duration", duration); }

void EffectEvent::Awake() { gameObject()->GetComponentsInChildren(m_particles, true); }

void EffectEvent::Play(EffectName n, common::Vec3 pos, std::function<void()> callback, const std::any&) {
    _type = n;
    _playEnd = std::move(callback);
    // A pooled copy was left inactive by Pause, so it is switched on before its particles start.
    gameObject()->SetActive(true);
    gameObject()->SetPosition(pos);
    for (ParticleView* p : m_particles) p->Play();
    Invoke(duration, [this] { Pause(); });
}

void EffectEvent::Pause() {
    for (ParticleView* p : m_particles) p->Pause();
    if (EffectManager::Instance) EffectManager::Instance->HideEffect(_type, this);
    std::function<void()> done = std::move(_playEnd);
    // A moved-from std::function has no guaranteed state; clearing it makes sure a second Pause
    // does not run the same callback again.
    _playEnd = nullptr;
    if (done) done();
    gameObject()->SetActive(false);
}

std::pair<common::Color, common::Color> BombEffect::GradientEnds(common::Color c) {
    // Red and green rise by 0.85 and blue by 0.7: (0.1, 0.1, 0.2) becomes (0.95, 0.95, 0.9).
    // Brighter channels would pass 1, hence the clamp. Alpha is unchanged.
    const common::Color start = common::Color{c.r + 0.85f, c.g + 0.85f, c.b + 0.7f, c.a}.Clamped();
    return {start, c};
}

void BombEffect::Play(EffectName n, common::Vec3 pos, std::function<void()> callback, const std::any& arg) {
    // The pointer form of any_cast gives null for an empty or different argument instead of
    // throwing. The effect then plays with the colours it already has, which in a reused copy are
    // those of its last pop.
    if (const auto* c = std::any_cast<common::Color>(&arg)) ChangeColorGradient(*c);
    EffectEvent::Play(n, pos, std::move(callback), arg);
}

void BombEffect::ChangeColorGradient(common::Color colour) {
    if (m_particles.empty()) return;
    const auto [start, end] = GradientEnds(colour);
    // Keep the fade the template gave the first system.
    const std::vector<engine::GradientAlphaKey> alpha = m_particles.front()->System().Settings().colorOverLifetime.AlphaKeys();
    // The alpha keys were copied beforehand because this loop overwrites the first system's
    // gradient too.
    for (ParticleView* p : m_particles) {
        auto& s = p->System().Settings();
        s.colorOverLifetimeEnabled = true;
        s.colorOverLifetime.SetKeys({{start, 0.0f}, {end, 1.0f}}, alpha);
    }
}

void EffectManager::Awake() {
    Instance = this;
    m_allEffect = engine::Resources::LoadTemplate("Effects/EffectAll");
    if (!m_allEffect) common::LogError("EffectManager: no effect template Effects/EffectAll");
}

void EffectManager::OnDestroy() {
    // Another manager may have taken over Instance since, and must keep it.
    if (Instance == this) Instance = nullptr;
}

void EffectManager::PlayEffect(EffectName n, common::Vec3 pos, std::function<void()> callback, const std::any& arg) {
    EffectEvent* e = nullptr;
    auto& pool = m_effectbuffer[n];
    if (!pool.empty()) {
        e = pool.front();
        pool.pop_front();
    } else if (m_allEffect) {
        if (auto tmpl = m_allEffect->Child(EffectNameText(n))) {
            engine::GameObject* o = engine::Instantiate(tmpl, gameObject());
            e = o ? o->GetComponent<EffectEvent>() : nullptr;
            if (!e && o) {
                // The template names a type without the effect base; use the base.
                e = o->AddComponent<EffectEvent>();
            }
        }
    }
    if (!e) {
        common::LogError(std::string("no effect ") + EffectNameText(n));
        // The callback runs even though nothing was shown, so a caller that waits for the effect's
        // end still goes on.
        if (callback) callback();
        return;
    }
    e->Play(n, pos, std::move(callback), arg);
}

void EffectManager::HideEffect(EffectName type, EffectEvent* ee) {
    auto& pool = m_effectbuffer[type];
    // A copy listed twice could be given to two PlayEffect calls at once, so a repeated return is
    // ignored.
    if (std::find(pool.begin(), pool.end(), ee) == pool.end()) pool.push_back(ee);
}

}  // namespace play

namespace play {
EffectManager::~EffectManager() { OnDestroy(); }
}  // namespace play
