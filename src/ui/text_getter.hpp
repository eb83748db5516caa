// TextGetter: every text the player sees comes from the numbered text table
// of the current language, the resource "TextConfig/lang_" + language code
// (JSON: member name = decimal key, value = text). A missing key shows
// "[null text key:]" and the key, so a gap is visible on screen.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "ui/text_ids.hpp"

namespace ui {

class TextGetter {
public:
    // Where the table's text comes from: a resource path -> its text, or ""
    // when missing. By default the packaged asset folders are read.
    using TextSource = std::function<std::string(const std::string& resourcePath)>;
    static void SetTextSource(TextSource source);

    static void Init();
    // Replaces the table with the members of `json` (used by Init and tests);
    // false, logged with `name`, when the text is unreadable.
    static bool LoadTable(const std::string& json, const std::string& name = "(given text)");

    static std::string GetLang();
    // `key` is a TextId, or any other key of the table.
    static std::string Get(int key);
    static bool Has(int key);

private:
    static std::string lang;
    static std::unordered_map<int, std::string> sTransData;
};

}  // namespace ui
