// NoticeItem: one toast of the global notice. It rises from a tenth of the
// screen below its place while fading in (0.3 s), stays 1 s, then rises the
// same distance above while fading out (0.3 s) and goes back to its pool:
// 1.6 s in all. Made from the template "Prefabs/UI/NoticeUI/notice"
// (children "bg_Img" and "notice_Text").
#pragma once

#include <string>

#include "engine/scene/component.hpp"

namespace engine {
class CanvasGroup;
class Image;
class Text;
class RectTransform;
}  // namespace engine

namespace ui {

class GlobalNoticePool;

class NoticeItem : public engine::Component {
public:
    static constexpr float FADE_TIME = 0.3f;
    static constexpr float STAY_TIME = 1.0f;

    void InitNotice(GlobalNoticePool* pool);
    // Back below its place, invisible and empty.
    void ResetNotice();
    void ShowNotice(const std::string& text);
    // A font size for the screen: the larger of width/1080 and height/1920, x 110.
    static float CalcFontSize(int screenWidth, int screenHeight);

    float OffsetY() const { return _offsety; }
    engine::CanvasGroup* Group() const { return cg; }
    engine::Text* NoticeText() const { return noticeText; }

private:
    engine::CanvasGroup* cg = nullptr;
    engine::Image* bg = nullptr;
    engine::Text* noticeText = nullptr;
    engine::RectTransform* _rt = nullptr;
    GlobalNoticePool* _pool = nullptr;
    float _offsety = 192;
    engine::Tween m_sequence;
};

}  // namespace ui
