/*
 * Fills the shared class registry by passing it to the registration function of one library after
 * another. Classes of these libraries can be counted on in the registry once this call has
 * returned, so it belongs before the first job that creates one by name. A further library needs
 * its header and its call here.
 */
#include "frame/program/ProgramClasses.h"

#include "AlertSmith/Registration.h"
#include "DataSetPorter/Registration.h"
#include "FrameSmith/Registration.h"
#include "PandevComm/Registration.h"
#include "PandevControls/Registration.h"
#include "ScreenForge/Registration.h"
#include "ScreenPlayer/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Registration.h"
#include "plinth/Registration.h"
#include "ui/Registration.h"

namespace frame {

void registerProgramClasses() {
    auto& registry = com::ClassRegistry::instance();
    ui::registerClasses(registry);
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    PandevControls::registerClasses(registry);
    DataSetPorter::registerClasses(registry);
    FrameSmith::registerClasses(registry);
    AlertSmith::registerClasses(registry);
    ScreenPlayer::registerClasses(registry);
    ScreenForge::registerClasses(registry);
}

} // namespace frame
