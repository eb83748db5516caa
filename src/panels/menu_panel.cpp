/*
 * Runs the menu: buttons that open other panels by command, and one that writes a contact mail.
 * InitElement binds the buttons and remembers their places, and OpenPanel arranges them anew on
 * each opening according to the install state. The commands carry this panel's sibling index,
 * which the opened panel can use to place itself. The mail goes from SendContactMail, which
 * gathers the user and device data, through ContactMailAddress to the system's mail program.
 */
#include "panels/menu_panel.hpp"

#include "common/log.hpp"
#include "common/text_format.hpp"
#include "economy/game_manager.hpp"
#include "engine/engine.hpp"
#include "net/i_qz_util.hpp"
#include "engine/preferences.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "panels/panel_addresses.hpp"
#include "panels/panel_kit.hpp"
#include "platform/qz_utils.hpp"
#include "ui/ui_manager.hpp"

namespace panels {

using ui::UICommands;

namespace {
constexpr const char* kOwner = "MenuPanel";
constexpr const char* kRule = "----------------------------------";

common::Vec3 PlaceOf(engine::Button* b) { return b ? b->gameObject()->LocalPosition() : common::Vec3{}; }
void MoveTo(engine::Button* b, common::Vec3 p) {
    if (b) b->gameObject()->SetLocalPosition(p);
}
}  // namespace

std::string& MenuPanel::ContactEmailAddress() { return PanelAddresses::supportMail; }

void MenuPanel::InitElement(engine::GameObject*) {
    engine::GameObject* self = gameObject();
    closeBtn = Bind<engine::Button>(self, "topRoot/backBtn", kOwner);
    redeemBtn = Bind<engine::Button>(self, "root/redeemBtn", kOwner);
    fruitBtn = Bind<engine::Button>(self, "root/fruitBtn", kOwner);
    settingBtn = Bind<engine::Button>(self, "root/settingBtn", kOwner);
    contactBtn = Bind<engine::Button>(self, "root/contactBtn", kOwner);
    // The places must be read here, before OpenPanel has moved anything; read later, a shifted
    // button's place would be taken for its home.
    m_redeemPos = PlaceOf(redeemBtn);
    m_fruitPos = PlaceOf(fruitBtn);
    m_settingPos = PlaceOf(settingBtn);
    m_contactPos = PlaceOf(contactBtn);
    OnClick(closeBtn, [this] { CloseUI(); });
    const auto sendWithIndex = [this](UICommands cmd) {
        // The index is read at the tap, not when the handler is made, because the order of
        // siblings can change in between.
        return [this, cmd] { ui::UIManager::CallUICmd(cmd, {gameObject()->SiblingIndex()}); };
    };
    OnClick(redeemBtn, sendWithIndex(UICommands::OpenCashOut_Coin));
    OnClick(settingBtn, sendWithIndex(UICommands::OpenSettingPanel));
    OnClick(fruitBtn, sendWithIndex(UICommands::OpenFruitPanel));
    OnClick(contactBtn, [this] { SendContactMail(); });
    SetMaskControl(true);
    RegisterCMD(UICommands::OpenMenu, [this](const ui::UIArgs&) { OpenPanel(); });
    self->SetActive(false);
}

void MenuPanel::OpenPanel() {
    // Without a confirmed install there is nothing to redeem: settings and
    // contact move up into the first two places.
    const bool confirmed = InstallConfirmed();
    SetActive(redeemBtn, confirmed);
    SetActive(fruitBtn, confirmed);
    // Both cases set a position, so a menu first opened without a confirmed install gets its
    // normal layout back once the install is confirmed.
    MoveTo(settingBtn, confirmed ? m_settingPos : m_redeemPos);
    MoveTo(contactBtn, confirmed ? m_contactPos : m_fruitPos);
    OpenUI();
    gameObject()->SetActive(true);
}

void MenuPanel::CloseUI() {
    ui::UIBaseElement::CloseUI();
    gameObject()->SetActive(false);
}

std::string MenuPanel::ContactMailAddress(const std::string& userId, bool organic, const std::string& versionCode,
                                          const std::string& deviceModel, const std::string& systemVersion) {
    const std::string subject = std::string("Contact us") + "[Android]";
    std::string body = std::string("\n\n") + kRule + "\n";
    // User 42 appears as "ID:42" when organic and as "ID:(42)" otherwise.
    body += organic ? "ID:" + userId : "ID:(" + userId + ")";
    body += "\nVersion:" + versionCode;
    // The parenthesis opened here is closed at the start of the next piece.
    body += "\nModel:" + deviceModel + "(" + systemVersion;
    body += std::string(")\n") + kRule + "\nPlease tell us how can we help you.";
    // Escaping comes last, on the whole address: line breaks become %0A and spaces %20, while the
    // marks that divide the address stay as they are.
    return EscapeUri(common::Format("mailto:{0}?subject={1}&body={2}", ContactEmailAddress(), subject, body));
}

void MenuPanel::SendContactMail() {
    economy::GameManager* game = economy::GameManager::Instance;
    net::IQzUtil* util = game ? game->util : nullptr;
    // Without a util the id comes from the preferences, or is the word "empty" if none is stored;
    // version and system then come from QzUtils.
    const std::string userId = util ? util->GetUserID() : engine::Preferences::GetString("user_id", "empty");
    const std::string version = util ? util->GetCommunicateVersionCode() : platform::QzUtils::GetVersionCode();
    const std::string system = util ? util->GetSystemVersion() : platform::QzUtils::GetSystemVersion();
    const std::string address =
        ContactMailAddress(userId, InstallIsOrganic(), version, platform::QzUtils::GetDeviceInfo(), system);
    if (!engine::OpenUrl(address)) common::LogWarning("MenuPanel: the mail program could not be opened");
}

}  // namespace panels
