#include "net/net_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "net/general_stage.hpp"
#include "net/main_thread.hpp"
#include "net/qz_util.hpp"

namespace net {

void RegisterNetComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry::Register<QzUtil>("QzUtil");
    engine::ComponentRegistry::Register<MainThread>("MainThread");
    engine::ComponentRegistry::Register<GeneralStage>("GeneralStage");
    QzUtil::SetAbTestSender(GeneralStage::UploadABTestTags);
}

}  // namespace net
