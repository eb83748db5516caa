/*
 * Builds the JSON objects that describe board events and the model's calls out. The event value
 * decides which alternative of the payload variant is read, so the two must match: in most cases a
 * wrong pairing makes std::get throw std::bad_variant_access.
 */
#include "board/event_json.hpp"

#include "board/node.hpp"

namespace BubblesCore {
namespace {

using common::Json;

// Starting from an explicit array makes an empty list come out as [] and not null.
Json Ids(const NodeList& nodes) {
    Json ids = Json::array();
    for (const NodePtr& n : nodes) ids.push_back(n->ID);
    return ids;
}

// Reads the node as it is at the time of the call, so the pointer must not be null and a later
// type change does not show.
Json NodeLine(const char* name, const NodeEventPayload& payload) {
    const auto& n = std::get<NodePtr>(payload);
    return {{"event", name}, {"id", n->ID}, {"type", static_cast<int>(n->TYPE())}};
}

}  // namespace

common::Json NodeEventJson(NodeEvent event, const NodeEventPayload& payload) {
    switch (event) {
        case NodeEvent::create: return NodeLine("create", payload);
        case NodeEvent::nodeChangeType: return NodeLine("nodeChangeType", payload);
        case NodeEvent::matched: return {{"event", "matched"}, {"ids", Ids(std::get<NodeList>(payload))}};
        case NodeEvent::willbomb: return {{"event", "willbomb"}, {"ids", Ids(std::get<NodeList>(payload))}};
        case NodeEvent::bombing: return {{"event", "bombing"}, {"ids", Ids(std::get<NodeList>(payload))}};
        case NodeEvent::fall: {
            // Stays null unless the payload holds an IdList, so readers can tell "no list" (null)
            // from an empty list ([]).
            Json ids = nullptr;
            if (const auto* list = std::get_if<IdList>(&payload)) ids = *list;
            return {{"event", "fall"}, {"ids", ids}};
        }
        case NodeEvent::firstRowColumnCount:
            return {{"event", "firstRowColumnCount"}, {"value", std::get<int>(payload)}};
        case NodeEvent::mapMoveDown: return {{"event", "mapMoveDown"}, {"value", std::get<int>(payload)}};
        case NodeEvent::colourMatch: {
            const auto& cm = std::get<ColourMatchGroups>(payload);
            Json groups = Json::array();
            for (const auto& g : cm.groups) groups.push_back(g);
            return {{"event", "colourMatch"}, {"changer", cm.changerId}, {"groups", groups}};
        }
        case NodeEvent::loadlevel: return {{"event", "loadlevel"}};
        // An event without a case of its own is written by number, and its payload is not read.
        default: return {{"event", static_cast<int>(event)}};
    }
}

common::Json PushPropJson(NodeType type) { return {{"event", "pushProp"}, {"type", static_cast<int>(type)}}; }

common::Json ActiveInputJson() { return {{"event", "activeInput"}}; }

}  // namespace BubblesCore
