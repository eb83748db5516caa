// The headless trace: one JSON object per line, each with the frame it
// happened in. Board events are written in the bubbles-sim format (nested
// events where they happen, the model's two calls out included), plus a
// "load" line before each level chunk loads, a "shot" line when a flight
// lands and is placed, and a "uicmd" line for every UI command sent.
// Open it before the board's views subscribe, so that an event is written
// before whatever the views do in answer to it.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/event.hpp"
#include "common/json.hpp"

namespace play {

class TraceWriter {
public:
    // False (logged) when the file cannot be written.
    bool Open(const std::string& path);
    void Close();
    ~TraceWriter() { Close(); }

    // Formats of the lines (also used by tests).
    static common::Json WithFrame(long long frame, const common::Json& body);

private:
    void Write(const common::Json& body);
    void Subscribe();

    std::ofstream m_out;
    std::vector<std::pair<int, common::EventHandle>> m_handles;
    bool m_open = false;
};

// Opens the run's trace (kept to the end of the process: every line is
// flushed as it is written). False (logged) when the file cannot be written.
bool OpenRunTrace(const std::string& path);

}  // namespace play
