// HTML escaping for every value the server writes into a page.
#pragma once

#include <string>
#include <string_view>

namespace server {

std::string EscapeHtml(std::string_view text);

}  // namespace server
