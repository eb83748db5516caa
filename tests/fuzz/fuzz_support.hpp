// Shared by the fuzz harnesses: quiet logs, and a hard stop on a broken rule.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/log.hpp"

namespace fuzz {

inline std::string_view Text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The harnesses log a lot of refusals; only crashes matter.
inline void Quiet() {
    static const bool once = [] {
        common::Log::SetStderr(false);
        common::Log::SetMinLevel(common::LogLevel::Error);
        return true;
    }();
    (void)once;
}

// A property every input must keep; a failure is a finding.
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz rule broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
