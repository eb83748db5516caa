// The global notice: panel, pool and toast items.
#include <algorithm>

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/scene/object_tweens.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "support/common_scene.hpp"
#include "ui/global_notice_panel.hpp"
#include "ui/global_notice_pool.hpp"
#include "ui/notice_item.hpp"
#include "ui/res_load.hpp"
#include "ui/ui_layer_modules.hpp"

namespace ui {

using support::CommonScene;

// --- panel

void GlobalNoticePanel::InitElement(engine::GameObject* parent) {
    Mgr = parent ? parent->GetComponent<UILayerModul>() : nullptr;
    noticePool = GetComponent<GlobalNoticePool>();
    // A pool component already on the object is reused, and one is added otherwise, so the pointer
    // is set before a notice can arrive.
    if (!noticePool) noticePool = gameObject()->AddComponent<GlobalNoticePool>();
    noticeParent = gameObject()->Find("root/noticeParent");
    if (!noticeParent) {
        common::LogError("GlobalNoticePanel: no root/noticeParent; toasts go under the panel itself");
        noticeParent = gameObject();
    }
    // Registered last, because the handler uses the pool and the toast parent without testing
    // them.
    RegisterCMD(UICommands::ShowNotice, [this](const UIArgs& args) { ShowANotice(args); });
}

void GlobalNoticePanel::ShowANotice(const UIArgs& args) {
    // Anything but a text shows an empty toast, as a sender's slip should not
    // swallow the notice altogether.
    std::string text;
    if (args.Is<std::string>(0)) args.Read(0, text);
    NoticeItem* item = noticePool->GetNotice(noticeParent);
    if (!item) return;
    // A reused toast still has its old place among its siblings; moving it to the end draws it
    // over the toasts already showing.
    item->gameObject()->SetAsLastSibling();
    item->ShowNotice(text);
}

// --- pool

NoticeItem* GlobalNoticePool::GetNotice(engine::GameObject* parent) {
    NoticeItem* item = nullptr;
    if (poolList.empty()) {
        engine::GameObject* made = ResLoad::InstantiateUI(NOTICE_TEMPLATE, parent);
        // A failed instantiation is not counted, and the caller gets null and shows nothing.
        if (!made) return nullptr;
        item = made->GetComponent<NoticeItem>();
        if (!item) item = made->AddComponent<NoticeItem>();
        // This has to come before the reset below, which relies on the canvas group, text and
        // offset found here.
        item->InitNotice(this);
        ++m_created;
    } else {
        // The toast that has been idle longest goes out first. It leaves the list while in use, so
        // no second notice can get it.
        item = poolList.front();
        poolList.erase(poolList.begin());
    }
    item->ResetNotice();
    return item;
}

void GlobalNoticePool::RecycleNotice(NoticeItem* item) {
    if (!item) return;
    // An item listed twice would be handed to two notices at once, so a repeated return only hides
    // it again.
    if (std::find(poolList.begin(), poolList.end(), item) == poolList.end()) poolList.push_back(item);
    item->gameObject()->SetActive(false);
}

// --- item

float NoticeItem::CalcFontSize(int screenWidth, int screenHeight) {
    // Float divisors keep the fractions. 1080x1920 gives 110; 1440x1920 takes the width ratio
    // 1.333 over 1.0 and gives about 146.7.
    return std::max(screenWidth / 1080.0f, screenHeight / 1920.0f) * 110.0f;
}

void NoticeItem::InitNotice(GlobalNoticePool* pool) {
    _pool = pool;
    // A tenth of the screen, in the layer's units (1920 tall), so the rise
    // looks the same on every screen size.
    _offsety = 1920.0f / 10.0f;
    cg = GetComponent<engine::CanvasGroup>();
    // Both fades run on this group and ShowNotice uses it untested, so one is added when the
    // template has none.
    if (!cg) cg = gameObject()->AddComponent<engine::CanvasGroup>();
    _rt = gameObject()->Rect();
    bg = CommonScene::FindComponent<engine::Image>(gameObject(), "bg_Img");
    noticeText = CommonScene::FindComponent<engine::Text>(gameObject(), "notice_Text");
    cg->SetAlpha(0);
    if (noticeText) noticeText->SetText("");
}

void NoticeItem::ResetNotice() {
    // Any earlier sequence is stopped first, or it would go on moving and fading the toast after
    // the reset.
    m_sequence.Kill();
    const auto p = gameObject()->LocalPosition();
    gameObject()->SetLocalPosition({p.x, -_offsety, p.z});
    if (cg) cg->SetAlpha(0);
    if (noticeText) noticeText->SetText("");
}

// Expects a toast that was just reset, since the first fade and move start from the current alpha
// and height.
void NoticeItem::ShowNotice(const std::string& text) {
    gameObject()->SetActive(true);
    if (noticeText) noticeText->SetText(text);
    auto& tweens = gameObject()->GetEngine().Tweens();
    engine::Sequence seq = tweens.CreateSequence();
    seq.Append(cg->TweenFade(1, FADE_TIME).SetEase(engine::Ease::Linear));
    // Join runs the move alongside the fade just appended, whereas Append waits for what came
    // before. Height goes from -192 to 0 by 0.3 s, holds until 1.3 s and reaches 192 at 1.6 s.
    seq.Join(engine::TweenLocalMoveY(gameObject(), 0, FADE_TIME).SetEase(engine::Ease::Linear));
    seq.AppendInterval(STAY_TIME);
    seq.Append(cg->TweenFade(0, FADE_TIME).SetEase(engine::Ease::Linear));
    seq.Join(engine::TweenLocalMoveY(gameObject(), _offsety, FADE_TIME).SetEase(engine::Ease::Linear));
    // Being the last step, this returns the toast to the pool only once it is fully faded out.
    seq.AppendCallback([this] {
        if (_pool) _pool->RecycleNotice(this);
        else gameObject()->SetActive(false);
    });
    // The closing callback captures this item, so the sequence is linked to its object's lifetime.
    seq.SetLink(gameObject()->Token());
    m_sequence = seq;
}

}  // namespace ui
