// What a bubble is: one of six colours, or a prop (bomb, colour-changer).
// The numbers are the ones written in level texts and sent by the backend.
#pragma once

namespace BubblesCore {

enum class NodeType : int {
    NoramlStart = 0,  // no bubble
    BLUE = 1,
    GREEN = 2,
    YELLO = 3,
    RED = 4,
    ORANGE = 5,
    PURPLE = 6,
    NoramlEnd = 7,
    PropStart = 3000,
    BOMB = 3001,
    ANY = 3002,  // colour-changer: joins any colour group next to it
    PropEnd = 3003,
};

inline bool IsProp(NodeType t) { return t == NodeType::BOMB || t == NodeType::ANY; }

inline bool IsColour(NodeType t) {
    const int v = static_cast<int>(t);
    return v > static_cast<int>(NodeType::NoramlStart) && v < static_cast<int>(NodeType::NoramlEnd);
}

// A type a bubble on the board may have (a colour or a prop; never "no bubble").
inline bool IsBubbleType(NodeType t) { return IsColour(t) || IsProp(t); }

inline bool IsBubbleTypeValue(long long v) {
    return (v >= 1 && v <= 6) || v == 3001 || v == 3002;
}

}  // namespace BubblesCore
