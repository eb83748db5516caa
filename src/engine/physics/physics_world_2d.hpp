// 2D collision queries: circle and (rotated) box shapes, ray casts against a
// layer mask and trigger overlap events. No bodies, no forces: shapes sit
// where their owners put them (collider components copy their object's world
// position every frame) and the world only answers "what does this ray hit"
// and "which triggers started or stopped touching what".
//
// Conventions: world units, y up, angles in degrees counter-clockwise. Layers
// are 0..31; a layer mask has bit (1 << layer) set for each layer it sees.
// Shapes are kept in dense arrays, so a ray cast is a tight loop over every
// enabled shape; for a few hundred shapes that beats any tree.
#pragma once

#include "common/vector.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

using common::Vec2;

struct ShapeId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names a live shape
    bool IsValid() const { return generation != 0; }
    bool operator==(const ShapeId&) const = default;
};

enum class ShapeKind { Circle, Box };

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr std::uint32_t LayerMask(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

struct RayHit {
    Vec2 point;
    Vec2 normal;      // unit normal of the surface hit, facing the ray
    float distance = 0;
    ShapeId shape;
    void* user = nullptr;  // the owning collider
};

enum class TriggerPhase { Enter, Exit };

// One start or end of an overlap. `trigger` is a trigger shape; `other` is the
// shape it touches (when both are triggers the pair is reported once, with the
// older shape as `trigger`). Exit events of a removed shape carry null users.
struct TriggerEvent {
    TriggerPhase phase;
    ShapeId trigger;
    ShapeId other;
    void* triggerUser = nullptr;
    void* otherUser = nullptr;
};

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Circle;
    Vec2 position;
    float radius = 0.5f;      // circles
    Vec2 size{1.0f, 1.0f};    // boxes: full width and height
    float angle = 0.0f;       // boxes: rotation in degrees
    int layer = 0;
    bool isTrigger = false;
    bool enabled = true;
    void* user = nullptr;
};

class PhysicsWorld2D {
public:
    ShapeId Add(const ShapeDesc& desc);
    ShapeId AddCircle(Vec2 center, float radius, int layer, bool isTrigger = false, void* user = nullptr);
    ShapeId AddBox(Vec2 center, Vec2 size, float angle, int layer, bool isTrigger = false, void* user = nullptr);
    // Forgets the shape; its running trigger contacts end with Exit events on
    // the next CheckTriggers (with null users: the owner may already be gone).
    void Remove(ShapeId id);
    bool Contains(ShapeId id) const;

    // Setters ignore unknown ids.
    void SetPosition(ShapeId id, Vec2 position);
    void SetAngle(ShapeId id, float degrees);
    void SetRadius(ShapeId id, float radius);
    void SetSize(ShapeId id, Vec2 size);
    void SetLayer(ShapeId id, int layer);
    void SetTrigger(ShapeId id, bool isTrigger);
    // A disabled shape is invisible to rays and ends its trigger contacts.
    void SetEnabled(ShapeId id, bool enabled);
    void SetUser(ShapeId id, void* user);

    // The shape as currently stored; nullopt for an unknown id.
    std::optional<ShapeDesc> Get(ShapeId id) const;

    // Nearest hit of the ray from origin along direction (need not be unit
    // length) within maxDistance, on shapes whose layer is in layerMask.
    // Trigger shapes are skipped unless hitTriggers is set. A ray starting
    // inside a shape hits it at distance 0 with the normal facing back along
    // the ray. Ties go to the shape added first.
    std::optional<RayHit> Raycast(Vec2 origin, Vec2 direction, float maxDistance, std::uint32_t layerMask,
                                  bool hitTriggers = false) const;

    // Shapes in layerMask overlapping the circle, appended to out (which is
    // cleared first); returns the count.
    std::size_t OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask, std::vector<ShapeId>& out) const;

    // Compares this frame's overlaps of trigger shapes with the last call's and
    // returns the changes: exits first, then enters, each in a stable order.
    // The reference stays valid until the next call.
    const std::vector<TriggerEvent>& CheckTriggers();

    std::size_t ShapeCount() const;

private:
    struct Shape {
        float x, y;
        float radius;        // circles: radius; boxes: bounding radius
        float halfW, halfH;  // boxes
        float cosA, sinA;    // boxes
        float angle;
        std::uint32_t layerBit;
        std::uint32_t slot;
        ShapeKind kind;
        bool trigger;
        bool enabled;
        void* user;
    };
    struct SlotEntry {
        std::uint32_t dense = 0;
        std::uint32_t generation = 0;
        bool live = false;
        std::uint64_t order = 0;  // creation order, for stable tie-breaks
    };

    Shape* Lookup(ShapeId id);
    const Shape* Lookup(ShapeId id) const;
    // Lookup for a change that may alter contacts.
    Shape* Edit(ShapeId id);
    ShapeId IdOfDense(std::uint32_t dense) const;
    ShapeId IdOfSlot(std::uint32_t slot) const;
    static bool Overlaps(const Shape& a, const Shape& b);

    std::vector<Shape> m_shapes;  // dense
    std::vector<SlotEntry> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    std::uint64_t m_nextOrder = 0;

    // Trigger bookkeeping, reused every frame.
    std::vector<std::uint64_t> m_contacts;     // sorted pair keys (trigger slot, other slot)
    std::vector<std::uint64_t> m_newContacts;
    std::vector<TriggerEvent> m_events;
    std::vector<TriggerEvent> m_removedExits;  // contacts ended by Remove, reported next check
    bool m_shapesChanged = true;                // since the last CheckTriggers
};

}  // namespace engine
