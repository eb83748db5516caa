// StringsTemplate: the built-in string table for templates that have no
// copy in the player's language. A text element whose object is named with
// a leading "@" takes its text (and its font size, when above 0) from the
// row of that name. Fixed rows, built on first use.
#pragma once

#include <map>
#include <string>

namespace ui {

struct StringsTemplate {
    std::string key;
    std::string text;
    int fontSize = 0;

    static const std::map<std::string, StringsTemplate>& Dic();
    // The row for the key, or null.
    static const StringsTemplate* Tem(const std::string& keys);
};

}  // namespace ui
