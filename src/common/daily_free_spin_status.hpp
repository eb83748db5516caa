// "daily_free_turntable_status" of the login reply: whether the ordinary
// wheel's next spin today is free of an advert. The backend sends these
// numbers; the game only asks whether the spin is still waiting.
#pragma once

namespace common {

// Kept in plain ints (the reply), so an unscoped enum that compares with them
// as it stands.
enum DailyFreeSpinStatus : int {
    kDailyFreeSpinWaiting = 0,  // the next ordinary spin is free
    kDailyFreeSpinUsed = 1,     // used today, or switched off: spins cost a video
};

}  // namespace common
