// The kinds of cash-out offer, as the cash list's "in_type" sends them. A
// withdrawal's "freeze_type" is the kind of the offer it came from, so it
// tells what was taken from the balance: dollars for a money card, coins for a
// coin card. Only those two are cashed out on the backend's page.
#pragma once

namespace common {

// Kept in plain ints (the configuration, the store, the replies), so an
// unscoped enum that compares with them as it stands.
enum CashCardKind : int {
    kCashCardMoney = 1,     // costs dollars
    kCashCardCoin = 2,      // costs coins
    kCashCardFruit20 = 3,   // needs 20 fruit kinds
    kCashCardFruit25 = 101, // needs all 25 fruit kinds
    kCashCardSlots = 102,   // won on the slots, never bought
};

// A card bought with a balance (dollars or coins): the only kinds with a
// price, and the only ones the cash-out page pays.
constexpr bool BoughtWithBalance(int kind) { return kind == kCashCardMoney || kind == kCashCardCoin; }

}  // namespace common
