#pragma once
// What a page says at the end of a write it started: the account the core kept of the write
// (written, and each entered value not written with its reason), never a guess from the page's
// fields. A write a closing page hands on goes on without it: its failure is told to the frame as
// an error, so that an OK or a close's "Apply them now?" never hides it.

#include <cstdint>
#include <memory>
#include <string>

namespace PandevDtm {
class ParameterManager;
class WriteAccount;
} // namespace PandevDtm

namespace PandevControls {

// The end of a write that did not write every entered value: the headline (the page's own "not
// written" text), or what was written and what not; empty when there is no account or every
// entered value was written.
std::string WriteEndText(const PandevDtm::WriteAccount* account, const std::string& notWrittenHeadline);

// Watches the next end of the action (its SequenceFinished or UserDefinedCommandFinished) and,
// when it ends False, tells the frame why as an error of the DTM. Holds the manager weakly and
// lets go at that end. Start it before the write, which may end inside the call that starts it.
void TellFrameOfFailedWrite(const std::shared_ptr<PandevDtm::ParameterManager>& manager, int32_t action,
                            std::string notWrittenHeadline);

} // namespace PandevControls
