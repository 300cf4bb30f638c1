// Random documents, each made from a DTM's own GetParameters, export or stored data set and then
// changed, handed to a DTM by every road a data set comes in by. Whatever the document holds,
// either it is refused naming a variable and nothing changes, or the next download leaves the
// device holding exactly the valid values that changed and nothing else. A stored data set opens
// whatever it holds: each value it cannot take is named and never written.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/HartAddress.h"
#include "fdt/OnlineCompareDocument.h"
#include "frame/host/InstanceStore.h"
#include "os/Files.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"

#include "com/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace PandevDtm::test::random_documents {
namespace {

constexpr const char* kSeparator = "<<@@IE@@>>";
// The field of the export that holds the parameter document.
constexpr std::size_t kExportDocument = 5;
// The size a resized entry of the record gives: no field has it.
constexpr const char* kFaultySize = "-7";

enum class Road { SetParameters, Import, Stored, Changed };
enum class Receiver { Uploaded, New, Hart5 };

const char* nameOf(Road road) {
    switch (road) {
    case Road::SetParameters: return "SetParameters";
    case Road::Import: return "Import";
    case Road::Stored: return "a stored data set";
    case Road::Changed: return "changed parameters";
    }
    return "";
}
const char* nameOf(Receiver receiver) {
    switch (receiver) {
    case Receiver::Uploaded: return "a DTM that uploaded its device";
    case Receiver::New: return "a new DTM";
    case Receiver::Hart5: return "a DTM in front of a HART 5 device";
    }
    return "";
}

// What the device holds of everything a download can write: texts as it keeps them, blanks at the
// end let go.
struct DeviceState {
    std::string tag, longTag, message, descriptor, countryCode;
    uint32_t finalAssemblyNumber = 0;
    uint8_t rangeUnits = 0, pvUnits = 0, transferFunction = 0, alarmSelection = 0, pollingAddress = 0, siUnits = 0;
    float upperRange = 0, lowerRange = 0, damping = 0;

