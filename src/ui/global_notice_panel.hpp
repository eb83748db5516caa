// GlobalNoticePanel: the short toast messages of the notice layer, shown by
// ShowNotice (10017) with one text. The panel itself stays visible; each
// toast shows and hides itself, newest on top.
#pragma once

#include "ui/ui_base_element.hpp"

namespace ui {

class GlobalNoticePool;
class UILayerModul;

class GlobalNoticePanel : public UIBaseElement {
public:
    void InitElement(engine::GameObject* parent) override;
    void ShowANotice(const UIArgs& args);

    GlobalNoticePool* Pool() const { return noticePool; }
    engine::GameObject* NoticeParent() const { return noticeParent; }

private:
    UILayerModul* Mgr = nullptr;
    GlobalNoticePool* noticePool = nullptr;
    engine::GameObject* noticeParent = nullptr;
};

}  // namespace ui
