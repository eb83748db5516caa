/*
 * Maps the one shared language setting to a language name and to a folder prefix for template
 * paths. Values other than German and Portuguese fall back to "english" and the unprefixed path.
 */
#include "ui/local_language.hpp"

namespace ui {

SystemLanguage LocalLanguage::Language = SystemLanguage::English;

std::string LocalLanguage::GetLanguage() {
    switch (Language) {
        case SystemLanguage::German: return "german";
        case SystemLanguage::Portuguese: return "portuguese";
        default: return "english";
    }
}

std::string LocalLanguage::GetPrefabLanguageFilePath(const std::string& path) {
    switch (Language) {
        case SystemLanguage::German: return "zh-German/" + path;
        case SystemLanguage::Portuguese: return "zh-Portuguese/" + path;
        default: return path;
    }
}

}  // namespace ui
