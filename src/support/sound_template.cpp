/*
 * Holds the fixed table that maps a sound key to its clip names and play settings. Dic builds the
 * table on the first call and Tem looks up one row in it.
 */
#include "support/sound_template.hpp"

namespace support {

const std::map<std::string, SoundTemplate>& SoundTemplate::Dic() {
    // Initialised once, even if several threads make the first call together. The map is const and
    // lives until exit, so row pointers from Tem stay valid.
    static const std::map<std::string, SoundTemplate> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"Game:ui_page_turn", "ui_page_turn"},
            {"Game:ui_button1", "ui_button1"},
            {"Game:ui_popup", "ui_popup"},
            {"Game:ui_close", "ui_close"},
            {"Game:coin", "coin_1:coin_2:coin_3"},
            {"Game:coin_big", "coin_big"},
            {"Game:item_get", "item_get"},
            {"Game:item_use", "item_use"},
            {"Game:explode", "explode_1:explode_2"},
            {"Game:explode_big", "explode_big"},
            {"Game:footstep", "footstep_1:footstep_2:footstep_3:footstep_4:footstep_5"},
            {"Game:footstep_run", "footstep_run_1:footstep_run_2"},
            {"Game:hero_jump", "hero_jump"},
            {"Game:hero_hurt", "hero_hurt_1:hero_hurt_2"},
            {"Game:hero_cheer", "hero_cheer"},
            {"Game:hero_sigh", "hero_sigh"},
            {"Game:win", "win"},
            {"Game:win_big", "win_big"},
            {"Game:lose", "lose"},
            {"Game:bgm_main", "bgm_main"},
            {"Game:bgm_fever", "bgm_fever"},
        };
        std::map<std::string, SoundTemplate> out;
        for (const auto& [key, names] : rows) {
            // Only the key and names are filled in; the rest keeps the struct's defaults, such as
            // volume 1, no delay and no loop. Names stay one unsplit text, for example
            // "coin_1:coin_2:coin_3".
            SoundTemplate row;
            row.key = key;
            row.Name = names;
            // emplace keeps the first row if a key is listed twice.
            out.emplace(key, row);
        }
        return out;
    }();
    return table;
}

const SoundTemplate* SoundTemplate::Tem(const std::string& keys) {
    const auto& table = Dic();
    // The match is exact, prefix included: "Game:coin" is found, "coin" gives null.
    auto it = table.find(keys);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace support
