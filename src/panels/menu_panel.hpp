// MenuPanel: the menu reached from the top bar — redeem, fruit album,
// settings and a contact mail. The panels it opens are placed just above it.
// A modal panel of the second layer, opened by OpenMenu.
#pragma once

#include <string>

#include "common/vector.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
}

namespace panels {

class MenuPanel : public ui::UIBaseElement {
public:
    engine::Button* closeBtn = nullptr;
    engine::Button* redeemBtn = nullptr;
    engine::Button* fruitBtn = nullptr;
    engine::Button* settingBtn = nullptr;
    engine::Button* contactBtn = nullptr;
    // The support mail address (a setting of the deployment).
    static std::string& ContactEmailAddress();

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return closeBtn; }
    void OpenPanel();
    void CloseUI() override;

    // The "mailto:" address of the contact mail, escaped; `organic` decides
    // whether the id is shown bare or in parentheses.
    static std::string ContactMailAddress(const std::string& userId, bool organic, const std::string& versionCode,
                                          const std::string& deviceModel, const std::string& systemVersion);

private:
    void SendContactMail();
    common::Vec3 m_redeemPos{}, m_fruitPos{}, m_settingPos{}, m_contactPos{};
};

}  // namespace panels
