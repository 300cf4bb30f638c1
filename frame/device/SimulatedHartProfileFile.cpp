/*
 * Builds a simulated device's profile from an XML file by laying the file's attributes over the
 * built-in defaults. Loading goes in stages: the file must exist, it is parsed against the schema,
 * and its root element and namespace are checked before a value is read. A table of member
 * pointers then carries the plain scalar attributes, while dates, hexadecimal bytes, the variable
 * list, the settings and the command lists have their own small parsers. Text that does not
 * convert ends in the same raised error, so a caller gets either a complete profile or an
 * exception.
 */
#include "frame/device/SimulatedHartProfileFile.h"

#include "com/Error.h"
#include "os/Files.h"
#include "xml/Document.h"
#include "xml/Node.h"
#include "xml/NodeList.h"
#include "xml/SchemaCache.h"

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

namespace frame {

namespace {

constexpr const char* kSource = "SimulatedHartProfileFile";
constexpr long kFileNotFound = 53;
constexpr long kAccessError = 75;

using P = SimulatedHartProfile;
using Member = std::variant<uint8_t P::*, uint16_t P::*, uint32_t P::*, int P::*, float P::*, bool P::*,
                            std::string P::*>;

// An attribute of the file and the member it sets; an empty element name is the root.
struct Field {
    std::string_view element;
    std::string_view attribute;
    // The alternative held here decides how the attribute's text is converted, so a member of a
    // further type needs both a new alternative in the variant and a matching branch in assign.
    Member member;
};

// One row is enough for load to pick up a scalar attribute, and an attribute missing from the file
// leaves its member at the default. Rows set distinct members, so their order carries no meaning.
// Values that need more than a plain conversion, such as the date or the join key, are read
// separately in load.
const Field kFields[] = {
    {"", "revision", &P::revision},
    {"Identity", "manufacturerId", &P::manufacturerId},
    {"Identity", "expandedDeviceType", &P::expandedDeviceType},
    {"Identity", "deviceId", &P::deviceId},
    {"Identity", "deviceRevision", &P::deviceRevision},
    {"Identity", "softwareRevision", &P::softwareRevision},
    {"Identity", "hardwareRevision", &P::hardwareRevision},
    {"Identity", "physicalSignaling", &P::physicalSignaling},
    {"Identity", "flags", &P::flags},
    {"Identity", "deviceProfile", &P::deviceProfile},
    {"Identity", "privateLabelDistributor", &P::privateLabelDistributor},
    {"Identity", "requestPreambles", &P::requestPreambles},
    {"Identity", "responsePreambles", &P::responsePreambles},
    {"Identity", "pollingAddress", &P::pollingAddress},
    {"Identity", "loopCurrentEnabled", &P::loopCurrentEnabled},
    {"Identity", "configChangeCounter", &P::configChangeCounter},
    {"Identity", "finalAssemblyNumber", &P::finalAssemblyNumber},
    {"Texts", "tag", &P::tag},
    {"Texts", "longTag", &P::longTag},
    {"Texts", "message", &P::message},
    {"Texts", "descriptor", &P::descriptor},
    {"Range", "units", &P::rangeUnits},
    {"Range", "upper", &P::upperRange},
    {"Range", "lower", &P::lowerRange},
    {"Range", "damping", &P::damping},
    {"Range", "alarmSelection", &P::alarmSelection},
    {"Range", "transferFunction", &P::transferFunction},
    {"Range", "writeProtect", &P::writeProtect},
    {"Range", "analogChannelFlags", &P::analogChannelFlags},
    {"Transducer", "serialNumber", &P::transducerSerialNumber},
    {"Transducer", "units", &P::sensorUnits},
    {"Transducer", "upperLimit", &P::upperSensorLimit},
    {"Transducer", "lowerLimit", &P::lowerSensorLimit},
    {"Transducer", "minimumSpan", &P::minimumSpan},
    {"Transducer", "unitsFollowPv", &P::sensorUnitsFollowPv},
    {"Clock", "lastSetIsNow", &P::clockLastSetIsNow},
    {"Status", "device", &P::deviceStatus},
    {"Status", "extended", &P::extendedStatus},
    {"Status", "fixedLoopCurrent", &P::fixedLoopCurrent},
    {"Country", "code", &P::countryCode},
    {"Country", "siUnitsOnly", &P::siUnitsOnly},
    {"Wireless", "networkId", &P::networkId},
    {"Wireless", "joinMode", &P::joinMode},
    {"Wireless", "joinShedTime", &P::joinShedTime},
    {"Wireless", "wirelessMode", &P::wirelessMode},
    {"Wireless", "joinStatus", &P::joinStatus},
    {"Wireless", "availableNeighbors", &P::availableNeighbors},
    {"Wireless", "advertisementsHeard", &P::advertisementsHeard},
    {"Wireless", "joinAttempts", &P::joinAttempts},
    {"Wireless", "joinRetryTimer", &P::joinRetryTimer},
    {"Wireless", "networkSearchTimer", &P::networkSearchTimer},
    {"Wireless", "batteryLife", &P::batteryLife},
    {"Wireless", "packetsGenerated", &P::packetsGenerated},
    {"Wireless", "packetsTerminated", &P::packetsTerminated},
    {"Wireless", "macMicFailures", &P::macMicFailures},
    {"Wireless", "networkMicFailures", &P::networkMicFailures},
    {"Wireless", "powerStatus", &P::powerStatus},
    {"Commands", "resetRefusedWhenProtected", &P::resetRefusedWhenProtected},
};

// Being marked as not returning, it serves as a guard: the code after a call to it can rely on the
// checked condition.
[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& why) {
    com::raise(kAccessError, kSource, "Cannot read the device profile " + file.string() + ": " + why);
}

// The schema has checked the text's form and range; a number that still does not convert is refused.
template <class Number>
Number numberOf(std::string_view text, const std::filesystem::path& file) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Two checks are needed. The error covers text without digits and values outside the type,
    // such as 256 for a uint8_t; the end position catches trailing text, as in "12x", where the
    // conversion stops after 12 without an error.
    if (error != std::errc() || end != text.data() + text.size())
        refuse(file, "\"" + std::string(text) + "\" is no number");
    return value;
}

void assign(P& profile, const Member& member, const std::string& text, const std::filesystem::path& file) {
    // The visitor is instantiated for each alternative of the variant, and the type of the member
    // pointed to selects the conversion.
    std::visit(
        [&](auto pointer) {
            using T = std::remove_reference_t<decltype(profile.*pointer)>;
            // The branches must be chosen at compile time, because numberOf cannot be instantiated
            // for a string or a bool. For a bool, "true" and "1" give true and other text gives
            // false.
            if constexpr (std::is_same_v<T, std::string>)
                profile.*pointer = text;
            else if constexpr (std::is_same_v<T, bool>)
                profile.*pointer = text == "true" || text == "1";
            else
                profile.*pointer = numberOf<T>(text, file);
        },
        member);
}

// A missing element, a missing attribute and an empty attribute all come back as an empty string.
// Callers that must tell an empty attribute from an absent one ask for the node itself.
std::string attributeOf(const xml::Node& element, std::string_view name) {
    const xml::Node attribute = element ? element.getNamedItem(name) : xml::Node();
    return attribute ? attribute.text() : std::string();
}

// Takes two digits a byte, so "0100" becomes 01 00; empty text gives no bytes.
HartBytes hexBytes(std::string_view text, const std::filesystem::path& file) {
    HartBytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        uint8_t value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // For "4G" the conversion stops after the 4 and reports no error, so the end position has
        // to be compared as well.
        if (error != std::errc() || end != text.data() + i + 2)
            refuse(file, "\"" + std::string(text) + "\" is no hexadecimal text");
        bytes.push_back(value);
    }
    return bytes;
}

