// The headless touch script: a JSON array of
//   {"frame": N, "touch": "down" | "move" | "up", "x": X, "y": Y}
// in 1080 x 1920 reference pixels, top-left origin, or key presses
//   {"frame": N, "key": "back"}
// (Escape, a phone's back button). Events of frame N reach the input at the
// start of frame N (frames count from 0).
#pragma once

#include "common/json.hpp"
#include "engine/input/input.hpp"

#include <map>
#include <string>
#include <vector>

namespace engine {

class InputScript {
public:
    // False (with `error` naming the entry) on a malformed script.
    bool Parse(const std::string& text, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);
    // Queues the events of `frame` on the input, scaled from the reference
    // screen to a screen of the given size.
    void Feed(long long frame, Input& input, int screenWidth, int screenHeight) const;
    std::size_t EventCount() const;

private:
    bool ParseKey(const common::Json& entry, const std::string& where, std::string& error);

    std::multimap<long long, PointerEvent> m_events;
    std::multimap<long long, Key> m_keys;
};

}  // namespace engine
