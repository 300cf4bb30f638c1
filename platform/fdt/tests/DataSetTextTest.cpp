// The data set is written straight as text: the text the tree of its elements writes once
// formatted, byte for byte, for every part a data set can hold.
#include "fdt/DtmParameterDocument.h"
#include "fdt/detail/DocumentIo.h"

#include "com/Date.h"
#include "com/Error.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Document = std::shared_ptr<fdt::DtmParameterDocument>;

// What the tree writes: the elements stored into a new document, formatted and written.
std::string treeText(const Document& document, bool* written = nullptr, std::string* error = nullptr) {
    std::string text, reason;
    const bool ok = fdt::detail::writeDocument(fdt::DtmParameterDocument::kSchema, fdt::DtmParameterDocument::kElement,
                                               fdt::DtmParameterDocument::kDeclaration, *document, text, reason);
    if (written)
        *written = ok;
    if (error)
        *error = reason;
    return text;
}

std::shared_ptr<fdt::DtmVariable> variable(std::string name, fdt::Fdt_dataType type,
                                           const std::function<void(fdt::Variant&)>& hold) {
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(type);
    hold(*variant);
    auto value = std::make_shared<fdt::Value>();
    value->setReadAccess(true);
    value->setWriteAccess(type != fdt::fdt_float);
    value->setXML_Variant(variant);
    auto result = std::make_shared<fdt::DtmVariable>();
    result->setName(std::move(name));
    result->setValue(value);
    return result;
}

std::shared_ptr<fdt::DtmVariable> number(std::string name, fdt::Fdt_dataType type, double value) {
    return variable(std::move(name), type, [value](fdt::Variant& variant) {
        auto data = std::make_shared<fdt::NumberData>();
        data->setNumber(value);
        variant.setNumberData(data);
        variant.setByteLength(4);
    });
}

std::shared_ptr<fdt::DtmVariable> text(std::string name, fdt::Fdt_dataType type, std::string value) {
    return variable(std::move(name), type, [&value](fdt::Variant& variant) {
        auto data = std::make_shared<fdt::StringData>();
        data->setText(value);
        variant.setStringData(data);
    });
}

std::shared_ptr<fdt::DtmVariable> time(std::string name, fdt::Fdt_dataType type, com::Date value) {
    return variable(std::move(name), type, [value](fdt::Variant& variant) {
        auto data = std::make_shared<fdt::TimeData>();
        data->setTime(value);
        variant.setTimeData(data);
    });
}

std::shared_ptr<fdt::DtmVariable> binary(std::string name, fdt::Fdt_dataType type, std::vector<uint8_t> value) {
    return variable(std::move(name), type, [&value](fdt::Variant& variant) {
        auto data = std::make_shared<fdt::BinaryData>();
        data->setBinary(value);
        variant.setBinaryData(data);
        variant.setByteLength(static_cast<int32_t>(value.size()));
    });
}

std::shared_ptr<fdt::EnumeratorEntry> entry(int32_t index, std::string name, std::string descriptor) {
    auto result = std::make_shared<fdt::EnumeratorEntry>();
    result->setIndex(index);
    result->setName(std::move(name));
    result->setDescriptor(std::move(descriptor));
    return result;
}

std::shared_ptr<fdt::DtmDeviceType> deviceType(bool full) {
    auto type = std::make_shared<fdt::DtmDeviceType>();
    type->setManufacturerId(-1);
    type->setDeviceTypeId(std::numeric_limits<int32_t>::max());
    if (!full)
        return type;
    type->setNodeId("T<1>");
    type->setSupported(true);
    type->setName("Type \"A\" & 'B'");
    auto information = std::make_shared<fdt::VersionInformation>();
    information->setName("DTM");
    information->setVendor("V\xC3\xA4ndor");
    information->setVersion("5.1");
    information->setDate(com::Date::fromParts(2026, 12, 15, 3, 4, 5.678));
    type->setVersionInformation(information);
    for (const int32_t id : {1033, 1031}) {
        auto language = std::make_shared<fdt::Language>();
        language->setLanguageId(id);
        type->SupportedLanguages()->Add(language);
    }
    type->SupportedLanguages()->Add(nullptr);
    auto protocol = std::make_shared<fdt::Protocol>();
    protocol->setProtocolId("036D1498-387B-11D4-86E1-00E0987270B9");
    for (const double sub : {1.0, 0.5}) {
        auto subProtocol = std::make_shared<fdt::SubProtocol>();
        subProtocol->setNumber(sub);
        protocol->SubProtocols()->Add(subProtocol);
    }
    type->Protocols()->Add(protocol);
    type->Protocols()->Add(std::make_shared<fdt::Protocol>());
    return type;
}

