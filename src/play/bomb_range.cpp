/*
 * Pools blast markers and lays them over the cells around a landing cell. ShowRange grows the pool
 * as needed and moves its markers, HideRange only deactivates them, and Reset drops the pointers.
 * The state is static, so after a Reset parent must be set again before anything shows.
 */
#include "play/bomb_range.hpp"

#include "board/app_const.hpp"
#include "board/hex_grid.hpp"
#include "board/node_manager.hpp"
#include "engine/engine.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/bubble_core.hpp"
#include "play/bubble_manager.hpp"

namespace play {

void BombRange::ShowRange(int x, int y) {
    if (!BubbleManager::Instance || !parent) return;
    const auto cells =
        BubblesCore::HexGrid::Ring({x, y}, BubblesCore::AppConst::BombR, BubblesCore::NodeManager::Instance().FirstRowColumnCount());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The first call creates the markers; later calls find 19 in the list and just move them.
        if (i >= RangeList.size()) {
            engine::GameObject* o = parent->GetEngine().CreateObject("bombRange", parent);
            auto* sr = o->AddComponent<engine::SpriteRenderer>();
            // Over the bubbles, under the path; see-through so the bubbles in
            // the blast stay readable.
            sr->SetSortingOrder(1);
            sr->SetColor({1.0f, 1.0f, 1.0f, 0.6f});
            if (BubbleCore::Instance) sr->SetSprite(BubbleCore::Instance->GetSprite("bomb_range"));
            RangeList.push_back(o);
        }
        engine::GameObject* m = RangeList[i];
        m->SetActive(true);
        const common::Vec2 p = BubbleManager::Instance->XY2WorldPos(cells[i].x, cells[i].y);
        m->SetPosition(common::Vec3(p, m_z));
    }
    m_showing = true;
}

void BombRange::HideRange() {
    if (!m_showing) return;
    for (engine::GameObject* m : RangeList) m->SetActive(false);
    m_showing = false;
}

void BombRange::Reset() {
    // The list holds plain pointers, so it must be emptied before a ShowRange in the next scene
    // would touch dead objects.
    RangeList.clear();
    m_showing = false;
    parent = nullptr;
}

}  // namespace play
