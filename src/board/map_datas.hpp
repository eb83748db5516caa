// Which level chunk comes next: the backend's checkpoint configuration per
// money region, the region for a balance, the weighted prop draws, and the
// steps that load the next chunk onto a board.
//
// Region keys are money thresholds written in plain shortest decimal form
// ("0", "40", "10.5"); a balance belongs to the highest threshold strictly
// below it, or to "0" when none is below.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/level_source.hpp"
#include "board/node_type.hpp"
#include "common/inner_msg.hpp"
#include "common/insertion_ordered_map.hpp"

namespace BubblesCore {

class NodeManager;

class MapDatas : public common::IInnerMsgDealer {
public:
    struct CPWeights {
        NodeType type = NodeType::NoramlStart;  // BOMB or ANY
        int weight = 0;
    };
    struct CheckPointModel {
        std::string levels;  // "1,2,3"
        int item = 0;        // prop draws per chunk
        std::vector<CPWeights> weights;
    };
    using CheckPointTable = common::InsertionOrderedMap<std::string, CheckPointModel>;
    // A region's "item" above this is read as this (real ones ask for 1 or 2).
    static constexpr int kMaxItems = 100;

    // The configuration per region, in the order the backend sent it.
    static CheckPointTable& CheckPoints();
    static void ClearCheckPoints();

    // Takes Checkpoint messages; every other type is ignored. A region that
    // arrives again replaces the one held (the latest configuration wins). A
    // malformed message is logged and changes nothing.
    void DealMsg(const common::InnerMsg& msg) override;

    // Whether a checkpoint configuration can build a board: an object of
    // regions, each readable and naming at least one of the chunks in
    // mapNames (the level numbers the game holds). False, with the reason,
    // otherwise: a region naming none would open an empty board.
    static bool NamesLoadableChunks(const common::Json& checkpoint, const std::vector<std::string>& mapNames,
                                    std::string& why);

    // The player's money balance, read for the region choice. Unset: 0.
    static void SetMoneySource(std::function<float()> source);

    // The next level number, with the props for it appended to nodeTypes;
    // nothing (logged) when the region or its level entry is unusable.
    static std::optional<int> GetMapConfigData(std::vector<NodeType>& nodeTypes,
                                               const std::vector<std::string>& mapNames);
    static std::string GetMapRegionWithDollar(float userMoney);
    // A uniform index below levels.size(); mapNames is not consulted.
    static int RandomMapIndex(const std::vector<std::string>& mapNames, const std::vector<std::string>& levels);
    // One weighted draw; NoramlStart when there is nothing to draw.
    static NodeType GetRandomMapNode(const std::vector<CPWeights>& weights);

    // Chooses the next chunk, reads "Levels/N" from the source and stacks it
    // on the board. False (logged) when any step fails; the board is then
    // unchanged.
    static bool LoadNextChunk(NodeManager& board, const std::vector<std::string>& mapNames,
                              const LevelSource& source);
};

}  // namespace BubblesCore
