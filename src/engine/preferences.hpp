// Stored preferences: a persistent key-value store of ints, floats and strings.
// Each key keeps the type it was last written with; reading it as another type
// gives the caller's default. The store lives in one JSON file in the data
// folder ("preferences.json") and is written only by Save(), which replaces the
// file atomically (temporary file, flush to disk, rename), so a crash or kill
// during a save leaves the old or the new content, never a broken file. A file
// that cannot be read is moved aside with a warning and the store starts empty.
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace engine {

class PreferenceStore {
public:
    explicit PreferenceStore(std::string filePath);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    // Writes pending changes; false (and a logged error) when the disk refuses.
    bool Save();
    bool Dirty() const { return m_dirty; }
    const std::string& FilePath() const { return m_path; }

private:
    using Value = std::variant<int, float, std::string>;
    void Load();

    std::string m_path;
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
};

// The game's store in the data folder, opened on first use.
class Preferences {
public:
    static PreferenceStore& Store();
    // Points the shared store at another file (tests, --data-dir changes).
    static void Reopen(const std::string& filePath);

    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
    static void SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
    static void SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
    static int GetInt(const std::string& key, int d = 0) { return Store().GetInt(key, d); }
    static float GetFloat(const std::string& key, float d = 0.0f) { return Store().GetFloat(key, d); }
    static std::string GetString(const std::string& key, const std::string& d = "") {
        return Store().GetString(key, d);
    }
    // Writes pending changes now. While a frame runs (FrameSaves), the
    // write is left to the frame's end instead (SaveIfDirty, in the same
    // frame), so what a frame stores in several places (a shot's coins, its
    // statistics, a panel's flags) reaches the disk in one write, not one
    // each; true then.
    static bool Save();
    // Saves when the store is open and has unsaved changes; true otherwise
    // too (nothing to do). Called on focus loss and at exit, and by the
    // frame's end (SaveAtFrameEnd).
    static bool SaveIfDirty();
    // The frame's end. With `deferBusy` (a paced window, whose frames must
    // each stay short), a frame whose own work already took more than
    // kBusyFrameMs of CPU leaves its changes to the next lighter frame, but
    // never more than kMostFramesDeferred frames on, so a crash loses at most
    // that fraction of a second of stores and a quit or focus loss none (they
    // save at once). The write costs about half a millisecond (the file and
    // its folder flushed to disk): on the frame a panel opens or closes it
    // was what pushed the frame past its budget. Otherwise as SaveIfDirty.
    static constexpr double kBusyFrameMs = 1.0;
    static constexpr int kMostFramesDeferred = 30;
    static bool SaveAtFrameEnd(bool deferBusy, double frameCpuMs);
    // Held by the frame loop from a frame's start to its end.
    class FrameSaves {
    public:
        FrameSaves();
        ~FrameSaves();
        FrameSaves(const FrameSaves&) = delete;
        FrameSaves& operator=(const FrameSaves&) = delete;
    };
};

// Writes `content` to `path` atomically: a temporary file in the same folder,
// flushed to disk, then renamed over the old file. False on failure (the old
// file is untouched). Shared by every writer that must not lose data.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string* error = nullptr);

}  // namespace engine
