#pragma once
// The parameter document the DTM last handed its frame (GetParameters), against which a document
// the frame hands back (SetParameters) is read: the frame changed only what differs from what it
// was given. A value equal to it is no change, so a change another client made meanwhile (which
// reached this DTM as changed parameters) stays; a value the frame changed is taken, and when the
// data set changed it too since, the frame's word is the later, and the frame is told.
//
// Ownership: a plain value of the parameter manager. It keeps what the handed document said, taken
// from the objects it was written from; a text handed out without them (a device type's shared
// default document) is kept, shared with the parameter manager's copy, and read only when a
// document comes back.

#include "core/device/ParameterListManager.h"

#include "fdt/DtmParameter.h"
#include "fdt/DtmVariable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace PandevDtm {

class HandedDocument {
public:
    // What a document says of the data set, in the form a returned one is held against: each
    // variable's value by its name, the device part's tag and its polling address.
    struct Said {
        std::unordered_map<std::string, std::string> values;
        std::string tag;
        std::optional<int32_t> pollingAddress;
    };
    static std::shared_ptr<const Said> saidBy(const fdt::DtmParameter& part);

    // The text handed to the frame, with what it says when the caller wrote it from its objects;
    // an empty text, or nothing, hands out no document.
    void handedOut(std::shared_ptr<const std::string> text, std::shared_ptr<const Said> said = nullptr) {
        m_text = std::move(text);
        m_said = m_text && !m_text->empty() ? std::move(said) : nullptr;
    }
    // The frame's own document, once taken, is what the frame knows of the data set: the next one
    // it hands back changes what differs from it.
    // A document without a device part says nothing of the data set.
    void takenBack(const std::shared_ptr<fdt::DtmParameter>& part) {
        m_text.reset();
        m_said = part ? saidBy(*part) : nullptr;
    }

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
    std::shared_ptr<const Said> handed() const;

    std::shared_ptr<const std::string> m_text;
    std::shared_ptr<const Said> m_said;
};

} // namespace PandevDtm
