// UICommandTrace: writes one line per UI command sent to the headless trace,
// {"frame":F,"uicmd":ID,"name":"Name"}, whether or not anyone handles it.
// The game start opens it when --trace is given; lines are flushed as they
// are written so a run that stops early still leaves whole lines.
#pragma once

#include <fstream>
#include <memory>
#include <string>

namespace ui {

class UICommandTrace {
public:
    // Starts tracing into the file, emptied first (the game start opens it
    // before anything else can write); false when it cannot be opened.
    static bool Open(const std::string& path);
    static void Close();
};

}  // namespace ui
