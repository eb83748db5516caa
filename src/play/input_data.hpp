// InputData: the shot queue. It deals the current colour (m_first), the next
// one (m_second) and a hidden third (m_third) from the colours in play near
// the bottom of the board, and serves props won from the board before any
// colour, oldest first, without moving the colours. m_send is what the next
// shot fires. The shooter's view (InputView) is told what to show.
//
// Colours are drawn from NodeManager::GetTypeRange(); when that range is empty
// (only purple and props near the bottom) the five colours other than purple
// are dealt instead, so the shooter never runs dry.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "board/node_type.hpp"

namespace play {

using BubblesCore::NodeType;

// What the shot queue asks of the shooter's view.
class ShotQueueView {
public:
    virtual ~ShotQueueView() = default;
    // Show the five types as they are now.
    virtual void UpdateView() = 0;
    // A new shot was served: animate it into the shooter.
    virtual void Create() = 0;
    // Current and next colour were swapped.
    virtual void Change() = 0;
    // The current bubble left the shooter.
    virtual void Send() = 0;
};

class InputData {
public:
    static InputData& Instance();

    std::deque<NodeType> m_props;
    NodeType m_first = NodeType::NoramlStart;
    NodeType m_second = NodeType::NoramlStart;
    NodeType m_third = NodeType::NoramlStart;
    NodeType m_firstProp = NodeType::NoramlStart;
    NodeType m_secondProp = NodeType::NoramlStart;
    NodeType m_send = NodeType::NoramlStart;

    // Null until the shooter's view exists.
    ShotQueueView* view = nullptr;
    // The colours to deal from; the board's range unless a test sets it.
    std::function<std::vector<NodeType>()> typeRange;

    // First fill: three independent draws.
    void Init();
    // Serves the next shot after one is over.
    void SendEnd();
    void Send();
    // Swaps current and next colour; ignored while a prop is served.
    void Change();
    // Queues a prop; unless forced, only while prop time is not running.
    void PushProp(NodeType nt, bool force);
    // Moves the colours up the queue, replacing any that left the board.
    void Create();

    bool ServingProp() const { return m_firstProp != NodeType::NoramlStart; }
    // A bubble sits in the shooter: dealt or served, and not yet sent. A
    // release while it is empty (the last shot's bubbles still dropping)
    // fires nothing.
    bool Loaded() const { return m_loaded; }
    // Back to an empty queue (a new board).
    void Reset();

private:
    std::vector<NodeType> Range() const;
    bool m_loaded = false;
};

}  // namespace play
