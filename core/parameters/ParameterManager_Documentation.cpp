// The FDT documentation of a function: the device of the data set with one section for the
// function and its picture, or for the about function the installation of the DTM.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ShownValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/hart/HARTVersion.h"

#include "PandevTables/Server.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/CharacterCodeConverter.h"
#include "fdt/CountryCodeTable.h"
#include "fdt/DocumentationRoot.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmInformation.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/FunctionCall.h"
#include "fdt/IFdtContainer.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/IDtmCustomizedTypes.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "xml/PlainText.h"
#include "xml/SchemaCache.h"
#include "xml/XmlHelper.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerDocumentationClassName = "ParameterManager";
constexpr const char* kTitle = "... for Pandev Devices";
constexpr const char* kAboutKey = "C_FUNCTION_ID_ABOUT ";
// Registry values that ownProductValue cannot read show as this text. The product names and
// versions in BuildAboutSection are read directly and don't use it.
constexpr const char* kNotRecorded = "---";
// The two 0 places after the decimal sign are always filled, and the # places add no padding: 4
// shows with two decimals as 4.00, and 0.5 keeps its leading zero as 0.50.
constexpr const char* kNumberFormat = "###0.00";
constexpr const char* kCurrentUnit = "mA";
constexpr const char* kDefaultFdtVersion = "1.2";
// Used twice in finishDocumentation: for a declaration that has to be created, and to overwrite
// one that was rendered. Keeping one constant makes both cases name the same encoding.
constexpr const char* kDeclaration = "version=\"1.0\" encoding=\"ISO-8859-1\"";
constexpr std::array<const char*, 3> kParameterManagerDocumentationSchemas = {"FDTDataTypesSchema.xml", "DTMDocumentationSchema.xml",
                                                 "DTMInformationSchema.xml"};
// Ids that documentationRoot accepts. Its switch has a case for each of them except 150, which
// falls to the default branch; an id added here without a case of its own would therefore be
// documented as the whole data set.
constexpr std::array<int16_t, 7> kDocumentedFunctions = {102, 103, 104, 105, 106, 110, 150};

// Resource texts.
constexpr long kFdtVersionName = 103;
constexpr long kDiagnosisKey = 1011;
constexpr long kPublisherKey = 1027;
constexpr long kPollingAddressZero = 1160;
constexpr long kPollingAddress = 1161;
constexpr long kPublisherName = 1267;
constexpr long kTelephoneKey = 1268;
constexpr long kInstallFolderName = 1269;
constexpr long kRegistrationName = 1270;
constexpr long kProductsKey = 1272;
// Runs parallel to kProcessValues: fillProcessValues uses one index for both arrays, so text 1401
// names PV and text 1404 names QV. The two must keep the same length and order.
constexpr std::array<long, 4> kProcessValueNames = {1401, 1402, 1403, 1404};
constexpr long kLoopCurrentName = 1409;
constexpr long kLoopTestName = 1502;
constexpr long kCurrentFixed = 1503;
constexpr long kCurrentNotFixed = 1504;
constexpr long kDocumentationFailed = 1623;
constexpr long kAdditionalStatusKey = 1815;
constexpr long kStatusKey = 1819;

// HART common tables.
constexpr int32_t kUnitTable = 2;
constexpr int32_t kTransferFunctionTable = 3;
constexpr int32_t kManufacturerTable = 8;
constexpr int32_t kRealTimeClockFlagsTable = 42;
constexpr int32_t kSIUnitsTable = 54;

// The configuration's variables: the base names, then LONG_TAG from HART 6 on, and for HART 7
// the further names in place of LONG_TAG.
constexpr std::array<std::string_view, 15> kBaseNames = {
    "TAG",         "DESCRIPTOR",        "TRANSDUCER_SERIAL_NO", "FINAL_ASSY_NUMBER", "MESSAGE",
    "DATE",        "PV_RANGE_UNITS_CODE", "PV_UNITS",          "XFER_FNCT_CODE",    "LOWER_RANGE_VALUE",
    "UPPER_RANGE_VALUE", "DAMP_VALUE",  "ZEB_DOCUMENT_LINK",    "CONFIG_CHANGE_COUNTER", "POLL_ADDR"};
