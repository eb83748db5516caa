// AwardEffect: the amount text shown over a cleared bubble for half a
// second, then handed back to the UI manager's pool. Views come from the
// template "Prefabs/UI/AwardEffect" (children "iconImg" and "awardText").
#pragma once

#include <string>
#include <vector>

#include "common/color.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class CanvasGroup;
class Image;
class Text;
class Outline;
}  // namespace engine

namespace ui {

class AwardEffect : public engine::Component {
public:
    static constexpr float SHOW_TIME = 0.5f;

    void ShowOn(const std::string& award);
    void ShowOn(const std::string& award, common::Color c, common::Color effectColor);

    engine::Text* AwardText() const { return awardText; }

private:
    void Bind();

    engine::CanvasGroup* cg = nullptr;
    engine::Image* iconImg = nullptr;
    engine::Text* awardText = nullptr;
    engine::Outline* textOutline = nullptr;
    engine::Tween m_life;
};

// UIPool: idle award-text views, reused before new ones are made.
class UIPool : public engine::Component {
public:
    std::vector<AwardEffect*> awardEffectsList;

    // The first idle view (activated; it keeps its old parent), else a new
    // one from the template under `parent`.
    AwardEffect* GetAwardEffect(engine::GameObject* parent);
    void RecycleAwardEffect(AwardEffect* view);
};

}  // namespace ui
