// PropTimeLogic: prop time, the 60-second bonus phase. Outside it every settled
// shot earns points by the bubbles it cleared (and loses one when it clears
// nothing); at 100 points it starts: every next ball is a bomb, bubbles carry a
// dollar with a chance that shrinks as the money balance grows, and each dollar
// bubble that breaks earns $0.01. The bar (PropTimeProgress) counts it down
// and ends it. Points persist under "PropTimeV". Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/prop_time_rules.hpp"
#include "economy/currency.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Template;
}
namespace play {
class Bubble;
}

namespace economy {

// The tables and their step lookup are shared with the backend, which checks
// every shot against the same rules.
using common::ConfigTable;
using common::GetConfigValue;
using common::ParseConfigTable;

class PropTimeLogic : public engine::Component {
public:
    static inline PropTimeLogic* Instance = nullptr;
    PropTimeLogic();
    ~PropTimeLogic() override;

    void Start() override;

    // Settles a shot (f matched, m fallen): true when it ran in prop time or
    // started it; `doller` is what its dollar bubbles earned.
    bool AddIntegral(int f, int m, float& doller);
    // Exact form of the same; the float one rounds this.
    bool AddIntegral(int f, int m, Micros& doller);
    // A bubble view was placed: in prop time it may get a dollar.
    void UpdateDollarStatue(play::Bubble& b);
    // A bubble that carried a dollar broke away.
    void AddDollar();
    engine::GameObject* GetDollarShow(engine::GameObject* parent);
    void RemoveDollarShow(engine::GameObject* icon);
    // The bar ran out.
    void EndShowTime();

    int m_integral = 0;
    bool m_isStartPropTime = false;
    Micros m_rewardDoller = 0;
    Micros m_rewardDollerSum = 0;
    int m_dollarProbability = 0;
    ConfigTable m_rewardIntegralTable;
    ConfigTable m_dollarProbabilityTable;
    std::vector<std::string> m_dollerBubbles;
    int m_score = 0;
    double m_coinCount = 0;
    static constexpr const char* m_key = "PropTimeV";

private:
    void ShowTime();
    bool GivesDollar() const;
    std::deque<engine::GameObject*> m_dollarShow;
    std::shared_ptr<const engine::Template> m_moneyIcon;
};

}  // namespace economy