constexpr std::string_view kLongTag = "LONG_TAG";
constexpr std::array<std::string_view, 8> kHart7Names = {
    "LONG_TAG",            "COUNTRY_CODE", "SI_UNITS", "CURRENT_DATE", "CURRENT_TIME_OF_DAY", "DATE_CLOCK_LAST_SET",
    "TIME_CLOCK_LAST_SET", "RTC_FLAGS"};
// This name is also in kBaseNames. fillConfiguration compares against it to send the address to
// pollingAddressEntry instead of variableEntry.
constexpr std::string_view kPollingAddressName = "POLL_ADDR";
constexpr std::array<std::pair<const char*, const char*>, 4> kProcessValues = {
    {{"PV", "PV_UNITS"}, {"SV", "SV_UNITS"}, {"TV", "TV_UNITS"}, {"QV", "QV_UNITS"}}};

// S-1-5-18 is the local system account, under which Windows Installer records per-machine
// installations. A product code and kProductKeyEnd complete the path.
constexpr const char* kProductKeyBegin =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";
constexpr const char* kProductKeyEnd = "\\InstallProperties";

// What the sections are filled from.
struct Sources {
    // Held by reference, as is the table server: both must outlive the Sources object, which
    // documentationRoot builds on its stack and uses up before it returns.
    PandevDtm::ParameterListManager& offline;
    PandevTables::Server& tables;
    // Turns a resource number into its text, so that the free functions here need no access to the
    // ParameterManager.
    std::function<std::string(long)> text;
    // Read once in documentationRoot; it supplies the MFR_ID entry as well as the picture's file
    // name.
    int32_t manufacturerId;
};

// The comment is set even when left out, as an empty text. variableEntry passes an empty value
// first and fills it in once the format is known.
std::shared_ptr<fdt::DocumentationEntry> newEntry(std::string name, std::string value, std::string comment = {}) {
    auto entry = std::make_shared<fdt::DocumentationEntry>();
    entry->setName(std::move(name));
    entry->setValue(std::move(value));
    entry->setComment(std::move(comment));
    return entry;
}

std::shared_ptr<fdt::DocumentationSection> newSection(std::string keyText) {
    auto section = std::make_shared<fdt::DocumentationSection>();
    section->setKeyText(std::move(keyText));
    return section;
}

// A value as text; a byte array as the upper-case hexadecimal digits of its bytes, each without
// leading zero (bytes 1 and 171 give "1AB").
std::string valueText(const com::Variant& value) {
    if (value.type() != com::VarType::Bytes)
        return com::CStr(value);
    std::string digits;
    for (const uint8_t byte : value.bytes())
        digits += com::Hex(byte);
    return digits;
}

std::string numberText(const com::Variant& value) { return com::Format(com::CDbl(value), kNumberFormat); }

int32_t numberOf(const std::shared_ptr<fdt::DtmVariable>& variable) { return com::CLng(GetVariableValue(variable)); }

// COUNTRY_CODE holds the two letters' codes as decimal digits (6869 for "DE"); a code that names
// no country shows as the code, as any code without a text does.
std::string countryText(int32_t code) {
    // The digits are made first because they are also the fallback, both for a code of 0 or below
    // and for letters that name no country.
    const std::string digits = std::to_string(code);
    if (code <= 0)
        return digits;
    const fdt::CharacterCodeConverter characters;
    // The capital letters have the codes 65 to 90, two decimal digits each, so the halves separate
    // cleanly: 6869 gives 68 and 69, which are "D" and "E".
    const std::string letters = characters.character(com::CInt(com::Variant(com::Left(digits, 2)))) +
                                characters.character(com::CInt(com::Variant(com::Right(digits, 2))));
    const std::string name = fdt::CountryCodeTable().countryName(letters);
    return name.empty() ? digits : name;
}

// The search ignores case and finds the word anywhere in the name, so both PV_UNITS and
// PV_RANGE_UNITS_CODE match. In the configuration SI_UNITS has a table of its own; without the
// exception, variableEntry would look its code up in the unit table and replace the right text.
bool isUnitCode(const std::string& name, bool configuration) {
    if (configuration && name == "SI_UNITS")
        return false;
    return com::InStr(name, "UNITS", com::CompareMode::Text) > 0;
}

