/*
 * Keeps circles and boxes in a packed array and answers ray casts, circle overlaps and trigger
 * enter/exit queries by scanning it. Callers hold a slot and generation, which Lookup maps to the
 * current array position, since removal moves shapes about. Edits that can affect contacts set a
 * changed flag, and CheckTriggers rebuilds the contact list only when it is set. That list is kept
 * sorted, so comparing it with the previous one yields the events. Nothing here moves shapes or
 * resolves collisions.
 */
#include "engine/physics/physics_world_2d.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// Direction components smaller than this count as parallel to a box face, which avoids dividing by
// almost zero.
constexpr float kParallel = 1e-8f;

std::uint64_t PairKey(std::uint32_t triggerSlot, std::uint32_t otherSlot) {
    // The trigger sits in the high half, so sorted keys group by trigger slot: trigger 2 with
    // shape 5 gives 0x0000000200000005.
    return (static_cast<std::uint64_t>(triggerSlot) << 32) | otherSlot;
}

// Layers outside 0..31 are clamped to the nearest end, so a shape always has a layer within the
// mask's 32 bits.
std::uint32_t LayerBitOf(int layer) { return LayerMask(std::clamp(layer, 0, 31)); }

}  // namespace

// ---------------------------------------------------------------------------
// Shapes

