#include "ui/ui_manager.hpp"

#include "common/log.hpp"
#include "engine/engine.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/fields.hpp"
#include "ui/award_effect.hpp"
#include "ui/back_key.hpp"
#include "ui/res_load.hpp"
#include "ui/ui_base_element.hpp"
#include "ui/ui_layer_modules.hpp"
#include "ui/ui_pool.hpp"

namespace ui {

namespace {

std::function<void(bool)>& ControlMaskListener() {
    static std::function<void(bool)> listener;
    return listener;
}

void SetPlayerControlBlocked(bool blocked) {
    if (auto& listener = ControlMaskListener()) listener(blocked);
}

// Takes the component already on the template or adds one, so a bare template works too. InitModul
// runs before the caller stores the pointer: while the HUD initialises, mgr->worldModul is already
// assigned but mgr->hud is still null.
template <typename T>
T* CreateLayer(const std::string& name, UIManager* mgr) {
    engine::GameObject* layer = ResLoad::InstantiateUI(name, nullptr);
    if (!layer) {
        common::LogWarning("UIManager: layer template missing, skipped: " + std::string(ResLoad::UI_PATH) + name);
        return nullptr;
    }
    T* modul = layer->GetComponent<T>();
    if (!modul) modul = layer->AddComponent<T>();
    modul->InitModul(mgr);
    return modul;
}

}  // namespace

void UIManager::SetControlMaskListener(std::function<void(bool)> listener) {
    ControlMaskListener() = std::move(listener);
}

UIManager::~UIManager() {
    // Only the published manager clears the pointer, so destroying an older one leaves its
    // replacement reachable.
    if (_instance == this) _instance = nullptr;
}

void UIManager::InitInstance() { _instance = this; }

void UIManager::InitManager() {
    uiPool = gameObject()->GetComponent<UIPool>();
    if (!uiPool) uiPool = gameObject()->AddComponent<UIPool>();
    uiPool->awardEffectsList.clear();
    if (!gameObject()->GetComponent<BackKey>()) gameObject()->AddComponent<BackKey>();
    BuildLayers();
    CreateHealth();
    m_started = true;
}

void UIManager::BuildLayers() {
    worldModul = CreateLayer<WorldUIModul>("WorldUI", this);
    hud = CreateLayer<HUDUIModul>("HUD", this);
    mainUI = CreateLayer<MainUIModul>("MainUI", this);
    secondUI = CreateLayer<SecondUIModul>("SecondUI", this);
    noticeModul = CreateLayer<NoticeModul>("NoticeUI", this);
}

void UIManager::CreateHealth() {
    const std::string path = "HUD/Health2";
    if (engine::Resources::FindFile(std::string(ResLoad::UI_PATH) + path, {".json"}).empty()) {
        common::LogWarning("UIManager: panel template missing, skipped: " + std::string(ResLoad::UI_PATH) + path);
        return;
    }
    engine::GameObject* health = ResLoad::InstantiateUI(path, gameObject());
    healthUI = health ? health->GetComponent<UIBaseElement>() : nullptr;
    if (healthUI) healthUI->InitElement(gameObject());
}

UIHandlerId UIManager::RegisterCMD(UICommands cmd, UIHandler handler) {
    return UICommandRegistry::Register(cmd, std::move(handler));
}

void UIManager::UnregisterCMD(UICommands cmd, UIHandlerId id) { UICommandRegistry::Unregister(cmd, id); }

void UIManager::CallUICmd(UICommands cmd, const UIArgs& args) { UICommandRegistry::Call(cmd, args); }

std::vector<UIManager::MaskEntry>& UIManager::UIObjectStack() {
    // A function-local static is built on first use, so the stack exists however early the first
    // push comes.
    static std::vector<MaskEntry> stack;
    return stack;
}

// The name is copied into the entry so that the pop can log it without touching uiobj, which may
// be gone by then. An object pushed twice takes two entries and needs two pops.
void UIManager::AddUIControlMask(engine::GameObject* uiobj) {
    const std::string name = uiobj ? uiobj->Name() : std::string("null");
    common::LogInfo(name + "即将入栈");
    SetPlayerControlBlocked(true);
    common::LogInfo("关闭玩家控制");
    UIObjectStack().push_back({uiobj, name});
    common::LogInfo(name + "入栈");
}

void UIManager::RemoveUIControlMaks() {
    auto& stack = UIObjectStack();
    common::LogInfo("有界面要出栈");
    if (!stack.empty()) {
        // The top entry goes, whichever panel pushed it.
        const std::string name = stack.back().name;
        stack.pop_back();
        common::LogInfo(name + "出栈");
    }
    common::LogInfo("当前栈内剩余：" + std::to_string(stack.size()));
    // Control returns only at depth zero: after two pushes the first pop leaves 1 and stays
    // blocked, the second unblocks. A pop on an empty stack also unblocks.
    if (stack.empty()) {
        SetPlayerControlBlocked(false);
        common::LogInfo("开启玩家控制");
    }
}

void UIManager::ResetForTests() {
    UICommandRegistry::Clear();
    UIObjectStack().clear();
    SetPlayerControlBlocked(false);
}

AwardEffect* UIManager::GetAwardEffectPrefab(engine::GameObject* parent) {
    return uiPool ? uiPool->GetAwardEffect(parent) : nullptr;
}

void UIManager::RecyclePrefab(AwardEffect* view) {
    if (uiPool) uiPool->RecycleAwardEffect(view);
}

engine::SpritePtr UIManager::GetSprite(const std::string& name) const {
    // Decoded when first asked for: the common folder holds the art of every
    // panel, most of which a session never shows.
    if (auto sprite = ResLoad::GetSprite("Common/" + name)) return sprite;
    common::LogWarning("no sprite " + name);
    return nullptr;
}

void UIManager::ReadFields(const engine::Fields& f) {
    // Each member is passed as its own fallback, so a key the scene leaves out keeps the value
    // already there.
    BlackMaskColor = f.Color("BlackMaskColor", BlackMaskColor);
    CoinColor = f.Color("CoinColor", CoinColor);
    DollarColor = f.Color("DollarColor", DollarColor);
    coinAwardEffectTopColor = f.Color("coinAwardEffectTopColor", coinAwardEffectTopColor);
    coinAwardEffectBottomColor = f.Color("coinAwardEffectBottomColor", coinAwardEffectBottomColor);
    dollarAwardEffectTopColor = f.Color("dollarAwardEffectTopColor", dollarAwardEffectTopColor);
    dollarAwardEffectBottomColor = f.Color("dollarAwardEffectBottomColor", dollarAwardEffectBottomColor);
    perfectTopColor = f.Color("perfectTopColor", perfectTopColor);
    perfectBottomColor = f.Color("perfectBottomColor", perfectBottomColor);
    outLineColor = f.Color("outLineColor", outLineColor);
    effectCoinColor = f.Color("effectCoinColor", effectCoinColor);
    effectdollerColor = f.Color("effectdollerColor", effectdollerColor);
    effectOutlineCoinColor = f.Color("effectOutlineCoinColor", effectOutlineCoinColor);
    effectOutlinedollerColor = f.Color("effectOutlinedollerColor", effectOutlinedollerColor);
    close_ad_delay = f.Float("close_ad_delay", close_ad_delay);
}

void UIManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

}  // namespace ui
