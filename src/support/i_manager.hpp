// IManager: the two-phase start of the managers that share the start-up
// object. StartScene calls InitInstance on every one of them first (so each
// can find the others through their Instance), then InitManager in a fixed
// order: audio, game, UI.
#pragma once

namespace support {

class IManager {
public:
    virtual ~IManager() = default;
    // Publishes the manager's static Instance.
    virtual void InitInstance() = 0;
    // Builds what the manager owns; the other managers' instances exist by now.
    virtual void InitManager() = 0;
};

}  // namespace support
