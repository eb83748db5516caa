// A sequence: a timeline of tweens, intervals and callbacks that plays as one
// tween (it can loop, be killed, be completed). Items added to a sequence are
// taken over by it: the manager no longer steps them on their own, and their
// delays become part of their place on the timeline.
//
//   Append(t)          t starts when everything appended so far has ended
//   Join(t)            t starts together with the previously appended item
//   Insert(at, t)      t starts at `at` seconds
//   AppendInterval(s)  the timeline grows by s seconds of waiting
//   AppendCallback(f)  f runs when playback reaches the current end
//
// Items are applied in the order they were added, so when several tweens of
// one value are passed in a single large step the last one wins.
#pragma once

#include "engine/tween/tween.hpp"

#include <functional>

namespace engine {

class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(Tween tween);
    Sequence& Join(Tween tween);
    Sequence& Insert(float atPosition, Tween tween);
    Sequence& Prepend(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atPosition, std::function<void()> callback);

private:
    friend class TweenManager;
    Sequence(TweenManager* manager, std::uint32_t slot, std::uint32_t generation)
        : Tween(manager, slot, generation) {}
};

}  // namespace engine