HartDate dateOf(std::string_view text, const std::filesystem::path& file) {
    // xs:date: "YYYY-MM-DD", perhaps with a zone after it
    if (text.size() < 10)
        refuse(file, "\"" + std::string(text) + "\" is no date");
    // The date is held day first, so "2023-11-05" becomes {5, 11, 2023}. The fixed positions leave
    // a zone after the tenth character unread.
    return {numberOf<int>(text.substr(8, 2), file), numberOf<int>(text.substr(5, 2), file),
            numberOf<int>(text.substr(0, 4), file)};
}

void readVariables(P& profile, const xml::Node& element, const std::filesystem::path& file) {
    // The order must match the slots of dynamicVariables: PV, SV, TV, QV. An attribute that is not
    // given keeps the built-in mapping of its slot.
    constexpr std::string_view kDynamic[] = {"pv", "sv", "tv", "qv"};
    for (std::size_t i = 0; i < std::size(kDynamic); ++i)
        if (const std::string code = attributeOf(element, kDynamic[i]); !code.empty())
            profile.dynamicVariables[i] = numberOf<uint8_t>(code, file);
    // A Variables element replaces the built-in variables as a whole instead of merging with them;
    // without Variable children the device has none.
    profile.variables.clear();
    for (const xml::Node& node : element.selectNodes("Variable")) {
        HartDeviceVariable v;
        // The number type is deduced from the member, so the same lambda reads bytes and floats. A
        // missing attribute keeps the default of HartDeviceVariable, for example the status kGood.
        const auto set = [&](std::string_view name, auto& member) {
            if (const std::string text = attributeOf(node, name); !text.empty())
                member = numberOf<std::remove_reference_t<decltype(member)>>(text, file);
        };
        set("code", v.code);
        set("classification", v.classification);
        set("units", v.units);
        set("value", v.value);
        set("status", v.status);
        // Variables keep the order of the document, and their codes are not compared with each
        // other.
        profile.variables.push_back(v);
    }
}

