// GlobalNoticePool: the idle toasts of the global notice. Toasts are made on
// demand and reused, never destroyed; an item returns only when its whole
// 1.6 s have run, so a notice sent during an earlier fade-out gets its own.
#pragma once

#include <vector>

#include "engine/scene/component.hpp"

namespace ui {

class NoticeItem;

class GlobalNoticePool : public engine::Component {
public:
    static constexpr const char* NOTICE_TEMPLATE = "NoticeUI/notice";

    // An idle toast (or a new one under `parent`), reset and ready to show.
    NoticeItem* GetNotice(engine::GameObject* parent);
    // Back to the idle list (once) and hidden.
    void RecycleNotice(NoticeItem* item);

    const std::vector<NoticeItem*>& PoolList() const { return poolList; }
    // Every toast ever made by this pool (tests count reuse with it).
    std::size_t CreatedCount() const { return m_created; }

private:
    std::vector<NoticeItem*> poolList;
    std::size_t m_created = 0;
};

}  // namespace ui
