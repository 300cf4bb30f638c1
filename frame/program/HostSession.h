#pragma once

#include "frame/host/UnitTexts.h"
#include "frame/program/HostJob.h"
#include "frame/program/ProjectFolder.h"
#include "os/Debugger.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <iosfwd>
#include <optional>
#include <sstream>
#include <string>

namespace PandevDtm {
class ParameterManager;
}

namespace frame {

class FdtFrame;
class ParentChannel;
class SimulatedHartDevice;

// One DTM hosted by the frame in a fresh project folder (or the kept one the job names, where
// the frame opens the instance an earlier run stored), in front of the simulated HART 7
// device, as the main job and the upload subcommand run it. Each step prints its name, the
// DTM's trace of it when asked, and what the frame reported of it, to the standard output or
// the stream given.
class HostSession {
public:
    // The system tag of the hosted DTM.
    static constexpr const char* kSystemTag = "HART-1";

    explicit HostSession(const HostJob& job);
    HostSession(const HostJob& job, std::ostream& out);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Opens the DTM with the default device type and hands it the parent channel in front of
    // the device, with the job's fault. A screen file that is none raises first, naming it.
    void open();
    // The data set as the DTM hands it out, one variable a line.
    bool printDataSet();
    // The same lines, kept instead of printed.
    std::string dataSetLines();
    bool upload();
    bool download();
    // True when the device holds the data set's values.
    bool compare();
    bool setText(const std::string& name, const std::string& text);
    // Writes the DTM's GetParameters document into the file.
    void writeParameters(const std::string& file);
    // Hands the DTM the parameter document of the file by SetParameters; a file that cannot be
    // read is said and refuses the step.
    bool setParameters(const std::string& file);
    // Writes the DTM's export of its data set (Export into a stream) into the file.
    void exportDataSet(const std::string& file);
    // Hands the DTM the export of the file by Import from a stream; a file that cannot be read
    // is said and refuses the step.
    bool importDataSet(const std::string& file);
    // Hands the DTM the items (each "ID=TYPE:VALUE") in one write request of the frame's single
    // data access (WriteRequest), waits for its answer and prints it, one item a line, and the
    // requests the device received for it. True when every item was written; an item the text
    // does not give raises, naming it.
    bool writeRequest(const std::vector<std::string>& items);
    // Hands the DTM the parameter document of the file as another client's change of its data set
    // (OnParameterChanged), as the frame passes on a change another client of the project made; a
    // file that cannot be read is said and refuses the step.
    bool parameterChanged(const std::string& file);
    // How many requests the parent channel has seen so far, to print those after it.
    uint64_t requestMark() const;
    // The transactions the device received since the mark, one a line: "command: data bytes",
    // "31/513: ..." for an extended command.
    void printRequests(uint64_t mark);
    // The job's screen file, if any, named for the device type the DTM holds now (the upload
    // may have changed it) in the DTM's project folder.
    void copyScreenFile();
    // Whether the DTM has a page for the function: a page of its own, or a designed screen of a
    // function its list offers (any other id would open the designed-screen page on nothing).
    bool offersPage(long functionId) const;
    // Whether the DTM offers the function as one it carries out itself (150).
    bool carriedOutByDtm(long functionId) const;
    // The documentation the DTM gives the frame of the function (GetDocumentation), as it came.
    std::string documentation(long functionId) const;
    // Saves the data set and releases the DTM; false when either was refused.
    bool close();
    // Why the DTM is still open after a close: its data set was not saved, a page of it keeps what
    // it could not save, or the DTM refused its release. Empty once it closed.
    std::string whyStillOpen() const;
    // Prints the trace of the last step when asked, then what the frame reported of it, and
    // forgets both; while quiet it keeps only the messages the user was shown and the refused saves.
    void printStep(const std::string& step);
    // Ending a quiet stretch prints the messages the user was shown in it and the saves it refused,
    // under "--- set-up ---": a warning of the set-up (a file of the device type not used) and a
    // data set the set-up could not store are the user's to read.
    void setQuiet(bool quiet);

    FdtFrame& frame() const { return *m_frame; }
    SimulatedHartDevice& device() const { return *m_device; }
    // Whether an online request of the DTM is open: an action, a data access, or a request on
    // the wire.
    bool busy() const;
    // Whether all the DTM still has to do repeats without end (an observation, a cyclic read):
    // every request open or queued is cyclic, at least one is, and no data access waits.
    bool onlyRepeating() const;
    // The command of the DTM's cyclic request (a page's cyclic read or observation), open or
    // queued; nothing while there is none.
    std::optional<int> cyclicCommand() const;
    // Runs the message loop until no online request is open or the time is up. Work that
    // repeats without end settles once the core has taken one more of its answers, so the
    // page shows a whole cycle.
    void settle(int64_t maxMs);
    // The line that ends a run whose upload or download failed ("Upload failed: <reason>", the
    // reason the first error the DTM reported meanwhile); empty while none failed.
    const std::string& verdict() const { return m_verdict; }

private:
    // The DTM would only leave out the functions of a screen file it cannot read: the user is
    // told the file and the reason instead.
    void checkScreenFile() const;

    std::shared_ptr<PandevDtm::ParameterManager> parameters() const;
    // The frame's notice of the answer to a write request, its item list as one line an item.
    void readableWriteResponse(const std::string& lead, const std::string& answer);
    // Notes the verdict of a failed online action (the first failure only).
    void noteFailure(const std::string& action, const std::optional<bool>& result, uint64_t noticedBefore);

    const HostJob& m_job;
    std::ostream& m_out;
    // Held only while the job prints the trace: a capture keeps every line the DTM writes until the
    // step ends, and a step that waits (retries, a cyclic read) would hold megabytes of lines nobody
    // reads.
    std::optional<os::Debugger::Capture> m_trace;
    std::ostringstream m_notices;
    // The messages the user was shown while quiet.
    std::string m_quietMessages;
    ProjectFolder m_project;
    UnitTexts m_units;
    std::shared_ptr<SimulatedHartDevice> m_device;
    std::shared_ptr<FdtFrame> m_frame;
    std::shared_ptr<ParentChannel> m_channel;
    bool m_quiet = false;
    // The frame's invoke ids of the write requests handed over so far.
    long m_writeRequests = 0;
    std::string m_verdict;
};

} // namespace frame