// "13" (the first half of the answer's data) or "13:5" (five data bytes).
P::ShortAnswer shortAnswerOf(std::string_view item, const std::filesystem::path& file) {
    const auto colon = item.find(':');
    P::ShortAnswer answer;
    // Without a colon the position is npos and substr takes the whole item, so "13" and "13:5"
    // both give command 13 here.
    answer.command = numberOf<uint16_t>(item.substr(0, colon), file);
    if (colon != std::string_view::npos)
        answer.keptBytes = numberOf<uint8_t>(item.substr(colon + 1), file);
    return answer;
}

// "40" (every request of the command) or "40@2" (its second request only): the command and the
// occurrence; the text before "@" goes back in item.
int occurrenceOf(std::string_view& item, const std::filesystem::path& file) {
    const auto at = item.find('@');
    if (at == std::string_view::npos)
        return HartFault::kEveryTime;
    const int occurrence = numberOf<uint16_t>(item.substr(at + 1), file);
    // This shortens the caller's own view, so the occurrence has to be read before it: "40:16@2"
    // gives 2 and leaves "40:16".
    item = item.substr(0, at);
    return occurrence;
}

// "40:16" or "40:16@2": the command refused with the response code, every time or at that request.
HartFault refusalOf(std::string_view item, const std::filesystem::path& file) {
    // The occurrence has to come off first; otherwise the code would be read from "16@2" and
    // refused as no number.
    const int occurrence = occurrenceOf(item, file);
    const auto colon = item.find(':');
    if (colon == std::string_view::npos)
        refuse(file, "a refusal is COMMAND:CODE[@N]: " + std::string(item));
    // The code is passed before the command, the reverse of the text: "40:16@2" gives code 16,
    // command 40, occurrence 2.
    return HartFault::responseCode(numberOf<uint8_t>(item.substr(colon + 1), file),
                                   numberOf<uint16_t>(item.substr(0, colon), file), occurrence);
}

// Once the occurrence is cut off, the rest must be a bare command number: "3@1" leaves the first
// request of command 3 unanswered, "3" each of them.
HartFault silenceOf(std::string_view item, const std::filesystem::path& file) {
    const int occurrence = occurrenceOf(item, file);
    return HartFault::noAnswer(numberOf<uint16_t>(item, file), occurrence);
}

// The example definitions' settings: present, the device answers them, holding what the
// attributes give (the name as the bytes of the device's code page).
void readSettings(HartSettings& settings, const xml::Node& element, const std::filesystem::path& file) {
    // An element without the attribute switches the settings on, since the empty text differs from
    // both "false" and "0".
    settings.answered = attributeOf(element, "answered") != "false" && attributeOf(element, "answered") != "0";
    if (const std::string byte = attributeOf(element, "byte"); !byte.empty())
        settings.byte = numberOf<uint8_t>(byte, file);
    if (const std::string value = attributeOf(element, "float"); !value.empty())
        settings.value = numberOf<float>(value, file);
    // The node is tested here, not its text, so an empty attribute replaces the default of eight
    // blanks.
    if (const xml::Node text = element.getNamedItem("text"))
        settings.text = text.text();
    if (const xml::Node name = element.getNamedItem("name")) {
        settings.name = hexBytes(name.text(), file);
        // The name is brought to eight bytes: "4142" becomes 41 42 and six NUL bytes, and longer
        // input is cut.
        settings.name.resize(8, 0);
    }
    if (const std::string count = attributeOf(element, "count"); !count.empty())
        settings.count = numberOf<uint32_t>(count, file);
}

} // namespace

