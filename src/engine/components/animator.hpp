// A small animator: named states, each a set of key-framed tracks on the
// animator's object or on objects below it (by path), played one at a time.
// Keys are [time, value] pairs in seconds, interpolated linearly and held
// after the last key. Properties: "positionX", "positionY" (local),
// "scale", "scaleX", "scaleY", "rotation" (local z), "alpha" (the first
// sprite renderer, graphic or transparency group on the object) and
// "active" (above 0.5 is active). A looping state wraps; a state that
// ends stays on its last values and raises OnStateEnd.
//
//   {"type": "Animator", "speed": 1, "defaultState": "idl", "states": {
//      "create": {"length": 0.3, "tracks": [
//          {"path": "", "property": "scale", "keys": [[0, 0], [0.3, 1]]}]}}}
#pragma once

#include "common/event.hpp"
#include "engine/scene/component.hpp"

#include <map>
#include <string>
#include <vector>

namespace engine {

class Animator : public Component {
public:
    enum class Property { PositionX, PositionY, Scale, ScaleX, ScaleY, Rotation, Alpha, Active };
    struct Key {
        float time;
        float value;
    };
    struct Track {
        std::string path;
        Property property;
        std::vector<Key> keys;
    };
    struct State {
        float length = 0;
        bool loop = false;
        std::vector<Track> tracks;
    };

    // Starts the state from its beginning; an unknown name is logged and ignored.
    void Play(const std::string& state);
    void Stop() { m_playing = false; }
    bool HasState(const std::string& state) const { return m_states.count(state) > 0; }
    const std::string& CurrentState() const { return m_current; }
    bool IsPlaying() const { return m_playing; }
    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    // Seconds into the current state.
    float StateTime() const { return m_time; }
    common::Event<const std::string&>& OnStateEnd() { return m_onStateEnd; }
    void AddState(const std::string& name, State state) { m_states[name] = std::move(state); }

    void ReadFields(const Fields& fields) override;
    void Start() override;
    void Update() override;

private:
    void Apply();
    static float Sample(const std::vector<Key>& keys, float t);

    std::map<std::string, State> m_states;
    std::string m_default;
    std::string m_current;
    float m_time = 0;
    float m_speed = 1;
    bool m_playing = false;
    common::Event<const std::string&> m_onStateEnd;
};

}  // namespace engine
