#pragma once

#include "frame/channel/FaultScenario.h"
#include "frame/channel/WireDelay.h"

#include <optional>
#include <string>
#include <vector>

namespace frame {

// What the main job and the upload subcommand are asked to do.
struct HostJob {
    // Print the DTM's trace of each step before what the frame reported of it.
    bool trace = false;
    // A fault of the device (or its channel) for the upload subcommand.
    std::optional<FaultScenario> fault;
    // The upload subcommand asks for a second upload as soon as the first has ended.
    bool uploadAgain = false;
    // The profile file of the simulated device; the built-in device when empty.
    std::string profile;
    // The project folder kept beyond the run, so that a later run opens what this one stored;
    // a fresh folder of the run alone when empty.
    std::string project;
    // The FDT user level of the frame's user: 1 observer to 4 planning engineer.
    long userLevel = 4;
    // Files copied into the project's folder of device type files before the DTM opens (a
    // status-text file, for instance).
    std::vector<std::string> addFiles;
    // A screen description file copied into the project folder under the first name the
    // designed-screen page looks for with the hosted device type.
    std::string screenFile;
    // The parent channel's time on the wire; none unless asked for.
    WireDelay wireDelay;
    // The main job writes the DTM's GetParameters document into this file after its upload.
    std::string getParameters;
    // The main job hands the DTM this parameter document by SetParameters in place of its
    // change of MESSAGE.
    std::string setParameters;
    // The main job without its upload: a DTM that never met its device.
    bool noUpload = false;
    // The main job writes the DTM's export of its data set into this file after its upload.
    std::string exportFile;
    // The main job hands the DTM the export of this file by Import in place of its change of
    // MESSAGE.
    std::string importFile;
    // The main job hands the DTM one write request of the frame's single data access with these
    // items ("ID=TYPE:VALUE"), in place of its change of MESSAGE, and prints the answer and the
    // requests the device received for it.
    std::vector<std::string> writeRequest;
    // The main job hands the DTM the parameter document of this file as another client's change
    // of the data set (OnParameterChanged, as the frame passes on a change another client of the
    // project made), after the data set is listed and before the job's own change.
    std::string changedParameters;
    // Whether the job asks for any of the above: the main job then prints the requests the
    // device received in its download.
    bool handsDocuments() const {
        return !getParameters.empty() || !setParameters.empty() || noUpload || !exportFile.empty() ||
               !importFile.empty() || !writeRequest.empty() || !changedParameters.empty();
    }
};

} // namespace frame
