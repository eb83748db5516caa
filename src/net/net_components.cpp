/*
 * Registers the server link's components and connects two hooks: A/B uploads from QzUtil go to
 * GeneralStage, and the start scene gets the pending-report loader.
 */
#include "net/net_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "net/general_stage.hpp"
#include "net/main_thread.hpp"
#include "net/qz_util.hpp"
#include "net/reporter.hpp"
#include "platform/start_scene.hpp"

namespace net {

void RegisterNetComponents() {
    static bool done = false;
    if (done) return;
    // Later calls return above, so a sender or loader replaced since then is kept.
    done = true;
    engine::ComponentRegistry::Register<QzUtil>("QzUtil");
    engine::ComponentRegistry::Register<MainThread>("MainThread");
    engine::ComponentRegistry::Register<GeneralStage>("GeneralStage");
    QzUtil::SetAbTestSender(GeneralStage::UploadABTestTags);
    // The pending reports are back before any manager starts.
    platform::StartScene::SetReportLoader(Reporter::LoadReportFile);
}

}  // namespace net
