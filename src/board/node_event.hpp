// The events by which the board model tells its views what happened, and
// their payloads. Subscribers run synchronously inside the model call that
// sends the event, in registration order.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace BubblesCore {

class Node;
using NodePtr = std::shared_ptr<Node>;
using NodeList = std::vector<NodePtr>;
using IdList = std::vector<std::string>;

enum class NodeEvent : int {
    create = 1,               // NodePtr: the new node
    matched = 2,              // NodeList: same-colour group, the shot's node first
    fall = 3,                 // IdList of falling nodes, or nothing (monostate) when none fall
    updateFrontRow = 4,       // never sent
    firstRowColumnCount = 5,  // int: F, once, when the first chunk sets it
    willbomb = 6,             // NodeList: bombs caught in a blast, to explode next
    bombing = 7,              // NodeList: destroyed by one blast, the bomb included
    colourActive = 8,         // never sent
    colourMatch = 9,          // ColourMatchGroups
    mapMoveUp = 10,           // never sent
    mapMoveDown = 11,         // int: the new MinY
    nodeChangeType = 12,      // NodePtr: the node whose type changed
    loadlevel = 13,           // nothing: asks for the next level chunk
};

inline constexpr int NodeEventCount = 14;  // values 1..13, index 0 unused

// One colour-changer and the groups it consumed, each a list of IDs in walk
// order, in the changer's slot order (a region reached from two slots twice).
struct ColourMatchGroups {
    std::string changerId;
    std::vector<IdList> groups;
};

// Payload of a board event. std::monostate stands for "null".
using NodeEventPayload = std::variant<std::monostate, NodePtr, NodeList, IdList, int, ColourMatchGroups>;

}  // namespace BubblesCore
