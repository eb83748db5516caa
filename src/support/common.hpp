// Common: static date, time and folder routines shared by the game. Dates are
// system-clock time points (UTC underneath); "local" only matters for
// CheckDateChange, which compares calendar days in the player's time zone.
// The scene-tree routines of Common live in support/common_scene.hpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/services/audio_clip.hpp"

namespace support {

struct SoundTemplate;

using DateTime = std::chrono::system_clock::time_point;

class Common {
public:
    // Whole seconds since 1970-01-01 00:00:00 UTC, rounded down.
    static std::int64_t ConvertToUnixTimestamp(DateTime date);
    static DateTime ConvertFromUnixTimestamp(double seconds);
    static std::int64_t GetCurrentTimestamp();
    // True when the two moments fall on different local calendar days.
    static bool CheckDateChange(DateTime t1, DateTime t2);
    // The data folder, "/", the folder name; created when missing.
    static std::string GetWritableFolderPath(const std::string& folder);

    // Keyed sound effects over the sound table and QzSound2D (see
    // common_sound.cpp): an id, or -1 on failure or for a one-shot.
    static int PlaySoundEffect(const std::string& soundKey);
    static int PlaySoundEffect(const std::string& soundKey, float delay, bool isLoop, float volume,
                               bool bOneShot, const SoundTemplate* st);
    static void PlaySoundEffectOneShot(const std::string& soundKey);
    static void StopSoundEffect(const std::string& soundKey);
    static void StopSoundEffect(int id);
    static bool IsPlaySoundEffect(const std::string& soundKey);
    static bool IsPlaySoundEffect(int id);
    static void PauseEffect(const std::string& soundKey);
    static void PauseEffect(int id);
    static void ResumeEffect(const std::string& soundKey);
    static void ResumeEffect(int id);
    static void PlayBackground(const std::string& key);
    static void MuteAudio(bool mute);

    // Where clips come from: a resource path ("Audio/ui_button1") -> clip or
    // null. By default (and after SetClipLoader({})) the packaged asset
    // folders are searched for .wav/.ogg.
    using ClipLoader = std::function<engine::AudioClipPtr(const std::string& resourcePath)>;
    static void SetClipLoader(ClipLoader loader);
    static void ResetSoundState();

private:
    static std::map<std::string, int> s_soundIds;
    static const std::string s_default_audio_path;
    static std::string s_localization_audio_path;
};

}  // namespace support
