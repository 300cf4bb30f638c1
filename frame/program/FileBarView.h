#pragma once
// `pandev-frame filebar`: the editors' file bar on a stand-in host, as an editor places it. After
// the main job's set-up (quietly), the host sets the kind and the major version, initialises the
// bar with the DTM's resource server, user-message service, project folder and device type, and
// keeps the text of every Load and Import as its document; on Save it writes that document (or an
// empty one) through the bar. The steps run in their order; the view prints the events of each,
// every file written, and at the end the bar, its status panels and the folder's files.

#include "frame/program/PageStep.h"

#include <cstdint>
#include <string>
#include <vector>

namespace frame {

class HostSession;

struct FileBarJob {
    // "cmd", "app" or "dgn".
    std::string kind;
    // 0 when the host gives none.
    int16_t major = 0;
    std::vector<PageStep> steps;
};

class FileBarView {
public:
    // The host's document before anything was loaded.
    static constexpr const char* kEmptyDocument = "<?xml version=\"1.0\"?><Texts/>";

    FileBarView(HostSession& session, const FileBarJob& job);
    // False when a step named what the bar lacks, a save step wrote nothing (the bar refused the
    // save or the user declined it) or the DTM did not close cleanly.
    bool run();

private:
    HostSession& m_session;
    const FileBarJob& m_job;
};

} // namespace frame
