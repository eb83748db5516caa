// The one-line JSON form of board events, shared by bubbles-sim and the
// game's headless trace (other tools read both, so the form is fixed):
//   {"event":"create","id":"3*0","type":1}   also nodeChangeType
//   {"event":"matched","ids":[...]}          also willbomb, bombing
//   {"event":"fall","ids":[...]} or {"event":"fall","ids":null}
//   {"event":"firstRowColumnCount","value":11}  also mapMoveDown
//   {"event":"colourMatch","changer":"X*Y","groups":[[...],...]}
//   {"event":"loadlevel"}
// and the model's two calls out: {"event":"pushProp","type":3001}, {"event":"activeInput"}.
#pragma once

#include "board/node_event.hpp"
#include "board/node_type.hpp"
#include "common/json.hpp"

namespace BubblesCore {

// Every event that is ever sent, in value order.
inline constexpr NodeEvent kSentNodeEvents[] = {
    NodeEvent::create,      NodeEvent::matched,     NodeEvent::fall,
    NodeEvent::firstRowColumnCount, NodeEvent::willbomb, NodeEvent::bombing,
    NodeEvent::colourMatch, NodeEvent::mapMoveDown, NodeEvent::nodeChangeType,
    NodeEvent::loadlevel,
};

common::Json NodeEventJson(NodeEvent event, const NodeEventPayload& payload);
common::Json PushPropJson(NodeType type);
common::Json ActiveInputJson();

}  // namespace BubblesCore
