// LocalStorage: the game's thin, static wrapper over the stored preferences,
// adding 64-bit integers (kept as decimal text) and JSON records (kept as
// JSON text). Keys are the game's own ("Vexel..." and the few listed beside
// their owners).
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

#include "common/json.hpp"
#include "engine/preferences.hpp"

namespace support {

class LocalStorage {
public:
    static bool HasKey(const std::string& key) { return engine::Preferences::HasKey(key); }
    static void Save() { engine::Preferences::Save(); }

    static void SetInt(const std::string& key, int value) { engine::Preferences::SetInt(key, value); }
    static int GetInt(const std::string& key, int defaultValue) {
        return engine::Preferences::GetInt(key, defaultValue);
    }
    static void SetFloat(const std::string& key, float value) {
        engine::Preferences::SetFloat(key, value);
    }
    static float GetFloat(const std::string& key, float defaultValue) {
        return engine::Preferences::GetFloat(key, defaultValue);
    }
    static void SetString(const std::string& key, const std::string& value) {
        engine::Preferences::SetString(key, value);
    }
    static std::string GetString(const std::string& key, const std::string& defaultValue) {
        return engine::Preferences::GetString(key, defaultValue);
    }

    static void SetLong(const std::string& key, std::int64_t value) {
        SetString(key, std::to_string(value));
    }
    // The default when the key is missing or its text is not a 64-bit integer.
    static std::int64_t GetLong(const std::string& key, std::int64_t defaultValue);

    // Stores the record as JSON text; a record that writes as empty text stores nothing.
    template <typename T>
    static void SetJson(const std::string& key, const T& record) {
        const std::string text = common::Json(record).dump();
        if (text.empty()) return;
        SetString(key, text);
    }
    // The record read back, or T{} when the key is missing, empty or unreadable.
    template <typename T>
    static T GetJson(const std::string& key) {
        const std::string text = GetString(key, "");
        if (text.empty()) return T{};
        common::Json doc;
        if (!common::TryParseJson(text, doc)) return T{};
        try {
            return doc.get<T>();
        } catch (const common::Json::exception&) {
            return T{};
        }
    }
};

}  // namespace support
