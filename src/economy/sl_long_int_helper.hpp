// Texts of large whole numbers: coin figures the backend may send in exponent
// notation ("1.5E+20"), and the abbreviated counts ("1.2k", "1.234b").
#pragma once

#include <optional>
#include <string>

#include "common/json.hpp"

namespace economy {

class SLLongIntHelper {
public:
    // Plain decimal text of a figure, expanding exponent notation.
    static std::string GetBigIntStr(const std::string& value);
    static std::string GetBigIntStr(const common::Json& value);
    // The whole number of GetBigIntStr; nullopt for a fraction or text that
    // is not a whole number (the figure is then not shown). The game's
    // figures fit 64 bits.
    static std::optional<long long> GetBigIntNum(const std::string& value);
    static std::optional<long long> GetBigIntNum(const common::Json& value);
    // The figure in the "N0" form ("150,000,000,000,000,000,000"), grouped on
    // its digits so that no whole-number type bounds it; nullopt as above.
    static std::optional<std::string> GetBigIntN0(const std::string& value);
    static std::optional<std::string> GetBigIntN0(const common::Json& value);
    // 999, 1k, 1.2k, 12.3k, 1.2m, 1.234b, 1.050b, 1b.
    static std::string GetItemNumShowStr(long long n);
};

}  // namespace economy
