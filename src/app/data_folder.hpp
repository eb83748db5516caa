// The data folder holds the player's authorization, the bundled backend's
// database, token secret and signing key: nothing in it is for anyone but
// its owner. From here on every file the game creates is readable by the
// owner only (the process's file mode mask), and files left readable by an
// earlier version are made so too.
#pragma once

#include <string>

namespace app {

// Sets the process's mask to 077 and makes every file under `dir` 0600 and
// every folder 0700. Logs what it could not change.
void RestrictDataFolder(const std::string& dir);

}  // namespace app