    static DeviceState of(const frame::SimulatedHartProfile& p) {
        return {com::RTrim(p.tag),   com::RTrim(p.longTag),  com::RTrim(p.message),  com::RTrim(p.descriptor),
                p.countryCode,       p.finalAssemblyNumber,  p.rangeUnits,           p.variables.at(0).units,
                p.transferFunction,  p.alarmSelection,       p.pollingAddress,       p.siUnitsOnly,
                p.upperRange,        p.lowerRange,           p.damping};
    }
    // Floats by their bits: a NaN that reached the device is never equal to what was expected.
    static uint32_t bits(float value) {
        uint32_t raw = 0;
        std::memcpy(&raw, &value, sizeof raw);
        return raw;
    }
    bool operator==(const DeviceState& o) const {
        return tag == o.tag && longTag == o.longTag && message == o.message && descriptor == o.descriptor &&
               countryCode == o.countryCode && finalAssemblyNumber == o.finalAssemblyNumber &&
               rangeUnits == o.rangeUnits && pvUnits == o.pvUnits && transferFunction == o.transferFunction &&
               alarmSelection == o.alarmSelection && pollingAddress == o.pollingAddress && siUnits == o.siUnits &&
               bits(upperRange) == bits(o.upperRange) && bits(lowerRange) == bits(o.lowerRange) &&
               bits(damping) == bits(o.damping);
    }
    friend std::ostream& operator<<(std::ostream& out, const DeviceState& s) {
        return out << "tag \"" << s.tag << "\", long tag \"" << s.longTag << "\", message \"" << s.message
                   << "\", descriptor \"" << s.descriptor << "\", country \"" << s.countryCode << "\", assembly "
                   << s.finalAssemblyNumber << ", range units " << int{s.rangeUnits} << ", PV units "
                   << int{s.pvUnits} << ", transfer " << int{s.transferFunction} << ", alarm "
                   << int{s.alarmSelection} << ", address " << int{s.pollingAddress} << ", SI units "
                   << int{s.siUnits} << ", range " << s.lowerRange << ".." << s.upperRange << ", damping "
                   << s.damping;
    }
};

// What a document can do to a value of a field.
enum class Change { Valid, Mark, NaN, Infinity, Fraction, Beyond, Character, TooLong };
const char* nameOf(Change change) {
    static const char* const names[] = {"another valid value", "the mark of no value", "NaN",
                                        "infinity", "a fraction", "a number beyond its field",
                                        "a character outside its set", "a text too long"};
    return names[static_cast<int>(change)];
}

// A field a download writes, the values a document can give it, and what the device then holds.
struct Field {
    const char* name;
    // The command that writes it.
    int command;
    std::map<Change, com::Variant> values;
    // The device after the valid value, and after the mark when the record makes it a value.
    std::function<void(DeviceState&)> valid;
    std::function<void(DeviceState&)> markAsValue;
    // A coded byte's mark, a value, fits no byte.
    bool markRefused = false;
    // A value only a HART 7 device holds.
    bool hart7Only = false;
};

const std::vector<Field>& fields() {
    static const std::vector<Field> table = [] {
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<Field> t;
        t.push_back({"DAMP_VALUE",
                     34,
                     {{Change::Valid, com::Variant(3.5)},
                      {Change::Mark, com::Variant(0.0)},
                      {Change::NaN, com::Variant(nan)},
                      {Change::Infinity, com::Variant(inf)},
                      {Change::Beyond, com::Variant(1e39)}},
                     [](DeviceState& s) { s.damping = 3.5f; },
                     [](DeviceState& s) { s.damping = 0; }});
        t.push_back({"UPPER_RANGE_VALUE",
                     35,
                     {{Change::Valid, com::Variant(90.0)},
                      {Change::NaN, com::Variant(nan)},
                      {Change::Infinity, com::Variant(-inf)},
                      {Change::Beyond, com::Variant(-1e39)}},
                     [](DeviceState& s) { s.upperRange = 90; },
                     {}});
        t.push_back({"LOWER_RANGE_VALUE",
                     35,
                     {{Change::Valid, com::Variant(5.0)}, {Change::Mark, com::Variant(0.0)}, {Change::NaN, com::Variant(nan)}},
                     [](DeviceState& s) { s.lowerRange = 5; },
                     [](DeviceState& s) { s.lowerRange = 0; }});
        t.push_back({"FINAL_ASSY_NUMBER",
                     19,
                     {{Change::Valid, com::Variant(int32_t{4242})},
                      {Change::Mark, com::Variant(int32_t{0})},
                      {Change::Fraction, com::Variant(12.6)},
                      {Change::Beyond, com::Variant(int32_t{16777216})},
                      {Change::Infinity, com::Variant(inf)}},
                     [](DeviceState& s) { s.finalAssemblyNumber = 4242; },
                     [](DeviceState& s) { s.finalAssemblyNumber = 0; }});
        t.push_back({"PV_UNITS",
                     44,
                     {{Change::Valid, com::Variant(int32_t{32})},
                      {Change::Mark, com::Variant(int32_t{-1})},
                      {Change::Fraction, com::Variant(32.5)},
                      {Change::Beyond, com::Variant(int32_t{300})},
                      {Change::NaN, com::Variant(nan)}},
                     // The unit goes to the range too, as command 44 sets both (unless a 35 follows).
                     [](DeviceState& s) { s.pvUnits = s.rangeUnits = 32; },
                     {},
                     true});
        t.push_back({"XFER_FNCT_CODE",
                     47,
                     {{Change::Valid, com::Variant(int32_t{1})},
                      {Change::Mark, com::Variant(int32_t{-1})},
                      {Change::Fraction, com::Variant(0.5)},
                      {Change::Beyond, com::Variant(int32_t{256})}},
                     [](DeviceState& s) { s.transferFunction = 1; },
                     {},
                     true});
        t.push_back({"MESSAGE",
                     17,
                     {{Change::Valid, com::Variant(std::string("A CHANGED MESSAGE"))},
                      {Change::Mark, com::Variant(std::string("-/-"))},
                      {Change::Character, com::Variant(std::string("A\tB"))},
                      {Change::TooLong, com::Variant(std::string(40, 'M'))}},
                     [](DeviceState& s) { s.message = "A CHANGED MESSAGE"; },
                     {}});
        t.push_back({"DESCRIPTOR",
                     18,
                     {{Change::Valid, com::Variant(std::string("NEW DESCRIPTOR"))},
                      {Change::Character, com::Variant(std::string("EUR\xE2\x82\xAC"))},
                      {Change::TooLong, com::Variant(std::string(17, 'D'))}},
                     [](DeviceState& s) { s.descriptor = "NEW DESCRIPTOR"; },
                     {}});
        t.push_back({"LONG_TAG",
                     22,
                     {{Change::Valid, com::Variant(std::string("A changed long tag"))},
                      {Change::Character, com::Variant(std::string("EUR\xE2\x82\xAC"))},
                      {Change::TooLong, com::Variant(std::string(33, 'L'))}},
                     [](DeviceState& s) { s.longTag = "A changed long tag"; },
                     {},
                     false,
                     true});
        t.push_back({"COUNTRY_CODE",
                     512,
                     {{Change::Valid, com::Variant(int32_t{6869})},
                      {Change::Beyond, com::Variant(int32_t{17477})},
                      {Change::Fraction, com::Variant(6869.5)}},
                     [](DeviceState& s) { s.countryCode = "DE"; },
                     {},
                     false,
                     true});
        t.push_back({"SI_UNITS",
                     512,
                     {{Change::Valid, com::Variant(int32_t{1})}, {Change::Beyond, com::Variant(int32_t{256})}},
                     [](DeviceState& s) { s.siUnits = 1; },
                     {},
                     false,
                     true});
        return t;
    }();
    return table;
}

// What a document does beside its one changed value: to its record of origins, to its variables,
// to the identity, to the device part's tag and address.
enum class Beside {
    Nothing,
    RecordForged,
    RecordDropped,
    RecordDuplicated,
    RecordResized,
    VariableDropped,
    VariableTwice,
    VariableTwiceOther,
    Identity,
    Tag,
    BadTag,
    BadAddress,
};
constexpr int kBesides = static_cast<int>(Beside::BadAddress) + 1;

// One random document: the value it changes and what it does beside.
struct Mutation {
    const Field* field = nullptr; // none: no value changed
    Change change = Change::Valid;
    Beside beside = Beside::Nothing;
    // The variable what is done beside concerns.
    std::string other;
    std::string badTag;
    int32_t badAddress = 0;