ShapeId PhysicsWorld2D::Add(const ShapeDesc& desc) {
    std::uint32_t slot;
    if (!m_freeSlots.empty()) {
        // The most recently freed slot is reused first; its generation was already raised by
        // Remove, so ids of its former shape don't match the new one.
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    SlotEntry& entry = m_slots[slot];
    // Generation 0 is never given to a live shape; Remove skips it too when the counter wraps.
    if (entry.generation == 0) entry.generation = 1;
    entry.live = true;
    entry.dense = static_cast<std::uint32_t>(m_shapes.size());
    // Slots are reused and array positions change, so this counter is the only record of which
    // shape is older. Raycast ties and trigger pairs depend on it.
    entry.order = m_nextOrder++;

    m_shapesChanged = true;
    Shape shape{};
    shape.kind = desc.kind;
    shape.x = desc.position.x;
    shape.y = desc.position.y;
    shape.layerBit = LayerBitOf(desc.layer);
    shape.slot = slot;
    shape.trigger = desc.isTrigger;
    shape.enabled = desc.enabled;
    shape.user = desc.user;
    m_shapes.push_back(shape);
    const ShapeId id{slot, entry.generation};
    // The setters find the shape through its id, so the slot must be filled in and the shape
    // pushed before they are called. Going through them applies the same clamping and derived
    // values as later edits.
    if (desc.kind == ShapeKind::Circle) {
        SetRadius(id, desc.radius);
    } else {
        m_shapes.back().angle = desc.angle;
        SetSize(id, desc.size);
        SetAngle(id, desc.angle);
    }
    return id;
}

ShapeId PhysicsWorld2D::AddCircle(Vec2 center, float radius, int layer, bool isTrigger, void* user) {
    ShapeDesc desc;
    desc.kind = ShapeKind::Circle;
    desc.position = center;
    desc.radius = radius;
    desc.layer = layer;
    desc.isTrigger = isTrigger;
    desc.user = user;
    return Add(desc);
}

ShapeId PhysicsWorld2D::AddBox(Vec2 center, Vec2 size, float angle, int layer, bool isTrigger, void* user) {
    ShapeDesc desc;
    desc.kind = ShapeKind::Box;
    desc.position = center;
    desc.size = size;
    desc.angle = angle;
    desc.layer = layer;
    desc.isTrigger = isTrigger;
    desc.user = user;
    return Add(desc);
}

void PhysicsWorld2D::Remove(ShapeId id) {
    if (!Lookup(id)) return;
    SlotEntry& entry = m_slots[id.slot];

    // Its contacts end now; the slot may be reused before the next check.
    std::erase_if(m_contacts, [&](std::uint64_t key) {
        const auto trigger = static_cast<std::uint32_t>(key >> 32);
        const auto other = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
        if (trigger != id.slot && other != id.slot) return false;
        // Built before the generation is raised below, so the event carries the id the caller
        // knew. The removed shape's user pointer stays null in the event, while the surviving
        // shape's is filled in.
        TriggerEvent exit{TriggerPhase::Exit, IdOfSlot(trigger), IdOfSlot(other), nullptr, nullptr};
        if (trigger != id.slot) exit.triggerUser = m_shapes[m_slots[trigger].dense].user;
        if (other != id.slot) exit.otherUser = m_shapes[m_slots[other].dense].user;
        m_removedExits.push_back(exit);
        return true;
    });

    m_shapesChanged = true;
    const std::uint32_t dense = entry.dense;
    const std::uint32_t last = static_cast<std::uint32_t>(m_shapes.size() - 1);
    // The last shape fills the gap, which keeps the array packed without shifting the rest. Its
    // slot must then point to the new position, or its id would lead to the wrong shape. Array
    // order therefore isn't creation order.
    if (dense != last) {
        m_shapes[dense] = m_shapes[last];
        m_slots[m_shapes[dense].slot].dense = dense;
    }
    m_shapes.pop_back();
    entry.live = false;
    // From here on every copy of the old id fails in Lookup, even once the slot is in use again.
    ++entry.generation;
    if (entry.generation == 0) entry.generation = 1;
    m_freeSlots.push_back(id.slot);
}

PhysicsWorld2D::Shape* PhysicsWorld2D::Edit(ShapeId id) {
    Shape* s = Lookup(id);
    // Set even if the new value equals the old or the setter then ignores the shape's kind; the
    // cost is only one more full check in CheckTriggers.
    if (s) m_shapesChanged = true;
    return s;
}

bool PhysicsWorld2D::Contains(ShapeId id) const { return Lookup(id) != nullptr; }

PhysicsWorld2D::Shape* PhysicsWorld2D::Lookup(ShapeId id) {
    if (id.slot >= m_slots.size()) return nullptr;
    const SlotEntry& entry = m_slots[id.slot];
    // Both tests matter: a freed slot is not live, and a reused one is live with another
    // generation.
    if (!entry.live || entry.generation != id.generation) return nullptr;
    return &m_shapes[entry.dense];
}

const PhysicsWorld2D::Shape* PhysicsWorld2D::Lookup(ShapeId id) const {
    // The other overload changes nothing itself, and the result is handed back as const.
    return const_cast<PhysicsWorld2D*>(this)->Lookup(id);
}

ShapeId PhysicsWorld2D::IdOfDense(std::uint32_t dense) const {
    const std::uint32_t slot = m_shapes[dense].slot;
    return {slot, m_slots[slot].generation};
}

ShapeId PhysicsWorld2D::IdOfSlot(std::uint32_t slot) const { return {slot, m_slots[slot].generation}; }

void PhysicsWorld2D::SetPosition(ShapeId id, Vec2 position) {
    if (Shape* s = Edit(id)) {
        s->x = position.x;
        s->y = position.y;
    }
}

void PhysicsWorld2D::SetAngle(ShapeId id, float degrees) {
    if (Shape* s = Edit(id)) {
        // The degrees are kept for Get; the overlap and ray tests use only the cached cosine and
        // sine, so the three must change together.
        s->angle = degrees;
        s->cosA = std::cos(degrees * kDegToRad);
        s->sinA = std::sin(degrees * kDegToRad);
    }
}

void PhysicsWorld2D::SetRadius(ShapeId id, float radius) {
    // A box is left alone, because its radius is derived from its size.
    if (Shape* s = Edit(id); s && s->kind == ShapeKind::Circle) s->radius = std::max(0.0f, radius);
}

void PhysicsWorld2D::SetSize(ShapeId id, Vec2 size) {
    if (Shape* s = Edit(id); s && s->kind == ShapeKind::Box) {
        s->halfW = std::max(0.0f, size.x) * 0.5f;
        s->halfH = std::max(0.0f, size.y) * 0.5f;
        // For a box this is the bounding circle that Overlaps tests first: size 6 x 8 gives halves
        // 3 and 4 and radius 5.
        s->radius = std::sqrt(s->halfW * s->halfW + s->halfH * s->halfH);
        // A new shape starts with both at zero, which is no rotation at all and would collapse the
        // box in every test; this makes it angle 0 until SetAngle runs.
        if (s->cosA == 0 && s->sinA == 0) s->cosA = 1;
    }
}

void PhysicsWorld2D::SetLayer(ShapeId id, int layer) {
    if (Shape* s = Edit(id)) s->layerBit = LayerBitOf(layer);
}

void PhysicsWorld2D::SetTrigger(ShapeId id, bool isTrigger) {
    if (Shape* s = Edit(id)) s->trigger = isTrigger;
}

void PhysicsWorld2D::SetEnabled(ShapeId id, bool enabled) {
    if (Shape* s = Edit(id)) s->enabled = enabled;
}

void PhysicsWorld2D::SetUser(ShapeId id, void* user) {
    // Uses Lookup rather than Edit, since the user pointer has no effect on contacts and needs no
    // new check.
    if (Shape* s = Lookup(id)) s->user = user;
}

std::optional<ShapeDesc> PhysicsWorld2D::Get(ShapeId id) const {
    const Shape* s = Lookup(id);
    if (!s) return std::nullopt;
    ShapeDesc desc;
    desc.kind = s->kind;
    desc.position = {s->x, s->y};
    // A box's stored radius is its derived bounding circle, so it is reported as 0 instead.
    desc.radius = s->kind == ShapeKind::Circle ? s->radius : 0.0f;
    desc.size = {s->halfW * 2, s->halfH * 2};
    desc.angle = s->angle;
    // Turns the single layer bit back into its index: 0b1000 gives 3.
    desc.layer = std::countr_zero(s->layerBit);
    desc.isTrigger = s->trigger;
    desc.enabled = s->enabled;
    desc.user = s->user;
    return desc;
}

std::size_t PhysicsWorld2D::ShapeCount() const { return m_shapes.size(); }

// ---------------------------------------------------------------------------
// Ray casts

namespace {

struct Hit {
    float t;
    Vec2 normal;
};

// Distance along the unit ray to the circle, or -1 for a miss.
bool RayCircle(Vec2 o, Vec2 d, float cx, float cy, float r, float maxT, Hit& hit) {
    const float mx = o.x - cx;
    const float my = o.y - cy;
    const float c = mx * mx + my * my - r * r;
    if (c <= 0) {  // starts inside
        // A ray starting inside hits at distance 0. There is no entry point to take a normal from,
        // so it faces back along the ray.
        hit = {0, -d};
        return true;
    }
    const float b = mx * d.x + my * d.y;
    if (b > 0) return false;  // outside and pointing away
    const float disc = b * b - c;
    if (disc < 0) return false;
    // With a unit direction the hit solves t^2 + 2bt + c = 0, and the smaller root is the entry.
    // From (-5, 0) along +x to a circle of radius 2 at the origin, b = -5, c = 21 and disc = 4, so
    // t = 3.
    const float t = -b - std::sqrt(disc);
    if (t > maxT) return false;
    const Vec2 p{o.x + d.x * t - cx, o.y + d.y * t - cy};
    // p is the hit relative to the centre and has length r, so dividing gives a unit normal; a
    // zero radius has no such direction and uses the reversed ray.
    hit = {t, r > 0 ? p / r : -d};
    return true;
}

bool RayBox(Vec2 o, Vec2 d, float cx, float cy, float hw, float hh, float cosA, float sinA, float maxT,
            Hit& hit) {
    // Into the box's frame (rotate by -angle).
    const float rx = o.x - cx;
    const float ry = o.y - cy;
    // In this frame the box is axis-aligned and centred on the origin. Rotation keeps lengths, so
    // distances found here hold in the world too.
    const Vec2 lo{rx * cosA + ry * sinA, -rx * sinA + ry * cosA};
    const Vec2 ld{d.x * cosA + d.y * sinA, -d.x * sinA + d.y * cosA};
    if (std::abs(lo.x) <= hw && std::abs(lo.y) <= hh) {
        hit = {0, -d};
        return true;
    }
    float tMin = -std::numeric_limits<float>::infinity();
    float tMax = std::numeric_limits<float>::infinity();
    Vec2 localNormal;
    const float origin[2] = {lo.x, lo.y};
    const float dir[2] = {ld.x, ld.y};
    const float half[2] = {hw, hh};
    // Each axis gives the stretch of the ray between two opposite faces. The ray is in the box
    // where both stretches overlap, from the latest entry tMin to the earliest exit tMax.
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(dir[axis]) < kParallel) {
            // A parallel ray starting outside this pair of faces can never get between them; one
            // starting inside isn't limited by this axis.
            if (std::abs(origin[axis]) > half[axis]) return false;
            continue;
        }
        const float inv = 1.0f / dir[axis];
        float t1 = (-half[axis] - origin[axis]) * inv;
        float t2 = (half[axis] - origin[axis]) * inv;
        float sign = -1;  // entering through the negative face
        // A ray going in the negative direction meets the positive face first, so the distances
        // swap and the normal flips.
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // The face entered last is the one actually hit, so it supplies the normal. On an exact
        // corner tie the x face stays.
        if (t1 > tMin) {
            tMin = t1;
            localNormal = axis == 0 ? Vec2{sign, 0} : Vec2{0, sign};
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    // The origin is known to be outside, so a negative entry means the box lies behind it.
    if (tMin < 0 || tMin > maxT) return false;
    // Back to world (rotate by +angle).
    const Vec2 n{localNormal.x * cosA - localNormal.y * sinA, localNormal.x * sinA + localNormal.y * cosA};
    hit = {tMin, n};
    return true;
}

}  // namespace

std::optional<RayHit> PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float maxDistance,
                                              std::uint32_t layerMask, bool hitTriggers) const {
    const Vec2 d = direction.Normalized();
    if (d.x == 0 && d.y == 0) return std::nullopt;
    // Written as a negation so that NaN is rejected along with negative distances.
    if (!(maxDistance >= 0)) return std::nullopt;

    // Also passed to the tests as their limit, so each hit shortens the ray for the shapes that
    // follow.
    float best = maxDistance;
    std::uint64_t bestOrder = std::numeric_limits<std::uint64_t>::max();
    std::int64_t bestDense = -1;
    Vec2 bestNormal;
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        const Shape& s = m_shapes[i];
        if (!s.enabled || !(s.layerBit & layerMask) || (s.trigger && !hitTriggers)) continue;
        Hit hit;
        const bool hitIt = s.kind == ShapeKind::Circle
                               ? RayCircle(origin, d, s.x, s.y, s.radius, best, hit)
                               : RayBox(origin, d, s.x, s.y, s.halfW, s.halfH, s.cosA, s.sinA, best, hit);
        if (!hitIt) continue;
        const std::uint64_t order = m_slots[s.slot].order;
        // At equal distances the older shape wins, which keeps the result independent of array
        // order. A hit exactly at maxDistance also enters through the tie, as bestOrder starts at
        // its maximum.
        if (hit.t < best || (hit.t == best && order < bestOrder)) {
            best = hit.t;
            bestOrder = order;
            bestDense = static_cast<std::int64_t>(i);
            bestNormal = hit.normal;
        }
    }
    if (bestDense < 0) return std::nullopt;
    const auto dense = static_cast<std::uint32_t>(bestDense);
    RayHit result;
    result.point = origin + d * best;
    result.normal = bestNormal;
    result.distance = best;
    result.shape = IdOfDense(dense);
    result.user = m_shapes[dense].user;
    return result;
}

