// UICommands: the numbered commands through which game logic reaches the
// panels. The numbers travel in traces and logs; keep them as they are.
#pragma once

#include <string_view>

namespace ui {

enum class UICommands : int {
    ShowAwardEffect = 10001,
    RefreshHUDTopBar = 10002,
    OpenCashOut_Coin = 10006,
    OpenCashOut_Dollar = 10007,
    GetFloatAward = 10011,
    GetSlotFloatAward = 10012,
    UpdateVersion = 10013,
    GetBallPanelOpen = 10014,
    LoadingPanelOpen = 10015,
    LoadingPanelClose = 10016,
    ShowNotice = 10017,
    SetHealthRecoverTime = 10018,
    SetHealthCount = 10019,
    SetGetBallChance = 10020,
    OpenFresher = 10021,
    GlobalLoading = 10025,
    ShowEvaluate = 10029,
    GetPerfectVideo_Interupt = 10030,
    ShowAimRound = 10033,
    HideAimRound = 10034,
    UpdateAimRound = 10035,
    OpenTurnTable = 10036,
    StartTurnTableRoll = 10037,
    StartTurnTableRoll_Interupt = 10038,
    OpenFruitPanel = 10039,
    RefreshAllFruitNum = 10040,
    RefreshSpinNum = 10041,
    RefreshHUDTopBar_Anim = 10042,
    InteractableSpinBtn = 10043,
    LoadingProgress = 10044,
    RefreshTurntableProgress = 10051,
    OpenTurnTable_LuckyFree = 10052,
    SetTruntableEntranceAvailable_LuckyFree = 10053,
    InteractableTurntableBtn = 10054,
    SetTruntableAnim_LuckyFree = 10055,
    UpdateNoOrgincResult = 10056,
    SetSpinBtnEnable = 10057,
    OpenTransactionPanel = 10058,
    OpenSettingPanel = 10059,
    OpenMenu = 10060,
    CloseTurntablePanel = 10061,
    SetActiveTurntableRedpoint = 10062,
    ShowFeverPanel = 10063,
    // The game's own: the start-up conversation stopped; the loading panel
    // offers to try again. Arguments: (UIAction retry, string reason).
    ConnectionRetry = 10064,
};

// The 43 commands the panels share, in number order (ConnectionRetry, the
// game's own addition, is not one of them).
inline constexpr UICommands kAllUICommands[] = {
    UICommands::ShowAwardEffect, UICommands::RefreshHUDTopBar, UICommands::OpenCashOut_Coin,
    UICommands::OpenCashOut_Dollar, UICommands::GetFloatAward, UICommands::GetSlotFloatAward,
    UICommands::UpdateVersion, UICommands::GetBallPanelOpen, UICommands::LoadingPanelOpen,
    UICommands::LoadingPanelClose, UICommands::ShowNotice, UICommands::SetHealthRecoverTime,
    UICommands::SetHealthCount, UICommands::SetGetBallChance, UICommands::OpenFresher,
    UICommands::GlobalLoading, UICommands::ShowEvaluate, UICommands::GetPerfectVideo_Interupt,
    UICommands::ShowAimRound, UICommands::HideAimRound, UICommands::UpdateAimRound,
    UICommands::OpenTurnTable, UICommands::StartTurnTableRoll,
    UICommands::StartTurnTableRoll_Interupt, UICommands::OpenFruitPanel,
    UICommands::RefreshAllFruitNum, UICommands::RefreshSpinNum, UICommands::RefreshHUDTopBar_Anim,
    UICommands::InteractableSpinBtn, UICommands::LoadingProgress,
    UICommands::RefreshTurntableProgress, UICommands::OpenTurnTable_LuckyFree,
    UICommands::SetTruntableEntranceAvailable_LuckyFree, UICommands::InteractableTurntableBtn,
    UICommands::SetTruntableAnim_LuckyFree, UICommands::UpdateNoOrgincResult,
    UICommands::SetSpinBtnEnable, UICommands::OpenTransactionPanel, UICommands::OpenSettingPanel,
    UICommands::OpenMenu, UICommands::CloseTurntablePanel, UICommands::SetActiveTurntableRedpoint,
    UICommands::ShowFeverPanel,
};

// The command's name as written above ("OpenTurnTable"), or "" for a number
// that is not a command.
std::string_view UICommandName(UICommands command);

}  // namespace ui
