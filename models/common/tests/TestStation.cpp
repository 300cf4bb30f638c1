/*
 * Binds the members of the test model to their XML names and types, and carries the two schemas as
 * text. The layouts nest by member type: Station names Channel as a child list, and Channel names
 * Tap. Each layout is built on the first call and then shared by all instances. FdtProbe has no
 * layout here; it reads and writes its node itself.
 */
#include "TestStation.h"

#include "com/Error.h"
#include "common/LayoutBuilder.h"
#include "xml/XmlHelper.h"

namespace station {

void FdtProbe::LoadElement(xml::Node node)
{
    // The condition tests the node just fetched. Without the attribute the block is skipped, so a
    // name set earlier stays as it was instead of being emptied.
    if (xml::Node attribute = node.getNamedItem("fdt:name")) {
        name = attribute.text();
    }
}

void FdtProbe::StoreElement(xml::Node node)
{
    // The check stands before the write, so a store told to fail raises with fdt:name still
    // unwritten.
    if (failOnStore) {
        com::raise(com::err::InvalidProcedureCall);
    }
    xml::XmlHelper().SetOrCreateAttribute(node, "fdt:name", com::Variant(name), "string");
}

const models::ElementLayout& CXML_Tap::layout() const
{
    // The table holds member pointers, not values, which is why one static copy can serve every
    // instance.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Tap>()
        .attribute<&CXML_Tap::m_level>("level", "ui1")
        .build();
    return layout;
}

const models::ElementLayout& CXML_Channel::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Channel>()
        .attribute<&CXML_Channel::m_name>("name", "string")
        .children<&CXML_Channel::m_Tap>("Tap")
        .build();
    return layout;
}

namespace {
// Both directions of the mode conversion use this table. mode_Ndef (0) has no row, and a new
// enumerator needs one here to get a text.
const models::EnumTable kModes{{mode_auto, "auto"}, {mode_manual, "manual"}, {mode_service, "service"}};
}

int32_t CXML_Station::ModeFromText(const std::string& text) { return kModes.fromText(text); }
std::string CXML_Station::ModeToText(int32_t value) { return kModes.toText(value); }

const models::ElementLayout& CXML_Station::layout() const
{
    // Only retries passes a third argument, its default text. The schema below declares no default
    // for it, so the 3 comes from this row alone.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Station>()
        .attribute<&CXML_Station::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Station::m_count>("count", "ui2")
        .attribute<&CXML_Station::m_limit>("limit", "ui4")
        .attribute<&CXML_Station::m_active>("active", "boolean")
        .attribute<&CXML_Station::m_stamp>("stamp", "dateTime")
        .attribute<&CXML_Station::m_blob>("blob", "bin.base64")
        .attribute<&CXML_Station::m_mode>("mode", "enumeration")
        .attribute<&CXML_Station::m_retries>("retries", "ui1", "3")
        .children<&CXML_Station::m_Probe>("fdt:Probe", "fdt")
        .children<&CXML_Station::m_Channel>("Channel")
        .build();
    return layout;
}

const models::LoaderSettings& StationModel::settings()
{
    // The root name and the schema file name reappear in kStationSchema, as the element Station
    // and within its target namespace, so they have to change together.
    static const models::LoaderSettings settings{"Station", "StationSchema.xml", true, true};
    return settings;
}

// The unbounded choice accepts probes, channels and urn:extra elements in any order and number.
// mode is a plain xs:string, so the schema also lets through texts that kModes has no row for.
const char* const kStationSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:fdt="x-schema:FDTDataTypesSchema.xml"
    targetNamespace="x-schema:StationSchema.xml" xmlns="x-schema:StationSchema.xml" elementFormDefault="qualified">
  <xs:import namespace="x-schema:FDTDataTypesSchema.xml" schemaLocation="FDTDataTypesSchema.xml"/>
  <xs:element name="Tap">
    <xs:complexType><xs:attribute name="level" type="xs:unsignedByte"/></xs:complexType>
  </xs:element>
  <xs:element name="Channel">
    <xs:complexType>
      <xs:sequence><xs:element ref="Tap" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
      <xs:attribute name="name" type="xs:string"/>
    </xs:complexType>
  </xs:element>
  <xs:element name="Station">
    <xs:complexType>
      <xs:choice minOccurs="0" maxOccurs="unbounded">
        <xs:element ref="fdt:Probe"/>
        <xs:element ref="Channel"/>
        <xs:any namespace="urn:extra" processContents="skip"/>
      </xs:choice>
      <xs:attribute ref="fdt:nodeId"/>
      <xs:attribute name="count" type="xs:unsignedShort"/>
      <xs:attribute name="limit" type="xs:unsignedInt"/>
      <xs:attribute name="active" type="xs:boolean"/>
      <xs:attribute name="stamp" type="xs:dateTime"/>
      <xs:attribute name="blob" type="xs:base64Binary"/>
      <xs:attribute name="mode" type="xs:string"/>
      <xs:attribute name="retries" type="xs:unsignedByte"/>
      <xs:anyAttribute namespace="##any" processContents="skip"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// nodeId and name are global attributes, which lets the station schema refer to them by ref and
// makes them namespace-qualified in a document. The import there names this text as
// FDTDataTypesSchema.xml.
const char* const kFdtSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:fdt="x-schema:FDTDataTypesSchema.xml"
    targetNamespace="x-schema:FDTDataTypesSchema.xml" elementFormDefault="qualified">
  <xs:attribute name="nodeId" type="xs:string"/>
  <xs:attribute name="name" type="xs:string"/>
  <xs:element name="Probe">
    <xs:complexType><xs:attribute ref="fdt:name"/></xs:complexType>
  </xs:element>
</xs:schema>
)";

}  // namespace station
