/*
 * Swaps the picture or tint when the shot type changes; Awake must run first, because without a
 * renderer the setters only store the type.
 */
#include "play/send_bubble.hpp"

#include "engine/scene/game_object.hpp"
#include "play/bubble_colors.hpp"
#include "play/bubble_core.hpp"

namespace play {

using BubblesCore::NodeType;

void SendBubble::Awake() {
    m_sr = GetComponent<engine::SpriteRenderer>();
    if (!m_sr) m_sr = gameObject()->AddComponent<engine::SpriteRenderer>();
}

void SendBubble::SetSendType(NodeType type) {
    if (type == NodeType::NoramlStart) return;
    m_nodeType = type;
    if (m_sr && BubbleCore::Instance) m_sr->SetSprite(BubbleCore::Instance->GetBubbleSprite(type));
}

void SendBubble::SetVisible(bool on) { gameObject()->SetActive(on); }

void Pointer::SetSendType(NodeType type) {
    m_nodeType = type;
    // Unlike the base version this has no early return, so NoramlStart is stored and tinted too.
    if (m_sr) m_sr->SetColor(BubbleColors::GetBubbleColor(type));
}

}  // namespace play
