#include "ui/ui_base_element.hpp"

#include "ui/ui_manager.hpp"

namespace ui {

void UIBaseElement::OpenUI() {
    ++m_openCount;
    if (m_maskControl) UIManager::AddUIControlMask(gameObject());
}

void UIBaseElement::CloseUI() {
    if (m_maskControl)
        for (int i = 0; i < m_openCount; ++i) UIManager::RemoveUIControlMaks();
    m_openCount = 0;
}

UIHandlerId UIBaseElement::RegisterCMD(UICommands cmd, UIHandler handler) {
    const UIHandlerId id = UIManager::RegisterCMD(cmd, std::move(handler));
    m_registrations.emplace_back(cmd, id);
    return id;
}

void UIBaseElement::UnregisterCMD(UICommands cmd, UIHandlerId id) {
    UIManager::UnregisterCMD(cmd, id);
    std::erase(m_registrations, std::make_pair(cmd, id));
}

void UIBaseElement::OnDestroy() {
    for (const auto& [cmd, id] : m_registrations) UIManager::UnregisterCMD(cmd, id);
    m_registrations.clear();
}

void UIBaseElement::PlaceAboveSibling(int openerIndex) {
    engine::GameObject* self = gameObject();
    if (!self || !self->Parent()) return;
    // Our own slot counts among the siblings: taking it out first shifts the
    // opener down by one when we sat below it.
    const int mine = self->SiblingIndex();
    const int target = mine < openerIndex ? openerIndex : openerIndex + 1;
    self->SetSiblingIndex(target);
}

}  // namespace ui