// The entry of a DTM variable. The configuration (102, 105) shows more of its values by their
// tables than the whole data set (150) does. A value the device never gave shows its placeholder,
// never a table's text for the DTM's own 0.
std::shared_ptr<fdt::DocumentationEntry> variableEntry(const Sources& sources,
                                                       const std::shared_ptr<fdt::DtmVariable>& variable,
                                                       bool configuration) {
    // fillConfiguration passes on what GetVariableByName returns without checking it, and
    // fillDataSet passes null list items on as well. This is the one place where a missing
    // variable is caught, before anything is read from it.
    const auto& held = *com::required(variable, kParameterManagerDocumentationClassName, "The data set has no such variable");
    const std::string& name = held.name();
    const com::Variant value = GetVariableValue(variable);
    auto entry = newEntry(name, {}, held.descriptor());
    const auto tableText = [&](int32_t table) {
        return CodeTableFormat(sources.tables, table);
    };
    // The default for names with no table. The branches below replace it, and the ones that test
    // configuration leave the plain value in the whole data set.
    ValueFormat format = [](const com::Variant& shown) { return valueText(shown); };
    if (name == "MFR_ID")
        format = [&sources](const com::Variant&) {
            // The variable's own value is ignored in favour of the id documentationRoot already
            // read, so this entry names the same manufacturer as the root element.
            return CodeTableText(sources.tables, kManufacturerTable, com::Variant(sources.manufacturerId));
        };
    else if (name == "XFER_FNCT_CODE")
        format = tableText(kTransferFunctionTable);
    else if (configuration && name == "RTC_FLAGS")
        format = tableText(kRealTimeClockFlagsTable);
    else if (configuration && name == "SI_UNITS")
        format = tableText(kSIUnitsTable);
    else if (configuration && name == "COUNTRY_CODE")
        format = [](const com::Variant& code) { return countryText(com::CLng(code)); };
    // The origin is looked up by name in the parameter list, also when the variable itself was
    // taken from the data set document by fillDataSet.
    const ValueOrigin origin = ShownOriginOf(sources.offline, name);
    // Set before the unit lookup below, which replaces it only when the lookup succeeds: the table
    // text is fetched before setValue is called, so an error leaves this text standing.
    entry->setValue(ShownValueText(value, origin, format));
    // A unit that cannot be looked up keeps its value text.
    if (isUnitCode(name, configuration) && !PlaceholderOf(value, origin))
        com::resumeNext([&] { entry->setValue(CodeTableText(sources.tables, kUnitTable, com::Variant(numberOf(variable)))); });
    // Status information is attached only when it has content, so entries without any carry no
    // empty element.
    if (held.StatusInformation()->Count() > 0)
        entry->setStatusInformation(held.StatusInformation());
    return entry;
}

// An address of 0 or below shows the text for address zero alone; any other is appended in
// brackets, so address 5 gives the address text followed by " (5)".
std::shared_ptr<fdt::DocumentationEntry> pollingAddressEntry(const Sources& sources) {
    const std::string address = com::CStr(sources.offline.GetValueByName(kPollingAddressName));
    if (com::CInt(com::Variant(address)) <= 0)
        return newEntry(std::string(kPollingAddressName), sources.text(kPollingAddressZero));
    return newEntry(std::string(kPollingAddressName), sources.text(kPollingAddress) + " (" + address + ")");
}

// The names are gathered first, because their order is the order of the entries. That makes 15
// entries as the base, 16 when LONG_TAG is added and 23 with the HART 7 names. kHart7Names already
// contains LONG_TAG, so hart7 is tested first and the other branch is skipped; adding both would
// list it twice.
void fillConfiguration(fdt::DocumentationSection& section, const Sources& sources, bool hart6, bool hart7) {
    std::vector<std::string_view> names(kBaseNames.begin(), kBaseNames.end());
    if (hart7)
        names.insert(names.end(), kHart7Names.begin(), kHart7Names.end());
    else if (hart6)
        names.push_back(kLongTag);
    for (const auto name : names) {
        if (name == kPollingAddressName)
            section.Entries()->Add(pollingAddressEntry(sources));
        else
            section.Entries()->Add(variableEntry(sources, sources.offline.GetVariableByName(name), true));
    }
}

