/*
 * Binds the ball-energy view to its texts, buttons and anchor, and updates it when UI commands
 * arrive. InitElement has to run first, because it looks up the texts and registers the two
 * commands, and it does this only once. HealthCenter sends the commands with figures already
 * worked out, so the view keeps no count of its own. Clicks travel the other way, to the game
 * manager.
 */
#include "economy/health.hpp"

#include "common/log.hpp"
#include "economy/game_manager.hpp"
#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"

namespace economy {
namespace {

// Logs and returns null when the object or its text is missing, so the setters test their pointers
// before use.
engine::Text* TextAt(engine::GameObject* root, const char* path) {
    engine::GameObject* o = root->Find(path);
    engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
    if (!t) common::LogError(std::string("Health: no text at ") + path);
    return t;
}

}  // namespace

Health::~Health() {
    if (Instance == this) Instance = nullptr;
}

void Health::Awake() { Instance = this; }

void Health::InitElement(engine::GameObject*) {
    if (m_bound) return;
    m_bound = true;
    Instance = this;
    engine::GameObject* root = gameObject();
    fill_text = TextAt(root, "Panel/root/Image/fill_text");
    recover_text = TextAt(root, "Panel/root/Recover_text");
    m_anchor = root->Find("Panel/root/ImagePos");
    if (!m_anchor) common::LogError("Health: no anchor at Panel/root/ImagePos");
    for (const char* path : {"Panel/root/Image/add", "Panel/root/Image"}) {
        engine::GameObject* o = root->Find(path);
        if (auto* button = o ? o->GetComponent<engine::Button>() : nullptr)
            button->OnClick().Subscribe([this] { AddClick(); });
    }
    RegisterCMD(ui::UICommands::SetHealthRecoverTime, [this](const ui::UIArgs& args) {
        std::string text;
        // If the argument cannot be read, the command is ignored and the old text stays.
        if (args.Read(0, text)) SetRecoverText(text);
    });
    RegisterCMD(ui::UICommands::SetHealthCount, [this](const ui::UIArgs& args) {
        int count = 0;
        int cap = 0;
        if (args.Read(0, count) && args.Read(1, cap)) SetHealthCount(count, cap);
    });
}

// HealthCenter sends an empty text when the balls are full, and that hides the whole object.
void Health::SetRecoverText(const std::string& text) {
    if (!recover_text) return;
    recover_text->SetText(text);
    recover_text->gameObject()->SetActive(!text.empty());
}

void Health::SetHealthCount(int count, int) {
    if (fill_text) fill_text->SetText(std::to_string(count));
}

void Health::AddClick() {
    if (auto* gm = GameManager::Instance) gm->HandleNoHealthEvent();
}

common::Vec3 Health::GetImagePos() const {
    if (!m_anchor) return {};
    // The layer is put in front of the camera when a frame is drawn; before
    // the first one the anchor has no world place yet, so fit it now.
    engine::Camera* camera = engine::Camera::Main();
    // Walks up to the nearest canvas and fits only that one; without a main camera the position is
    // taken as it stands.
    for (engine::GameObject* o = gameObject(); o && camera; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<engine::Canvas>()) {
            engine::Engine& e = gameObject()->GetEngine();
            canvas->FitToScreen(*camera, e.ScreenWidth(), e.ScreenHeight());
            break;
        }
    }
    const common::Vec3 p = m_anchor->Position();
    // Depth is dropped, so whatever is placed here lies at z 0.
    return {p.x, p.y, 0};
}

}  // namespace economy