    std::string describe() const {
        std::ostringstream text;
        if (field)
            text << field->name << " to " << nameOf(change);
        else
            text << "no value changed";
        switch (beside) {
        case Beside::Nothing: break;
        case Beside::RecordForged: text << "; the record's entry of " << other << " forged"; break;
        case Beside::RecordDropped: text << "; the record's entry of " << other << " dropped"; break;
        case Beside::RecordDuplicated: text << "; the record's entry of " << other << " twice"; break;
        case Beside::RecordResized: text << "; the record's entry of " << other << " resized"; break;
        case Beside::VariableDropped: text << "; the variable " << other << " dropped"; break;
        case Beside::VariableTwice: text << "; the variable " << other << " twice"; break;
        case Beside::VariableTwiceOther: text << "; the variable " << other << " twice, another value"; break;
        case Beside::Identity: text << "; the identity " << other << " another"; break;
        case Beside::Tag: text << "; the device part's tag PT-7"; break;
        case Beside::BadTag: text << "; the device part's tag \"" << badTag << "\""; break;
        case Beside::BadAddress: text << "; the device part's polling address " << badAddress; break;
        }
        return text.str();
    }
};

// The command that writes the variable; none for one no download writes.
int commandOf(const std::string& name) {
    if (name == "TAG")
        return 18;
    for (const auto& field : fields())
        if (field.name == name)
            return field.command;
    return 0;
}

// The variables the record and the variables' changes reach, beside the changed value.
const std::vector<const char*>& others() {
    static const std::vector<const char*> names{"DAMP_VALUE",        "UPPER_RANGE_VALUE", "LOWER_RANGE_VALUE",
                                                "FINAL_ASSY_NUMBER", "PV_UNITS",          "XFER_FNCT_CODE",
                                                "MESSAGE",           "DESCRIPTOR",        "ALARM_SEL_CODE"};
    return names;
}

Mutation randomMutation(std::mt19937& random) {
    const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    Mutation m;
    // One document in eight changes no value: what it does beside stands alone.
    if (pick(8) != 0) {
        m.field = &fields()[pick(fields().size())];
        std::vector<Change> changes;
        for (const auto& [change, value] : m.field->values)
            changes.push_back(change);
        // Half the documents change the value to a valid one.
        m.change = pick(2) == 0 ? Change::Valid : changes[pick(changes.size())];
    }
    m.beside = static_cast<Beside>(pick(kBesides));
    // What is done beside concerns the changed value half the time.
    m.other = m.field && pick(2) == 0 ? m.field->name : others()[pick(others().size())];
    if (m.beside == Beside::VariableDropped || m.beside == Beside::VariableTwice ||
        m.beside == Beside::VariableTwiceOther) {
        while (m.field && m.other == m.field->name)
            m.other = others()[pick(others().size())];
    }
    if (m.beside == Beside::Identity)
        m.other = pick(2) == 0 ? "DEVICE_ID_NUMBER" : "DEVICE_PROFILE";
    static const char* const badTags[] = {"A\tB", "EUR\xE2\x82\xAC", "ABCDEFGHIJ"};
    m.badTag = badTags[pick(3)];
    static const int32_t badAddresses[] = {300, -1, 64};
    m.badAddress = badAddresses[pick(3)];
    return m;
}

// The record's entries, "o1" first.
std::vector<std::string> entriesOf(const std::string& record) { return com::Split(record, ";"); }
std::string recordOf(const std::vector<std::string>& entries) { return com::Join(entries, ";"); }
bool isEntryOf(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.ends_with("|" + name);
}

// A document that changes the field's value and does one thing beside.
Mutation mutation(std::string_view field, Change change, Beside beside, const char* other = "") {
    Mutation m;
    m.field = &*std::find_if(fields().begin(), fields().end(), [&](const Field& f) { return f.name == field; });
    m.change = change;
    m.beside = beside;
    m.other = other;
    m.badTag = "ABCDEFGHIJ";
    return m;
}

class RandomDocuments : public OnlineEngineTest {
protected:
    static frame::SimulatedHartProfile profileOf(int revision = 7) {
        frame::SimulatedHartProfile profile;
        profile.revision = revision;
        profile.damping = 1.5f;
        profile.lowerRange = 10;
        profile.upperRange = 80;
        profile.finalAssemblyNumber = 77;
        profile.longTag = "THE RECEIVER'S LONG TAG";
        profile.countryCode = "US";
        return profile;
    }