// A number with its unit's text; a unit never read adds nothing to it.
std::string measuredText(const Sources& sources, std::string_view value, std::string_view unit) {
    auto& offline = sources.offline;
    return ShownParameterText(offline, value, [&](const com::Variant& number) {
        const com::Variant code = offline.GetValueByName(unit);
        // The unit's origin is tested apart from the number's: a number that was read stays
        // visible when its unit was not, instead of getting the table text of a code the device
        // never gave.
        const bool known = !PlaceholderOf(code, ShownOriginOf(offline, unit));
        return numberText(number) + (known ? sources.tables.GetText(kUnitTable, com::CLng(code)) : std::string());
    });
}

// The loop current comes first and takes the fixed unit mA; the four process values take their
// units from the unit table through measuredText.
void fillProcessValues(fdt::DocumentationSection& section, const Sources& sources) {
    section.Entries()->Add(newEntry(sources.text(kLoopCurrentName), ShownParameterText(sources.offline, "PV_CURR", [](const com::Variant& current) {
                                        return numberText(current) + kCurrentUnit;
                                    })));
    for (std::size_t i = 0; i < kProcessValues.size(); ++i) {
        const auto [value, unit] = kProcessValues[i];
        section.Entries()->Add(newEntry(sources.text(kProcessValueNames[i]), measuredText(sources, value, unit)));
    }
}

// Replaces the section's key, which documentationRoot set to the function number, with the
// diagnosis text. The entries go into subsections, not into the section itself.
void fillDiagnosis(fdt::DocumentationSection& section, const Sources& sources,
                   const std::vector<std::string>& statusMessages) {
    section.setKeyText(sources.text(kDiagnosisKey));
    // The resource text is shared with a label that may carry a colon; as a heading it is shown
    // without one.
    auto status = newSection(com::Replace(sources.text(kStatusKey), ":", ""));
    for (std::size_t i = 0; i < statusMessages.size(); ++i)
        status->Entries()->Add(newEntry(std::to_string(i), statusMessages[i]));
    section.Sections()->Add(status);

    constexpr std::string_view kAdditionalStatus = "ADDITIONAL_DEVICE_STATUS";
    const com::Variant additional = sources.offline.GetValueByName(kAdditionalStatus);
    // Without a value for the additional status, the section ends with the status messages alone.
    // A value that is present but is no byte array still adds its subsection, without entries.
    if (additional.isEmpty())
        return;
    auto bytes = newSection(sources.text(kAdditionalStatusKey));
    if (additional.type() == com::VarType::Bytes) {
        // Bytes the device never sent show as such, each of them.
        const auto placeholder = PlaceholderOf(additional, ShownOriginOf(sources.offline, kAdditionalStatus));
        // Bytes are shown here in decimal, one entry each and counted from 0: the bytes 1 and 171
        // give "Byte: 0" with 1 and "Byte: 1" with 171. valueText would join them in hexadecimal.
        const auto& values = additional.bytes();
        for (std::size_t i = 0; i < values.size(); ++i)
            bytes->Entries()->Add(
                newEntry("Byte: " + std::to_string(i), placeholder ? *placeholder : std::to_string(values[i])));
    }
    section.Sections()->Add(bytes);
}

void fillLoopTest(fdt::DocumentationSection& section, const Sources& sources) {
    const com::Variant fixed = sources.offline.GetValueByName("ZEB_OUTPUT_CURRENT_FIXED");
    const std::string name = sources.text(kLoopTestName) + ": ";
    // IsNumeric has to come first, since the conversion needs a number. Exactly 1 means fixed; any
    // other value, an empty one included, goes to the branch that shows no current.
    if (com::IsNumeric(fixed) && com::CDbl(fixed) == 1) {
        section.Entries()->Add(newEntry(name + sources.text(kCurrentFixed),
                                        ShownParameterText(sources.offline, "FIXED_OUTPUT_CURRENT", [](const com::Variant& current) {
                                            return numberText(current) + kCurrentUnit;
                                        })));
    } else {
        section.Entries()->Add(newEntry(name + sources.text(kCurrentNotFixed), {}));
    }
}

