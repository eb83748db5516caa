#include "common/reply_number.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace common {
namespace {

// Plain decimal or exponent texts only: strtod would also take "inf", "nan",
// hexadecimal and leading blanks, none of which a backend means as a figure.
bool DecimalText(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    return true;
}

}  // namespace

std::optional<double> ReadFinite(const Json& value) {
    double v = 0;
    if (value.is_number()) {
        v = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (!DecimalText(text)) return std::nullopt;
        errno = 0;
        char* end = nullptr;
        v = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> ReadInRange(const Json& value, double lo, double hi) {
    const auto v = ReadFinite(value);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

}  // namespace common