    // The document the road carries, as a DTM in front of the device wrote it (after its upload,
    // unless it is to stand for a new DTM's stored data set).
    std::string sent(Road road, bool upload, int revision) {
        connectDevice(profileOf(revision));
        if (upload) {
            EXPECT_TRUE(m_manager->Upload("FDT", "U1"));
            waitUntilIdle();
        }
        std::string text = road == Road::Import   ? m_manager->Export()
                           : road == Road::Stored ? m_manager->GetPersistentParameters()
                                                  : m_frame->GetParameters("HART-1");
        closeAndForget();
        return text;
    }

    // The document with the mutation made; an export's parameter document is changed in its field.
    static std::string mutated(Road road, const std::string& text, const Mutation& m) {
        if (road == Road::Import) {
            auto parts = com::Split(text, kSeparator);
            parts.at(kExportDocument) = mutatedDocument(parts.at(kExportDocument), m, false);
            return com::Join(parts, kSeparator);
        }
        return mutatedDocument(text, m, road == Road::Stored);
    }

    static std::string mutatedDocument(const std::string& text, const Mutation& m, bool stored) {
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        EXPECT_TRUE(converter.Read(text, document)) << converter.errorString();
        const auto part = document->DtmParameter();
        const auto variables = part->Variables()->DtmVariables();
        std::shared_ptr<fdt::DtmVariable> recordVariable;
        long otherAt = 0;
        for (long at = 1; at <= variables->Count(); ++at) {
            const auto& variable = variables->Item(at);
            if (variable->name() == ParameterListManager::kOriginsVariable)
                recordVariable = variable;
            if (variable->name() == m.other)
                otherAt = at;
            if (m.field && variable->name() == m.field->name)
                SetVariableValue(variable, m.field->values.at(m.change));
        }
        if (recordVariable) {
            auto entries = entriesOf(com::CStr(GetVariableValue(recordVariable)));
            for (auto& entry : entries) {
                // A stored data set holds what a document gave as entered: so the build before
                // the judge took it, and so a hand-edited file says the user gave it.
                if (stored && m.field && isEntryOf(entry, m.field->name) && entry.starts_with("r|"))
                    entry[0] = 'e';
            }
            for (auto at = entries.begin(); at != entries.end(); ++at) {
                if (!isEntryOf(*at, m.other))
                    continue;
                if (m.beside == Beside::RecordForged)
                    (*at)[0] = (*at)[0] == 'r' ? 'e' : 'r';
                if (m.beside == Beside::RecordResized) {
                    auto pieces = com::Split(*at, "|");
                    pieces.at(2) = kFaultySize;
                    *at = com::Join(pieces, "|");
                }
                if (m.beside == Beside::RecordDuplicated) {
                    entries.insert(at + 1, *at);
                    break;
                }
                if (m.beside == Beside::RecordDropped) {
                    entries.erase(at);
                    break;
                }
            }
            SetVariableValue(recordVariable, com::Variant(recordOf(entries)));
        }
        if (otherAt > 0 && (m.beside == Beside::VariableTwice || m.beside == Beside::VariableTwiceOther)) {
            const auto& original = variables->Item(otherAt);
            com::Variant value = GetVariableValue(original);
            if (m.beside == Beside::VariableTwiceOther)
                value = GetVariableDataType(original) == fdt::fdt_float    ? com::Variant(42.5)
                        : GetVariableDataType(original) == fdt::fdt_packedAscii ? com::Variant(std::string("TWICE"))
                                                                               : com::Variant(int32_t{2});
            variables->Add(CreateVariable(m.other, GetVariableDataType(original), value));
        }
        if (otherAt > 0 && m.beside == Beside::VariableDropped)
            variables->Remove(otherAt);
        if (m.beside == Beside::Identity)
            for (const auto& variable : *variables)
                if (variable->name() == m.other)
                    SetVariableValue(variable, m.other == "DEVICE_PROFILE" ? com::Variant(uint8_t{77})
                                                                           : com::Variant(int32_t{4242}));
        if (m.beside == Beside::Tag)
            part->setTag("PT-7");
        if (m.beside == Beside::BadTag)
            part->setTag(m.badTag);
        if (m.beside == Beside::BadAddress && part->BusAddress())
            part->BusAddress()->setPollingAddress(m.badAddress);
        std::string written;
        EXPECT_TRUE(converter.Write(document, written)) << converter.errorString();
        // A whole-number variable rounds what it is given: the fraction goes into the text.
        if (m.field && m.change == Change::Fraction) {
            const auto at = written.find(std::string("fdt:name=\"") + m.field->name + "\"");
            const auto number = written.find("fdt:number=\"", at);
            EXPECT_NE(at, std::string::npos);
            EXPECT_NE(number, std::string::npos);
            const auto begin = number + std::string_view("fdt:number=\"").size();
            written.replace(begin, written.find('"', begin) - begin, com::CStr(m.field->values.at(Change::Fraction)));
        }
        return written;
    }