// Takes the variables from the document itself, in their order there, not from a list of names. A
// null item is not skipped: it reaches variableEntry, whose check ends the documentation with an
// error.
void fillDataSet(fdt::DocumentationSection& section, const Sources& sources, const fdt::DtmParameterDocument& document) {
    const auto part = com::required(document.DtmParameter(), kParameterManagerDocumentationClassName, "The data set has no device part");
    const auto variables = com::required(part->Variables(), kParameterManagerDocumentationClassName, "The data set has no variables");
    // The record of the origins travels with the data set; it is none of the device's values.
    for (const auto& variable : *variables->DtmVariables())
        if (!variable || variable->name() != ParameterListManager::kOriginsVariable)
            section.Entries()->Add(variableEntry(sources, variable, false));
}

// The device's own picture when there is one, else the DTM's logo.
std::shared_ptr<fdt::DocumentationPicture> devicePicture(int32_t manufacturerId, int32_t deviceTypeId) {
    const std::string folder = os::programFolder() + "\\..\\MediaFiles\\";
    // Manufacturer 23 and device type 45 look for 23_45.jpg in the media folder.
    std::string file = folder + std::to_string(manufacturerId) + "_" + std::to_string(deviceTypeId) + ".jpg";
    if (!os::fileExists(os::nativePath(file)))
        file = folder + "FDT_DTM_LOGO.jpg";
    auto picture = std::make_shared<fdt::DocumentationPicture>();
    // The path is passed on as built, with its ".." part; nativePath serves the existence test
    // only. The logo is used without such a test.
    picture->setFileName(file);
    picture->setCaption({});
    return picture;
}

// A value of the own product's install properties, "---" when it cannot be read.
std::string ownProductValue(std::string_view valueName) {
    // Reads from the first product code, while BuildAboutSection goes through all of them for its
    // product list. A caller can't tell a failed read from a recorded "---".
    std::string value;
    if (!ReadRegistryValue(com::concat({kProductKeyBegin, ParameterManager::kProductCodes[0], kProductKeyEnd}), valueName,
                           value))
        return kNotRecorded;
    return value;
}

} // namespace

// Returns a copy, so a caller can go through the messages while an answer changes the list.
std::vector<std::string> ParameterManager::LastStatusInformation() const { return m_vStatusMessages; }

// Builds the document tree, renders it to XML, then validates and completes the text. A raised
// error or a missing root is reported with the general failure text. A rendering or validation
// error has already shown its own message and gives an empty result without that report.
std::string ParameterManager::GetDocumentation(const std::string& functionCall) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_GetDocumentation Started");
    std::string result;
    bool failed = false;
    // Becomes false only when finishDocumentation rejects the text, and then holds back the
    // closing trace line.
    bool ended = true;
    const auto failure = com::trap([&] {
        const auto root = documentationRoot(functionCall);
        // A null root covers a function call that does not load, an undocumented function id and
        // the observer level. Only the first has shown a message by now, so the general failure
        // text is the only one the other two give.
        if (!root) {
            failed = true;
            return;
        }
        std::string rendered;
        fdt::DocumentationLoader loader;
        if (!loader.GenerateXML(rendered, root)) {
            showMessage(loader.errorString());
            return;
        }
        ended = finishDocumentation(rendered, result);
    });
    // The flag is needed beside the trap, because leaving the lambda early with a null root raises
    // no error.
    if (failure || failed) {
        reportError(resourceText(kDocumentationFailed));
        Trace("ParameterManager --> IDtmCustomizedParameter_GetDocumentation Failed", ServiceType::allSupport);
        return {};
    }
    if (ended)
        TraceAlways("ParameterManager --> IDtmCustomizedParameter_GetDocumentation Ended");
    return result;
}

// Without a message service the text is dropped silently, so callers must signal the failure in
// another way as well.
void ParameterManager::showMessage(const std::string& text) const {
    if (m_objUserMessageService)
        m_objUserMessageService->ShowMessage(text, m_sSystemTag);
}

