// Health: the ball-energy view on the HUD. It shows the ball count and the
// refill countdown (hidden when the text is empty), has two plus buttons that
// ask the game manager for more balls, and an anchor where the view of the
// coming balls (the shooter) puts itself.
#pragma once

#include <string>

#include "common/vector.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Text;
}

namespace economy {

class Health : public ui::UIBaseElement {
public:
    static inline Health* Instance = nullptr;
    ~Health() override;

    void InitElement(engine::GameObject* parent) override;
    void Awake() override;

    void SetRecoverText(const std::string& text);
    void SetHealthCount(int count, int cap);
    // Bound to the plus buttons.
    void AddClick();
    // World position of the anchor the shooter is placed at.
    common::Vec3 GetImagePos() const;

private:
    engine::Text* fill_text = nullptr;
    engine::Text* recover_text = nullptr;
    engine::GameObject* m_anchor = nullptr;
    bool m_bound = false;
};

}  // namespace economy
