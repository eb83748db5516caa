// The keys of the text table (assets/TextConfig/lang_<code>.json) that the
// game shows, named by what they say. The numbers are the table's member
// names, so they never change; a text that takes a value says so with its
// placeholder. TextGetter::Get takes them as the ints they are.
#pragma once

namespace ui {

enum TextId : int {
    // Ball energy and the game manager.
    kTextNextBallIn = 30001,           // the countdown's prefix; minutes and seconds follow
    kTextOutOfBalls = 30002,           // no balls and no advert refills left
    kTextVideoNotFinished = 30010,     // the rewarded video closed before it paid out
    kTextRequestFailed = 30005,        // a request that did not get through, or an unreadable reply
    kTextRefillFailed = 30016,         // the backend would not add the advert's balls

    // Redeem cards.
    kTextCoinsShort = 30003,           // {0}: coins still missing
    kTextDollarsShort = 30004,         // {0}: dollars still missing
    kTextFruitKindsMissing = 32001,    // {0}: fruit kinds still to collect
    kTextCashOutUnavailable = 32002,   // cash-out switched off, or the page cannot open
    kTextSlotsCardNotice = 32003,      // the slots card is won, not bought
    kTextTip = 33001,                  // the tip line of the loading and redeem panels

    // Extra-balls dialog.
    kTextRefillsLeftToday = 30006,     // the number of refills left is appended
    kTextNoVideoReady = 30007,         // no rewarded video can start (also the turntable)
    kTextWatchForBalls = 30009,        // {0}: balls an advert gives

    // Newcomer notice, rating and fever panels.
    kTextTapAnywhere = 30008,
    kTextRateFiveStars = 30012,
    kTextRateHelpsUs = 30013,
    kTextScore = 33003,                // {0}: the prop time's score

    // Turntable.
    kTextFreeSpin = 30014,             // the ordinary wheel's spin is free
    kTextWatchToSpin = 30015,          // the ordinary wheel's spin costs a video
    kTextLuckyFreeCondition = 32004,   // {0}: bubbles a day's lucky-free spin needs
    kTextLuckyFreeBubblesLeft = 32005, // {0}: bubbles still to pop before it
    kTextLuckyFreeClaimed = 32006,     // today's lucky-free spin is taken

    // Loading and update panels.
    kTextTryAgain = 33002,
    kTextUpdateRequiredTitle = 33004,
    kTextUpdateRequiredBody = 33005,
    kTextNewVersionTitle = 33006,
    kTextNewVersionBody = 33007,

    // The desktop stand-in's advert card.
    kTextAdvertBadge = 39001,
    kTextAdvertTitle = 39002,
    kTextAdvertBody = 39003,
    kTextAdvertRewardIn = 39004,       // {0}: whole seconds until the reward is earned
    kTextAdvertRewardEarned = 39005,
    kTextAdvertEndsIn = 39006,         // {0}: whole seconds until the advert ends
    kTextAdvertLosesReward = 39007,    // closing before the reward gives nothing

    // The push permission prompt.
    kTextPushTitle = 39011,
    kTextPushBody = 39012,
    kTextPushAllow = 39013,
    kTextPushLater = 39014,

    // The quit dialog.
    kTextQuitTitle = 39021,
    kTextQuitBody = 39022,
    kTextQuitButton = 39023,
    kTextStayButton = 39024,
};

}  // namespace ui
