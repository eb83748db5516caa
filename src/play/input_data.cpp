/*
 * Decides what each shot fires and tells the attached view about it. Init deals the first colours,
 * Send marks the shooter empty, and SendEnd loads the next shot, taking a waiting prop before a
 * colour. The state is changed before the view is called, so the view can read the new values
 * directly.
 */
#include "play/input_data.hpp"

#include <algorithm>
#include <mutex>

#include "board/node_manager.hpp"
#include "common/random.hpp"
#include "economy/prop_time_logic.hpp"

namespace play {

namespace {
std::mutex g_instanceLock;

// The range must not be empty; Range() sees to that with its fallback colours.
NodeType Draw(const std::vector<NodeType>& range) {
    return range[static_cast<std::size_t>(common::Random::Range(0, static_cast<int>(range.size())))];
}

bool InRange(const std::vector<NodeType>& range, NodeType t) {
    return std::find(range.begin(), range.end(), t) != range.end();
}
}  // namespace

InputData& InputData::Instance() {
    static InputData* instance = nullptr;
    // The lock covers only the creation; later use of the shared object is not guarded by it.
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!instance) instance = new InputData();
    return *instance;
}

std::vector<NodeType> InputData::Range() const {
    std::vector<NodeType> range = typeRange ? typeRange() : BubblesCore::NodeManager::Instance().GetTypeRange();
    if (range.empty())
        range = {NodeType::BLUE, NodeType::GREEN, NodeType::YELLO, NodeType::RED, NodeType::ORANGE};
    return range;
}

void InputData::Init() {
    const std::vector<NodeType> range = Range();
    m_first = Draw(range);
    m_second = Draw(range);
    m_third = Draw(range);
    m_send = m_first;
    m_loaded = true;
    if (view) view->UpdateView();
}

void InputData::SendEnd() {
    if (m_props.empty()) {
        m_firstProp = m_secondProp = NodeType::NoramlStart;
        Create();
        m_send = m_first;
    } else {
        // With props A and B queued, the first call serves A and shows B as next, the second
        // serves B with nothing after it, and the third returns to colours. The colours stay put
        // meanwhile, so after a colour shot m_first still holds the fired colour until Create
        // replaces it.
        m_firstProp = m_props.front();
        m_props.pop_front();
        m_secondProp = m_props.empty() ? NodeType::NoramlStart : m_props.front();
        m_send = m_firstProp;
    }
    m_loaded = true;
    if (view) view->Create();
}

void InputData::Create() {
    const std::vector<NodeType> range = Range();
    // k is a draw kept in hand, renewed whenever it is used. With only RED and BLUE in range,
    // second GREEN, third RED and k BLUE, the queue becomes BLUE, RED and a fresh draw.
    NodeType k = Draw(range);
    m_first = m_second;
    if (!InRange(range, m_first)) {
        m_first = k;
        k = Draw(range);
    }
    m_second = m_third;
    if (!InRange(range, m_second)) {
        m_second = k;
        k = Draw(range);
    }
    m_third = k;
}

void InputData::Send() {
    m_loaded = false;
    if (view) view->Send();
}

void InputData::Change() {
    // Swapping would set m_send to a colour and lose the prop being served.
    if (ServingProp()) return;
    std::swap(m_first, m_second);
    m_send = m_first;
    if (view) view->Change();
}

void InputData::PushProp(NodeType nt, bool force) {
    // A prop refused here is dropped, not kept for later.
    if (!force && economy::PropTimeLogic::Instance && economy::PropTimeLogic::Instance->m_isStartPropTime) return;
    m_props.push_back(nt);
}

void InputData::Reset() {
    m_props.clear();
    m_first = m_second = m_third = NodeType::NoramlStart;
    m_firstProp = m_secondProp = m_send = NodeType::NoramlStart;
    m_loaded = false;
}

}  // namespace play
