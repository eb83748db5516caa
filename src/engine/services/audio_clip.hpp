// A loaded sound: its name (the file name without folder and extension), its
// length in seconds, and the backend's decoded data. Clips are shared: audio
// sources and one-shots hold them while they play.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, float lengthSeconds, std::shared_ptr<void> native = {})
        : m_name(std::move(name)), m_length(lengthSeconds), m_native(std::move(native)) {}

    const std::string& Name() const { return m_name; }
    float Length() const { return m_length; }
    // The backend's own data (a Mix_Chunk for SDL_mixer); null for the null device.
    void* Native() const { return m_native.get(); }

private:
    std::string m_name;
    float m_length;
    std::shared_ptr<void> m_native;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Reads the length of a WAV (PCM) or Ogg Vorbis file from its headers without
// decoding it; false when the file is missing or not one of those.
bool ReadAudioFileLength(const std::string& path, float& lengthSeconds);

// "Audios/shoot.ogg" -> "shoot".
std::string AudioClipNameFromPath(const std::string& path);

}  // namespace engine
