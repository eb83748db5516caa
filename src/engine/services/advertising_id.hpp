// The advertising identifier on the desktop: there is no platform id, so the
// answer is a random UUID (version 4) made once and kept in the data folder,
// the same value on every later start. It never draws from the game's seeded
// generator, so asking for it does not change a replay.
#pragma once

#include <functional>
#include <string>

namespace engine {

class MainThreadQueue;

// id: the identifier ("" only when even a fresh one could not be made);
// trackingEnabled: always true on the desktop; error: "" or why the id could
// not be stored (the id is then kept for this run only).
using AdvertisingIdCallback =
    std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;

// Answers through the main-thread queue (never inside the call), like the
// platform request it stands in for.
void RequestAdvertisingId(AdvertisingIdCallback callback);
void RequestAdvertisingId(AdvertisingIdCallback callback, MainThreadQueue& queue);

// Synchronous form: reads "advertising_id.txt" in `folder`, or makes and stores
// a new id. `error` receives the reason when the file could not be written.
std::string LoadOrCreateAdvertisingId(const std::string& folder, std::string* error = nullptr);

// A fresh random UUID in its 36-character lower-case text form.
std::string MakeRandomUuid();

}  // namespace engine
