/*
 * Turns large figures into display text or 64-bit numbers. Exponent notation is expanded on the
 * digit string, so figures beyond 64 bits keep their digits. The number and grouping functions
 * both start from that plain text and reject what is not whole. The abbreviated counts work
 * separately, from a 64-bit number.
 */
#include "economy/sl_long_int_helper.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace economy {
namespace {

// Expands "1.5E+20" to "150000000000000000000" by moving the decimal point in
// the digits themselves (no binary rounding); empty when the text is not a
// decimal in exponent notation.
std::string ExpandExponent(const std::string& text) {
    // The caller has already found an e or E, so the split position is valid.
    std::size_t e = text.find_first_of("eE");
    std::string mantissa = text.substr(0, e);
    const std::string exponentText = text.substr(e + 1);
    char* end = nullptr;
    const long exponent = std::strtol(exponentText.c_str(), &end, 10);
    // The exponent must be a complete number, and its limit of 4000 either way bounds how many
    // zeros can be added below.
    if (exponentText.empty() || end != exponentText.c_str() + exponentText.size() || exponent > 4000 ||
        exponent < -4000)
        return {};
    bool negative = false;
    if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
        negative = mantissa[0] == '-';
        mantissa.erase(0, 1);
    }
    std::string digits;
    long point = -1;
    for (char c : mantissa) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        else if (c == '.' && point < 0) point = static_cast<long>(digits.size());
        else return {};
    }
    if (digits.empty()) return {};
    if (point < 0) point = static_cast<long>(digits.size());
    // For "1.5E+20" the digits are "15" and the point moves from 1 to 21, so 19 zeros are appended
    // below.
    point += exponent;
    if (point <= 0) {
        // Makes room for a leading zero: "1.5E-3" has its point at -2, so three zeros give
        // "00015", which splits into "0" and "0015" and reads 0.0015.
        digits.insert(0, static_cast<std::size_t>(-point) + 1, '0');
        point = 1;
    }
    if (point >= static_cast<long>(digits.size())) digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    std::string whole = digits.substr(0, static_cast<std::size_t>(point));
    std::string fraction = digits.substr(static_cast<std::size_t>(point));
    while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = whole + (fraction.empty() ? "" : "." + fraction);
    // Zero never gets a minus sign, so "-0E5" gives "0".
    if (negative && out != "0") out.insert(0, "-");
    return out;
}

}  // namespace

std::string SLLongIntHelper::GetBigIntStr(const std::string& value) {
    if (value.find_first_of("eE") == std::string::npos) return value;
    const std::string plain = ExpandExponent(value);
    // Text that merely contains an e and cannot be expanded comes back unchanged.
    return plain.empty() ? value : plain;
}

std::string SLLongIntHelper::GetBigIntStr(const common::Json& value) {
    // Whole JSON numbers have no exponent form to expand; floats are read in
    // their shortest text, which may have one.
    return GetBigIntStr(common::TextForm(value));
}

std::optional<long long> SLLongIntHelper::GetBigIntNum(const std::string& value) {
    const std::string text = GetBigIntStr(value);
    if (text.empty()) return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // A fraction stops the parser at its point, so "1.5" gives nothing while "1.5E1" has become
    // "15" and passes.
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    return n;
}

std::optional<long long> SLLongIntHelper::GetBigIntNum(const common::Json& value) {
    return GetBigIntNum(GetBigIntStr(value));
}

std::optional<std::string> SLLongIntHelper::GetBigIntN0(const std::string& value) {
    std::string text = GetBigIntStr(value);
    // The sign is taken off first so that it neither fails the digit test nor shifts the grouping.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: "1234567" has 6 left
        // at i = 1 and 3 at i = 4, giving "1,234,567".
        if (i > 0 && (text.size() - i) % 3 == 0) out += ',';
        out += text[i];
    }
    return negative ? "-" + out : out;
}

std::optional<std::string> SLLongIntHelper::GetBigIntN0(const common::Json& value) {
    return GetBigIntN0(GetBigIntStr(value));
}

std::string SLLongIntHelper::GetItemNumShowStr(long long n) {
    static const char* const kSuffix[] = {"",   "k",  "m",  "b",  "t",  "aa", "ab", "ac", "ad",
                                          "ae", "af", "ag", "ah", "ai", "aj", "ak", "al"};
    const std::string s = std::to_string(n);
    const std::size_t L = s.size();
    if (L <= 3) return s;
    // Counts the groups of three after the leading one to three digits: 12345 has g = 1, leads
    // with "12" and has "345" next.
    const std::size_t g = (L - 1) / 3;
    std::string out = s.substr(0, L - 3 * g);
    const std::string next3 = s.substr(L - 3 * g, 3);
    // From b upward three decimals are kept, so 1050000000 gives "1.050b". Below that one digit is
    // cut off, not rounded: 12345 gives "12.3k" and 12050 gives "12k".
    if (g >= 3) {
        if (next3 != "000") out += "." + next3;
    } else if (next3[0] != '0') {
        out += "." + next3.substr(0, 1);
    }
    if (g <= 16) out += kSuffix[g];
    return out;
}

}  // namespace economy
