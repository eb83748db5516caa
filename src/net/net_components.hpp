// The server link's scene components by name (QzUtil, MainThread,
// GeneralStage), and the hand-off of A/B uploads to the general backend.
#pragma once

namespace net {

// Safe to call more than once.
void RegisterNetComponents();

}  // namespace net