// ---------------------------------------------------------------------------
// Overlaps

namespace {

bool CircleBox(float cx, float cy, float r, float bx, float by, float hw, float hh, float cosA, float sinA) {
    const float rx = cx - bx;
    const float ry = cy - by;
    const float lx = rx * cosA + ry * sinA;
    const float ly = -rx * sinA + ry * cosA;
    // Clamping the centre to the box, in the box's own frame, gives the box point closest to the
    // circle.
    const float qx = std::clamp(lx, -hw, hw);
    const float qy = std::clamp(ly, -hh, hh);
    const float dx = lx - qx;
    const float dy = ly - qy;
    // Merely touching doesn't count, but a centre in or on the box does, which lets a circle of
    // radius 0 work as a point test.
    return dx * dx + dy * dy < r * r || (dx == 0 && dy == 0);
}

// Half of the box's extent along a unit axis.
float Projection(float hw, float hh, float cosA, float sinA, float ax, float ay) {
    // Sums the half sizes, each scaled by how far its side leans towards the axis: halves 3 and 4
    // at angle 0 give 3 along x and 4 along y.
    return hw * std::abs(cosA * ax + sinA * ay) + hh * std::abs(-sinA * ax + cosA * ay);
}

}  // namespace

bool PhysicsWorld2D::Overlaps(const Shape& a, const Shape& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float reach = a.radius + b.radius;
    // For two circles this is already the exact answer, with touching counted as apart; for boxes
    // it is a cheap rejection before the costlier tests.
    if (dx * dx + dy * dy >= reach * reach) return false;  // bounding circles apart
    if (a.kind == ShapeKind::Circle && b.kind == ShapeKind::Circle) return true;
    if (a.kind == ShapeKind::Circle) return CircleBox(a.x, a.y, a.radius, b.x, b.y, b.halfW, b.halfH, b.cosA, b.sinA);
    if (b.kind == ShapeKind::Circle) return CircleBox(b.x, b.y, b.radius, a.x, a.y, a.halfW, a.halfH, a.cosA, a.sinA);
    // Two boxes: separated when some face axis of either splits them.
    const float axes[4][2] = {{a.cosA, a.sinA}, {-a.sinA, a.cosA}, {b.cosA, b.sinA}, {-b.sinA, b.cosA}};
    for (const auto& axis : axes) {
        const float distance = std::abs(dx * axis[0] + dy * axis[1]);
        const float extent = Projection(a.halfW, a.halfH, a.cosA, a.sinA, axis[0], axis[1]) +
                             Projection(b.halfW, b.halfH, b.cosA, b.sinA, axis[0], axis[1]);
        // Two unrotated 2 x 2 boxes have an extent of 1 + 1 = 2 along x, so centres 1.9 apart
        // overlap and centres 2 apart don't. One separating axis settles it.
        if (distance >= extent) return false;
    }
    return true;
}

