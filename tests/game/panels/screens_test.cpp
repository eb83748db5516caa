// What the player sees on the running offline board, read back from the
// rendered frame: the top bar's backing, where a ball prize's particles end
// and what a redeem card's bar says.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "economy/reward_category.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/software_canvas.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "panels/float_award.hpp"
#include "panels/redeem_panel.hpp"
#include "panels/top_bar.hpp"
#include "panels/turntable_panel.hpp"
#include "ui/global_notice_panel.hpp"
#include "play/particle_view.hpp"
#include "play/slots_award_effect_particle.hpp"
#include "panels_fixture.hpp"

namespace paneltest {
namespace {

using economy::CurrencyType;
using economy::RewardCategory;
using ui::UICommands;
using ui::UIManager;

struct Rgb {
    int r, g, b;
};
Rgb At(const engine::SoftwareCanvas& frame, int x, int y) {
    const std::uint32_t p = frame.Pixel(x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

struct ScreenRect {
    float x0, y0, x1, y1;
    bool Holds(common::Vec2 p, float margin = 0) const {
        return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
    }
};
// An object's rectangle in screen pixels (top-left origin).
ScreenRect ScreenOf(const engine::GameObject* object) {
    common::Vec2 corners[4];
    object->Rect()->GetWorldCorners(corners);
    ScreenRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const common::Vec2& c : corners) {
        const common::Vec2 s = engine::Camera::Main()->WorldToScreenPoint({c.x, c.y, 0});
        r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
    }
    return r;
}

class Screens : public PanelsTest {
protected:
    const engine::SoftwareCanvas& Frame() {
        E().RenderFrame();
        const engine::SoftwareCanvas* frame = E().LastFrame();
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
};

TEST_F(Screens, TheTopBarSitsOnItsOwnStripNotOnTheBoard) {
    StartOfflineBoard();
    UIManager& mgr = *UIManager::Instance();
    auto* bar = On<panels::TopBar>(mgr.hud->topBar);
    ASSERT_NE(bar, nullptr);
    engine::GameObject* strip = mgr.hud->topBar->Find("topRoot/shade");
    ASSERT_NE(strip, nullptr);
    const ScreenRect band = ScreenOf(strip);
    const ScreenRect coins = ScreenOf(bar->coinBtn->gameObject());
    const ScreenRect dollars = ScreenOf(bar->dollarBtn->gameObject());
    EXPECT_LE(band.y0, 0) << "the strip reaches the top edge";
    EXPECT_GT(band.y1, coins.y1) << "and runs below the pills";
    // Every pixel of the strip's rows above, between and below the pills is
    // the strip's violet (red and blue above green), never a board bubble
    // (blue, green and yellow ones all have green at or above red).
    const engine::SoftwareCanvas& frame = Frame();
    const ScreenRect fruits = ScreenOf(bar->fruitBtn->gameObject());
    std::vector<common::Vec2> samples;
    for (int x = 8; x < 1072; x += 16) samples.push_back({static_cast<float>(x), 12});
    for (int x = 140; x < 1060; x += 16) samples.push_back({static_cast<float>(x), coins.y1 + 14});
    for (int y = static_cast<int>(coins.y0); y < static_cast<int>(coins.y1); y += 6)
        samples.push_back({(fruits.x1 + 1080) * 0.5f, static_cast<float>(y)});
    EXPECT_LT(dollars.x1, fruits.x0);
    for (common::Vec2 s : samples) {
        const Rgb c = At(frame, static_cast<int>(s.x), static_cast<int>(s.y));
        EXPECT_TRUE(c.r > c.g && c.b > c.g + 40) << "at " << s.x << "," << s.y << ": " << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(Screens, ABallPrizesParticlesEndOnTheBallCounter) {
    StartOfflineBoard();
    UIManager& mgr = *UIManager::Instance();
    auto* award = On<panels::FloatAward>(mgr.hud->floatAward);
    ASSERT_NE(award, nullptr);
    ASSERT_NE(award->awardEffect, nullptr);
    ASSERT_NE(mgr.healthUI, nullptr);
    engine::GameObject* counter = mgr.healthUI->gameObject()->Find(panels::FloatAward::BALL_COUNT_PATH);
    ASSERT_NE(counter, nullptr);
    const ScreenRect count = ScreenOf(counter);

    UIManager::CallUICmd(UICommands::GetSlotFloatAward, {RewardCategory::ball, 10, ui::UIAction{}});
    engine::ParticleSystem& ps = award->awardEffect->GetComponent<play::ParticleView>()->System();
    // Each particle arrives as its life ends: on its last frame it is on the
    // counter, whatever way it flew.
    std::vector<engine::Particle> parts;
    int arrived = 0;
    float latest = 1;
    for (int i = 0; i < 120 && ps.IsAlive() && latest > 0.05f; ++i) {
        Step();
        ps.GetParticles(parts);
        latest = 0;
        for (const engine::Particle& p : parts) {
            latest = std::max(latest, p.remainingLifetime);
            if (p.remainingLifetime > 1.5f / 60) continue;
            ++arrived;
            const common::Vec2 at = engine::Camera::Main()->WorldToScreenPoint(p.position);
            EXPECT_TRUE(count.Holds(at, 30)) << "a particle ends at " << at.x << "," << at.y;
        }
    }
    EXPECT_GT(arrived, 5);
    ASSERT_FALSE(parts.empty()) << "the last ones are still flying";

    // And that is where they are drawn: the pixels they change, against the
    // same frame without them, all lie around the counter.
    const engine::SoftwareCanvas& with = Frame();
    const std::vector<std::uint32_t> shown(with.Pixels().begin(), with.Pixels().end());
    award->awardEffect->gameObject()->SetActive(false);
    const engine::SoftwareCanvas& without = Frame();
    int changed = 0;
    for (int y = 0; y < without.Height(); y += 2)
        for (int x = 0; x < without.Width(); x += 2) {
            if (shown[static_cast<std::size_t>(y) * without.Width() + x] == without.Pixel(x, y)) continue;
            ++changed;
            EXPECT_TRUE(count.Holds({static_cast<float>(x), static_cast<float>(y)}, 60)) << "drawn at " << x << "," << y;
        }
    EXPECT_GT(changed, 0) << "the particles are drawn";
}

TEST_F(Screens, ARedeemCardShowsTheBalanceAgainstItsPriceAndFillsItsBarBy) {
    StartOfflineBoard();
    UIManager& mgr = *UIManager::Instance();
    auto* redeem = On<panels::RedeemPanel>(mgr.secondUI->redeemPanel);
    ASSERT_NE(redeem, nullptr);
    auto* stats = economy::StatisticModul::Instance;
    stats->AddCurrency(CurrencyType::money, 8.78f, 0);
    stats->AddCurrency(CurrencyType::chip, 8340, 0);
    Deliver(common::InnerMessageType::CashList, common::Json::parse(R"([
        {"id": 1, "in_type": 1, "in_amount": "100", "out_amount": "100", "name": "Cash card $100", "amount": "999", "icon": "PAYPAL"},
        {"id": 2, "in_type": 1, "in_amount": "5", "out_amount": "5", "name": "Cash $5", "amount": "999", "icon": "MONEY"},
        {"id": 3, "in_type": 2, "in_amount": "5000000", "out_amount": "50", "name": "Coins to $50", "amount": "999", "icon": "PAYPAL"}])"));
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    Step();
    ASSERT_GE(redeem->cardItems.size(), 3u);
    struct Case {
        std::size_t card;
        std::string text;
        float covered;
    };
    const engine::SoftwareCanvas& frame = Frame();
    for (const Case& c : {Case{0, "$8.78 / $100", 0.0878f}, Case{1, "$8.78 / $5", 1.0f}, Case{2, "8,340 / 5,000,000", 0.0017f}}) {
        panels::RedeemCard* card = redeem->cardItems[c.card];
        EXPECT_EQ(card->moneyText->GetText(), c.text);
        // The bar's mint reaches as far as the balance covers the price.
        const ScreenRect bar = ScreenOf(card->progress->gameObject());
        const int y = static_cast<int>(bar.y1) - 7;  // below the figures
        int mint = 0, samples = 0;
        for (float t = 0.03f; t < 0.97f; t += 0.02f, ++samples) {
            const Rgb px = At(frame, static_cast<int>(bar.x0 + (bar.x1 - bar.x0) * t), y);
            mint += px.g > px.r + 40 && px.g > px.b + 20;
        }
        EXPECT_NEAR(static_cast<float>(mint) / samples, c.covered, 0.12f) << c.text;
    }
    // The button stays inside its card.
    for (std::size_t i = 0; i < 3; ++i) {
        const ScreenRect cardRect = ScreenOf(redeem->cardItems[i]->gameObject());
        const ScreenRect button = ScreenOf(redeem->cardItems[i]->cardBtn->gameObject());
        EXPECT_TRUE(cardRect.Holds({button.x0, button.y0}) && cardRect.Holds({button.x1, button.y1})) << "card " << i;
    }
}

TEST_F(Screens, TheWheelKeepsClearOfTheTopBarAndItsNotices) {
    StartOfflineBoard();
    UIManager& mgr = *UIManager::Instance();
    auto* wheel = On<panels::TurntablePanel>(mgr.secondUI->turntablePanel);
    auto* bar = On<panels::TopBar>(mgr.hud->topBar);
    ASSERT_TRUE(wheel && bar && mgr.noticeModul->globalNotice);
    economy::GameManager::Instance->TurntableFirstFree = true;
    UIManager::CallUICmd(UICommands::OpenTurnTable, {economy::StatisticModul::Instance});
    StepSeconds(2.5f);
    ASSERT_TRUE(wheel->Opened());
    const auto overlap = [](const ScreenRect& a, const ScreenRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    const ScreenRect close = ScreenOf(wheel->clsoeButton->gameObject());
    EXPECT_FALSE(overlap(close, ScreenOf(bar->fruitBtn->gameObject()))) << "the close button covers the fruit counter";
    EXPECT_FALSE(overlap(close, ScreenOf(bar->dollarBtn->gameObject())));

    // A notice (no video ready, bubbles still to pop) shows between the rim
    // and the spin button, over neither.
    UIManager::CallUICmd(UICommands::ShowNotice, {std::string("No video is ready yet.")});
    StepSeconds(0.5f);
    engine::GameObject* parent = mgr.noticeModul->globalNotice->NoticeParent();
    ASSERT_NE(parent, nullptr);
    ASSERT_GT(parent->ChildCount(), 0);
    const ScreenRect notice = ScreenOf(parent->GetChild(0));
    const ScreenRect rim = ScreenOf(wheel->roolPointerFollow);  // the backing, the wheel's widest part
    const float radius = (rim.y1 - rim.y0) * 0.5f * 0.97f;  // the round rim within its square
    const common::Vec2 centre{(rim.x0 + rim.x1) * 0.5f, (rim.y0 + rim.y1) * 0.5f};
    EXPECT_GT(notice.y0, centre.y + radius) << "the notice lies on the wheel";
    EXPECT_LT(notice.y1, ScreenOf(wheel->turnButton->gameObject()).y0) << "the notice lies on the spin button";
}

}  // namespace
}  // namespace paneltest
