/*
 * Reads package fields as text and converts text to values, with a fallback in place of an error.
 * The numeric conversions demand that the whole text be consumed, so a partly numeric field is
 * never half accepted.
 */
#include "net/packet/net_package.hpp"

#include <charconv>
#include <cstdlib>

namespace Qz {

std::string INetPackage::GetDataInfo(const std::string& key) const {
    const common::Json json = ToJson();
    if (!json.is_object() || !json.contains(key)) return "";
    return common::TextForm(json[key]);
}

bool INetPackage::SerializeFromJson(const std::string& text) {
    common::Json json;
    // Text that is not JSON stops here; the virtual overload sees parsed values only.
    if (!common::TryParseJson(text, json)) return false;
    return SerializeFromJson(json);
}

namespace {
// "12" gives 12, while "12a", " 12" and "+12" give the fallback. Out-of-range text does too: "300"
// read as unsigned char fails rather than wrapping to 44.
template <typename T>
T Whole(const std::string& text, T fallback) {
    T out{};
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return (text.empty() || ec != std::errc() || p != end) ? fallback : out;
}
}  // namespace

double StringConvertPackege::To_double(const std::string& text, double fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5x" ends early and gives the
    // fallback.
    return end == text.c_str() + text.size() ? v : fallback;
}

float StringConvertPackege::To_float(const std::string& text, float fallback) {
    return static_cast<float>(To_double(text, fallback));
}

bool StringConvertPackege::To_bool(const std::string& text, bool fallback) {
    if (text == "true" || text == "True" || text == "1") return true;
    if (text == "false" || text == "False" || text == "0") return false;
    return fallback;
}

unsigned char StringConvertPackege::To_byte(const std::string& text, unsigned char fallback) {
    return Whole<unsigned char>(text, fallback);
}
long long StringConvertPackege::To_long(const std::string& text, long long fallback) { return Whole(text, fallback); }
int StringConvertPackege::To_int(const std::string& text, int fallback) { return Whole(text, fallback); }

}  // namespace Qz
