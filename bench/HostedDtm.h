#pragma once

// A DTM object on the shipped default definitions, created and started as a host starts one,
// with the trace off as a plant runs it: the home of the objects that benchmarks of the DTM
// measure. A program makes it on first use (ProgramObject) and ends it from main, before the
// benchmark library shuts down, because the instance counts the DTM reports at its end are
// process-wide statics.

#include <memory>

#include "GeneratedDefinitions.h"
#include "PandevComm/Registration.h"
#include "ProgramObject.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"

namespace bench {

class HostedDtm {
public:
    HostedDtm()
    {
        switchTraceOff(m_folder.path());
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        main = PandevDtm::Main::Create();
        main->Environment("TAG", {});
        main->InitNew("");
    }
    ~HostedDtm() { main->PrepareToRelease(); }
    HostedDtm(const HostedDtm&) = delete;
    HostedDtm& operator=(const HostedDtm&) = delete;

    std::shared_ptr<PandevDtm::ParameterManager> parameters() const
    {
        return std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager());
    }

private:
    os::testing::TempFolder m_folder;

public:
    std::shared_ptr<PandevDtm::Main> main;
};

}  // namespace bench