std::size_t PhysicsWorld2D::OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask,
                                          std::vector<ShapeId>& out) const {
    out.clear();
    Shape probe{};
    probe.kind = ShapeKind::Circle;
    probe.x = center.x;
    probe.y = center.y;
    probe.radius = std::max(0.0f, radius);
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        const Shape& s = m_shapes[i];
        // Triggers are included, unlike in Raycast, where the caller chooses. Results follow array
        // order, which removals can change.
        if (s.enabled && (s.layerBit & layerMask) && Overlaps(probe, s))
            out.push_back(IdOfDense(static_cast<std::uint32_t>(i)));
    }
    return out.size();
}

const std::vector<TriggerEvent>& PhysicsWorld2D::CheckTriggers() {
    m_events.clear();
    // Exits saved by Remove come first. They can't be found by the comparison below, because
    // Remove already took those pairs out of m_contacts.
    m_events.insert(m_events.end(), m_removedExits.begin(), m_removedExits.end());
    m_removedExits.clear();
    // No shape added, removed or changed since the last check: the same
    // contacts, so nothing enters or leaves.
    if (!m_shapesChanged) return m_events;
    m_shapesChanged = false;

    // Triggers are few (border areas), so each is tested against every shape.
    m_newContacts.clear();
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        const Shape& trigger = m_shapes[i];
        // Disabled shapes form no contacts, so disabling one that was inside shows up as an Exit.
        if (!trigger.trigger || !trigger.enabled) continue;
        const std::uint64_t triggerOrder = m_slots[trigger.slot].order;
        for (std::size_t j = 0; j < m_shapes.size(); ++j) {
            if (j == i) continue;
            const Shape& other = m_shapes[j];
            if (!other.enabled) continue;
            // A pair of triggers is reported once, by the older one.
            if (other.trigger && m_slots[other.slot].order < triggerOrder) continue;
            if (Overlaps(trigger, other)) m_newContacts.push_back(PairKey(trigger.slot, other.slot));
        }
    }
    // The walks below need both lists in ascending order. m_contacts is the sorted list of an
    // earlier check, and erasing from it keeps that order.
    std::sort(m_newContacts.begin(), m_newContacts.end());

    const auto event = [this](TriggerPhase phase, std::uint64_t key) {
        const auto t = static_cast<std::uint32_t>(key >> 32);
        const auto o = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
        // Reading the shapes through their slots is valid for old keys too, since Remove drops
        // every contact of a shape before freeing its slot.
        m_events.push_back({phase, IdOfSlot(t), IdOfSlot(o), m_shapes[m_slots[t].dense].user,
                            m_shapes[m_slots[o].dense].user});
    };
    // Walks both sorted lists together; a key only in the old list has ended. With old {3, 7} and
    // new {7, 9}, 3 exits here, 7 is skipped as unchanged and 9 waits for the second walk.
    std::size_t a = 0, b = 0;
    while (a < m_contacts.size() || b < m_newContacts.size()) {
        if (b == m_newContacts.size() || (a < m_contacts.size() && m_contacts[a] < m_newContacts[b])) {
            event(TriggerPhase::Exit, m_contacts[a++]);
        } else if (a == m_contacts.size() || m_newContacts[b] < m_contacts[a]) {
            ++b;  // enters are listed after every exit
        } else {
            ++a;
            ++b;
        }
    }
    // The second walk over the same lists reports the keys found only in the new one, in ascending
    // order.
    a = 0;
    b = 0;
    while (b < m_newContacts.size()) {
        if (a < m_contacts.size() && m_contacts[a] < m_newContacts[b]) {
            ++a;
        } else if (a < m_contacts.size() && m_contacts[a] == m_newContacts[b]) {
            ++a;
            ++b;
        } else {
            event(TriggerPhase::Enter, m_newContacts[b++]);
        }
    }
    // The new contacts become the base of the next comparison, and the old buffer is kept for
    // reuse. The returned events stay valid only until the next call clears them.
    m_contacts.swap(m_newContacts);
    return m_events;
}

}  // namespace engine