// A data set of the variables, under a device type, with the device part's tag and address.
Document dataSet(std::vector<std::shared_ptr<fdt::DtmVariable>> variables, int32_t dataSetState = 4,
                 int32_t storageState = 2, std::string tag = "TT-101", bool fullType = false) {
    auto list = std::make_shared<fdt::VariableList>();
    list->setName("Persistent");
    for (auto& held : variables)
        list->DtmVariables()->Add(std::move(held));
    auto address = std::make_shared<fdt::HartAddress>();
    address->setPollingAddress(63);
    address->setReadAccess(true);
    auto part = std::make_shared<fdt::DtmParameter>();
    part->setTag(std::move(tag));
    part->setWriteAccess(true);
    part->setVariables(list);
    part->setBusAddress(address);
    auto document = std::make_shared<fdt::DtmParameterDocument>();
    document->setDataSetState(dataSetState);
    document->setStorageState(storageState);
    document->setDtmDeviceType(deviceType(fullType));
    document->setDtmParameter(part);
    return document;
}

struct Case {
    const char* label;
    std::function<Document()> make;
    // A text with a character no XML reader takes is compared only: the tree writes it as well.
    bool readsBack = true;
};

std::vector<Case> cases() {
    const auto every = [] {
        std::vector<std::shared_ptr<fdt::DtmVariable>> all;
        for (int type = fdt::fdt_byte; type <= fdt::fdt_dtmSpecific; ++type) {
            const auto t = static_cast<fdt::Fdt_dataType>(type);
            const std::string name = "V_" + std::string(fdt::DataTypeToText(t));
            if (t == fdt::fdt_date || t == fdt::fdt_time || t == fdt::fdt_dateAndTime || t == fdt::fdt_duration)
                all.push_back(time(name, t, com::Date::fromParts(2026, 1, 2, 13, 14, 15.25)));
            else if (t == fdt::fdt_ascii || t == fdt::fdt_packedAscii || t == fdt::fdt_password)
                all.push_back(text(name, t, "TAG-" + std::to_string(type)));
            else if (t == fdt::fdt_bitString || t == fdt::fdt_hexString || t == fdt::fdt_binary ||
                     t == fdt::fdt_structured || t == fdt::fdt_dtmSpecific)
                all.push_back(binary(name, t, {0x00, 0x7F, 0x80, 0xFF, static_cast<uint8_t>(type)}));
            else
                all.push_back(number(name, t, type * 1.5));
        }
        return all;
    };
    return {
        {"an empty list", [] { return dataSet({}); }},
        {"nothing but the states",
         [] {
             auto document = std::make_shared<fdt::DtmParameterDocument>();
             document->setDataSetState(0);
             document->setStorageState(1);
             return document;
         }},
        {"a device part without variables, address or tag",
         [] {
             auto document = std::make_shared<fdt::DtmParameterDocument>();
             document->setDtmParameter(std::make_shared<fdt::DtmParameter>());
             return document;
         }},
        {"an unnamed empty list",
         [] {
             auto document = dataSet({});
             document->DtmParameter()->Variables()->setName("");
             return document;
         }},
        {"every data type", [every] { return dataSet(every()); }},
        {"every data type under a full device type, each data-set and storage state",
         [every] { return dataSet(every(), 3, 1, "", true); }},
        {"numbers without digits, signs and extremes",
         [] {
             std::vector<std::shared_ptr<fdt::DtmVariable>> all;
             const double values[] = {0.0,
                                      -0.0,
                                      0.1,
                                      -1e+20,
                                      1.0 / 3.0,
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      static_cast<double>(std::numeric_limits<float>::max())};
             int n = 0;
             for (const double value : values)
                 all.push_back(number("N" + std::to_string(n++), fdt::fdt_double, value));
             all.push_back(number("NONE", fdt::fdt_dataType_Ndef, 7));
             return dataSet(all);
         }},
        {"enumerations with status information, descriptors and indexes",
         [] {
             auto units = number("PV_UNITS", fdt::fdt_enumerator, 32);
             units->setDescriptor("Unit of \"PV\" <degC> & more");
             units->setIndex(-7);
             units->StatusInformation()->Add(entry(32, "degC", "Degrees Celsius"));
             units->StatusInformation()->Add(nullptr);
             units->StatusInformation()->Add(entry(std::numeric_limits<int32_t>::min(), "<&>", ""));
             auto bits = number("STATUS", fdt::fdt_bitEnumerator, 0x81);
             bits->setIndex(std::numeric_limits<int32_t>::max());
             bits->StatusInformation()->Add(entry(1, "Fault", ""));
             auto noValue = std::make_shared<fdt::DtmVariable>();
             noValue->setName("BARE");
             auto noVariant = std::make_shared<fdt::DtmVariable>();
             noVariant->setName("NO_VARIANT");
             noVariant->setValue(std::make_shared<fdt::Value>());
             auto noData = variable("NO_DATA", fdt::fdt_index, [](fdt::Variant& variant) { variant.setByteLength(2); });
             return dataSet({units, nullptr, bits, noValue, noVariant, noData});
         }},
        {"texts that need escaping, UTF-8 and white space",
         [] {
             return dataSet({text("A&B", fdt::fdt_ascii, "<tag attr=\"x\" other='y'> & </tag>"),
                             text("WHITE", fdt::fdt_ascii, "\ttab\r\ncr lf\nlf\rcr  two  spaces "),
                             text("UTF8", fdt::fdt_ascii, "\xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xF0\x9D\x84\x9E"),
                             text("EMPTY", fdt::fdt_packedAscii, ""),
                             text("REFERENCES", fdt::fdt_ascii, "&amp; &#13; ]]> <!-- -->")},
                            2, 1, "TAG \"<&>\"\t\xC3\xA4");
         }},
        {"dates and times at the edges",
         [] {
             return dataSet({time("ZERO", fdt::fdt_date, com::Date()),
                             time("MILLIS", fdt::fdt_time, com::Date::fromParts(2000, 2, 29, 23, 59, 59.999)),
                             time("EARLY", fdt::fdt_dateAndTime, com::Date::fromParts(100, 1, 1, 0, 0, 0)),
                             time("LATE", fdt::fdt_dateAndTime, com::Date::fromParts(9999, 12, 31, 23, 59, 59)),
                             time("BEFORE_ZERO", fdt::fdt_date, com::Date::fromParts(1899, 12, 29, 6, 0, 0))});
         }},
        {"byte arrays of every byte, empty and long",
         [] {
             std::vector<uint8_t> all(256);
             for (size_t i = 0; i < all.size(); ++i)
                 all[i] = static_cast<uint8_t>(i);
             return dataSet({binary("ALL", fdt::fdt_binary, all), binary("NONE", fdt::fdt_hexString, {}),
                             binary("ONE", fdt::fdt_bitString, {0xF0}), binary("TWO", fdt::fdt_structured, {1, 2})});
         }},
        {"a list made only when written",
         [] {
             auto document = dataSet({});
             document->DtmParameter()->Variables()->deferDtmVariables([] {
                 auto made = std::make_shared<fdt::DtmVariableList>();
                 made->Add(text("MADE", fdt::fdt_ascii, "late"));
                 return made;
             });
             return document;
         }},
        {"characters no reader takes, and a NUL where a text ends",
         [] {
             return dataSet({text("CONTROL", fdt::fdt_ascii, std::string("a\x01" "b\x1F" "c")),
                             text("NUL", fdt::fdt_ascii, std::string("before\0after", 12)),
                             text("BROKEN", fdt::fdt_ascii, "\xC3(\xFF")});
         },
         false},
    };
}

