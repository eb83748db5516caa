// Stacking level chunks on the board, and the colours in play at its bottom.
#include <array>

#include "board/app_const.hpp"
#include "board/level_chunk.hpp"
#include "board/node_manager.hpp"
#include "common/log.hpp"
#include "common/random.hpp"

namespace BubblesCore {

bool NodeManager::LoadLevel(const std::string& level, const std::vector<NodeType>& nlist,
                            const std::string& levelName, std::string* error) {
    // Check the whole chunk before creating anything: a chunk that failed
    // half-way would leave unlinked nodes behind and LastY not advanced.
    ParsedChunk chunk;
    std::string reason;
    if (!ParseChunk(level, LastY, m_firstRowColumnCount, chunk, reason)) {
        const std::string message = "level " + (levelName.empty() ? std::string("(unnamed)") : levelName) + ": " + reason;
        common::LogError(message);
        if (error) *error = message;
        return false;
    }

    NodeList created;
    for (std::size_t i = 0; i < chunk.lines.size(); ++i) {
        const auto& cells = chunk.lines[i].cells;
        const int width = static_cast<int>(cells.size());
        if (m_firstRowColumnCount == 0) {
            m_firstRowColumnCount = width;
            SendMsg(NodeEvent::firstRowColumnCount, width);
        }
        const int row = LastY + static_cast<int>(i);
        for (int j = 0; j < width; ++j) {
            if (cells[j] == NodeType::NoramlStart) continue;
            if (NodePtr n = CreateNode(j, row, cells[j], width)) created.push_back(std::move(n));
        }
    }

    // Links are always made both ways: every node next to a new one (the old
    // top row, or a bubble already sitting in the chunk's rows) links back, so
    // destroying either side leaves no pointer behind.
    for (const NodePtr& n : created) n->FullNeighbor();
    for (const NodePtr& n : created) n->NeighborFullNeighbor();

    NodeList pool = created;
    int unplaced = 0;
    for (NodeType prop : nlist) {
        if (prop == NodeType::ANY) continue;
        if (!IsBubbleType(prop)) {
            common::LogWarning("LoadLevel: prop " + std::to_string(static_cast<int>(prop)) + " is not a bubble type, skipped");
            continue;
        }
        if (pool.empty()) {
            ++unplaced;
            continue;
        }
        const int index = common::Random::Range(0, static_cast<int>(pool.size()));
        NodePtr target = pool[index];
        pool.erase(pool.begin() + index);
        target->ChangeType(prop);
    }
    if (unplaced > 0)
        common::LogWarning("LoadLevel: " + std::to_string(unplaced) + " prop(s) not placed, the chunk has only " +
                           std::to_string(created.size()) + " bubbles");

    LastY += static_cast<int>(chunk.lines.size());
    return true;
}

std::vector<NodeType> NodeManager::GetTypeRange() const {
    std::vector<NodeType> types;
    std::array<bool, static_cast<int>(NodeType::NoramlEnd)> seen{};
    for (int y = MinY; y < MinY + AppConst::BubbleTypeRangeY; ++y) {
        for (int x = 0; x < AppConst::ColumnMaxCount; ++x) {
            const Node* n = Lookup(x, y);
            if (!n) continue;
            const NodeType t = n->TYPE();
            // Purple is never dealt as a shot colour.
            if (!IsColour(t) || t == NodeType::PURPLE) continue;
            auto& flag = seen[static_cast<int>(t)];
            if (flag) continue;
            flag = true;
            types.push_back(t);
        }
    }
    return types;
}

}  // namespace BubblesCore
