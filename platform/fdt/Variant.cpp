/*
 * Keeps a data type, a byte length and at most one of four value objects, and moves them between
 * memory and XML. The getters go through heldAs and the setters through hold, which together hide
 * the std::variant. A held pointer is not null, and StoreElement relies on that when it
 * dereferences whichever one it visits.
 */
#include "fdt/Variant.h"

#include "fdt/ElementIo.h"

#include <type_traits>

#include <string>

namespace fdt {

namespace {

template <class T, class Held>
std::shared_ptr<T> heldAs(const Held& held)
{
    // get_if answers null for a kind that is not held, so asking for StringData while NumberData
    // is held gives nothing instead of raising.
    if (auto* data = std::get_if<std::shared_ptr<T>>(&held))
        return *data;
    return nullptr;
}

// Reads the one value-object child of the variant, of the kind T, when present.
template <class T>
std::shared_ptr<T> loadChild(xml::Node node, std::string_view name)
{
    auto child = io::firstChild(node, name);
    if (!child)
        return nullptr;
    auto data = std::make_shared<T>();
    data->LoadElement(child);
    return data;
}

} // namespace

template <class T>
void Variant::hold(std::shared_ptr<T> data)
{
    // A null pointer becomes monostate. Stored as it is, it would make hasValueObject answer true
    // and StoreElement dereference null.
    if (data)
        m_data = std::move(data);
    else
        m_data = std::monostate{};
}

std::shared_ptr<fdt::NumberData> Variant::NumberData() const { return heldAs<fdt::NumberData>(m_data); }
std::shared_ptr<fdt::StringData> Variant::StringData() const { return heldAs<fdt::StringData>(m_data); }
std::shared_ptr<fdt::TimeData> Variant::TimeData() const { return heldAs<fdt::TimeData>(m_data); }
std::shared_ptr<fdt::BinaryData> Variant::BinaryData() const { return heldAs<fdt::BinaryData>(m_data); }

void Variant::setNumberData(std::shared_ptr<fdt::NumberData> data) { hold(std::move(data)); }
void Variant::setStringData(std::shared_ptr<fdt::StringData> data) { hold(std::move(data)); }
void Variant::setTimeData(std::shared_ptr<fdt::TimeData> data) { hold(std::move(data)); }
void Variant::setBinaryData(std::shared_ptr<fdt::BinaryData> data) { hold(std::move(data)); }

void Variant::LoadElement(xml::Node node)
{
    std::string dataType;
    io::read(node, "fdt:dataType", dataType);
    // An empty text keeps the data type held so far.
    if (!dataType.empty())
        m_dataType = DataTypeFromText(dataType);
    io::read(node, "fdt:byteLength", m_byteLength);

    // The first kind found wins, in the order number, string, time, binary: with both a string and
    // a time child, only the string is loaded. With none of them, the value object held before
    // stays.
    if (auto data = loadChild<fdt::NumberData>(node, "fdt:NumberData"))
        m_data = std::move(data);
    else if (auto data = loadChild<fdt::StringData>(node, "fdt:StringData"))
        m_data = std::move(data);
    else if (auto data = loadChild<fdt::TimeData>(node, "fdt:TimeData"))
        m_data = std::move(data);
    else if (auto data = loadChild<fdt::BinaryData>(node, "fdt:BinaryData"))
        m_data = std::move(data);
}

void Variant::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    if (m_dataType != fdt_dataType_Ndef)
        io::write(helper, node, "fdt:dataType", std::string(DataTypeToText(m_dataType)));
    if (m_byteLength != 0)
        io::write(helper, node, "fdt:byteLength", m_byteLength);

    std::visit(
        [&](const auto& data) {
            using Held = std::decay_t<decltype(data)>;
            // The monostate case matches no branch, so a variant without a value object gets no
            // child element.
            if constexpr (std::is_same_v<Held, std::shared_ptr<fdt::NumberData>>)
                data->StoreElement(io::appendChild(node, "fdt:NumberData"));
            else if constexpr (std::is_same_v<Held, std::shared_ptr<fdt::StringData>>)
                data->StoreElement(io::appendChild(node, "fdt:StringData"));
            else if constexpr (std::is_same_v<Held, std::shared_ptr<fdt::TimeData>>)
                data->StoreElement(io::appendChild(node, "fdt:TimeData"));
            else if constexpr (std::is_same_v<Held, std::shared_ptr<fdt::BinaryData>>)
                data->StoreElement(io::appendChild(node, "fdt:BinaryData"));
        },
        m_data);
}

} // namespace fdt
