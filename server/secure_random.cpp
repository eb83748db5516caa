/*
 * Fills a buffer from getrandom, looping until the requested count has arrived, then returns it as
 * lower-case hex; a failing system call throws, so no short result is returned.
 */
#include "server/secure_random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "common/sha1.hpp"

namespace server {

std::string RandomHex(std::size_t byteCount) {
    std::vector<std::uint8_t> bytes(byteCount);
    std::size_t filled = 0;
    while (filled < byteCount) {
        ssize_t got = getrandom(bytes.data() + filled, byteCount - filled, 0);
        if (got < 0) {
            // A signal interrupted the call before any bytes came; try again.
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes from the system");
        }
        filled += std::size_t(got);
    }
    return common::HexText(bytes.data(), bytes.size(), common::HexCase::Lower);
}

}  // namespace server