    // Whether the document holds a variable of the name: one its sender held as no value is not.
    static bool carries(Road road, const std::string& text, const std::string& name) {
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        EXPECT_TRUE(converter.Read(road == Road::Import ? com::Split(text, kSeparator).at(kExportDocument) : text,
                                   document));
        for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables())
            if (variable->name() == name)
                return true;
        return false;
    }

    // What the document's record says of the variable: an entry that holds up gives it an origin;
    // a faulty one is dropped and its value taken as one without a record; none gives it none.
    enum class Entry { Holds, Faulty, None };
    static Entry entryIn(Road road, const std::string& text, const std::string& name, bool* read = nullptr) {
        std::shared_ptr<fdt::DtmParameterDocument> document;
        fdt::DtmParameterConverter converter;
        EXPECT_TRUE(converter.Read(road == Road::Import ? com::Split(text, kSeparator).at(kExportDocument) : text,
                                   document));
        for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables())
            if (variable->name() == ParameterListManager::kOriginsVariable)
                for (const auto& entry : entriesOf(com::CStr(GetVariableValue(variable))))
                    if (isEntryOf(entry, name)) {
                        if (read)
                            *read = entry.starts_with("r|");
                        return com::Split(entry, "|").at(2) == kFaultySize ? Entry::Faulty : Entry::Holds;
                    }
        return Entry::None;
    }

    // One case: the document made from the road's original, handed to the receiver, the download.
    void runCase(Road road, Receiver receiver, const std::string& original, uint32_t seed) {
        std::mt19937 random(seed);
        runCase(road, receiver, original, randomMutation(random), "seed " + std::to_string(seed));
    }

    void runCase(Road road, Receiver receiver, const std::string& original, Mutation m, const std::string& label) {
        const bool stored = road == Road::Stored;
        // A NaN or an infinity a stored data set gives as read is the device's own: request packing,
        // not the opening, keeps it from the wire.
        if (stored && m.field && (m.change == Change::NaN || m.change == Change::Infinity) && m.other == m.field->name &&
            (m.beside == Beside::RecordDropped || m.beside == Beside::RecordResized ||
             m.beside == Beside::RecordForged))
            m.beside = Beside::Nothing;
        SCOPED_TRACE(label + ": " + nameOf(road) + " to " + nameOf(receiver) + "; " +
                     m.describe());
        const std::string document = mutated(road, original, m);
        const bool hart5 = receiver == Receiver::Hart5;
        const bool holdsValues = receiver != Receiver::New;

        // What must happen: a document refused may name any of the refusals; a stored data set
        // names each as held as no value, and a command that carries one is not written.
        std::vector<std::string> refusals;
        std::vector<std::string> heldAsNoValue;
        std::vector<std::pair<int, std::function<void(DeviceState&)>>> changes;
        bool setAside = false;
        const auto refuse = [&](const std::string& name) { (stored ? heldAsNoValue : refusals).push_back(name); };
        if (m.field) {
            bool read = false;
            const Entry entry = entryIn(road, document, m.field->name, &read);
            // The revision has no command for it: named and not taken.
            const bool cannotHold = hart5 && m.field->hart7Only;
            // A mark is a value only where the record gives it an origin.
            const bool markIsValue = m.change == Change::Mark && entry == Entry::Holds;
            const bool refusable =
                (m.change != Change::Valid && m.change != Change::Mark) || (markIsValue && m.field->markRefused);
            // A country code naming no letters that its sender read is no user's mistake: named
            // and not taken, the rest is.
            const bool notLetters = std::string_view(m.field->name) == "COUNTRY_CODE" && m.change == Change::Beyond;
            if (cannotHold || (notLetters && read && entry == Entry::Holds && !stored)) {
                // Named and not taken; the rest is.
                setAside = !cannotHold;
            } else if (refusable) {
                // A stored value without an origin is held as no value already.
                if (!stored || entry != Entry::None)
                    refuse(m.field->name);
            } else if (m.change == Change::Valid && (stored ? entry != Entry::None : entry != Entry::None || !holdsValues)) {
                // A value the record gives no origin replaces none held.
                changes.emplace_back(m.field->command, m.field->valid);
            } else if (markIsValue && m.field->markAsValue) {
                changes.emplace_back(m.field->command, m.field->markAsValue);
            }
        }
        if (m.beside == Beside::VariableTwiceOther && carries(road, document, m.other))
            refuse(m.other);
        // In changed parameters the TAG variable wins over the device part's tag.
        const bool tagTaken = road != Road::Changed;
        if (m.beside == Beside::BadTag && tagTaken)
            refuse("TAG");
        // The address tells where the device is; a stored one is where it was, and changed
        // parameters do not move it.
        if (m.beside == Beside::BadAddress && !stored && road != Road::Changed)
            refusals.push_back("POLL_ADDR");
        const bool refused = !refusals.empty();
        // A new DTM given a value without the others its command carries has no command to write:
        // the download names the one missing and sends nothing.
        const bool missing = !refused && !holdsValues &&
                             ((!stored && m.beside == Beside::VariableDropped &&
                               (m.other == "UPPER_RANGE_VALUE" || m.other == "LOWER_RANGE_VALUE" ||
                                m.other == "DESCRIPTOR")) ||
                              (stored && m.beside == Beside::Tag) || setAside);
        if (m.beside == Beside::Tag && tagTaken)
            changes.emplace_back(18, [](DeviceState& s) { s.tag = "PT-7"; });
        DeviceState expected = DeviceState::of(profileOf(hart5 ? 5 : 7));
        std::set<int> lost;
        // The device part's tag refused, the TAG variable keeps the tag stored for it.
        for (const auto& name : heldAsNoValue)
            if (name != "TAG")
                lost.insert(commandOf(name));
        if (!refused && !missing)
            for (const auto& [command, change] : changes)
                if (!lost.contains(command))
                    change(expected);

        // Handed over.
        const auto logFrom = logSize();
        bool taken = true;
        std::string before;
        if (stored) {
            storeDataSet(document);
            connectDevice(profileOf(hart5 ? 5 : 7));
            m_log.sync();
            // The frame's own edit cycle on the instance as it opened: whatever the stored set held
            // that the judge refuses, the frame's change is taken and written.
            // MESSAGE and the damping are the one value of their command: the first the document
            // leaves alone is edited.
            const auto touched = [&](std::string_view name) {
                return (m.field && std::string_view(m.field->name) == name) || m.other == name;
            };
            if (!missing && (!touched("MESSAGE") || !touched("DAMP_VALUE"))) {
                const bool onMessage = !touched("MESSAGE");
                const char* edited = onMessage ? "MESSAGE" : "DAMP_VALUE";
                const std::string text = "EDITED BY THE FRAME";
                std::shared_ptr<fdt::DtmParameterDocument> handed;
                fdt::DtmParameterConverter converter;
                ASSERT_TRUE(converter.Read(m_frame->GetParameters("HART-1"), handed));
                for (const auto& variable : *handed->DtmParameter()->Variables()->DtmVariables())
                    if (variable->name() == edited)
                        SetVariableValue(variable, onMessage ? com::Variant(text) : com::Variant(3.25));
                std::string back;
                ASSERT_TRUE(converter.Write(handed, back));
                EXPECT_TRUE(m_manager->SetParameters("", "", back)) << m_manager->GetErrorMessage() << "\n" << logText();
                if (onMessage)
                    expected.message = text;
                else
                    expected.damping = 3.25f;
            }
        } else {
            connectDevice(profileOf(hart5 ? 5 : 7));
            if (holdsValues) {
                ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
                waitUntilIdle();
            }
            before = m_frame->GetParameters("HART-1");
            taken = road == Road::Import          ? m_manager->Import(document)
                    : road == Road::SetParameters ? m_manager->SetParameters("", "", document)
                                                  : m_manager->SetChangedParameters("", "", document);
        }
        EXPECT_EQ(taken, !refused) << m_manager->GetErrorMessage() << "\n" << logText();
        if (refused && !taken) {
            const std::string said = m_manager->GetErrorMessage();
            EXPECT_TRUE(std::any_of(refusals.begin(), refusals.end(),
                                    [&](const std::string& name) { return said.find(name + ": ") != std::string::npos; }))
                << said;
            EXPECT_EQ(m_frame->GetParameters("HART-1"), before) << "the refused document changed the data set";
        }
        if (!heldAsNoValue.empty()) {
            const std::string told = "The stored data set holds values their variables cannot take; each is held as "
                                     "no value and not written: ";
            m_log.sync();
            std::string line;
            for (std::size_t i = logFrom; i < m_log.lines.size(); ++i)
                if (m_log.lines[i].find(told) != std::string::npos)
                    line = m_log.lines[i];
            for (const auto& name : heldAsNoValue)
                EXPECT_NE(line.find(" " + name + ": "), std::string::npos) << name << "\n" << logText();
        }

        // The download: the device holds what it held, with the valid values that changed.
        const auto downloadFrom = logSize();
        const auto sentBefore = sentCommands().size();
        ASSERT_TRUE(invokeFunction("D1", 108));
        waitUntilIdle();
        // Command 44 moves the range units with the PV units; a 35 after it writes the data set's
        // range units (the device's own, as read) back.
        const auto sent = sentCommands();
        const auto sentNow = [&](int command) {
            return std::find(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end(), command) != sent.end();
        };
        if (sentNow(44) && sentNow(35))
            expected.rangeUnits = DeviceState::of(profileOf(hart5 ? 5 : 7)).rangeUnits;
        EXPECT_EQ(DeviceState::of(device().profile()), expected) << logText();
        if (missing) {
            EXPECT_EQ(linesWith("The download cannot write command", downloadFrom), 1) << logText();
        } else if (!refused && heldAsNoValue.empty()) {
            EXPECT_EQ(linesWith("Function finished D1: True", downloadFrom), 1) << logText();
        }
        // A stored value held as no value is named once, as the set opens, and compared with nothing.
        if (stored && !missing) {
            m_log.sync();
            for (const auto& name : heldAsNoValue) {
                std::string naming;
                for (std::size_t i = logFrom; i < m_log.lines.size(); ++i)
                    if (m_log.lines[i].find(" " + name + ": ") != std::string::npos)
                        naming += m_log.lines[i] + "\n";
                EXPECT_LE(std::count(naming.begin(), naming.end(), '\n'), 1) << name << "\n" << naming;
            }
            // The device converts its range to new PV units (44 after 35), which a data set changed
            // in one of the two alone does not follow: such a change is left out of the compare.
            const bool units = m.field && (std::string_view(m.field->name) == "PV_UNITS" ||
                                           std::string_view(m.field->name) == "PV_RANGE_UNITS_CODE");
            std::shared_ptr<fdt::OnlineCompareDocument> compared;
            ASSERT_TRUE(fdt::OnlineCompareConverter().Read(m_manager->CompareOnline(), compared));
            ASSERT_TRUE(compared->CompareResult()) << logText();
            if (!units) {
                EXPECT_EQ(compared->CompareResult()->statusFlag(), fdt::CompareResult::kEqual) << logText();
            }
        }
        closeAndForget();
    }

    // The cases of the road and receiver: the original documents made once, then one random
    // document a seed.
    void runCases(Road road, Receiver receiver, uint32_t firstSeed, int count) {
        const bool hart5 = receiver == Receiver::Hart5;
        // A stored data set is the receiver's own; a document comes from a DTM that uploaded a
        // HART 7 device.
        const std::string original =
            road == Road::Stored ? sent(road, receiver != Receiver::New, hart5 ? 5 : 7) : sent(road, true, 7);
        for (int i = 0; i < count && !HasFatalFailure(); ++i)
            runCase(road, receiver, original, firstSeed + static_cast<uint32_t>(i));
    }
};

