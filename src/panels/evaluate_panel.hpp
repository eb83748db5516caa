// EvaluatePanel: asks for a store rating after some uses of the wheel. Four
// or five stars open the store page; fewer count as "later". It stops for
// good once the player has rated or chosen later twice ("Vexel_RateState").
// A modal panel of the main layer, opened by ShowEvaluate.
#pragma once

#include <map>
#include <vector>

#include "engine/resources/sprite.hpp"
#include "ui/ui_base_element.hpp"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace panels {

class EvaluatePanel : public ui::UIBaseElement {
public:
    static constexpr const char* RateStatePrefName = "Vexel_RateState";
    static constexpr const char* EvaluatedPrefName = "VexelEvaluate";

    engine::Text* fiveStarText = nullptr;
    engine::Text* productText = nullptr;
    engine::Image* laterImg = nullptr;
    engine::Button* laterBtn = nullptr;
    engine::Image* rateImg = nullptr;
    engine::Button* rateBtn = nullptr;
    engine::GameObject* starsParent = nullptr;
    std::vector<engine::Button*> _starButtons;
    std::map<int, bool> _starValues;
    engine::SpritePtr _grayStar;
    engine::SpritePtr _goldStar;
    int _goldCount = 0;
    engine::Image* _blackMask = nullptr;
    engine::CanvasGroup* _panelCg = nullptr;
    int _laterCount = 0;

    void InitElement(engine::GameObject* parent) override;
    engine::Button* BackButton() const override { return laterBtn; }
    void ShowPanel();
    void OpenUI() override;
    void CloseUI() override;
    void StarClick(int index);
    void OnLater();
    void OnRate();

private:
    void ResetStars();
};

}  // namespace panels