SimulatedHartProfile SimulatedHartProfileFile::load(const std::filesystem::path& file) {
    // Checked ahead of the parse so that a missing file raises its own error number, apart from
    // that of an invalid one.
    if (!os::fileExists(file))
        com::raise(kFileNotFound, kSource, "The device profile " + file.string() + " does not exist");
    xml::SchemaCache cache;
    // The schema has to be in the cache before the file is parsed, as the parse validates against
    // what the cache holds.
    if (!cache.AddSchema(kSchema))
        refuse(file, cache.lastError());
    xml::Document document;
    if (!cache.ParseFile(file, document))
        refuse(file, cache.ParseErrorText(document));
    const xml::Node root = document.documentElement();
    // Only a document of the profile's namespace has been validated.
    if (!root || !root.nameIs("SimulatedHartDevice") || root.namespaceURI() != kNamespace)
        refuse(file, std::string("the root is no SimulatedHartDevice element of ") + kNamespace);

    // Starts as the built-in device; the steps below change just what the file names.
    SimulatedHartProfile profile;
    for (const Field& field : kFields) {
        const xml::Node element = field.element.empty() ? root : root.selectSingleNode(field.element);
        // Testing the node lets an empty text attribute override a default, such as a device with
        // an empty tag. An empty number is refused by numberOf.
        if (const xml::Node attribute = element ? element.getNamedItem(field.attribute) : xml::Node())
            assign(profile, field.member, attribute.text(), file);
    }
    const xml::Node texts = root.selectSingleNode("Texts");
    if (const std::string date = attributeOf(texts, "date"); !date.empty())
        profile.date = dateOf(date, file);
    const xml::Node status = root.selectSingleNode("Status");
    // The given bytes replace the default 25 together with their count: sixteen digits leave eight
    // bytes.
    if (const xml::Node additional = status ? status.getNamedItem("additional") : xml::Node())
        profile.additionalStatus = hexBytes(additional.text(), file);
    const xml::Node wireless = root.selectSingleNode("Wireless");
    if (const xml::Node key = wireless ? wireless.getNamedItem("joinKey") : xml::Node())
        profile.joinKey = hexBytes(key.text(), file);
    if (const xml::Node variables = root.selectSingleNode("Variables"))
        readVariables(profile, variables, file);
    if (const xml::Node settings = root.selectSingleNode("Settings"))
        readSettings(profile.settings, settings, file);
    // The element may be absent. attributeOf then gives empty text, and the loops below add
    // nothing.
    const xml::Node commands = root.selectSingleNode("Commands");
    // The lists are separated by white space, so "48 72" yields two commands; repeated blanks do
    // not matter.
    std::istringstream lacking(attributeOf(commands, "notImplemented"));
    for (std::string number; lacking >> number;)
        profile.notImplemented.push_back(numberOf<uint16_t>(number, file));
    std::istringstream busy(attributeOf(commands, "busy"));
    for (std::string number; busy >> number;)
        profile.busyForGood.push_back(numberOf<uint16_t>(number, file));
    std::istringstream cut(attributeOf(commands, "shortAnswer"));
    for (std::string item; cut >> item;)
        profile.shortAnswers.push_back(shortAnswerOf(item, file));
    // Refusals and silences share one list, with the refusals first whatever the order of the
    // attributes in the file.
    std::istringstream refused(attributeOf(commands, "refused"));
    for (std::string item; refused >> item;)
        profile.scriptedFaults.push_back(refusalOf(item, file));
    std::istringstream unanswered(attributeOf(commands, "unanswered"));
    for (std::string item; unanswered >> item;)
        profile.scriptedFaults.push_back(silenceOf(item, file));
    return profile;
}

} // namespace frame
