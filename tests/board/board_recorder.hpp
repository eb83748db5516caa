// Test helper: a board with every event and call out written down as a short
// line, so a test can assert the exact sequence the views would see.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/node.hpp"
#include "board/node_manager.hpp"

namespace BubblesTest {

using namespace BubblesCore;

// Commas go only between entries: "a" and "b" give "a,b", an empty list gives an empty string. An
// empty s marks the first entry, so the ids themselves are expected to be non-empty.
inline std::string Join(const std::vector<std::string>& ids) {
    std::string s;
    for (const auto& id : ids) s += (s.empty() ? "" : ",") + id;
    return s;
}

inline std::string JoinNodes(const NodeList& nodes) {
    std::vector<std::string> ids;
    for (const auto& n : nodes) ids.push_back(n->ID);
    return Join(ids);
}

// Subscribes in its constructor and appends one line to events for each message or hook call it
// handles. The handlers capture this, so the object must stay where it was built; a copy's board
// would still write to the old address.
struct RecordedBoard {
    NodeManager board;
    std::vector<std::string> events;
    // Off by default because a load creates a node for each filled cell; tests that check creation
    // switch it on first.
    bool recordCreates = false;

    RecordedBoard() {
        board.RegisterEventControl(NodeEvent::create, [this](const NodeEventPayload& p) {
            if (recordCreates) events.push_back("create " + std::get<NodePtr>(p)->ID);
        });
        board.RegisterEventControl(NodeEvent::matched, [this](const NodeEventPayload& p) {
            events.push_back("matched " + JoinNodes(std::get<NodeList>(p)));
        });
        board.RegisterEventControl(NodeEvent::fall, [this](const NodeEventPayload& p) {
            // A payload without an id list means nothing fell. It gets its own line, so a test can
            // tell it from a Fall that sent no event.
            const auto* ids = std::get_if<IdList>(&p);
            events.push_back(ids ? "fall " + Join(*ids) : "fall null");
        });
        board.RegisterEventControl(NodeEvent::firstRowColumnCount, [this](const NodeEventPayload& p) {
            events.push_back("F " + std::to_string(std::get<int>(p)));
        });
        board.RegisterEventControl(NodeEvent::willbomb, [this](const NodeEventPayload& p) {
            events.push_back("willbomb " + JoinNodes(std::get<NodeList>(p)));
        });
        board.RegisterEventControl(NodeEvent::bombing, [this](const NodeEventPayload& p) {
            events.push_back("bombing " + JoinNodes(std::get<NodeList>(p)));
        });
        board.RegisterEventControl(NodeEvent::colourMatch, [this](const NodeEventPayload& p) {
            const auto& cm = std::get<ColourMatchGroups>(p);
            // Each group gets its own bracket: changer 4*-1 with one pair gives "colourMatch 4*-1
            // [4*0,3*0]".
            std::string s = "colourMatch " + cm.changerId;
            for (const auto& g : cm.groups) s += " [" + Join(g) + "]";
            events.push_back(s);
        });
        board.RegisterEventControl(NodeEvent::mapMoveDown, [this](const NodeEventPayload& p) {
            events.push_back("mapMoveDown " + std::to_string(std::get<int>(p)));
        });
        board.RegisterEventControl(NodeEvent::nodeChangeType, [this](const NodeEventPayload& p) {
            const auto& n = std::get<NodePtr>(p);
            events.push_back("changeType " + n->ID + " " + std::to_string(static_cast<int>(n->TYPE())));
        });
        board.RegisterEventControl(NodeEvent::loadlevel, [this](const NodeEventPayload&) {
            events.push_back("loadlevel");
        });
        board.hooks.pushProp = [this](NodeType t, bool force) {
            events.push_back("pushProp " + std::to_string(static_cast<int>(t)) + (force ? " force" : ""));
        };
        board.hooks.activeInput = [this] { events.push_back("activeInput"); };
    }

    // Loads rows given top line first, as a level file is written.
    void Load(const std::string& text, const std::vector<NodeType>& props = {}) {
        // ASSERT_TRUE leaves only Load on failure, not the calling test. On success the load's own
        // events are cleared, so a test sees just what its later calls cause.
        ASSERT_TRUE(board.LoadLevel(text, props, "test"));
        events.clear();
    }

    // 0 stands for no node, the same number a level line uses for an empty cell.
    int TypeAt(int x, int y) const {
        const Node* n = board.FindNode(x, y);
        return n ? static_cast<int>(n->TYPE()) : 0;
    }
};

}  // namespace BubblesTest
