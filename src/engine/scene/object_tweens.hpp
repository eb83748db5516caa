// Tween shortcuts on scene objects. Each returns the Tween handle for
// chaining (SetEase, SetDelay, OnComplete, SetLoops) or for a Sequence; the
// tween's target is the object (KillTweens finds it by that) and it dies
// with the object.
//
//   engine::TweenLocalMoveY(item, 0, 0.3f);
//   engine::TweenRotateBy(ring, -360, 1).SetEase(Ease::Linear).SetLoops(-1);
#pragma once

#include "engine/scene/game_object.hpp"
#include "engine/tween/tween_manager.hpp"

#include <functional>

namespace engine {

Tween TweenMove(GameObject* o, Vec3 end, float duration);
Tween TweenMoveX(GameObject* o, float x, float duration);
Tween TweenMoveY(GameObject* o, float y, float duration);
Tween TweenLocalMove(GameObject* o, Vec3 end, float duration);
Tween TweenLocalMoveX(GameObject* o, float x, float duration);
Tween TweenLocalMoveY(GameObject* o, float y, float duration);
Tween TweenScale(GameObject* o, Vec3 end, float duration);
Tween TweenScale(GameObject* o, float end, float duration);
// To the local Euler angles `end`, taking the short way only when asked.
Tween TweenLocalRotate(GameObject* o, Vec3 end, float duration);
// Adds `degrees` about z to the local rotation over the duration (a full
// turn and more is kept: -720 spins twice).
Tween TweenRotateBy(GameObject* o, float degrees, float duration);
// A decaying swing of the local rotation around where it starts.
Tween TweenPunchRotation(GameObject* o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween TweenPunchScale(GameObject* o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
// A plain float from..to, reported to onUpdate each step, tied to `owner`'s life.
Tween TweenValue(GameObject* owner, float from, float to, float duration, std::function<void(float)> onUpdate);

// Kills the object's tweens; with complete they jump to their ends first.
int KillTweens(GameObject* o, bool complete = false);

}  // namespace engine
