// Menu, settings, the rating dialog, the update dialog and the fever summary.
#include "engine/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels/evaluate_panel.hpp"
#include "panels/fever_panel.hpp"
#include "panels/panel_kit.hpp"
#include "panels/menu_panel.hpp"
#include "panels/panel_addresses.hpp"
#include "panels/setting_panel.hpp"
#include "panels/update_panel.hpp"
#include "panels_fixture.hpp"
#include "support/audio_manager.hpp"

namespace paneltest {
namespace {

using ui::UICommands;
using ui::UIManager;

// Works the dialogs as a player would, with UI commands to open them and button clicks to answer
// them, and checks what they leave behind: visibility, mask control, stored preferences, counted
// events and opened links. Boot supplies the UIManager whose members lead to the panels, and
// StepSeconds moves time on for closings and slides. ButtonAt gives null both for a missing path
// and for an object without a Button; most tests click its result directly, so the paths must
// match the templates.
engine::Button* ButtonAt(engine::GameObject* root, const std::string& path) {
    engine::GameObject* o = root->Find(path);
    return o ? o->GetComponent<engine::Button>() : nullptr;
}

TEST_F(PanelsTest, TheFeverSummaryShowsItsFiguresAndClosesByItself) {
    UIManager& mgr = Boot();
    engine::GameObject* fever = mgr.secondUI->feverPanel;
    ASSERT_NE(fever, nullptr);
    UIManager::CallUICmd(UICommands::ShowFeverPanel, {std::string("1180"), std::string("12300"), std::string("0.35")});
    EXPECT_TRUE(Shown(fever));
    EXPECT_TRUE(MaskControl());
    // Counts grouped as the top bar shows them, dollars with their sign.
    EXPECT_EQ(TextOf(fever, "root/panel/Score"), panels::GameText(33003, std::string("1,180")));
    EXPECT_EQ(TextOf(fever, "root/panel/Coin/Text"), "12,300");
    EXPECT_EQ(TextOf(fever, "root/panel/Money/Text"), "$0.35");
    StepSeconds(2.4f);
    EXPECT_TRUE(Shown(fever));
    StepSeconds(0.35f);
    EXPECT_FALSE(Shown(fever));
    EXPECT_FALSE(MaskControl());
}

TEST_F(PanelsTest, MenuButtonsOpenTheirPanelsJustAboveTheMenu) {
    UIManager& mgr = Boot();
    engine::GameObject* menu = mgr.secondUI->menuPanel;
    engine::GameObject* settings = mgr.secondUI->settingPanel;
    ASSERT_TRUE(menu && settings);
    UIManager::CallUICmd(UICommands::OpenMenu);
    EXPECT_TRUE(Shown(menu));
    EXPECT_TRUE(MaskControl());
    ButtonAt(menu, "root/settingBtn")->Click();
    EXPECT_TRUE(Shown(settings));
    // The menu's sibling index plus one places the settings directly over the menu, wherever the
    // menu itself sits.
    EXPECT_EQ(settings->SiblingIndex(), menu->SiblingIndex() + 1);
    ButtonAt(settings, "topRoot/backBtn")->Click();
    ButtonAt(menu, "topRoot/backBtn")->Click();
    EXPECT_FALSE(Shown(menu));
    EXPECT_FALSE(MaskControl());

    // The handlers below hold a reference to this local vector, so their commands may be sent only
    // while the test runs. A missing argument is recorded as -1, which no sibling index can equal.
    std::vector<int> openers;
    for (auto cmd : {UICommands::OpenCashOut_Coin, UICommands::OpenFruitPanel})
        UIManager::RegisterCMD(cmd, [&openers](const ui::UIArgs& args) { openers.push_back(args.Get<int>(0).value_or(-1)); });
    UIManager::CallUICmd(UICommands::OpenMenu);
    std::vector<int> expected;
    for (const char* entry : {"root/redeemBtn", "root/fruitBtn"}) {
        // Read before the click because this index is what the menu should pass as the first
        // argument, letting the opened panel place itself above the menu.
        expected.push_back(menu->SiblingIndex());
        ButtonAt(menu, entry)->Click();
    }
    EXPECT_EQ(openers, expected);
}

TEST(ContactMail, CarriesTheIdBareForOrganicAndInParenthesesOtherwise) {
    panels::PanelAddresses::supportMail = "help@example.org";
    // The arguments are the id, the organic flag, the version, the model and the system version;
    // the last two end up together as "Pixel(14)".
    const std::string organic = panels::MenuPanel::ContactMailAddress("42", true, "17", "Pixel", "14");
    const std::string paid = panels::MenuPanel::ContactMailAddress("42", false, "17", "Pixel", "14");
    EXPECT_EQ(organic,
              "mailto:help@example.org?subject=Contact%20us[Android]&body=%0A%0A----------------------------------%0A"
              "ID:42%0AVersion:17%0AModel:Pixel(14)%0A----------------------------------%0A"
              "Please%20tell%20us%20how%20can%20we%20help%20you.");
    EXPECT_NE(paid.find("ID:(42)%0AVersion:17"), std::string::npos);
    // The parentheses around the id must not make the address one that the engine refuses to open.
    EXPECT_TRUE(engine::IsOpenableUrl(paid));
}

TEST_F(PanelsTest, TheSoundSwitchFlipsTheSoundAndSlidesItsHandle) {
    UIManager& mgr = Boot();
    auto* settings = On<panels::SettingPanel>(mgr.secondUI->settingPanel);
    ASSERT_NE(settings, nullptr);
    support::AudioManager* audio = support::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    UIManager::CallUICmd(UICommands::OpenSettingPanel);
    const bool before = audio->EffectSwitch();
    settings->audioBtn->Click();
    EXPECT_NE(audio->EffectSwitch(), before);
    StepSeconds(0.3f);
    engine::GameObject* rest = audio->EffectSwitch() ? settings->onpos : settings->offpos;
    EXPECT_FLOAT_EQ(settings->handle->LocalPosition().x, rest->LocalPosition().x);
    // The loudspeaker says which way the switch stands, both ways round.
    for (int flip = 0; flip < 2; ++flip) {
        const std::string want = audio->EffectSwitch() ? "icon_sound" : "icon_sound_off";
        ASSERT_NE(settings->soundIcon->GetSprite(), nullptr);
        EXPECT_EQ(settings->soundIcon->GetSprite()->Name(), want);
        settings->audioBtn->Click();
    }

    panels::PanelAddresses::termsUrl = "https://example.org/terms";
    panels::PanelAddresses::privacyUrl = "https://example.org/privacy";
    settings->termsBtn->Click();
    settings->privacyBtn->Click();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/terms", "https://example.org/privacy"}));
}

class RatingTest : public PanelsTest {
protected:
    // Boots the UI and caches the panel. It has to be called before Open, which dereferences
    // rating.
    panels::EvaluatePanel& Rating() {
        UIManager& mgr = Boot();
        rating = On<panels::EvaluatePanel>(mgr.mainUI->evaluatePanel);
        EXPECT_NE(rating, nullptr);
        return *rating;
    }
    bool Open() const { return rating->gameObject()->ActiveSelf() && rating->OpenCount() > 0; }
    panels::EvaluatePanel* rating = nullptr;
};

TEST_F(RatingTest, FewerThanFourStarsCountAsLaterAndStopFurtherPrompts) {
    panels::EvaluatePanel& r = Rating();
    UIManager::CallUICmd(UICommands::ShowEvaluate);
    EXPECT_TRUE(Open());
    EXPECT_EQ(library->Count("evaluation"), 1);
    EXPECT_FALSE(r.rateBtn->Interactable()) << "no stars yet";
    r._starButtons[2]->Click();
    EXPECT_TRUE(r.rateBtn->Interactable());
    // The star buttons count from zero, so index 2 is the third star and gives a gold count of 3.
    // The same number appears in the "evaluation_3rate" event below.
    EXPECT_EQ(r._goldCount, 3);
    r.rateBtn->Click();
    EXPECT_EQ(library->Count("evaluation_3rate"), 1);
    // A low rating leaves state 1, while five stars or a second "later" leave 2. The store is not
    // opened on this path, hence the empty list of links.
    EXPECT_EQ(engine::Preferences::GetInt("Vexel_RateState", 0), 1);
    EXPECT_EQ(engine::Preferences::GetInt("VexelEvaluate", 0), 1);
    EXPECT_TRUE(opened.empty());
    StepSeconds(0.3f);
    EXPECT_FALSE(r.gameObject()->ActiveSelf());
}

TEST_F(RatingTest, ASecondLaterEndsThePromptsForGood) {
    panels::EvaluatePanel& r = Rating();
    UIManager::CallUICmd(UICommands::ShowEvaluate);
    r.laterBtn->Click();
    EXPECT_EQ(r._laterCount, 1);
    // Lets the closing finish before the command is sent again, so that Open below reports a fresh
    // opening and not the old one still fading.
    StepSeconds(0.3f);
    UIManager::CallUICmd(UICommands::ShowEvaluate);
    EXPECT_TRUE(Open()) << "one later still lets the dialog come back";
    r.laterBtn->Click();
    EXPECT_EQ(engine::Preferences::GetInt("Vexel_RateState", 0), 2);
    StepSeconds(0.3f);
    UIManager::CallUICmd(UICommands::ShowEvaluate);
    EXPECT_FALSE(Open());
    // A refused prompt must not take the mask either, or aiming would stay blocked with no dialog
    // to close.
    EXPECT_FALSE(MaskControl());
}

TEST_F(RatingTest, FiveStarsOpenTheStorePageForThisPackage) {
    panels::EvaluatePanel& r = Rating();
    panels::PanelAddresses::storeUrl = "https://store.example.org/details";
    UIManager::CallUICmd(UICommands::ShowEvaluate);
    r._starButtons[4]->Click();
    r.rateBtn->Click();
    ASSERT_EQ(opened.size(), 1u);
    // Searching backwards from position 0 makes this a prefix test; the package id after "id=" is
    // left open.
    EXPECT_EQ(opened[0].rfind("https://store.example.org/details?id=", 0), 0u);
    EXPECT_EQ(engine::Preferences::GetInt("Vexel_RateState", 0), 2);
    EXPECT_EQ(library->Count("evaluation_5rate"), 1);
}

TEST_F(PanelsTest, AnOptionalUpdateCanBeSkippedAndAForcedOneCannot) {
    UIManager& mgr = Boot();
    engine::GameObject* dialog = mgr.noticeModul->updatePanel;
    ASSERT_NE(dialog, nullptr);
    int loginReports = 0;
    ui::NoticeModul::SetIgnoreUpdateHandler([&loginReports] { ++loginReports; });

    UIManager::CallUICmd(UICommands::UpdateVersion, {std::string("False"), std::string("https://store.example.org/app"), std::string("1.4.0")});
    EXPECT_TRUE(Shown(dialog));
    EXPECT_FALSE(MaskControl()) << "an update offer never blocks aiming";
    EXPECT_TRUE(Shown(dialog, "root/panel/CancleRedBtn"));
    EXPECT_TRUE(Shown(dialog, "root/panel/UpdateBtn"));
    EXPECT_FALSE(Shown(dialog, "root/panel/UpdateBtn2"));
    EXPECT_EQ(TextOf(dialog, "root/panel/title_text"), panels::GameText(33006));
    EXPECT_EQ(TextOf(dialog, "root/panel/update_tips"), panels::GameText(33007));
    ButtonAt(dialog, "root/panel/CancleRedBtn")->Click();
    EXPECT_FALSE(Shown(dialog));
    EXPECT_EQ(engine::Preferences::GetString("Vexel_Update", ""), "1.4.0");
    EXPECT_EQ(loginReports, 1);

    UIManager::CallUICmd(UICommands::UpdateVersion, {std::string("True"), std::string("https://store.example.org/app"), std::string("2.0.0")});
    EXPECT_FALSE(Shown(dialog, "root/panel/CancleRedBtn"));
    EXPECT_FALSE(Shown(dialog, "root/panel/UpdateBtn"));
    EXPECT_TRUE(Shown(dialog, "root/panel/UpdateBtn2"));
    EXPECT_EQ(TextOf(dialog, "root/panel/title_text"), panels::GameText(33004)) << "its own wording, not the offer's";
    EXPECT_EQ(TextOf(dialog, "root/panel/update_tips"), panels::GameText(33005));
    StepSeconds(0.5f);
    EXPECT_TRUE(opened.empty()) << "the store opens on a press, not while the dialog is up";
    ButtonAt(dialog, "root/panel/CancleGrayBtn")->Click();
    EXPECT_TRUE(Shown(dialog)) << "a forced update stays";
    ButtonAt(dialog, "root/panel/UpdateBtn2")->Click();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.org/app"}));
    EXPECT_EQ(engine::Preferences::GetString("Vexel_Update", ""), "2.0.0");
    EXPECT_TRUE(Shown(dialog));
    ui::NoticeModul::SetIgnoreUpdateHandler({});
}

}  // namespace
}  // namespace paneltest
