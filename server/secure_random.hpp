// Random bytes from the operating system (getrandom), for tokens and secrets.
#pragma once

#include <string>

namespace server {

// `byteCount` random bytes written as lower-case hex (twice as many digits).
std::string RandomHex(std::size_t byteCount);

}  // namespace server
