/*
 * Mirrors collider components into shapes of the physics world and maps results back to
 * components. Enabling a collider adds a shape built by the subclass's Describe, with the
 * component as its user pointer, and disabling removes it. In between, SyncAll compares change
 * counters and refreshes the shapes that went stale, so it has to run before a query. Live keeps a
 * collider from its first enabling until destruction, disabled or not, while EnabledColliders
 * holds the ones SyncAll visits.
 */
#include "engine/components/collider_2d.hpp"

#include "engine/engine.hpp"
#include "engine/scene/fields.hpp"

#include <cmath>
#include <unordered_set>

namespace engine {
namespace {

// Colliders alive right now: trigger events carry raw pointers, and a
// callback may destroy the other side before its own event is delivered.
std::unordered_set<const Collider2D*>& Live() {
    static std::unordered_set<const Collider2D*> live;
    return live;
}

using ColliderList = LiveList<Collider2D, &Collider2D::liveSlot>;
ColliderList& EnabledColliders() {
    static ColliderList enabled;
    return enabled;
}

std::uint64_t g_syncedVersion = 0;
std::uint64_t g_syncedMoves = 0;
std::uint64_t g_syncedLayers = 0;

}  // namespace

Collider2D::~Collider2D() {
    Live().erase(this);
    EnabledColliders().Remove(this);
}

bool Collider2D::IsLive(const Collider2D* c) { return Live().count(c) > 0; }

// Refresh does not push this flag, so it is sent here. A disabled collider has no shape, and its
// next OnEnable picks the flag up through Describe.
void Collider2D::SetTrigger(bool on) {
    m_isTrigger = on;
    if (m_shape.IsValid()) gameObject()->GetEngine().Physics().SetTrigger(m_shape, on);
}

common::Vec2 Collider2D::WorldScale() const { return gameObject()->LossyScale(); }

common::Vec2 Collider2D::WorldCenter() const { return gameObject()->TransformPoint(m_offset); }

void Collider2D::OnEnable() {
    ShapeDesc d = Describe();
    d.user = this;
    m_shape = gameObject()->GetEngine().Physics().Add(d);
    // Describe has just read the current transform and layer, so stamping both spares the new
    // shape a needless Refresh.
    m_syncedVersion = GameObject::TransformVersion();
    m_syncedLayer = gameObject()->Layer();
    Live().insert(this);
    EnabledColliders().Add(this);
    gameObject()->WatchMoves(true);
}

void Collider2D::OnDisable() {
    if (m_shape.IsValid()) gameObject()->GetEngine().Physics().Remove(m_shape);
    // An empty handle makes Refresh and SetTrigger leave the world alone until the next OnEnable.
    // The collider stays in Live because it still exists.
    m_shape = {};
    EnabledColliders().Remove(this);
    gameObject()->WatchMoves(false);
}

void Collider2D::OnDestroy() { Live().erase(this); }

void Collider2D::Refresh() {
    if (!m_shape.IsValid()) return;
    PhysicsWorld2D& world = gameObject()->GetEngine().Physics();
    const ShapeDesc d = Describe();
    world.SetPosition(m_shape, d.position);
    if (d.kind == ShapeKind::Circle) world.SetRadius(m_shape, d.radius);
    else {
        world.SetSize(m_shape, d.size);
        world.SetAngle(m_shape, d.angle);
    }
    if (m_syncedLayer != gameObject()->Layer()) {
        world.SetLayer(m_shape, gameObject()->Layer());
        m_syncedLayer = gameObject()->Layer();
    }
    m_syncedVersion = GameObject::TransformVersion();
}

void Collider2D::SyncAll(Engine& engine) {
    (void)engine;
    // Nothing a collider follows changed (no object with an enabled collider
    // moved, no layer, no offset): the shapes are as they were. Most frames.
    const std::uint64_t version = GameObject::TransformVersion();
    const std::uint64_t moves = GameObject::WatchedMoves(), layers = GameObject::LayerVersion();
    if (moves == g_syncedMoves && layers == g_syncedLayers && !s_offsetChanged) return;
    g_syncedMoves = moves;
    g_syncedLayers = layers;
    s_offsetChanged = false;
    const bool moved = version != g_syncedVersion;
    // Only colliders whose own object moved are described again.
    EnabledColliders().ForEach([&](Collider2D* c) {
        const GameObject* o = c->gameObject();
        // Version 0 is the mark SetOffset leaves: a new offset shifts the shape although the
        // object itself has not moved.
        if ((moved && o->MovedSince(c->m_syncedVersion)) || c->m_syncedLayer != o->Layer() || c->m_syncedVersion == 0)
            c->Refresh();
    });
    g_syncedVersion = version;
}

void Collider2D::Notify(Collider2D* self, Collider2D* other, bool enter) {
    GameObject* o = self->gameObject();
    if (!o || o->IsDestroyed()) return;
    // Index loop: a callback may add components.
    for (std::size_t i = 0; i < o->Components().size(); ++i) {
        Component* c = o->Components()[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (enter) c->OnTriggerEnter2D(other);
        else c->OnTriggerExit2D(other);
        // The callback may have destroyed either side; going on would use freed memory or pass a
        // dangling pointer to the next component.
        if (!IsLive(other) || !IsLive(self)) return;
    }
}

void Collider2D::ReadFields(const Fields& f) {
    m_isTrigger = f.Bool("isTrigger", m_isTrigger);
    m_offset = f.Vec2("offset", m_offset);
}

ShapeDesc Collider2D::BaseDescription(ShapeKind kind) const {
    ShapeDesc d;
    d.kind = kind;
    d.position = WorldCenter();
    d.layer = gameObject()->Layer();
    d.isTrigger = m_isTrigger;
    d.user = const_cast<Collider2D*>(this);
    return d;
}

// Pushed at once because SyncAll watches transforms, layers and offsets, not sizes. Without a
// shape Refresh returns, and the value waits for OnEnable.
void CircleCollider2D::SetRadius(float r) {
    m_radius = r;
    Refresh();
}

void CircleCollider2D::ReadFields(const Fields& f) {
    Collider2D::ReadFields(f);
    m_radius = f.Float("radius", m_radius);
}

ShapeDesc CircleCollider2D::Describe() const {
    ShapeDesc d = BaseDescription(ShapeKind::Circle);
    const Vec2 s = WorldScale();
    // A circle cannot stretch, so the larger axis counts: radius 0.5 at scale (2, -3) gives 1.5.
    // The absolute values keep a mirrored object's radius from turning negative.
    d.radius = m_radius * std::max(std::fabs(s.x), std::fabs(s.y));
    return d;
}

void BoxCollider2D::SetSize(common::Vec2 size) {
    m_size = size;
    Refresh();
}

void BoxCollider2D::ReadFields(const Fields& f) {
    Collider2D::ReadFields(f);
    m_size = f.Vec2("size", m_size);
}

ShapeDesc BoxCollider2D::Describe() const {
    ShapeDesc d = BaseDescription(ShapeKind::Box);
    const Vec2 s = WorldScale();
    // Each side follows its own axis, without the sign: size (1, 1) at scale (-2, 3) gives 2 by 3.
    d.size = {m_size.x * std::fabs(s.x), m_size.y * std::fabs(s.y)};
    d.angle = gameObject()->RotationZ();
    return d;
}

RaycastHit2D Physics2D::Raycast(common::Vec2 origin, common::Vec2 direction, float maxDistance,
                                std::uint32_t layerMask) {
    Engine& engine = Engine::Current();
    // Moves made earlier in the frame reach the shapes here; otherwise the ray would test old
    // positions.
    Collider2D::SyncAll(engine);
    RaycastHit2D out;
    auto hit = engine.Physics().Raycast(origin, direction, maxDistance, layerMask, false);
    if (!hit) return out;
    auto* c = static_cast<Collider2D*>(hit->user);
    // The user pointer is raw, so it is checked against Live before use, and a collider that is
    // gone counts as no hit.
    if (!Collider2D::IsLive(c)) return out;
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    out.collider = c;
    return out;
}

}  // namespace engine
