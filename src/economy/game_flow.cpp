/*
 * Gives Instance one static object that nothing has to allocate.
 */
#include "economy/game_flow.hpp"

namespace economy {
namespace {
GameManager g_gameManager;
}
GameManager* GameManager::Instance = &g_gameManager;
}  // namespace economy