constexpr int kCasesEach = 18;

TEST_F(RandomDocuments, EitherRefusedNamingAVariableOrTheDownloadWritesExactlyTheValidChanges) {
    configure();
    uint32_t seed = 1400;
    for (const Road road : {Road::SetParameters, Road::Import, Road::Changed, Road::Stored})
        for (const Receiver receiver : {Receiver::Uploaded, Receiver::New}) {
            runCases(road, receiver, seed, kCasesEach);
            seed += 1000;
        }
}

// What a stored data set holds that no user could have entered, beside a valid change: a variable
// given twice with two values, the mark "-/-" as an entered text, a coded byte's mark as an
// entered value, a device part's tag its field cannot hold, a fraction whose record entry is
// faulty (taken as read). Each is named as the set opens and never written; the download writes
// the rest.
TEST_F(RandomDocuments, AStoredDataSetNamesWhatNoUserCouldEnterAndTheDownloadWritesTheRest) {
    configure();
    const std::pair<const char*, Mutation> cases[] = {
        {"a variable twice", mutation("DESCRIPTOR", Change::Valid, Beside::VariableTwiceOther, "UPPER_RANGE_VALUE")},
        {"-/- entered", mutation("MESSAGE", Change::Mark, Beside::Nothing)},
        {"a coded byte's mark entered", mutation("PV_UNITS", Change::Mark, Beside::Tag)},
        {"a tag too long", mutation("DESCRIPTOR", Change::Valid, Beside::BadTag)},
        {"a fraction taken as read", mutation("FINAL_ASSY_NUMBER", Change::Fraction, Beside::RecordResized, "FINAL_ASSY_NUMBER")},
        {"a fraction for a coded byte", mutation("XFER_FNCT_CODE", Change::Fraction, Beside::Nothing)},
    };
    const std::string original = sent(Road::Stored, true, 7);
    for (const auto& [what, m] : cases)
        runCase(Road::Stored, Receiver::Uploaded, original, m, what);
}

