// UpdatePanel: the dialog that offers a new version. Optional: "Later"
// stores the offered version under "Vexel_Update" (so it is not offered
// again) and carries on with the login report; forced: only "Update" is
// live and the game waits here. It does not take the control mask, so an
// optional offer never blocks aiming. A panel of the notice layer.
#pragma once

#include <functional>
#include <string>

#include "ui/ui_base_element.hpp"
#include "ui/ui_layer_modules.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace panels {

class UpdatePanel : public ui::UIBaseElement, public ui::IIgnoreUpdateTarget {
public:
    static constexpr const char* PREF_KEY = "Vexel_Update";

    engine::Button* CancleGrayBtn = nullptr;
    engine::Button* CancleRedBtn = nullptr;
    engine::Button* UpdateRedBtn = nullptr;
    engine::Button* UpdateRedBtn2 = nullptr;
    engine::Text* TitleText = nullptr;
    engine::Text* TipsText = nullptr;
    std::string updateUrl;
    std::string localVersion;
    std::function<void()> IngroeUpdateEvent;

    void SetIgnoreUpdateAction(std::function<void()> action) override { IngroeUpdateEvent = std::move(action); }
    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return CancleRedBtn; }
    void UpdateVersion(const ui::UIArgs& args);
    void SetUpdateInfo(bool forced, const std::string& url, const std::string& version);

private:
    void Skip();
    // The update buttons: note the offered version and open the store page.
    void OpenStore();
};

}  // namespace panels
