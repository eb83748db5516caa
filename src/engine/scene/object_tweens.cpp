/*
 * Builds tweens that read and write a scene object's transform through a getter and a setter
 * lambda. The object's engine supplies the TweenManager, which creates the tween, and Bind then
 * ties the transform tweens to the object. The lambdas hold the raw object pointer, so that link
 * is what keeps them from running on an object that is gone. A null object yields a default Tween
 * instead of a crash.
 */
#include "engine/scene/object_tweens.hpp"

#include "engine/engine.hpp"

#include <memory>

namespace engine {
namespace {

TweenManager& Tw(GameObject* o) { return o->GetEngine().Tweens(); }

// The target lets KillTweens find the tween, and the link to the object's token ends it with the
// object. A new transform shortcut should go through here, since its lambdas would otherwise keep
// a bare pointer with nothing guarding it.
Tween Bind(GameObject* o, Tween t) {
    t.SetTarget(o).SetLink(o->Token());
    return t;
}

}  // namespace

Tween TweenMove(GameObject* o, Vec3 end, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<Vec3>([o] { return o->Position(); }, [o](Vec3 v) { o->SetPosition(v); }, end, duration));
}

Tween TweenMoveX(GameObject* o, float x, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<float>([o] { return o->Position().x; },
                                   [o](float v) {
                                       // The position is read afresh at each step and one axis
                                       // replaced, so y and z keep whatever other code wrote
                                       // meanwhile. That lets TweenMoveX and TweenMoveY run on one
                                       // object together.
                                       Vec3 p = o->Position();
                                       p.x = v;
                                       o->SetPosition(p);
                                   },
                                   x, duration));
}

Tween TweenMoveY(GameObject* o, float y, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<float>([o] { return o->Position().y; },
                                   [o](float v) {
                                       Vec3 p = o->Position();
                                       p.y = v;
                                       o->SetPosition(p);
                                   },
                                   y, duration));
}

Tween TweenLocalMove(GameObject* o, Vec3 end, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<Vec3>([o] { return o->LocalPosition(); }, [o](Vec3 v) { o->SetLocalPosition(v); }, end,
                                  duration));
}

Tween TweenLocalMoveX(GameObject* o, float x, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<float>([o] { return o->LocalPosition().x; },
                                   [o](float v) {
                                       // Same read-change-write as in TweenMoveX, but in local
                                       // space, so the object still follows a moving parent.
                                       Vec3 p = o->LocalPosition();
                                       p.x = v;
                                       o->SetLocalPosition(p);
                                   },
                                   x, duration));
}

Tween TweenLocalMoveY(GameObject* o, float y, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<float>([o] { return o->LocalPosition().y; },
                                   [o](float v) {
                                       Vec3 p = o->LocalPosition();
                                       p.y = v;
                                       o->SetLocalPosition(p);
                                   },
                                   y, duration));
}

Tween TweenScale(GameObject* o, Vec3 end, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<Vec3>([o] { return o->LocalScale(); }, [o](Vec3 v) { o->SetLocalScale(v); }, end,
                                  duration));
}

// Uniform scale: an end of 0.5 becomes {0.5, 0.5, 0.5}, and the Vec3 overload does the null check.
Tween TweenScale(GameObject* o, float end, float duration) { return TweenScale(o, Vec3{end, end, end}, duration); }

Tween TweenLocalRotate(GameObject* o, Vec3 end, float duration) {
    if (!o) return {};
    return Bind(o, Tw(o).To<Vec3>([o] { return o->LocalEulerAngles(); }, [o](Vec3 v) { o->SetLocalEulerAngles(v); },
                                  end, duration));
}

Tween TweenRotateBy(GameObject* o, float degrees, float duration) {
    if (!o) return {};
    // Relative: the end is start + degrees, captured when the tween starts.
    Tween t = Tw(o).To<float>([o] { return o->LocalRotationZ(); }, [o](float v) { o->SetLocalRotationZ(v); },
                              degrees, duration);
    // Makes `degrees` an offset: from a rotation of 30, a value of 90 ends at 120. Without this
    // the object would turn to 90 itself.
    t.SetRelative(true);
    return Bind(o, t);
}

// Takes the strength of the swing where the other shortcuts take an end value; the manager's Punch
// works out the motion from it.
Tween TweenPunchRotation(GameObject* o, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!o) return {};
    return Bind(o, Tw(o).Punch<Vec3>([o] { return o->LocalEulerAngles(); },
                                     [o](Vec3 v) { o->SetLocalEulerAngles(v); }, punch, duration, vibrato, elasticity));
}

Tween TweenPunchScale(GameObject* o, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!o) return {};
    return Bind(o, Tw(o).Punch<Vec3>([o] { return o->LocalScale(); }, [o](Vec3 v) { o->SetLocalScale(v); }, punch,
                                     duration, vibrato, elasticity));
}

Tween TweenValue(GameObject* owner, float from, float to, float duration, std::function<void(float)> onUpdate) {
    if (!owner) return {};
    // Getter and setter are separate closures that outlive this call, so they share the current
    // number on the heap.
    auto value = std::make_shared<float>(from);
    Tween t = Tw(owner).To<float>([value] { return *value; },
                                  [value, cb = std::move(onUpdate)](float v) {
                                      *value = v;
                                      // The number is stored before the callback runs, and an
                                      // empty callback is allowed: the tween then just counts.
                                      if (cb) cb(v);
                                  },
                                  to, duration);
    // Links to the owner but sets no target, unlike Bind. KillTweens searches by target, so keep
    // the returned handle to stop this tween early.
    t.SetLink(owner->Token());
    return t;
}

int KillTweens(GameObject* o, bool complete) { return o ? Tw(o).KillTarget(o, complete) : 0; }

}  // namespace engine
