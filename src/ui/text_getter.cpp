/*
 * Loads the numbered texts of one language into a single shared table and looks them up by key.
 * Init builds the resource path from GetLang, fetches the JSON through the current source and
 * hands it to LoadTable; Get and Has then read what that load left. Each load starts by clearing
 * the table, so a failed one leaves no texts of the previous language behind.
 */
#include "ui/text_getter.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/paths.hpp"

namespace ui {

std::string TextGetter::lang;
std::unordered_map<int, std::string> TextGetter::sTransData;

namespace {

// Held in a function so that the default reader exists at the first use, even from another
// static's initialiser.
TextGetter::TextSource& Source() {
    static TextGetter::TextSource source = [](const std::string& resourcePath) {
        const std::string file = common::Paths::FindAsset(resourcePath + ".json");
        if (file.empty()) return std::string();
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    return source;
}

}  // namespace

// Does not reload: the new source counts from the next Init.
void TextGetter::SetTextSource(TextSource source) { Source() = std::move(source); }

std::string TextGetter::GetLang() {
    if (lang.empty()) lang = "en";
    return lang;
}

void TextGetter::Init() {
    const std::string path = "TextConfig/lang_" + GetLang();
    const std::string text = Source()(path);
    // An empty file counts as missing too, since the source returns "" for both.
    if (text.empty()) {
        common::LogError("text table " + path + " is missing; every text shows its key");
        sTransData.clear();
        return;
    }
    LoadTable(text, path);
}

bool TextGetter::LoadTable(const std::string& json, const std::string& name) {
    sTransData.clear();
    common::Json doc;
    std::string why;
    if (!common::TryParseJson(json, doc, &why)) {
        common::LogError("text table " + name + " is not valid JSON (" + why + "); every text shows its key");
        return false;
    }
    if (!doc.is_object()) {
        common::LogError("text table " + name + " is not a JSON object; every text shows its key");
        return false;
    }
    for (const auto& [name, value] : doc.items()) {
        int key = 0;
        const auto res = std::from_chars(name.data(), name.data() + name.size(), key);
        // The whole name must be one int: "12" loads as 12, while "12a" stops at the letter and
        // "99999999999" is out of range, so both are skipped.
        if (name.empty() || res.ec != std::errc() || res.ptr != name.data() + name.size()) {
            // Keep start-up going: the member is skipped, the rest still loads.
            common::LogWarning("text table member \"" + name + "\" is not a decimal key; skipped");
            continue;
        }
        // "7" and "007" are the same key here; the one visited later wins.
        sTransData[key] = common::TextForm(value);
    }
    return true;
}

std::string TextGetter::Get(int key) {
    auto it = sTransData.find(key);
    if (it == sTransData.end()) return "[null text key:]" + std::to_string(key);
    return it->second;
}

bool TextGetter::Has(int key) { return sTransData.count(key) != 0; }

}  // namespace ui
