// Redeem cards, the signed cash-out page, the withdrawal history, the
// extra-balls dialog and the fruit album.
#include "app/game_components.hpp"
#include "common/request_signature.hpp"
#include "common/sha1.hpp"
#include "economy/fruit_data.hpp"
#include "economy/statistic_modul.hpp"
#include "engine/engine.hpp"
#include "engine/game_start.hpp"
#include "engine/input/input.hpp"
#include "engine/preferences.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text.hpp"
#include "panels/fruit_panel.hpp"
#include "panels/get_ball_panel.hpp"
#include "panels/panel_kit.hpp"
#include "panels/redeem_panel.hpp"
#include "panels/transaction_panel.hpp"
#include "ui/global_loading_panel.hpp"
#include "ui/loading_panel.hpp"
#include "panels_fixture.hpp"

namespace paneltest {
namespace {

using common::InnerMessageType;
using economy::CurrencyType;
using panels::GiftCardData;
using ui::UICommands;
using ui::UIManager;

TEST(CashList, DropsOffersWithoutStockOrAFigureAndAlwaysEndsWithTheFruitOffer) {
    common::Json list = common::Json::parse(R"([
        {"id": 1, "in_type": 1, "in_amount": "100", "out_amount": "100", "name": "Card $100", "amount": "999", "icon": "PAYPAL"},
        {"id": 2, "in_type": 2, "in_amount": "5000", "out_amount": "5", "name": "Sold out", "amount": "0", "icon": "MONEY"},
        {"id": "x", "in_type": 1, "in_amount": "1", "out_amount": "1", "name": "Broken", "amount": "5", "icon": "MONEY"},
        {"id": 4, "in_type": "3", "in_amount": "Fruits", "out_amount": "300", "name": "20 fruits", "amount": "7", "icon": "AMAZON"},
        {"id": 5, "in_type": 1, "in_amount": "NaN", "out_amount": "5", "name": "Unpriced", "amount": "5", "icon": "MONEY"},
        {"id": 6, "in_type": 2, "in_amount": "100", "out_amount": "inf", "name": "Endless", "amount": "5", "icon": "MONEY"},
        {"id": 7, "in_type": 1, "in_amount": "-5", "out_amount": "1e39", "name": "Negative", "amount": "5", "icon": "MONEY"},
        {"id": 8, "in_type": 3, "in_amount": "Fruits", "out_amount": "nan", "name": "Fruit NaN", "amount": "5", "icon": "MONEY"}])");
    const std::vector<GiftCardData> offers = panels::RedeemData::ReadCashList(list);
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].name, "Card $100");
    EXPECT_EQ(offers[1].cardType, 3);
    EXPECT_EQ(offers[2].cardType, 101);
    EXPECT_EQ(offers[2].cashOutID, 1001);
    EXPECT_EQ(offers[2].name, "25 types of fruits=$ 1000");
    EXPECT_EQ(panels::RedeemData::ReadCashList(common::Json::array()).size(), 1u) << "never an empty card list";
}

TEST(CashList, ReadsNoMoreOffersThanItsBound) {
    common::Json list = common::Json::array();
    for (int i = 0; i < 5000; ++i)
        list.push_back({{"id", i}, {"in_type", 1}, {"in_amount", "1"}, {"out_amount", "1"}, {"name", "n"}, {"amount", "9"}});
    EXPECT_EQ(panels::RedeemData::ReadCashList(list).size(), panels::RedeemData::kMaxCashOffers + 1);  // and the fruit card
}

// Shares one set of offers between the tests: Redeem boots the game and delivers them, and Card
// then finds a card by its type. Redeem must run first, as Card and the tests read the pointers it
// fills.
class RedeemTest : public PanelsTest {
protected:
    panels::RedeemPanel& Redeem() {
        UIManager& mgr = BootWithChannel();
        redeem = On<panels::RedeemPanel>(mgr.secondUI->redeemPanel);
        EXPECT_NE(redeem, nullptr);
        stats = economy::StatisticModul::Instance;
        // One offer for each way of paying, types 1, 2, 3 and 102. The list reader adds type 101,
        // so five cards exist afterwards.
        Deliver(InnerMessageType::CashList, common::Json::parse(R"([
            {"id": 1, "in_type": 1, "in_amount": "10", "out_amount": "10", "name": "Cash $10", "amount": "999", "icon": "MONEY"},
            {"id": 2, "in_type": 2, "in_amount": "5000", "out_amount": "5", "name": "Coins to $5", "amount": "999", "icon": "PAYPAL"},
            {"id": 3, "in_type": 3, "in_amount": "Fruits", "out_amount": "300", "name": "20 kinds", "amount": "999", "icon": "AMAZON"},
            {"id": 4, "in_type": 102, "in_amount": "Slots", "out_amount": "50", "name": "Slots", "amount": "999", "icon": "MONEY"}])"));
        return *redeem;
    }
    // Inactive cards are skipped because a card object may outlive the offer it showed. The first
    // match wins, and null means that no visible card has the type.
    panels::RedeemCard* Card(int type) {
        for (auto* card : redeem->cardItems)
            if (card->Data().cardType == type && card->gameObject()->ActiveSelf()) return card;
        return nullptr;
    }
    panels::RedeemPanel* redeem = nullptr;
    economy::StatisticModul* stats = nullptr;
};

