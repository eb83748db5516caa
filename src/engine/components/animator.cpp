/*
 * Plays key-framed states on an object and the objects below it. ReadFields turns scene data into
 * states made of tracks, Play selects one by name and shows its first frame, and Update then
 * advances m_time and has Apply sample the tracks and write the values to their targets. Stopping
 * or reaching the end clears m_playing and nothing else, so the last written values stay. A state
 * has to be in m_states before Play or Start asks for it.
 */
#include "engine/components/animator.hpp"

#include "common/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/fields.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

#include <cmath>

namespace engine {
namespace {

// Leaves out untouched for an unknown name, so the caller must check the result before using the
// property.
bool ParseProperty(const std::string& name, Animator::Property& out) {
    static const std::pair<const char*, Animator::Property> kNames[] = {
        {"positionX", Animator::Property::PositionX}, {"positionY", Animator::Property::PositionY},
        {"scale", Animator::Property::Scale},         {"scaleX", Animator::Property::ScaleX},
        {"scaleY", Animator::Property::ScaleY},       {"rotation", Animator::Property::Rotation},
        {"alpha", Animator::Property::Alpha},         {"active", Animator::Property::Active}};
    for (const auto& [n, p] : kNames)
        if (name == n) {
            out = p;
            return true;
        }
    return false;
}

// The order of the tests decides when an object has several of these: a sprite renderer wins over
// a graphic, and a graphic over a canvas group.
void SetAlpha(GameObject* o, float a) {
    if (auto* sr = o->GetComponent<SpriteRenderer>()) {
        auto c = sr->GetColor();
        c.a = a;
        sr->SetColor(c);
    } else if (auto* g = o->GetComponent<Graphic>()) {
        g->SetAlpha(a);
    } else if (auto* cg = o->GetComponent<CanvasGroup>()) {
        cg->SetAlpha(a);
    }
}

}  // namespace

float Animator::Sample(const std::vector<Key>& keys, float t) {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // The strict comparison turns two keys at one time into a step: with (0, 0), (0.1, 0),
        // (0.1, 1), (0.2, 1), t = 0.1 passes both middle keys and starts from the later one,
        // giving 1.
        if (t < keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.time - a.time;
            return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
        }
    }
    return keys.back().value;
}

void Animator::Play(const std::string& state) {
    if (!HasState(state)) {
        common::LogWarning("animator on " + gameObject()->PathName() + " has no state \"" + state + "\"");
        return;
    }
    m_current = state;
    m_time = 0;
    m_playing = true;
    Apply();
}

void Animator::Apply() {
    auto it = m_states.find(m_current);
    if (it == m_states.end()) return;
    for (const Track& track : it->second.tracks) {
        GameObject* o = track.path.empty() ? gameObject() : gameObject()->Find(track.path);
        if (!o) continue;
        const float v = Sample(track.keys, m_time);
        // Read afresh for each track, so positionX and positionY tracks on one object combine
        // instead of undoing each other.
        Vec3 p = o->LocalPosition();
        Vec3 s = o->LocalScale();
        switch (track.property) {
            case Property::PositionX: p.x = v; o->SetLocalPosition(p); break;
            case Property::PositionY: p.y = v; o->SetLocalPosition(p); break;
            case Property::Scale: o->SetLocalScale({v, v, s.z}); break;
            case Property::ScaleX: s.x = v; o->SetLocalScale(s); break;
            case Property::ScaleY: s.y = v; o->SetLocalScale(s); break;
            case Property::Rotation: o->SetLocalRotationZ(v); break;
            case Property::Alpha: SetAlpha(o, v); break;
            case Property::Active: o->SetActive(v > 0.5f); break;
        }
    }
}

// A state played before Start is kept; the default fills in when nothing was chosen.
void Animator::Start() {
    if (!m_default.empty() && m_current.empty()) Play(m_default);
}

void Animator::Update() {
    if (!m_playing) return;
    const State& state = m_states[m_current];
    m_time += Time::DeltaTime() * m_speed;
    bool ended = false;
    if (m_time >= state.length) {
        // Wrapping keeps the overshoot: at length 1, time 1.25 continues at 0.25. A zero length
        // cannot be wrapped, as fmod by zero gives NaN, so such a state ends even when it loops.
        if (state.loop && state.length > 0) m_time = std::fmod(m_time, state.length);
        else {
            m_time = state.length;
            ended = true;
        }
    }
    Apply();
    if (ended) {
        // Cleared before the event so that a listener calling Play leaves the animator running.
        // The name is copied because that Play overwrites m_current.
        m_playing = false;
        const std::string name = m_current;
        m_onStateEnd.Invoke(name);
    }
}

void Animator::ReadFields(const Fields& f) {
    m_speed = f.Float("speed", m_speed);
    m_default = f.String("defaultState", m_default);
    const common::Json* states = f.Get("states");
    if (!states || !states->is_object()) return;
    for (auto it = states->begin(); it != states->end(); ++it) {
        State state;
        state.loop = it->value("loop", false);
        float longest = 0;
        if (auto tracks = it->find("tracks"); tracks != it->end() && tracks->is_array()) {
            for (const auto& t : *tracks) {
                Track track;
                track.path = t.value("path", std::string());
                if (!ParseProperty(t.value("property", std::string()), track.property)) {
                    common::LogWarning("animator state \"" + it.key() + "\": unknown property " +
                                       t.value("property", std::string()));
                    continue;
                }
                if (auto keys = t.find("keys"); keys != t.end() && keys->is_array())
                    for (const auto& k : *keys)
                        if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number())
                            track.keys.push_back({k[0].get<float>(), k[1].get<float>()});
                // Takes the last key as the latest one. Tracks ending at 0.3 and 0.5 give a state
                // of 0.5 seconds unless "length" says otherwise.
                if (!track.keys.empty()) longest = std::max(longest, track.keys.back().time);
                state.tracks.push_back(std::move(track));
            }
        }
        state.length = it->value("length", longest);
        m_states[it.key()] = std::move(state);
    }
}

}  // namespace engine
