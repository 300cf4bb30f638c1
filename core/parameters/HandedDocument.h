#pragma once
// The versions of the data set this DTM handed out in documents (GetParameters), against which a
// document handed back (SetParameters) is read. Each handed document carries its version in its
// record of origins; handed back, it is read against exactly what that version said: what differs
// is its sender's change, whatever its value (0, a blank, "-/-"), and what equals is no change, so
// every change made since by anyone else stays. A value both changed since takes the sender's word,
// and the sender is told. A document without a version kept here (a file, an export of another
// DTM, a version of an earlier session or long since dropped) is read by its record.
//
// Ownership: a plain value of the parameter manager. It keeps what each of the last kKept versions
// said, shared with the parameter manager's copy of the last; the session's own random stem keeps
// the versions of two DTMs, and of two sessions, apart.

#include "core/device/ParameterListManager.h"

#include "fdt/DtmParameter.h"
#include "fdt/DtmVariable.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace PandevDtm {

class HandedDocument {
public:
    // The versions kept: enough for every document a frame's editors, lists and copies hold at
    // once; an older one is read by its record.
    static constexpr size_t kKept = 16;

    HandedDocument();

    // What a document says of the data set, in the form a returned one is held against: each
    // variable's value by its name, the device part's tag and its polling address.
    struct Said {
        std::unordered_map<std::string, std::string> values;
        std::string tag;
        std::optional<int32_t> pollingAddress;
    };
    static std::shared_ptr<const Said> saidBy(const fdt::DtmParameter& part);

    // Keeps what a document about to be handed out says; answers the version it is to carry.
    std::string handedOut(std::shared_ptr<const Said> said);
    // The version is handed out again: it is kept as the latest.
    void handedAgain(const std::string& version);
    // Whether the version is one kept here.
    bool knows(const std::string& version) const { return find(version) != nullptr; }

    // What the sender changed in the document it handed back.
    struct Changes {
        // Whether the document carries a version kept here: its variables are then exactly the
        // sender's changes, to be entered as they are; otherwise they are all of the document's
        // (its record among them), to be read by the record.
        bool versioned = false;
        std::shared_ptr<fdt::DtmVariableList> variables;
        // Whether the device part's tag and its polling address differ from those handed out.
        bool tagChanged = true;
        bool addressChanged = true;
        // The values the sender changed that changed in the data set since it was handed out too,
        // each as "NAME: held -> given".
        std::vector<std::string> changedOnBothSides;
    };
    Changes changesOf(const fdt::DtmParameter& returned, ParameterListManager& dataSet) const;

    // The words that tell the frame of changedOnBothSides; empty when there are none.
    static std::string bothSidesText(const std::vector<std::string>& changes);

    // A document read by its record replaces what differs from the data set: what the data set
    // held before, by name, and afterwards the words that name each value replaced ("NAME: held ->
    // taken"); empty when none was.
    struct Replaced {
        std::unordered_map<std::string, std::string> before;
    };
    static Replaced heldBefore(const fdt::DtmVariableList& variables, ParameterListManager& dataSet);
    // "NAME: before -> now" of each value held before that the data set holds otherwise now,
    // after the lead; empty when none. Without a lead, the words of a document of no version.
    static std::string replacedText(const Replaced& replaced, ParameterListManager& dataSet,
                                    std::string_view lead = {});

private:
    std::shared_ptr<const Said> find(const std::string& version) const;

    std::string m_stem;
    uint64_t m_count = 0;
    // The latest last.
    std::deque<std::pair<std::string, std::shared_ptr<const Said>>> m_versions;
};

} // namespace PandevDtm
