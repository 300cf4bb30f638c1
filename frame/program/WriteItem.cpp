/*
 * Turns command-line text into FDT items, and lists of items into document text and back. parse
 * splits one argument into id, type and value, stores the value as a number or a text, and keeps a
 * printable form beside the item. itemListText puts parsed items under a root for the loader to
 * write; answerLines reads such a document and words each item's result. Both directions print
 * values through valueText.
 */
#include "frame/program/WriteItem.h"

#include "common/ValueTexts.h"

#include "com/Conversions.h"
#include "com/Variant.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/ItemListRoot.h"
#include "fdt/NumberData.h"
#include "fdt/StringData.h"

#include <cmath>
#include <limits>

namespace frame {

namespace {

constexpr std::string_view kNoType = "nil";

// A number as an item carries it: what a user types, and the words an item's number has for the
// values no user types.
std::optional<double> numberOf(std::string_view text) {
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "INF")
        return std::numeric_limits<double>::infinity();
    if (text == "-INF")
        return -std::numeric_limits<double>::infinity();
    return controls::TypedNumber(text);
}

std::string numberText(double number) {
    // The same words numberOf reads, so a printed special value can be typed back.
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number < 0 ? "-INF" : "INF";
    return com::CStr(com::Variant(number));
}

std::string valueText(const fdt::Variant& value) {
    if (const auto number = value.NumberData())
        return numberText(number->number());
    if (const auto text = value.StringData())
        return "\"" + text->text() + "\"";
    return "(no value)";
}

} // namespace

std::optional<WriteItem> WriteItem::parse(std::string_view text, std::string& why) {
    const auto equals = text.find('=');
    // The first equals sign ends the id, so the value may hold more of them. "=5" and "PV" are
    // refused, while "PV=" is an item with an empty value.
    if (equals == 0 || equals == std::string_view::npos) {
        why = "an item ID=TYPE:VALUE or ID=VALUE: " + std::string(text);
        return std::nullopt;
    }
    const std::string_view id = text.substr(0, equals);
    // Without "TYPE:" the value declares no type, as with "nil:".
    const auto colon = text.find(':', equals + 1);
    // "PV=float:1.5" gives the type float and the value 1.5; "PV=1.5" gives nil and 1.5. In
    // "PV=a:b" the a is taken as the type.
    const std::string_view typeName =
        colon == std::string_view::npos ? kNoType : text.substr(equals + 1, colon - equals - 1);
    const std::string_view value = text.substr(colon == std::string_view::npos ? equals + 1 : colon + 1);
    const fdt::Fdt_dataType type = typeName == kNoType ? fdt::fdt_dataType_Ndef : fdt::DataTypeFromText(typeName);
    // Ndef is accepted only under the name nil; from another name it means an unknown type.
    // "PV=:5" has an empty type name and ends here too.
    if (type == fdt::fdt_dataType_Ndef && typeName != kNoType) {
        why = "a data type (byte, float, double, int, unsigned, ascii, packedAscii, ... or nil): " +
              (typeName.empty() ? std::string("(empty)") : std::string(typeName));
        return std::nullopt;
    }
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(type);
    const auto number = numberOf(value);
    if (fdt::IsNumberDataType(type) && !number) {
        why = "a number for the data type " + std::string(typeName) + ": " + std::string(value);
        return std::nullopt;
    }
    // Digits under a declared type that is not a number type stay text: "ascii:12" is stored as a
    // string, "nil:12" as a number.
    if (number && (fdt::IsNumberDataType(type) || type == fdt::fdt_dataType_Ndef)) {
        auto data = std::make_shared<fdt::NumberData>();
        data->setNumber(*number);
        variant->setNumberData(std::move(data));
    } else {
        auto data = std::make_shared<fdt::StringData>();
        data->setText(std::string(value));
        variant->setStringData(std::move(data));
    }
    WriteItem item;
    item.m_item = std::make_shared<fdt::Item>();
    item.m_item->setId(std::string(id));
    // Built before the next line moves the variant away, since valueText still reads it.
    item.m_shown = std::string(id) + " = " + std::string(typeName) + " " + valueText(*variant);
    item.m_item->setValue(std::move(variant));
    return item;
}

std::string WriteItem::itemListText(const std::vector<WriteItem>& items) {
    auto list = std::make_shared<fdt::ItemList>();
    for (const auto& each : items)
        list->Add(each.item());
    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemList(list);
    std::string text;
    fdt::ItemListLoader().Write(root, text);
    return text;
}

std::optional<std::vector<std::string>> WriteItem::answerLines(std::string_view itemList) {
    std::shared_ptr<fdt::ItemListRoot> root;
    if (!fdt::ItemListLoader().Read(itemList, root) || !root)
        return std::nullopt;
    std::vector<std::string> lines;
    // A readable document without a list gives no lines, which callers can tell from the nullopt
    // of an unreadable one.
    if (!root->ItemList())
        return lines;
    for (const auto& item : *root->ItemList()) {
        // The error is looked at first, so an item carrying both an error and a value counts as
        // not written.
        if (const auto error = item->CommunicationError())
            lines.push_back(item->id() + ": not written: " + error->description());
        else if (const auto value = item->Value())
            lines.push_back(item->id() + ": written, " + valueText(*value));
        else
            lines.push_back(item->id() + ": answered without a value");
    }
    return lines;
}

} // namespace frame