// Checks the request before it reads any device data, then builds the root and lets the function
// id choose what fills its section. Null means that no documentation is to be given; missing parts
// of the data set end in an error instead, which GetDocumentation traps.
std::shared_ptr<fdt::DocumentationRoot> ParameterManager::documentationRoot(const std::string& functionCall) {
    std::shared_ptr<fdt::FunctionCall> call;
    fdt::FunctionCallConverter callLoader;
    if (!callLoader.LoadXML(functionCall, call, m_objSchemaCache)) {
        showMessage(callLoader.errorString());
        return nullptr;
    }
    const int16_t functionId = com::CInt(com::Variant(call->functionId()));
    if (std::find(kDocumentedFunctions.begin(), kDocumentedFunctions.end(), functionId) == kDocumentedFunctions.end())
        return nullptr;
    const auto functions = com::required(m_objFunctionManager.lock(), kParameterManagerDocumentationClassName, "The DTM has no function catalogue");
    if (functions->userLevel() == FunctionManagerUserLevel::observer)
        return nullptr;

    const int32_t deviceTypeId = com::CLng(GetParameterValue("MFR_DEVICE_TYP").held());
    const int32_t manufacturerId = com::CLng(GetParameterValue("MFR_ID").held());
    const auto type = com::required(m_objDtmParameter->DtmDeviceType(), kParameterManagerDocumentationClassName, "The data set has no device type");
    auto root = std::make_shared<fdt::DocumentationRoot>();
    root->setDeviceTypeId(deviceTypeId);
    root->setManufacturerId(manufacturerId);
    root->setDeviceTypeText(type->name());
    root->setVersionInformation(type->VersionInformation());
    root->setTitle(kTitle);
    // The function number is the first key; the diagnosis and the about function replace it with
    // their own.
    root->setSection(newSection(std::to_string(functionId)));

    PandevTables::Server tables;
    // The tables must be initialized before a section is filled, since the fillers look code texts
    // up in them.
    tables.Initialize(m_objResourceServer);
    auto& offline = *ParameterListManager();
    const Sources sources{offline, tables, [this](long number) { return resourceText(number); }, manufacturerId};
    // This reference is to the section set above. The about case puts another section in its
    // place, after which the reference must not be used; that is why the code there and the
    // picture line go through root->Section() again.
    auto& section = *root->Section();
    switch (functionId) {
    case 102:
    case 105:
        fillConfiguration(section, sources, HART6Support(), offline.GetInstanceofHARTVersion()->GetVersion() > HART6);
        // The second flag asks for a version above HART 6, which brings in the HART 7 names.
        break;
    case 103:
        fillProcessValues(section, sources);
        break;
    case 104:
        fillDiagnosis(section, sources, LastStatusInformation());
        break;
    case 106:
        fillLoopTest(section, sources);
        break;
    case 110:
        root->setSection(BuildAboutSection());
        root->Section()->setKeyText(kAboutKey);
        break;
    default:
        // Of the ids accepted above, only 150 arrives here.
        fillDataSet(section, sources, *m_objDtmParameter);
        break;
    }
    // Added after the switch so that the picture lands in the section that is finally used, the
    // about section included.
    root->Section()->Pictures()->Add(devicePicture(manufacturerId, deviceTypeId));
    return root;
}

// Validates the rendered text against the frame's schemas, points it at the DTM's style sheet
// and names its encoding. False, with the parse error shown, when it does not validate.
bool ParameterManager::finishDocumentation(const std::string& rendered, std::string& result) {
    // The schemas come from the frame's folder and are loaded anew on each call. A schema that
    // cannot be added raises an error, which GetDocumentation reports as a general failure; text
    // that does not validate returns false after showing its parse error.
    const auto container = com::required(m_Fdt_container.lock(), kParameterManagerDocumentationClassName, "The DTM has no frame container");
    const std::string folder = container->GetXmlSchemaPath();
    auto schemas = std::make_shared<xml::SchemaCache>();
    for (const char* schema : kParameterManagerDocumentationSchemas)
        if (!schemas->AddSchema(folder + "\\" + schema))
            com::raise(com::err::FileNotFound, kParameterManagerDocumentationClassName, schemas->lastError());
    xml::Document document;
    if (!schemas->ParseText(rendered, document)) {
        showMessage(schemas->ParseErrorText(document));
        return false;
    }
    // The declaration is the first top-level node; the instruction follows it.
    xml::Node declaration = document.firstChild();
    // Rendered text may come with or without an XML declaration. One is created only when the
    // first node is something else, since a document may have just one and it must stand first.
    if (declaration.nodeType() != xml::NodeType::ProcessingInstruction || declaration.nodeName() != "xml")
        declaration = document.insertBefore(document.createProcessingInstruction("xml", kDeclaration), declaration);
    const std::string styleSheet = os::programFolder() + "\\..\\xml\\HARTDocumentationStyle.xsl";
    // Inserting before the declaration's next sibling puts the style sheet instruction directly
    // after it and ahead of the root element, where processors look for it.
    document.insertBefore(
        document.createProcessingInstruction("xml-stylesheet", "type=\"text/xsl\" href=\"" + styleSheet + "\""),
        declaration.nextSibling());
    xml::XmlHelper().PrettyFormatXMLDoc(document.documentElement(), "");
    // A declaration that was rendered still has its own text at this point and is overwritten; one
    // created above already has this value. It has to be done before the document is turned into
    // text below, so that the result names the encoding.
    declaration.setNodeValue(kDeclaration);
    result = xml::bytesAsDeclared(document.xml());
    return true;
}

