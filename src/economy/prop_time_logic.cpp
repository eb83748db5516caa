#include "economy/prop_time_logic.hpp"

#include "play/bubble.hpp"

namespace economy {

PropTimeLogic::PropTimeLogic() { Instance = this; }

PropTimeLogic::~PropTimeLogic() {
    if (Instance == this) Instance = nullptr;
}

void PropTimeLogic::Start() {}

bool PropTimeLogic::AddIntegral(int f, int m, float& doller) {
    Micros exact = 0;
    const bool inPropTime = AddIntegral(f, m, exact);
    doller = static_cast<float>(FromMicros(exact));
    return inPropTime;
}

bool PropTimeLogic::AddIntegral(int, int, Micros& doller) {
    doller = 0;
    return false;
}

void PropTimeLogic::UpdateDollarStatue(play::Bubble&) {}

void PropTimeLogic::AddDollar() { m_rewardDoller += ToMicros(0.01); }

engine::GameObject* PropTimeLogic::GetDollarShow(engine::GameObject*) { return nullptr; }

void PropTimeLogic::RemoveDollarShow(engine::GameObject*) {}

void PropTimeLogic::EndShowTime() {}

}  // namespace economy
