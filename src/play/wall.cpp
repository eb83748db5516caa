/*
 * Sets up the side walls when they start and hides bubbles that drop out below the board.
 */
#include "play/wall.hpp"

#include "board/app_const.hpp"
#include "common/log.hpp"
#include "engine/components/collider_2d.hpp"
#include "engine/scene/fields.hpp"
#include "engine/scene/game_object.hpp"
#include "play/bubble.hpp"

namespace play {

void Wall::ReadFields(const engine::Fields& f) { m_type = f.Enum<WallType>("m_type", m_type); }

void Wall::Start() {
    auto* box = GetComponent<engine::BoxCollider2D>();
    if (!box) box = gameObject()->AddComponent<engine::BoxCollider2D>();
    box->SetSize({BubblesCore::AppConst::Diameter, box->Size().y});
    common::Vec3 p = gameObject()->Position();
    // The centre sits 0.49 beyond the 4.9 line, so the inner face meets that line for a width of
    // 0.98; a different Diameter needs a different x.
    p.x = m_type == WallType::Left ? -5.39f : 5.39f;
    gameObject()->SetPosition(p);
}

void BottomHideBorder::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    common::LogInfo("other" + other->gameObject()->Name());
    if (!other->gameObject()->CompareTag("Ball")) return;
    if (Bubble* b = other->gameObject()->GetComponent<Bubble>()) b->FallHide();
}

}  // namespace play
