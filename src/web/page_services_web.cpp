// What the desktop hands to its own programs goes through the browser in the
// page: addresses (the cash-out page, the store, terms, mail) open in a new
// tab. The page calls vexel_page_install once the runtime is up and before
// main runs.
#include <emscripten.h>

#include <string>
#include <vector>

#include "engine/services/url_opener.hpp"

namespace {

// "noopener": the opened page gets no handle back on the game's tab. (The
// browser then answers null whether or not it opened one, so a blocked
// pop-up cannot be told apart here.)
EM_JS(void, vexel_page_open, (const char* url), {
    if (typeof window === "object") window.open(UTF8ToString(url), "_blank", "noopener");
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vexel_page_install() {
    // OpenUrl has already refused anything but http, https and mailto.
    engine::SetUrlLauncher([](const std::vector<std::string>& argv) {
        if (argv.size() < 2) return false;
        vexel_page_open(argv[1].c_str());
        return true;
    });
}
