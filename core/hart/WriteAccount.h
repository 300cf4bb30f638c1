#pragma once
// What one write did with each value it carried: written (the device took it), left out and why,
// refused by the rule of writes, refused or unanswered by the device, or never sent because an
// earlier request of the write failed. The sequencer opens it when the rule judges the write's
// commands; the engine settles it from the device's answers; the write's end is read from it.
// True only when every entered value was written; otherwise each entered value not written is
// named with its reason.
//
// Ownership: a plain value. The sequencer keeps one per action that writes until the engine takes
// it at the action's end; a data-access request keeps its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PandevDtm {

class WriteAccount {
public:
    enum class Fate {
        // Queued, no answer yet.
        Pending,
        Written,
        LeftOut,
        RefusedByRule,
        RefusedByDevice,
        // The device answered "not implemented".
        NotImplemented,
        // The device's answer was shorter than the command's: it is not known what it took.
        AnsweredShort,
        Unanswered,
        // Behind a request that failed.
        NotSent,
    };
    struct Value {
        std::string name;
        int16_t command = 0;
        // Entered by the user (else read from the device, and written back as it was).
        bool entered = false;
        Fate fate = Fate::Pending;
        // Left out or refused: why, as the rule or the device said it.
        std::string why;
    };

    // --- while the rule judges the commands ---
    void carried(int16_t command, std::string name, bool entered);
    void leftOut(int16_t command, std::string name, bool entered, std::string why);
    void refused(int16_t command, std::string name, std::string why);
    // A value of the command that the client gave only as the request was packed (a designed
    // screen's field the user typed) was entered, not the data set's.
    void entered(int16_t command, std::string_view name);

    // --- from the device's answers; each settles the pending values of the command ---
    void taken(int16_t command);
    void refusedByDevice(int16_t command, std::string why);
    void notImplemented(int16_t command);
    void answeredShort(int16_t command);
    void unanswered(int16_t command);
    // The write stopped after a failed request: what is still pending was never sent.
    void stopped(int16_t failedCommand);
    // The command was refused before it was sent (a value its field cannot carry, or the rule
    // refusing the whole write as it went out): what it still carried is refused, for that reason.
    void refusedBeforeSending(int16_t command, std::string why);
    // The command the write stopped at; 0 when it did not stop.
    int16_t stoppedAt() const { return m_stoppedAt; }
    // Why the command failed, as the first value it carried says; empty when it carried none.
    std::string failureOf(int16_t command) const;

    // --- what the write moved in the device besides what it wrote ---
    struct Owed {
        std::string name;
        // The read that brings it back, and the write that moved it.
        int16_t readBy = 0;
        int16_t movedBy = 0;
    };
    // The device answered the command (any command of the write, its reads included), or may have
    // taken it without a whole answer (mayHaveTaken); its answer carried the names given, none when
    // it failed. What the command moves is owed a read-back unless the answer carried it; whatever
    // an answer carries is owed no longer.
    void answered(int16_t command, bool mayHaveTaken, const std::vector<std::string>& carried);
    // Whether the read would bring back a value the write moved that no answer carried since.
    bool owesRead(int16_t read) const;
    // The values moved and not read back, in the order they were moved.
    const std::vector<Owed>& owed() const { return m_owed; }
    // "NAME (command 14)" of each value owed a read-back, joined by ", "; empty when none.
    std::string owedText() const;

    // --- the end ---
    const std::vector<Value>& values() const { return m_values; }
    bool empty() const { return m_values.empty(); }
    // Whether any request carrying values went out.
    bool sentAny() const;
    // Whether any request carrying values reached the device as far as is known: it was answered
    // in any way (also cut short, when what the device took is unknown) or left unanswered.
    bool reachedDevice() const;
    // True when every entered value was written by one of the write's commands (values read from
    // the device may be left out).
    bool succeeded() const;
    // The names of the entered values the device took, in order.
    std::vector<std::string> written() const;
    // The first command the device refused or left unanswered; 0 when none.
    int16_t firstFailed() const { return m_firstFailed; }
    // "NAME (why)" of each entered value not written, joined by "; "; empty when none. A value
    // whose command the device answered short is not among them: it may have been taken.
    std::string notWrittenText() const;
    // The same for the entered values whose command the device answered short.
    std::string fateUnknownText() const;
    // As the write is judged: "Not written: NAME (why)." for each entered value it left out that
    // none of its commands carries; empty when none.
    std::string leftOutText() const;

    // How a write's end heads the entered values it did not write. A value whose command the
    // device answered short may have been taken: its fate is unknown, and it is never told as
    // not written.
    static constexpr std::string_view kNotWrittenHeading = "Not written: ";
    static constexpr std::string_view kFateUnknownHeading = "Not known whether written: ";
    // "Not written: NAME (why); NAME (why)." then "Not known whether written: NAME (why).", each
    // sentence only when it names a value; empty when every entered value was written.
    std::string unwrittenText() const;
    // The same for the values the device's answers (or a failed request before them) kept from
    // the device: those the rule left out or refused were told when it judged them.
    std::string answeredUnwrittenText() const;
    // Whether the text above opens with either heading.
    static bool IsUnwrittenText(std::string_view text);
    // The opening of the warnings the device answered to a write it took, told to a data access's
    // client apart from the device's status texts it hears at the same level.
    static constexpr std::string_view kWarnedHeading = "The device warned: ";
    static bool IsWarningText(std::string_view text) { return text.starts_with(kWarnedHeading); }
    // The opening of the end of a write that did not write every entered value: the caller's
    // headline when it wrote none, kWrittenInPartText when it wrote some; when no value is known
    // to be not written (each one left was answered short), words that say the outcome is unknown.
    static constexpr std::string_view kWrittenInPartText = "The configuration was written only in part.";
    static constexpr std::string_view kOutcomeUnknownText = "It is not known whether the configuration was written.";
    static constexpr std::string_view kWholeUnknownText =
        "It is not known whether the configuration was written whole.";
    std::string endHeadline(std::string_view notWrittenHeadline) const;
    // The reason of one value, as notWrittenText says it.
    static std::string reasonOf(const Value& value);

private:
    // An entered value one command left out may go with another that wrote it.
    bool writtenElsewhere(const Value& value) const;
    bool unwritten(const Value& value) const;
    template <class Which>
    std::string namesNotWritten(Which which) const;
    template <class Which>
    std::string headedNames(Which which) const;
    template <class Change>
    void settle(int16_t command, Change change);

    std::vector<Value> m_values;
    std::vector<Owed> m_owed;
    int16_t m_stoppedAt = 0;
    int16_t m_firstFailed = 0;
};

} // namespace PandevDtm
