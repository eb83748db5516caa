/*
 * Turns one JSON entry into typed values for a component. The typed getters go through Get, which
 * yields a pointer into the entry or null, then check the JSON type and either convert the value
 * or log through WrongType and give back the default. Vectors and colours share static parsers
 * that report failure without logging, so the getter decides what to say. Object paths are
 * resolved against the given root or the current engine, and resource getters pass their path text
 * on to Resources.
 */
#include "engine/scene/fields.hpp"

#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"

namespace engine {

using common::Json;

// Only a reference to entry is kept, so the JSON must outlive this object; owner is copied and
// serves as the prefix of log lines.
Fields::Fields(const Json& entry, GameObject* root, std::string owner)
    : m_entry(entry), m_root(root), m_owner(std::move(owner)) {}

// An entry that is not a JSON object acts as an empty one. A key whose value is JSON null still
// counts as present, so Has is true for it and Float, say, logs a wrong type.
const Json* Fields::Get(std::string_view key) const {
    if (!m_entry.is_object()) return nullptr;
    auto it = m_entry.find(std::string(key));
    return it == m_entry.end() ? nullptr : &*it;
}

bool Fields::Has(std::string_view key) const { return Get(key) != nullptr; }

void Fields::WrongType(std::string_view key, const char* expected) const {
    common::LogWarning(m_owner + ": field " + std::string(key) + " should be " + expected + "; default kept");
}

float Fields::Float(std::string_view key, float fallback) const {
    const Json* v = Get(key);
    if (!v) return fallback;
    if (v->is_number()) return v->get<float>();
    WrongType(key, "a number");
    return fallback;
}

int Fields::Int(std::string_view key, int fallback) const {
    const Json* v = Get(key);
    if (!v) return fallback;
    if (v->is_number_integer()) return v->get<int>();
    // A fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (v->is_number()) return static_cast<int>(v->get<double>());
    WrongType(key, "a whole number");
    return fallback;
}

bool Fields::Bool(std::string_view key, bool fallback) const {
    const Json* v = Get(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    WrongType(key, "true or false");
    return fallback;
}

std::string Fields::String(std::string_view key, std::string fallback) const {
    const Json* v = Get(key);
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    WrongType(key, "a text");
    return fallback;
}

// A single number fills all three axes, so 2 becomes (2, 2, 2). With [x, y] out.z is left as the
// caller set it, so callers preload out with their default.
bool Fields::ParseVec3(const Json& v, common::Vec3& out) {
    if (v.is_number()) {
        const float f = v.get<float>();
        out = {f, f, f};
        return true;
    }
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
    // All elements are checked before the first write, so a failed parse leaves out unchanged.
    for (const auto& e : v)
        if (!e.is_number()) return false;
    out.x = v[0].get<float>();
    out.y = v[1].get<float>();
    if (v.size() == 3) out.z = v[2].get<float>();
    return true;
}

common::Vec2 Fields::Vec2(std::string_view key, common::Vec2 fallback) const {
    const Json* v = Get(key);
    if (!v) return fallback;
    // The z here is scratch: a three-number array is accepted too and its z dropped.
    common::Vec3 out{fallback.x, fallback.y, 0};
    if (ParseVec3(*v, out)) return out.XY();
    WrongType(key, "[x, y]");
    return fallback;
}

common::Vec3 Fields::Vec3(std::string_view key, common::Vec3 fallback) const {
    const Json* v = Get(key);
    if (!v) return fallback;
    common::Vec3 out = fallback;
    if (ParseVec3(*v, out)) return out;
    WrongType(key, "[x, y, z]");
    return fallback;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Takes "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers. Alpha is 1 when left out, and
// out is written only on success.
bool Fields::ParseColor(const Json& v, common::Color& out) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float ch[4] = {1, 1, 1, 1};
        // i steps over digit pairs and i / 2 is the channel. "#FF8000" runs for i = 0, 2, 4 and
        // gives 1, 128 / 255 (about 0.5) and 0, with alpha still 1; nine characters add i = 6 for
        // alpha.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            ch[i / 2] = (hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    for (const auto& e : v)
        if (!e.is_number()) return false;
    // Array values are taken as they are, with no scaling or clamping.
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
    return true;
}

common::Color Fields::Color(std::string_view key, common::Color fallback) const {
    const Json* v = Get(key);
    if (!v) return fallback;
    common::Color out = fallback;
    if (ParseColor(*v, out)) return out;
    WrongType(key, "a colour [r, g, b, a] or \"#RRGGBBAA\"");
    return fallback;
}

std::vector<std::string> Fields::Strings(std::string_view key) const {
    std::vector<std::string> out;
    const Json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        WrongType(key, "a list of texts");
        return out;
    }
    // Elements that are not texts are skipped without a log line, so the result can be shorter
    // than the list and later items move down an index.
    for (const auto& e : *v)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

std::vector<float> Fields::Floats(std::string_view key) const {
    std::vector<float> out;
    const Json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        WrongType(key, "a list of numbers");
        return out;
    }
    // Skips other elements quietly, as Strings does.
    for (const auto& e : *v)
        if (e.is_number()) out.push_back(e.get<float>());
    return out;
}

GameObject* Fields::Object(std::string_view key) const {
    const Json* v = Get(key);
    // JSON null is a quiet way to say "no object"; a path that finds nothing is logged below.
    if (!v || v->is_null()) return nullptr;
    if (!v->is_string()) {
        WrongType(key, "an object path");
        return nullptr;
    }
    const std::string path = v->get<std::string>();
    GameObject* found = m_root ? m_root->Find(path) : Engine::Current().Find(path);
    if (!found) common::LogWarning(m_owner + ": field " + std::string(key) + " names no object \"" + path + "\"");
    return found;
}

std::shared_ptr<const Template> Fields::GetTemplate(std::string_view key) const {
    // A missing or wrongly typed key comes back as an empty text, which gives null without asking
    // Resources to load.
    const std::string path = String(key);
    return path.empty() ? nullptr : Resources::LoadTemplate(path);
}

std::shared_ptr<const Sprite> Fields::GetSprite(std::string_view key) const {
    const std::string path = String(key);
    return path.empty() ? nullptr : Resources::LoadSprite(path);
}

std::shared_ptr<const AudioClip> Fields::GetClip(std::string_view key) const {
    const std::string path = String(key);
    return path.empty() ? nullptr : Resources::LoadClip(path);
}

}  // namespace engine
