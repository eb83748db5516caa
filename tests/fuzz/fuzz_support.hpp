// Shared by the fuzz harnesses: quiet logs, and a hard stop on a broken rule.
#pragma once

#include <stdlib.h>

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

// A fresh folder for a harness's files, memory-backed where there is one
// (a run writes its file every time).
inline std::string ScratchFolder(const char* name) {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/vexel-fuzz-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data())) return pattern;
    }
    std::fprintf(stderr, "cannot make a scratch folder\n");
    std::abort();
}

// A property every input must keep; a failure is a finding.
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz rule broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