// A fraction for a coded byte that rounds to the value held (0.5 beside a transfer function of 0)
// is refused as any fraction is, by every road of a document.
TEST_F(RandomDocuments, AFractionThatRoundsToTheHeldValueIsRefused) {
    configure();
    for (const Road road : {Road::SetParameters, Road::Changed}) {
        const std::string original = sent(road, true, 7);
        runCase(road, Receiver::Uploaded, original, mutation("XFER_FNCT_CODE", Change::Fraction, Beside::Nothing),
                "0.5 for 0");
    }
}

// Device pairs of every revision, with and without a project definitions file: one device's
// document handed to the DTM of another (SetParameters, Import), then download, upload and
// compare. The compare finds the device equal, and nothing of the sender's device's identity or
// state is held by the receiver as entered: it holds its own device's, read.
TEST_F(RandomDocuments, ADocumentOfAnotherDeviceCarriesConfigurationOnly) {
    configure();
    const char* const deviceOwn[] = {"DEVICE_ID_NUMBER", "UNIV_CMD_REV", "CONFIG_CHANGE_COUNTER", "MAX_NUM_DEV_VARIABLES",
                                     "MFR_ID_CODE", "PVT_LBL_DIST_CODE", "DEVICE_PROFILE", "NUMBER_RESP_PREAM",
                                     "EXT_FIELD_DEV_STATUS", "DATE_CLOCK_LAST_SET", "TIME_CLOCK_LAST_SET", "RTC_FLAGS",
                                     "PV_CURR", "PV"};
    for (const bool definitions : {false, true}) {
        if (definitions)
            writeProjectDefinitions();
        for (const int from : {5, 6, 7})
            for (const int to : {5, 6, 7})
                for (const Road road : {Road::SetParameters, Road::Import}) {
                    SCOPED_TRACE(std::string(definitions ? "definitions file, " : "") + "HART " + std::to_string(from) +
                                 " to HART " + std::to_string(to) + ", " + nameOf(road));
                    auto sender = profileOf(from);
                    sender.deviceId = 4242;
                    sender.configChangeCounter = 9;
                    sender.message = "THE SENDER'S MESSAGE";
                    sender.variables.at(0).value = 13.14f;
                    connectDevice(sender);
                    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
                    waitUntilIdle();
                    const std::string text =
                        road == Road::Import ? m_manager->Export() : m_frame->GetParameters("HART-1");
                    closeAndForget();

                    connectDevice(profileOf(to));
                    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
                    waitUntilIdle();
                    ASSERT_TRUE(road == Road::Import ? m_manager->Import(text) : m_manager->SetParameters("", "", text))
                        << m_manager->GetErrorMessage();
                    ASSERT_TRUE(invokeFunction("D1", 108));
                    waitUntilIdle();
                    ASSERT_TRUE(m_manager->Upload("FDT", "U3"));
                    waitUntilIdle();
                    std::shared_ptr<fdt::OnlineCompareDocument> compared;
                    ASSERT_TRUE(fdt::OnlineCompareConverter().Read(m_manager->CompareOnline(), compared));
                    ASSERT_TRUE(compared->CompareResult()) << logText();
                    EXPECT_EQ(compared->CompareResult()->statusFlag(), fdt::CompareResult::kEqual) << logText();
                    const auto offline = m_manager->ParameterListManager();
                    EXPECT_EQ(com::CStr(offline->GetValueByName("MESSAGE")), "THE SENDER'S MESSAGE");
                    for (const char* name : deviceOwn)
                        EXPECT_NE(offline->OriginOf(name).kind, ValueOrigin::Entered) << name;
                    EXPECT_NE(com::CLng(offline->GetValueByName("DEVICE_ID_NUMBER")), 4242);
                    closeAndForget();
                }
        removeProjectDefinitions();
    }
}

// A HART 7 document to a DTM in front of a HART 5 device: the long tag, country code and SI-units
// control it cannot hold are named and not taken, the rest is.
TEST_F(RandomDocuments, AHart5ReceiverNamesWhatItCannotHoldAndTakesTheRest) {
    configure();
    uint32_t seed = 5400;
    for (const Road road : {Road::SetParameters, Road::Import, Road::Changed, Road::Stored}) {
        runCases(road, Receiver::Hart5, seed, kCasesEach);
        seed += 1000;
    }
}

} // namespace
} // namespace PandevDtm::test::random_documents
