/*
 * Turns the documents a DTM hands its frame into indented plain text and answers two yes-or-no
 * questions about a function list. Each print function first reads its text with the matching
 * converter; when that fails it writes the converter's reason and returns false, so a report is
 * either whole or one line of error. The helpers then walk the object tree and form each version,
 * time, unit and value. The "  NAME = value" lines of a data set are also taken apart again by
 * DataSetChanges, which strips the indent and cuts at the first " = ", so their form is more than
 * a matter of looks.
 */
#include "frame/host/DtmReport.h"

#include "com/Conversions.h"
#include "fdt/DtmInformation.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/FunctionDocument.h"
#include "frame/device/HartEncoding.h"
#include "os/Paths.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>

namespace frame {

namespace {

// Unit codes are small numbers; beyond this a number is no code.
constexpr double kNoCodeBeyond = 2147483647.0;

std::string numberText(double number) { return com::doubleToString(number); }

// "name version, vendor, date" of what the version information names.
std::string versionText(const std::shared_ptr<fdt::VersionInformation>& version) {
    if (!version)
        return "(no version information)";
    std::string text = version->name() + " " + version->version();
    if (!version->vendor().empty())
        text += ", " + version->vendor();
    if (!version->date().isZero())
        text += ", " + com::formatDate(version->date(), "yyyy-MM-dd");
    return text;
}

void printDeviceType(std::ostream& out, const fdt::DtmDeviceType& type) {
    out << "Device type " << type.manufacturerId() << "/" << type.deviceTypeId();
    if (!type.name().empty())
        out << " \"" << type.name() << "\"";
    out << ": " << versionText(type.VersionInformation());
    // The first language is led by the whole separator, each later one by a blank: two ids read ";
    // languages 7 9", and a type without languages prints nothing here.
    std::string separator = "; languages ";
    for (const auto& language : *type.SupportedLanguages()) {
        out << separator << language->languageId();
        separator = " ";
    }
    for (const auto& protocol : *type.Protocols()) {
        out << "; protocol " << protocol->protocolId();
        for (const auto& sub : *protocol->SubProtocols())
            out << " (" << numberText(sub->number()) << ")";
    }
    out << '\n';
}

// A document's path as this system writes paths; an address (http://...) as it is.
std::string documentPath(const std::string& path) {
    if (path.find("://") != std::string::npos)
        return path;
    return os::nativePath(path).string();
}

// An entry without attributes counts as an ordinary function. The look-ups below skip separators,
// so a separator's id never matches a function asked for.
bool isSeparator(const fdt::FunctionEntry& entry) { return entry.Attributes() && entry.Attributes()->separator(); }

// Calls itself for each sub-group with two more blanks of indent; a group's own functions,
// standard functions and documents come before its sub-groups.
void printGroup(std::ostream& out, const fdt::FunctionGroup& group, const std::string& indent) {
    out << indent << group.name() << '\n';
    const std::string inner = indent + "  ";
    for (const auto& entry : *group.Functions()) {
        if (isSeparator(*entry))
            out << inner << "----\n";
        else
            out << inner << entry->functionId() << " " << entry->name() << '\n';
    }
    for (const auto& entry : *group.StandardFunctions()) {
        out << inner << entry->functionId() << " " << entry->name() << " (standard function ";
        out << (entry->ApplicationId() ? entry->ApplicationId()->text() : std::string("?")) << ")\n";
    }
    for (const auto& document : *group.Documents())
        out << inner << "document " << document->name() << ": " << documentPath(document->path()) << '\n';
    for (const auto& subGroup : *group.FunctionGroups())
        printGroup(out, *subGroup, inner);
}

std::string timeText(fdt::Fdt_dataType type, com::Date time) {
    switch (type) {
    case fdt::fdt_date: return com::formatDate(time, "yyyy-MM-dd");
    case fdt::fdt_time:
    case fdt::fdt_duration: {
        // A time read to the device's resolution shows its milliseconds ("00:00:10.750").
        const std::string iso = time.toIso8601Millis();
        // Keeps what follows the 'T' of the ISO text. Without a 'T', find gives npos, whose
        // successor is 0, and the whole text stays.
        return iso.substr(iso.find('T') + 1);
    }
    default: return com::formatDate(time, "yyyy-MM-dd HH:mm:ss");
    }
}

// Null at any step (no value, no variant, no value object, another kind of value) gives null, so
// callers can ask this of any variable.
std::shared_ptr<fdt::NumberData> numberOf(const fdt::DtmVariable& variable) {
    const auto value = variable.Value();
    const auto variant = value ? value->XML_Variant() : nullptr;
    return variant && variant->hasValueObject() ? variant->NumberData() : nullptr;
}

// The unit text of a value, from the unit code the data set holds for it; empty when it has none.
std::string unitOfValue(const fdt::DtmVariable& variable, const std::unordered_map<std::string, long>& codes,
                        const DtmReport::UnitText& unitText, const DtmReport::UnitCodeOf& unitCodeOf) {
    // Both callbacks are optional; calling an empty std::function would throw.
    if (!unitText || !unitCodeOf)
        return {};
    const auto code = codes.find(unitCodeOf(variable.name()));
    return code == codes.end() ? std::string() : unitText(code->first, code->second);
}

// The value as a person reads it; "(no value)" when the variable holds none; a NaN "-/-", an
// infinity ">>>" or "<<<". valueUnit is the unit of the value when it is a number.
std::string valueText(const fdt::DtmVariable& variable, const DtmReport::UnitText& unitText,
                      const std::string& valueUnit) {
    const auto value = variable.Value();
    const auto variant = value ? value->XML_Variant() : nullptr;
    if (!variant || !variant->hasValueObject())
        return "(no value)";
    if (const auto number = variant->NumberData()) {
        // A float the device sent as no number shows as the pages show it, without a unit.
        if (std::isnan(number->number()))
            return "-/-";
        if (std::isinf(number->number()))
            return number->number() > 0 ? ">>>" : "<<<";
        // A float is narrowed back before it is printed: held as a double, 0.1f is
        // 0.10000000149..., with digits no float carries.
        std::string text = variant->dataType() == fdt::fdt_float ? com::singleToString(static_cast<float>(number->number()))
                                                                  : numberText(number->number());
        // Outside this range the cast to long could overflow where long has 32 bits, which is
        // undefined. Inside it the cast cuts the fraction, so 50.7 is asked for as code 50.
        const bool codeLike = std::fabs(number->number()) < kNoCodeBeyond;
        const std::string unit =
            unitText && codeLike ? unitText(variable.name(), static_cast<long>(number->number())) : "";
        // A number that is itself a unit code shows its own text in brackets, and valueUnit is
        // then left out. Otherwise 50 with the valueUnit "%" becomes "50 %", and 50 without one
        // stays "50".
        if (!unit.empty())
            return text + " (" + unit + ")";
        return valueUnit.empty() ? text : text + " " + valueUnit;
    }
    if (const auto string = variant->StringData())
        return "\"" + string->text() + "\"";
    if (const auto time = variant->TimeData())
        return timeText(variant->dataType(), time->time());
    // Reached when the value is no number, text or time, and then taken as binary without a check.
    // A further kind of value needs its own branch above this line.
    return HartEncoding::hexText(variant->BinaryData()->binary(), " ");
}

} // namespace

bool DtmReport::printDataSet(std::ostream& out, std::string_view parameters, const UnitText& unitText,
                             const UnitCodeOf& unitCodeOf) {
    std::shared_ptr<fdt::DtmParameterDocument> document;
    fdt::DtmParameterConverter converter;
    if (!converter.Read(parameters, document)) {
        out << "No data set: " << converter.errorString() << '\n';
        return false;
    }
    const auto device = document->DtmParameter();
    const auto variables = device ? device->Variables() : nullptr;
    // A document without variables is a valid, empty data set: nothing is printed and the answer
    // is true, which DataSetChanges takes as a document with no lines.
    if (!variables)
        return true;
    // The unit codes may come after the values they belong to. A number no code can be (NaN, the
    // largest single) is none.
    std::unordered_map<std::string, long> codes;
    // This pass must finish before a value is printed. Comparisons with NaN are false, so the
    // range test drops NaN too, and emplace keeps the first code when a name occurs twice.
    for (const auto& variable : *variables->DtmVariables())
        if (const auto number = numberOf(*variable); number && std::fabs(number->number()) < kNoCodeBeyond)
            codes.emplace(variable->name(), static_cast<long>(number->number()));
    for (const auto& variable : *variables->DtmVariables())
        out << "  " << variable->name() << " = "
            << valueText(*variable, unitText, unitOfValue(*variable, codes, unitText, unitCodeOf)) << '\n';
    return true;
}

bool DtmReport::printInformation(std::ostream& out, std::string_view dtmInformation) {
    std::shared_ptr<fdt::DtmInformation> information;
    fdt::DtmInformationConverter converter;
    if (!converter.Read(dtmInformation, information)) {
        out << "No DTM information: " << converter.errorString() << '\n';
        return false;
    }
    out << "DTM: " << versionText(information->VersionInformation()) << '\n';
    if (const auto fdtVersion = information->FDTVersion())
        out << "FDT version: " << numberText(fdtVersion->major()) << "." << numberText(fdtVersion->minor()) << '\n';
    for (const auto& container : *information->DeviceTypeContainers())
        for (const auto& type : *container->DeviceTypes())
            printDeviceType(out, *type);
    return true;
}

namespace {

// The function's entry among the functions of the group and its sub-groups (not the standard ones).
std::shared_ptr<fdt::FunctionEntry> entryOf(const fdt::FunctionGroup& group, long functionId) {
    // The group's own functions are searched before its sub-groups, depth first, so the first
    // match in the printed order wins when an id occurs twice.
    for (const auto& entry : *group.Functions())
        if (!isSeparator(*entry) && entry->functionId() == functionId)
            return entry;
    for (const auto& subGroup : *group.FunctionGroups())
        if (auto entry = entryOf(*subGroup, functionId))
            return entry;
    return nullptr;
}

// Unlike entryOf this counts the standard functions as well. An id listed only as a standard
// function is therefore offered, while carriedOutByDtm answers false for it.
bool groupOffers(const fdt::FunctionGroup& group, long functionId) {
    for (const auto& entry : *group.Functions())
        if (!isSeparator(*entry) && entry->functionId() == functionId)
            return true;
    for (const auto& entry : *group.StandardFunctions())
        if (entry->functionId() == functionId)
            return true;
    for (const auto& subGroup : *group.FunctionGroups())
        if (groupOffers(*subGroup, functionId))
            return true;
    return false;
}

} // namespace

bool DtmReport::carriedOutByDtm(std::string_view functions, long functionId) {
    std::shared_ptr<fdt::FunctionDocument> document;
    // The converter's reason is not needed here, so a temporary one will do. False stands for an
    // unreadable list, a function not found and a function with a user interface alike.
    if (!fdt::FunctionsConverter().Read(functions, document) || !document->RootGroup())
        return false;
    const auto entry = entryOf(*document->RootGroup(), functionId);
    return entry && !entry->userInterface();
}

bool DtmReport::offersFunction(std::string_view functions, long functionId) {
    std::shared_ptr<fdt::FunctionDocument> document;
    // The order matters: the document is looked at only after Read has succeeded, and its root
    // group only when there is one.
    return fdt::FunctionsConverter().Read(functions, document) && document->RootGroup() &&
           groupOffers(*document->RootGroup(), functionId);
}

bool DtmReport::printFunctions(std::ostream& out, std::string_view functions) {
    std::shared_ptr<fdt::FunctionDocument> document;
    fdt::FunctionsConverter converter;
    if (!converter.Read(functions, document)) {
        out << "No function list: " << converter.errorString() << '\n';
        return false;
    }
    printGroup(out, *document->RootGroup(), "");
    return true;
}

} // namespace frame
