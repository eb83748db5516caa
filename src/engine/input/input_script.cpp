#include "engine/input/input_script.hpp"

#include "common/json.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {
constexpr double kMaxCoordinate = 100000;
}  // namespace

bool InputScript::Parse(const std::string& text, std::string& error) {
    m_events.clear();
    m_keys.clear();
    common::Json json;
    std::string why;
    if (!common::TryParseJson(text, json, &why)) {
        error = "the input script is not valid JSON (" + why + ")";
        return false;
    }
    if (!json.is_array()) {
        error = "the input script must be a JSON array";
        return false;
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto& e = json[i];
        const std::string where = "input entry " + std::to_string(i);
        if (e.is_object() && e.contains("key")) {
            if (!ParseKey(e, where, error)) return false;
            continue;
        }
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() || !e.contains("touch") ||
            !e["touch"].is_string() || !e.contains("x") || !e["x"].is_number() || !e.contains("y") ||
            !e["y"].is_number()) {
            error = where + " needs \"frame\" (whole number), \"touch\", \"x\" and \"y\"";
            return false;
        }
        const long long frame = e["frame"].get<long long>();
        if (frame < 0) {
            error = where + " has a negative frame";
            return false;
        }
        const std::string touch = e["touch"].get<std::string>();
        PointerEventKind kind;
        if (touch == "down") kind = PointerEventKind::Down;
        else if (touch == "move") kind = PointerEventKind::Move;
        else if (touch == "up") kind = PointerEventKind::Up;
        else {
            error = where + ": \"touch\" must be \"down\", \"move\" or \"up\", not \"" + touch + "\"";
            return false;
        }
        // Positions are on the 1080 × 1920 reference screen; anything far
        // outside it is a broken script, not a touch.
        const double x = e["x"].get<double>(), y = e["y"].get<double>();
        if (!(std::fabs(x) <= kMaxCoordinate && std::fabs(y) <= kMaxCoordinate)) {
            error = where + ": \"x\" and \"y\" must lie within ±" + std::to_string(static_cast<int>(kMaxCoordinate));
            return false;
        }
        m_events.emplace(frame, PointerEvent{kind, {static_cast<float>(x), static_cast<float>(y)}});
    }
    return true;
}

bool InputScript::ParseKey(const common::Json& e, const std::string& where, std::string& error) {
    if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<long long>() < 0) {
        error = where + " needs \"frame\" (a whole number, not negative)";
        return false;
    }
    if (!e["key"].is_string() || e["key"].get<std::string>() != "back") {
        error = where + ": \"key\" must be \"back\"";
        return false;
    }
    m_keys.emplace(e["frame"].get<long long>(), Key::Back);
    return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input script " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!Parse(ss.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void InputScript::Feed(long long frame, Input& input, int screenWidth, int screenHeight) const {
    const float sx = screenWidth / 1080.0f, sy = screenHeight / 1920.0f;
    auto [from, to] = m_events.equal_range(frame);
    for (auto it = from; it != to; ++it) {
        PointerEvent e = it->second;
        e.position = {e.position.x * sx, e.position.y * sy};
        input.Queue(e);
    }
    auto [keysFrom, keysTo] = m_keys.equal_range(frame);
    for (auto it = keysFrom; it != keysTo; ++it) input.QueueKey(it->second);
}

std::size_t InputScript::EventCount() const { return m_events.size() + m_keys.size(); }

}  // namespace engine