TEST(DataSetText, IsTheTextItsTreeWritesAndReadsBack) {
    const auto cache = std::make_shared<xml::SchemaCache>();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        std::string text = "replaced";
        fdt::DtmParameterConverter converter;
        ASSERT_TRUE(converter.Write(c.make(), text)) << converter.errorString();
        EXPECT_EQ(text, treeText(c.make()));
        if (!c.readsBack)
            continue;
        Document read;
        ASSERT_TRUE(converter.Read(text, read, cache)) << converter.errorString() << "\n" << text;
        std::string again;
        ASSERT_TRUE(converter.Write(read, again));
        EXPECT_EQ(again, text) << "what is read back writes the same text";
    }
}

// A data set the tree refuses to write is refused with the same reason, and the text is kept.
TEST(DataSetText, WhatTheTreeRefusesIsRefusedWithItsReason) {
    auto document = dataSet({});
    document->DtmParameter()->Variables()->deferDtmVariables(
        []() -> std::shared_ptr<fdt::DtmVariableList> { com::raise(com::err::ObjectNotSet, "Test", "The list is gone"); });
    bool treeWrote = true;
    std::string treeError;
    treeText(document, &treeWrote, &treeError);
    ASSERT_FALSE(treeWrote);
    ASSERT_NE(treeError.find("The list is gone"), std::string::npos) << treeError;

    document->DtmParameter()->Variables()->deferDtmVariables(
        []() -> std::shared_ptr<fdt::DtmVariableList> { com::raise(com::err::ObjectNotSet, "Test", "The list is gone"); });
    fdt::DtmParameterConverter converter;
    std::string text = "kept";
    EXPECT_FALSE(converter.Write(document, text));
    EXPECT_EQ(converter.errorString(), treeError);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(converter.Write(nullptr, text));
    EXPECT_EQ(converter.errorString(), "Nothing to write as 'DataSet'");
    EXPECT_EQ(text, "kept");
}

} // namespace
