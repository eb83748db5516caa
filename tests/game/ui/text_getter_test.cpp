#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/json.hpp"
#include "ui/local_language.hpp"
#include "ui/text_getter.hpp"

using ui::TextGetter;

TEST(TextGetter, MissingKeysShowTheMarkerAndNonDecimalNamesAreSkipped) {
    // Names count as keys when they are decimal numbers, with a minus sign allowed, so "abc" is
    // dropped and "-3" is kept. A value that is a number is turned into text.
    TextGetter::LoadTable(R"({"30001":"Next ball in ","abc":"skip me","30002":5,"-3":"neg"})");
    EXPECT_EQ(TextGetter::Get(30001), "Next ball in ");
    EXPECT_EQ(TextGetter::Get(30002), "5");
    EXPECT_EQ(TextGetter::Get(-3), "neg");
    EXPECT_EQ(TextGetter::Get(99999), "[null text key:]99999");
    EXPECT_EQ(TextGetter::Get(30003), "[null text key:]30003");
    EXPECT_EQ(TextGetter::GetLang(), "en");
}

TEST(TextGetter, ShippedEnglishTableHasEveryKeyTheGameUses) {
    TextGetter::Init();
    const int keys[] = {30001, 30002, 30003, 30004, 30005, 30006, 30007, 30008, 30009, 30010,
                        30012, 30013, 30014, 30015, 30016, 32001, 32002, 32003, 32004, 32005, 32006, 33001};
    for (int key : keys) {
        EXPECT_TRUE(TextGetter::Has(key)) << key;
        EXPECT_FALSE(TextGetter::Get(key).empty()) << key;
    }
    // Texts that take a number carry its placeholder.
    for (int key : {30003, 30004, 30009, 32001, 32004, 32005})
        EXPECT_NE(TextGetter::Get(key).find("{0}"), std::string::npos) << key;
}

TEST(LocalLanguage, PrefabCopiesPerLanguage) {
    EXPECT_EQ(ui::LocalLanguage::GetLanguage(), "english");
    EXPECT_EQ(ui::LocalLanguage::GetPrefabLanguageFilePath("Prefabs/UI/HUD"), "Prefabs/UI/HUD");
    ui::LocalLanguage::SetLanguage(ui::SystemLanguage::German);
    EXPECT_EQ(ui::LocalLanguage::GetPrefabLanguageFilePath("Prefabs/UI/HUD"), "zh-German/Prefabs/UI/HUD");
    // The language outlives the test, and the first check above relies on English without setting
    // it.
    ui::LocalLanguage::SetLanguage(ui::SystemLanguage::English);
}