// Builds three subsections in a fixed order: installed products with the FDT version, support
// telephone, and publisher data. The section itself gets no key here; documentationRoot sets it.
std::shared_ptr<fdt::DocumentationSection> ParameterManager::BuildAboutSection() {
    auto about = std::make_shared<fdt::DocumentationSection>();

    auto products = newSection(resourceText(kProductsKey));
    for (const char* code : kProductCodes) {
        const std::string key = std::string(kProductKeyBegin) + code + kProductKeyEnd;
        std::string name;
        // A product without a readable display name counts as not installed and is left out, so
        // the list shows only those found on this computer.
        if (!ReadRegistryValue(key, "DisplayName", name))
            continue;
        std::string version;
        // The outcome is not checked: a product whose name was found stays in the list even when
        // its version cannot be read.
        ReadRegistryValue(key, "DisplayVersion", version);
        products->Entries()->Add(newEntry(name, version));
    }
    // Added outside the loop, so the FDT version appears even when no product was found.
    products->Entries()->Add(newEntry("FDT-" + resourceText(kFdtVersionName), fdtVersionText()));
    about->Sections()->Add(products);

    // One entry per line of the support telephone.
    auto telephone = newSection(resourceText(kTelephoneKey));
    // Line ends are made uniform before the split, so no carriage return stays at the end of a
    // line, and empty lines are dropped. Two numbers separated by "\r\n" give two entries; an
    // unreadable value gives the single entry "---".
    for (const auto& line : com::Split(com::Replace(ownProductValue("HelpTelephone"), "\r\n", "\n"), "\n"))
        if (!line.empty())
            telephone->Entries()->Add(newEntry({}, line));
    about->Sections()->Add(telephone);

    auto publisher = newSection(resourceText(kPublisherKey));
    const std::string publisherName = ownProductValue("Publisher");
    const std::string webAddress = ownProductValue("URLInfoAbout");
    const std::string installFolder = ownProductValue("InstallLocation");
    const std::string owner = ownProductValue("RegOwner");
    const std::string company = ownProductValue("RegCompany");
    // The web address goes into the entry's comment, not its value.
    publisher->Entries()->Add(newEntry(resourceText(kPublisherName), publisherName, webAddress));
    publisher->Entries()->Add(newEntry(resourceText(kInstallFolderName), installFolder));
    // Both parts are always joined, so when neither can be read the entry shows "---; ---".
    publisher->Entries()->Add(newEntry(resourceText(kRegistrationName), owner + "; " + company));
    about->Sections()->Add(publisher);
    return about;
}

// The FDT version the DTM information names, "1.2" when it does not load.
std::string ParameterManager::fdtVersionText() {
    const auto types = com::required(kernel()->CustomizedTypes(), kParameterManagerDocumentationClassName, "The DTM has no device types");
    std::shared_ptr<fdt::DtmInformation> information;
    fdt::DtmInformationConverter loader;
    // The order of the tests matters: information is looked into only after the load has
    // succeeded. A document that loads but has no version also gives the default.
    if (!loader.LoadXML(types->GetInformation(), information, m_objSchemaCache) || !information->FDTVersion())
        return kDefaultFdtVersion;
    const auto& version = *information->FDTVersion();
    // Major 1 and minor 2 give "1.2", the same form as the default.
    return com::CStr(com::Variant(version.major())) + "." + com::CStr(com::Variant(version.minor()));
}

} // namespace PandevDtm
