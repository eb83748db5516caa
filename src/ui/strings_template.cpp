/*
 * Builds the fixed text rows once, on the first call to Dic, and hands out pointers into that
 * table through Tem. The table is const afterwards, so a returned row stays valid for the rest of
 * the run.
 */
#include "ui/strings_template.hpp"

namespace ui {

const std::map<std::string, StringsTemplate>& StringsTemplate::Dic() {
    static const std::map<std::string, StringsTemplate> table = [] {
        std::map<std::string, StringsTemplate> t;
        // A repeated key would keep its first row, since emplace does not overwrite.
        auto row = [&t](std::string key, std::string text, int fontSize) {
            t.emplace(key, StringsTemplate{key, std::move(text), fontSize});
        };
        row("@loading", "Loading", 0);
        row("@ok", "OK", 0);
        row("@cancel", "Cancel", 0);
        row("@close", "Close", 0);
        row("@later", "Later", 0);
        row("@update", "Update", 48);
        row("@claim", "Claim", 52);
        row("@redeem", "Redeem", 52);
        row("@settings", "Settings", 60);
        row("@menu", "Menu", 60);
        return t;
    }();
    return table;
}

const StringsTemplate* StringsTemplate::Tem(const std::string& keys) {
    const auto& table = Dic();
    auto it = table.find(keys);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace ui
