// Collider components over the 2D shape queries: a circle or a box on its
// object's layer, at the object's world position (plus an offset, scaled
// with the object). Triggers report OnTriggerEnter2D / OnTriggerExit2D to
// every component of both objects. Physics2D::Raycast sees colliders on
// the layers of its mask, non-triggers only.
#pragma once

#include "common/vector.hpp"
#include "engine/physics/physics_world_2d.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/live_list.hpp"

#include <cstdint>
#include <optional>

namespace engine {

class Engine;

class Collider2D : public Component {
public:
    ~Collider2D() override;
    // Its place among the enabled colliders.
    LiveSlot liveSlot;
    bool IsTrigger() const { return m_isTrigger; }
    void SetTrigger(bool on);
    common::Vec2 Offset() const { return m_offset; }
    void SetOffset(common::Vec2 offset) {
        m_offset = offset;
        m_syncedVersion = 0;
        s_offsetChanged = true;
    }
    ShapeId Shape() const { return m_shape; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void ReadFields(const Fields& fields) override;

    // Frame-loop internals: copy every collider's object position into the
    // shape world (only when a transform changed since), and deliver one
    // trigger event.
    static void SyncAll(Engine& engine);
    static bool IsLive(const Collider2D* c);
    static void Notify(Collider2D* self, Collider2D* other, bool enter);

protected:
    virtual ShapeDesc Describe() const = 0;
    void Refresh();
    common::Vec2 WorldCenter() const;
    // The parts every shape shares: kind, centre, layer, trigger flag, owner.
    ShapeDesc BaseDescription(ShapeKind kind) const;
    common::Vec2 WorldScale() const;

    ShapeId m_shape;
    bool m_isTrigger = false;
    common::Vec2 m_offset;
    std::uint64_t m_syncedVersion = 0;
    int m_syncedLayer = -1;
    static inline bool s_offsetChanged = false;  // since the last SyncAll
};

class CircleCollider2D : public Collider2D {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float r);
    void ReadFields(const Fields& fields) override;

protected:
    ShapeDesc Describe() const override;

private:
    float m_radius = 0.5f;
};

class BoxCollider2D : public Collider2D {
public:
    common::Vec2 Size() const { return m_size; }
    void SetSize(common::Vec2 size);
    void ReadFields(const Fields& fields) override;

protected:
    ShapeDesc Describe() const override;

private:
    common::Vec2 m_size{1, 1};
};

struct RaycastHit2D {
    common::Vec2 point;
    common::Vec2 normal;
    float distance = 0;
    Collider2D* collider = nullptr;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    // Nearest non-trigger collider hit within maxDistance on the mask's
    // layers; an empty hit (collider null) when nothing is hit.
    static RaycastHit2D Raycast(common::Vec2 origin, common::Vec2 direction, float maxDistance,
                                std::uint32_t layerMask = kAllLayers);
};

}  // namespace engine
