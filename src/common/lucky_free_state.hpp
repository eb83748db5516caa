// The daily lucky-free turntable as the login reply carries it and both sides
// keep it: "open_active_turntable" says whether the player has the wheel at
// all, "active_turntable_status" how far today's spin has come. The backend
// stores and sends these very numbers, so they never change.
#pragma once

namespace common {

// "open_active_turntable": only this value switches the wheel on.
inline constexpr int kLuckyFreeSwitchedOn = 1;

// "active_turntable_status". Kept in plain ints (the reply, the store), so an
// unscoped enum that compares with them as it stands.
enum LuckyFreeState : int {
    kLuckyFreeNotEarned = 0,  // today's bubbles are not cleared yet
    kLuckyFreeEarned = 1,     // cleared: the spin waits to be taken
    kLuckyFreeSpun = 2,       // taken: nothing more until the backend's next day
};

}  // namespace common
