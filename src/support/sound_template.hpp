// SoundTemplate: one row of the keyed sound table. `Name` lists one or more
// clip names separated by ":" (variants picked at random); the two mutex
// lists name other keys separated by ",". The table is fixed and built on
// first use.
#pragma once

#include <map>
#include <string>

namespace support {

struct SoundTemplate {
    std::string key;
    std::string Name;
    std::string PlayMode = "NoRepetitionRandom";
    float Duration = 0;
    float Delay = 0;
    bool IsLoop = false;
    std::string MutexSoundID;
    std::string MutexAndStopSoundID;
    float Volume = 1;

    static const std::map<std::string, SoundTemplate>& Dic();
    // The row for the key, or null.
    static const SoundTemplate* Tem(const std::string& keys);
};

}  // namespace support
