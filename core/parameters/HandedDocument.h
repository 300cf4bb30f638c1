#pragma once
// The parameter document the DTM last handed its frame (GetParameters), against which a document
// the frame hands back (SetParameters) is read: the frame changed only what differs from what it
// was given. A value equal to it is no change, so a change another client made meanwhile (which
// reached this DTM as changed parameters) stays; a value the frame changed is taken, and when the
// data set changed it too since, the frame's word is the later, and the frame is told.
//
// Ownership: a plain value of the parameter manager; it keeps the text it was given, shared with
// the parameter manager's own copy, and reads it only when a document comes back.

#include "core/device/ParameterListManager.h"

#include "fdt/DtmParameter.h"
#include "fdt/DtmVariable.h"

#include <memory>
#include <string>
#include <vector>

namespace PandevDtm {

class HandedDocument {
public:
    // The text handed to the frame; an empty one, or nothing, hands out no document.
    void handedOut(std::shared_ptr<const std::string> text) { m_text = std::move(text); }
    // The frame's own document, once taken, is what the frame knows of the data set: the next one
    // it hands back changes what differs from it.
    void takenBack(std::string text) { m_text = std::make_shared<const std::string>(std::move(text)); }

    // What the frame changed in the document it handed back.
    struct Changes {
        // The variables of the document that its intake is to meet, in order: all of them, but one
        // that holds the value handed out while the data set holds another now (all of them when
        // no document was handed out). The record of where the values came from is among them.
        std::shared_ptr<fdt::DtmVariableList> variables;
        // Whether the device part's tag and its polling address differ from those handed out.
        bool tagChanged = true;
        bool addressChanged = true;
        // The values the frame changed that changed in the data set since it was handed out too,
        // each as "NAME: held -> given".
        std::vector<std::string> changedOnBothSides;
    };
    Changes changesOf(const fdt::DtmParameter& returned, ParameterListManager& dataSet) const;

    // The words that tell the frame of changedOnBothSides; empty when there are none.
    static std::string bothSidesText(const std::vector<std::string>& changes);

private:
    std::shared_ptr<const std::string> m_text;
};

} // namespace PandevDtm
