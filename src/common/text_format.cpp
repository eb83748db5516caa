/*
 * Scans a pattern once from left to right, copying plain text and replacing numbered placeholders
 * with the argument's rendered text. FormatText splits each placeholder into an index and a style,
 * and FormatArg::Render picks the conversion from the stored type and that style. Malformed
 * placeholders are copied through, and rendered text is not scanned again, so braces inside an
 * argument stay as they are.
 */
#include "common/text_format.hpp"

#include <cmath>
#include <cstdio>

#include "common/number_format.hpp"

namespace common {

std::string FormatArg::Render(std::string_view style) const {
    // Text arguments ignore the style.
    if (const auto* s = std::get_if<std::string>(&m_value)) return *s;
    const double number = std::holds_alternative<std::int64_t>(m_value)
                              ? static_cast<double>(std::get<std::int64_t>(m_value))
                              : std::get<double>(m_value);
    if (style.empty()) {
        if (const auto* i = std::get_if<std::int64_t>(&m_value)) return std::to_string(*i);
        // A float is narrowed back to its original precision, so the digits gained by widening it
        // to double are not shown.
        return m_isFloat ? FloatText(static_cast<float>(number)) : DoubleText(number);
    }
    if (style == "N0") return FormatN0(number);
    if (style == "0.##") return FormatMoney(number);
    if ((style[0] == 'D' || style[0] == 'd') && style.size() > 1) {
        const int width = std::atoi(std::string(style.substr(1)).c_str());
        // Fractions round to the nearest whole number, halves away from zero. The sign is added
        // separately and does not count towards the width: -5 with "D2" gives "-05".
        const long long whole = static_cast<long long>(std::llround(number));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%0*lld", width, std::llabs(whole));
        std::string out = whole < 0 ? "-" : "";
        out += buf;
        return out;
    }
    if ((style[0] == 'F' || style[0] == 'f') && style.size() > 1)
        return FormatFixed(number, std::atoi(std::string(style.substr(1)).c_str()));
    // An unknown style falls back to the plain form; the empty style returns above, so this
    // recurses only once.
    return Render("");
}

std::string FormatText(std::string_view pattern, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are handled before placeholders, so "{{0}}" comes out as "{0}" and no
        // argument is looked up.
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const auto close = pattern.find('}', i);
        // With no closing brace left, the rest is copied as it stands, including any doubled
        // braces.
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        // For "{1:D2}" the body is "1:D2", the index 1 and the style "D2"; a second argument of 7
        // renders as "07".
        const auto body = pattern.substr(i + 1, close - i - 1);
        const auto colon = body.find(':');
        const auto indexText = body.substr(0, colon);
        const auto style = colon == std::string_view::npos ? std::string_view{} : body.substr(colon + 1);
        bool digits = !indexText.empty();
        for (char d : indexText) digits = digits && d >= '0' && d <= '9';
        // A missing or non-numeric index becomes args.size(), which fails the bound check below,
        // so the placeholder is copied unchanged.
        const std::size_t index = digits ? std::stoul(std::string(indexText)) : args.size();
        if (index < args.size()) out += args[index].Render(style);
        else out.append(pattern.substr(i, close - i + 1));
        i = close;
    }
    return out;
}

}  // namespace common