TEST_F(RedeemTest, EachCardRefusesUntilItsPriceIsCovered) {
    Redeem();
    ASSERT_EQ(redeem->cardItems.size(), 5u);
    stats->ChangeCurrencyToValue(CurrencyType::money, 9.5f, 0);
    stats->ChangeCurrencyToValue(CurrencyType::chip, 1000, 0);
    UIManager::CallUICmd(UICommands::RefreshAllFruitNum, {19});
    economy::GameManager::Instance->cash_switch = true;
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    // Each card shows what the player has against what it needs, and its bar
    // fills by that share.
    struct Bar {
        int card;
        std::string text;
        float fill;
    };
    for (const Bar& b : {Bar{101, "19/25", 0.76f}, Bar{3, "19/20", 0.95f}, Bar{1, "$9.50 / $10", 0.95f},
                         Bar{2, "1,000 / 5,000", 0.2f}, Bar{102, "Slots", 0.0f}}) {
        EXPECT_EQ(TextOf(Card(b.card)->gameObject(), "amountBack/moneyText"), b.text) << "card " << b.card;
        EXPECT_NEAR(Card(b.card)->progress->FillAmount(), b.fill, 1e-4) << "card " << b.card;
    }
    EXPECT_EQ(TextOf(Card(1)->gameObject(), "outText"), "$10");

    struct Case {
        int card;
        std::string notice;
    };
    for (const Case& c : {Case{1, panels::GameText(30004, std::string("$0.50"))},
                          Case{2, panels::GameText(30003, std::string("4,000"))},
                          Case{3, panels::GameText(32001, 1)}, Case{101, panels::GameText(32001, 6)},
                          Case{102, panels::GameText(32003)}}) {
        notices.clear();
        Card(c.card)->cardBtn->Click();
        EXPECT_EQ(notices, (std::vector<std::string>{c.notice})) << "card " << c.card;
    }
    EXPECT_TRUE(opened.empty());

    // Covered, but cash-out is switched off.
    stats->ChangeCurrencyToValue(CurrencyType::money, 10, 0);
    economy::GameManager::Instance->cash_switch = false;
    UIManager::CallUICmd(UICommands::OpenCashOut_Dollar);
    notices.clear();
    Card(1)->cardBtn->Click();
    EXPECT_EQ(notices, (std::vector<std::string>{panels::GameText(32002)}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(RedeemTest, AnAffordableCardOpensTheSignedCashOutPage) {
    // The user id comes from the backend: whatever it holds, it stays inside
    // its query value and the signature covers it as sent.
    const std::pair<std::string, std::string> ids[] = {{"77", "77"}, {"a#b&c=d %", "a%23b%26c%3Dd%20%25"}};
    Redeem();
    stats->ChangeCurrencyToValue(CurrencyType::money, 12.25f, 0);
    economy::GameManager::Instance->cash_switch = true;
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    for (const auto& [userId, encoded] : ids) {
        SCOPED_TRACE(userId);
        opened.clear();
        util.userId = userId;
        Card(1)->cardBtn->Click();
        ASSERT_EQ(opened.size(), 1u);
        const std::string expected = common::Sha1Hex(util.authorization + "timestamp=" + util.timestamp + "&user_id=" +
                                                     util.userId + util.signKey, common::HexCase::Lower);
        EXPECT_EQ(opened[0], util.cashoutPage + "?user_id=" + encoded + "&timestamp=1700000000&signature=" + expected);
        EXPECT_EQ(expected.size(), 40u);
        EXPECT_FALSE(Logged(expected, common::LogLevel::Info)) << "the signed address stays out of the log";
    }
}

// Opens the same panel by two routes, since its place among its siblings depends on where it was
// opened from.
TEST_F(RedeemTest, OpenedFromAPanelItLiesJustAboveIt) {
    Redeem();
    UIManager& mgr = *UIManager::Instance();
    engine::GameObject* panel = redeem->gameObject();
    // Taken before the first opening, because the command alone must leave the index as it was.
    const int before = panel->SiblingIndex();
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    EXPECT_EQ(panel->SiblingIndex(), before) << "from the top bar the order stays";
    // Closed again so that the click in the menu is a fresh opening and not a call on a panel
    // already shown.
    redeem->CloseUI();
    UIManager::CallUICmd(UICommands::OpenMenu);
    mgr.secondUI->menuPanel->Find("root/redeemBtn")->GetComponent<engine::Button>()->Click();
    // Compared with the menu's index after the click, not with an earlier one, as moving a panel
    // can shift its siblings.
    EXPECT_EQ(panel->SiblingIndex(), mgr.secondUI->menuPanel->SiblingIndex() + 1);
    EXPECT_TRUE(Shown(panel));
}

// Screen pixels of an object's centre (for touches).
common::Vec2 ScreenOf(const engine::GameObject* object) {
    // The tests below rely on y growing downwards: a value above 1920 lies below the screen, and
    // dragging towards the top lowers y.
    return engine::Camera::Main()->WorldToScreenPoint(object->Position());
}

// Checks the scroll range for a short and a long list, then sends real pointer events, first a
// drag that starts on a button and then a tap on the card it brought into view.
TEST_F(RedeemTest, CardsThatOverflowScrollByTouchAndAScrollingPressBuysNothing) {
    Redeem();
    // With no money any card that is tapped raises a notice, so an empty notices list later proves
    // that the drag tapped nothing.
    stats->ChangeCurrencyToValue(CurrencyType::money, 0, 0);
    economy::GameManager::Instance->cash_switch = true;
    // Delivers n identical offers; the fruit offer is added when the list is read, so n + 1 cards
    // appear.
    const auto offers = [&](int n) {
        common::Json list = common::Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back({{"id", i + 1}, {"in_type", 1}, {"in_amount", "10"}, {"out_amount", "10"},
                            {"name", "Cash $10"}, {"amount", "999"}, {"icon", "MONEY"}});
        Deliver(InnerMessageType::CashList, list);
    };
    offers(5);  // with the fruit offer: six cards, three rows, all in view
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    // The layout needs a frame before the scroll range is read.
    Step();
    ASSERT_NE(redeem->cardScroll, nullptr);
    EXPECT_FLOAT_EQ(redeem->cardScroll->MaxOffset(), 0);

    offers(8);  // nine cards: five rows
    Step();
    // The 8 offers plus the fruit offer give 9 cards, and two to a row they fill five rows.
    ASSERT_EQ(redeem->cardItems.size(), 9u);
    EXPECT_GT(redeem->cardScroll->MaxOffset(), 800);
    // Index 8 is the appended fruit offer. The pointer is kept and used again after the scroll,
    // when only its position has changed.
    panels::RedeemCard* last = redeem->cardItems[8];
    EXPECT_GT(ScreenOf(last->cardBtn->gameObject()).y, 1920) << "below the screen before scrolling";

    // A drag from the fifth card's button to the top of the screen, once the
    // start-up screen is out of the way.
    UIManager::CallUICmd(UICommands::LoadingPanelClose);
    // One frame lets the loading panel go away; the assertion after it makes sure that it cannot
    // take the touches meant for the list.
    Step();
    ASSERT_FALSE(Shown(UIManager::Instance()->noticeModul->loadingPanel->gameObject()));
    const common::Vec2 from = ScreenOf(redeem->cardItems[4]->cardBtn->gameObject());
    // The press gets a frame of its own, so the card's button has seen it before the pointer
    // starts to move.
    E().Input().Queue({engine::PointerEventKind::Down, from});
    Step();
    // Moves 60 pixels a frame for 20 frames, 1200 in all, which is where the release is queued.
    for (int i = 1; i <= 20; ++i) {
        E().Input().Queue({engine::PointerEventKind::Move, {from.x, from.y - 60.0f * i}});
        Step();
    }
    // The pointer rests before it is released, which keeps the release apart from the movement.
    // The second that follows gives the list time to settle at its end.
    Step(20);
    E().Input().Queue({engine::PointerEventKind::Up, {from.x, from.y - 1200}});
    StepSeconds(1);
    EXPECT_TRUE(notices.empty()) << "the press scrolled the list, so the card it began on was not tapped";
    EXPECT_FLOAT_EQ(redeem->cardScroll->Offset(), redeem->cardScroll->MaxOffset());

    // Read again after the scroll, since the earlier position was below the screen.
    const common::Vec2 at = ScreenOf(last->cardBtn->gameObject());
    ASSERT_LT(at.y, 1920);
    // Press and release at one point, with no movement between them, make a tap even when both are
    // handled in the same frame.
    E().Input().Queue({engine::PointerEventKind::Down, at});
    E().Input().Queue({engine::PointerEventKind::Up, at});
    Step();
    // No fruit has been collected, so the whole 25 are missing: 25 - 0 = 25.
    EXPECT_EQ(notices, (std::vector<std::string>{panels::GameText(32001, 25)}))
        << "the last card (the fruit offer), scrolled into view, answers a tap";

    // The list stands at its far end here, so an offset of 0 after reopening shows that opening
    // resets it.
    redeem->CloseUI();
    UIManager::CallUICmd(UICommands::OpenCashOut_Coin);
    EXPECT_FLOAT_EQ(redeem->cardScroll->Offset(), 0) << "opened again at the top";
}

// Builds n withdrawal records for the history. The status cycles through the five values, so the
// record at index 3 has 103 and the one at index 4 has 7; only the first has freeze_type 1.
common::Json Records(int n) {
    common::Json list = common::Json::array();
    const int statuses[] = {1, 2, 3, 103, 7};
    for (int i = 0; i < n; ++i)
        list.push_back({{"id", i + 1}, {"user_id", 77}, {"cash_id", 1}, {"freeze_type", i == 0 ? 1 : 2},
                        {"freeze_amount", 10.0}, {"address", "player@example.org"}, {"status", statuses[i % 5]},
                        {"created_at", "2026-12-24 10:0" + std::to_string(i)}, {"updated_at", ""}, {"currency", "USD"},
                        {"name", "Cash $10"}, {"out_amount", 10.5}});
    return list;
}

TEST_F(PanelsTest, TheHistoryListsTheRecordsItIsSentAndHidesLeftoverRows) {
    UIManager& mgr = BootWithChannel();
    auto* history = On<panels::TransactionPanel>(mgr.secondUI->transactionPanel);
    ASSERT_NE(history, nullptr);
    UIManager::CallUICmd(UICommands::OpenTransactionPanel, {3});
    EXPECT_EQ(util.Count(net::RequestUrl::WithdrawHistory), 1);
    EXPECT_TRUE(Shown(history->gameObject(), "root/nohistory"));

    const auto shownRows = [&] {
        int n = 0;
        for (auto* row : history->_currentItemList) n += row->gameObject()->ActiveSelf();
        return n;
    };
    Deliver(InnerMessageType::WithdrawHistory, Records(5));
    EXPECT_EQ(shownRows(), 5);
    EXPECT_FALSE(Shown(history->gameObject(), "root/nohistory"));
    EXPECT_EQ(history->_currentItemList[0]->outText->GetText(), "$10.50 - Cash $10");
    EXPECT_EQ(history->_currentItemList[0]->infoText->GetText(), "email: player@example.org");
    EXPECT_EQ(history->_currentItemList[3]->statusText->GetText(), "Auditing");
    EXPECT_EQ(history->_currentItemList[4]->statusText->GetText(), "7");
    // Paid green, the rest (waiting, pending, auditing, unknown) one quiet colour; refused red.
    using Item = panels::TransactionItem;
    const common::Color paid = Item::StatusColor(3), refused = Item::StatusColor(4), onItsWay = Item::StatusColor(1);
    EXPECT_GT(paid.g, paid.r);
    EXPECT_GT(refused.r, refused.g);
    for (int status : {2, 103, 7}) EXPECT_EQ(Item::StatusColor(status), onItsWay) << status;
    EXPECT_NE(paid, onItsWay);
    EXPECT_EQ(history->_currentItemList[2]->statusBack->GetColor(), paid);
    EXPECT_EQ(history->_currentItemList[3]->statusBack->GetColor(), onItsWay);

    // Figures that are not amounts read as missing: "$0.00", never "$nan" or "$inf".
    common::Json odd = Records(3);
    odd[0]["out_amount"] = "nan";
    odd[1]["out_amount"] = 1e39;
    odd[2]["out_amount"] = "-4";
    Deliver(InnerMessageType::WithdrawHistory, odd);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(history->_currentItemList[i]->outText->GetText(), "$0.00 - Cash $10") << i;

    Deliver(InnerMessageType::WithdrawHistory, Records(3));
    EXPECT_EQ(shownRows(), 3);
    EXPECT_EQ(history->_currentItemList.size(), 5u);

    Deliver(InnerMessageType::WithdrawHistory, common::Json::object({{"not", "a list"}}));
    EXPECT_EQ(shownRows(), 0);
    EXPECT_TRUE(Shown(history->gameObject(), "root/nohistory"));

    // A history far longer than any player's gets a row for each record up to the bound.
    Deliver(InnerMessageType::WithdrawHistory, Records(static_cast<int>(panels::TransactionData::kMaxRows) + 300));
    EXPECT_EQ(shownRows(), static_cast<int>(panels::TransactionData::kMaxRows));
}

// Finds the edge at which scrolling begins: 7 rows still fit, 8 do not.
TEST_F(PanelsTest, TheHistoryScrollsOnlyWhenItsRowsOverflow) {
    UIManager& mgr = BootWithChannel();
    auto* history = On<panels::TransactionPanel>(mgr.secondUI->transactionPanel);
    ASSERT_NE(history, nullptr);
    ASSERT_NE(history->scrollView, nullptr);
    UIManager::CallUICmd(UICommands::OpenTransactionPanel, {3});
    struct Case {
        int records;
        bool scrolls;
    };
    for (const Case c : {Case{7, false}, Case{8, true}, Case{12, true}}) {
        Deliver(InnerMessageType::WithdrawHistory, Records(c.records));
        // MaxOffset follows the new rows only after a layout pass, so each case needs a frame
        // before it is read.
        Step();
        EXPECT_EQ(history->scrollView->MaxOffset() > 0, c.scrolls) << c.records << " records";
    }
    // Twelve rows: the list ends with its last row fully in view.
    history->scrollView->SetOffset(1e6f);
    // The offset asked for is far past the end, so the view must have clamped it. Corner 0 is a
    // lower one: the last row's bottom may not lie under the view's bottom, nor 20 units or more
    // above it.
    engine::Vec2 view[4], last[4];
    history->scrollView->gameObject()->Rect()->GetWorldCorners(view);
    history->_currentItemList[11]->gameObject()->Rect()->GetWorldCorners(last);
    EXPECT_GE(last[0].y, view[0].y);
    EXPECT_LT(last[0].y - view[0].y, 20);
    // A new list starts at its top.
    Deliver(InnerMessageType::WithdrawHistory, Records(12));
    // The new list has the same length as the old one, so the reset does not depend on the row
    // count changing.
    EXPECT_FLOAT_EQ(history->scrollView->Offset(), 0);
}

// Clicks the video button twice, first with no advert available and then with one, and checks what
// each click leaves behind.
TEST_F(PanelsTest, TheExtraBallsDialogOffersAVideoAndStaysWhenNoneIsReady) {
    UIManager& mgr = BootWithChannel();
    auto* dialog = On<panels::GetBallPanel>(mgr.mainUI->getBallPanel);
    ASSERT_NE(dialog, nullptr);
    std::vector<bool> loading;
    // Collects each loading request. The single true expected after both clicks shows that the
    // refused advert raised none.
    UIManager::RegisterCMD(UICommands::GlobalLoading, [&](const ui::UIArgs& args) { loading.push_back(args.Get<bool>(0).value_or(false)); });
    UIManager::CallUICmd(UICommands::GetBallPanelOpen);
    // The repeated command must not raise OpenCount, or the one close later on would not bring it
    // back to 0.
    UIManager::CallUICmd(UICommands::GetBallPanelOpen);
    EXPECT_EQ(dialog->OpenCount(), 1) << "opening it while shown does nothing";
    UIManager::CallUICmd(UICommands::SetGetBallChance, {std::string("4")});
    EXPECT_EQ(dialog->getBallDes2Text->GetText(), panels::GameText(30006) + "4");

    util.advertStarts = false;
    dialog->getBallBtn->Click();
    EXPECT_EQ(notices, (std::vector<std::string>{panels::GameText(30007)}));
    EXPECT_TRUE(dialog->IsShown());
    util.advertStarts = true;
    dialog->getBallBtn->Click();
    // Both attempts reach the channel, the refused one included.
    EXPECT_EQ(util.adverts, (std::vector<platform::ADType>{platform::ADType::healthAd, platform::ADType::healthAd}));
    EXPECT_EQ(loading, (std::vector<bool>{true}));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(library->Count("ball_add_ad_only"), 1);
    // Two clicks but one advert that started: the click event counts 2 and "ad_watch" counts 1.
    EXPECT_EQ(library->Count("ball_add_ad_click"), 2);
    EXPECT_EQ(library->Count("ad_watch"), 1);
    // IsShown turns false at once, but the object goes inactive only after closing has run, so
    // time must pass before these two checks.
    StepSeconds(0.3f);
    EXPECT_EQ(dialog->OpenCount(), 0);
    EXPECT_FALSE(dialog->gameObject()->ActiveSelf());
}

TEST_F(PanelsTest, ARefillTheBackendRefusesTakesTheRingAndItsMaskDown) {
    UIManager& mgr = BootWithChannel();
    auto* dialog = On<panels::GetBallPanel>(mgr.mainUI->getBallPanel);
    ASSERT_NE(dialog, nullptr);
    UIManager::CallUICmd(UICommands::GetBallPanelOpen);
    dialog->getBallBtn->Click();
    StepSeconds(0.3f);
    EXPECT_TRUE(Shown(mgr.noticeModul->globalLoadingRing->gameObject()));
    EXPECT_TRUE(MaskControl()) << "the ring holds every touch while it waits";

    economy::GameManager::Instance->OnPlayRewardVideoResult(platform::ADType::healthAd, true);
    ASSERT_EQ(util.Count(net::RequestUrl::watchVideoAddHealth), 1);
    net::QzRequestMsg refused(net::RequestUrl::watchVideoAddHealth);
    refused.code = 1007;
    refused.message = "no refills left today";
    center->DealFailureMessage(refused);
    StepSeconds(0.3f);
    EXPECT_FALSE(Shown(mgr.noticeModul->globalLoadingRing->gameObject()));
    EXPECT_FALSE(MaskControl());
    EXPECT_EQ(notices, (std::vector<std::string>{panels::GameText(net::InnerMessageCenter::kRefillFailedTextId)}));
}

TEST_F(PanelsTest, TheFruitAlbumShowsTheCollectionAndReportsEachNewFruitOnce) {
    UIManager& mgr = BootWithChannel();
    auto* album = On<panels::FruitPanel>(mgr.secondUI->fruitPanel);
    ASSERT_NE(album, nullptr);
    ASSERT_EQ(album->scrollView->cells.size(), 25u);
    Deliver(InnerMessageType::Fruit, common::Json::object({{"2003", 4}}));
    UIManager::CallUICmd(UICommands::OpenFruitPanel);
    EXPECT_TRUE(MaskControl());
    // Owned fruits in full colour, the rest faded.
    for (std::size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(album->scrollView->cells[i]->numText->GetText(), i == 2 ? "4" : "0") << "cell " << i;
        EXPECT_FLOAT_EQ(album->scrollView->cells[i]->iconImage->GetColor().a, i == 2 ? 1.0f : panels::FruitCell::UnownedTint.a)
            << "cell " << i;
    }
    UIManager::CallUICmd(UICommands::RefreshAllFruitNum, {19});
    EXPECT_EQ(album->numText->GetText(), "19/25");
    EXPECT_EQ(album->hasFruitNum, 19);

    album->RefreshFruitNum(economy::RewardCategory::fruit7, 1);
    album->RefreshFruitNum(economy::RewardCategory::fruit7, 2);
    EXPECT_EQ(library->Count("fruit7"), 1);
    album->closeBtn->Click();
    EXPECT_FALSE(MaskControl());
}

TEST_F(PanelsTest, AFruitWonOfflineJoinsTheAlbum) {
    app::InstallGameStart();
    engine::GameStartContext ctx{E(), true, ""};
    ASSERT_TRUE(engine::GameStart::Run("offline", ctx));
    StepSeconds(1);
    auto* album = On<panels::FruitPanel>(UIManager::Instance()->secondUI->fruitPanel);
    ASSERT_NE(album, nullptr);
    album->RefreshFruitNum(economy::RewardCategory::fruit3, 1);
    EXPECT_EQ(album->fruitData->fruitDic.value("2003", 0), 1);
    EXPECT_EQ(album->numText->GetText(), "1/25");
    EXPECT_FALSE(Logged("in the collection", common::LogLevel::Error));
}

}  // namespace
}  // namespace paneltest
