/*
 * Maps a command to its enumerator's spelling through a switch. The argument error log and the
 * command trace print these names, and UICommandScript matches a scene's "cmd" texts against them,
 * so renaming an enumerator affects all three even when its number stays.
 */
#include "ui/ui_commands.hpp"

namespace ui {

std::string_view UICommandName(UICommands command) {
    // There is no default label, so a compiler that checks enum switches can point out a command
    // added without a name.
    switch (command) {
// Makes the case label and the returned text from one token, so the two cannot differ:
// VEXEL_UI_NAME(OpenMenu) becomes the case UICommands::OpenMenu, returning "OpenMenu".
#define VEXEL_UI_NAME(name) \
    case UICommands::name: return #name;
        VEXEL_UI_NAME(ShowAwardEffect)
        VEXEL_UI_NAME(RefreshHUDTopBar)
        VEXEL_UI_NAME(OpenCashOut_Coin)
        VEXEL_UI_NAME(OpenCashOut_Dollar)
        VEXEL_UI_NAME(GetFloatAward)
        VEXEL_UI_NAME(GetSlotFloatAward)
        VEXEL_UI_NAME(UpdateVersion)
        VEXEL_UI_NAME(GetBallPanelOpen)
        VEXEL_UI_NAME(LoadingPanelOpen)
        VEXEL_UI_NAME(LoadingPanelClose)
        VEXEL_UI_NAME(ShowNotice)
        VEXEL_UI_NAME(SetHealthRecoverTime)
        VEXEL_UI_NAME(SetHealthCount)
        VEXEL_UI_NAME(SetGetBallChance)
        VEXEL_UI_NAME(OpenFresher)
        VEXEL_UI_NAME(GlobalLoading)
        VEXEL_UI_NAME(ShowEvaluate)
        VEXEL_UI_NAME(GetPerfectVideo_Interupt)
        VEXEL_UI_NAME(ShowAimRound)
        VEXEL_UI_NAME(HideAimRound)
        VEXEL_UI_NAME(UpdateAimRound)
        VEXEL_UI_NAME(OpenTurnTable)
        VEXEL_UI_NAME(StartTurnTableRoll)
        VEXEL_UI_NAME(StartTurnTableRoll_Interupt)
        VEXEL_UI_NAME(OpenFruitPanel)
        VEXEL_UI_NAME(RefreshAllFruitNum)
        VEXEL_UI_NAME(RefreshSpinNum)
        VEXEL_UI_NAME(RefreshHUDTopBar_Anim)
        VEXEL_UI_NAME(InteractableSpinBtn)
        VEXEL_UI_NAME(LoadingProgress)
        VEXEL_UI_NAME(RefreshTurntableProgress)
        VEXEL_UI_NAME(OpenTurnTable_LuckyFree)
        VEXEL_UI_NAME(SetTruntableEntranceAvailable_LuckyFree)
        VEXEL_UI_NAME(InteractableTurntableBtn)
        VEXEL_UI_NAME(SetTruntableAnim_LuckyFree)
        VEXEL_UI_NAME(UpdateNoOrgincResult)
        VEXEL_UI_NAME(SetSpinBtnEnable)
        VEXEL_UI_NAME(OpenTransactionPanel)
        VEXEL_UI_NAME(OpenSettingPanel)
        VEXEL_UI_NAME(OpenMenu)
        VEXEL_UI_NAME(CloseTurntablePanel)
        VEXEL_UI_NAME(SetActiveTurntableRedpoint)
        VEXEL_UI_NAME(ShowFeverPanel)
        VEXEL_UI_NAME(ConnectionRetry)
#undef VEXEL_UI_NAME
    }
    // Reached by a value cast from a number that has no enumerator, such as 10003.
    return "";
}

}  // namespace ui
