// Fills numbered placeholders the way the game's texts use them:
//   "{0}"        the argument's text form
//   "{1:D2}"     a whole number padded with zeros to two digits
//   "{0:N0}"     a whole number with thousands separators
//   "{0:0.##}"   at most two decimals
//   "{0:F2}"     exactly two decimals
//   "{{" "}}"    literal braces
// A placeholder whose index has no argument is left as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace common {

class FormatArg {
public:
    FormatArg(int v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(float v) : m_value(static_cast<double>(v)), m_isFloat(true) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(const char* v) : m_value(std::string(v)) {}
    FormatArg(std::string v) : m_value(std::move(v)) {}
    FormatArg(std::string_view v) : m_value(std::string(v)) {}

    std::string Render(std::string_view style) const;

private:
    std::variant<std::int64_t, double, std::string> m_value;
    bool m_isFloat = false;
};

std::string FormatText(std::string_view pattern, const std::vector<FormatArg>& args);

template <typename... Args>
std::string Format(std::string_view pattern, Args&&... args) {
    return FormatText(pattern, std::vector<FormatArg>{FormatArg(std::forward<Args>(args))...});
}

}  // namespace common
