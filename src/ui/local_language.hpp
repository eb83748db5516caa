// LocalLanguage: the system language as the game sees it (English unless set)
// and the folder of language-specific template copies.
#pragma once

#include <string>

namespace ui {

enum class SystemLanguage { English, German, Portuguese, Other };

class LocalLanguage {
public:
    static SystemLanguage Language;

    static std::string GetLanguage();  // "german", "portuguese" or "english"
    static void SetLanguage(SystemLanguage language) { Language = language; }
    static std::string GetPrefabLanguageFilePath(const std::string& path);
};

}  // namespace ui
