#include "platform/push_permission_dialog.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "ui/text_getter.hpp"

namespace platform {
namespace {

void SetText(engine::GameObject* root, const char* path, int key) {
    engine::GameObject* o = root->Find(path);
    if (auto* t = o ? o->GetComponent<engine::Text>() : nullptr) t->SetText(ui::TextGetter::Get(key));
    else common::LogWarning(std::string("push dialog: no ") + path);
}

engine::Button* FindButton(engine::GameObject* root, const char* path) {
    engine::GameObject* o = root->Find(path);
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!b) common::LogWarning(std::string("push dialog: no ") + path);
    return b;
}

}  // namespace

PushPermissionDialog* PushPermissionDialog::Open(Answer answer) {
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    engine::GameObject* o = engine ? engine->Instantiate(kTemplate) : nullptr;
    auto* dialog = o ? o->GetComponent<PushPermissionDialog>() : nullptr;
    if (!dialog) {
        common::LogError(std::string("push dialog: the template ") + kTemplate + " is missing");
        // The template was found but has no dialog component, so the object just built is removed
        // again.
        if (o) engine->QueueDestroy(o);
        return nullptr;
    }
    // Keeps the question on screen when another scene is loaded before the player answers.
    engine->DontDestroyOnLoad(o);
    dialog->m_answer = std::move(answer);
    s_showing = dialog;
    return dialog;
}

void PushPermissionDialog::Awake() {
    engine::GameObject* root = gameObject();
    SetText(root, "panel/title", ui::kTextPushTitle);
    SetText(root, "panel/body", ui::kTextPushBody);
    SetText(root, "panel/allowButton/label", ui::kTextPushAllow);
    SetText(root, "panel/laterButton/label", ui::kTextPushLater);
    m_allow = FindButton(root, "panel/allowButton");
    m_later = FindButton(root, "panel/laterButton");
    if (m_allow) m_allow->OnClick().Subscribe([this] { Choose(true); });
    if (m_later) m_later->OnClick().Subscribe([this] { Choose(false); });
}

void PushPermissionDialog::Update() {
    if (engine::Input::TakeKeyDown(engine::Key::Back) && m_later) m_later->Click();
}

void PushPermissionDialog::OnDestroy() {
    if (s_showing == this) s_showing = nullptr;
}

void PushPermissionDialog::Choose(bool allowed) {
    // The object lives on until the queued destruction runs, so a second click can still arrive;
    // it is ignored.
    if (m_answered) return;
    m_answered = true;
    // Cleared before the handler runs, so Showing no longer returns an answered dialog.
    if (s_showing == this) s_showing = nullptr;
    engine::Engine::Current().QueueDestroy(gameObject());
    if (m_answer) m_answer(allowed);
}

}  // namespace platform
