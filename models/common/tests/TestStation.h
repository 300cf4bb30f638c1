/*
 * Declares a tree of Station, Channel and Tap elements plus a probe child, with accessors over
 * typed attribute members. Getters read a member's value and setters go through its put, while the
 * protected layout() override tells the base class which members exist. StationModel joins the
 * root type with its settings, and models::Loader takes it as its parameter to give CXMLLoad.
 */
#pragma once

// A small model used only by the tests of the loader pattern: typed attributes, an attribute
// with a default, an enumeration held as text, an "fdt:" single child and nested lists.

#include <string>

#include "com/Object.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"
#include "common/EnumTable.h"
#include "common/Loader.h"
#include "xml/StorableElement.h"

namespace station {

// Stands in for an FDT data-type object: reads and writes "fdt:name"; can be told to fail.
class FdtProbe : public com::Object, public xml::StorableElement {
public:
    std::string name;
    // Affects storing only: StoreElement then raises InvalidProcedureCall, while LoadElement works
    // as usual.
    bool failOnStore = false;

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;
};

// The leaf of the tree: its layout has one attribute and no children.
class CXML_Tap : public models::Element {
public:
    int16_t level() const { return m_level.value; }
    void level(int16_t v) { m_level.put(v); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::Int16Attribute m_level;
};

class CXML_Channel : public models::Element {
public:
    const std::string& name() const { return m_name.value; }
    void name(std::string v) { m_name.put(std::move(v)); }
    const models::Children<CXML_Tap>::CollectionPtr& Tap() { return m_Tap.get(); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_name;
    models::Children<CXML_Tap> m_Tap;
};

// The values 1 to 3 have the texts auto, manual and service in the .cpp's table; 0 has none.
enum Mode { mode_Ndef = 0, mode_auto = 1, mode_manual = 2, mode_service = 3 };

class CXML_Station : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    int16_t count() const { return m_count.value; }
    int32_t limit() const { return m_limit.value; }
    bool active() const { return m_active.value; }
    const com::Date& stamp() const { return m_stamp.value; }
    const com::Variant& blob() const { return m_blob.value; }
    // The number is not stored but worked out from the text on each call: a held "manual" gives 2.
    int32_t mode() const { return ModeFromText(m_mode.value); }
    int16_t retries() const { return m_retries.value; }
    // Probe() and ProbeHolder() look at the same member, once as a single object and once as the
    // collection that holds it.
    std::shared_ptr<FdtProbe> Probe() { return m_Probe.single(); }
    const models::Children<FdtProbe>::CollectionPtr& ProbeHolder() { return m_Probe.get(); }
    const models::Children<CXML_Channel>::CollectionPtr& Channel() { return m_Channel.get(); }

    void nodeId(std::string v) { m_nodeId.put(std::move(v)); }
    void count(int16_t v) { m_count.put(v); }
    void limit(int32_t v) { m_limit.put(v); }
    void active(bool v) { m_active.put(v); }
    void stamp(com::Date v) { m_stamp.put(v); }
    void blob(com::Variant v) { m_blob.put(std::move(v)); }
    // Turns the number into text before it is held, so mode(3) leaves "service" for modeText() to
    // return.
    void mode(int32_t v) { m_mode.put(ModeToText(v)); }
    void retries(int16_t v) { m_retries.put(v); }
    void Probe(std::shared_ptr<FdtProbe> v) { m_Probe.putSingle(std::move(v)); }
    void Channel(models::Children<CXML_Channel>::CollectionPtr v) { m_Channel.put(std::move(v)); }

    // Bypasses the table, so a test can see the held text itself, even one that has no enumerator.
    const std::string& modeText() const { return m_mode.value; }
    // Clears only the flag and leaves the value: after count(7) and countUndefine(), count() still
    // returns 7.
    void countUndefine() { m_count.defined = false; }

protected:
    const models::ElementLayout& layout() const override;

private:
    static int32_t ModeFromText(const std::string& text);
    static std::string ModeToText(int32_t value);

    models::TextAttribute m_nodeId;
    models::Int16Attribute m_count;
    models::Int32Attribute m_limit;
    models::BoolAttribute m_active;
    models::DateAttribute m_stamp;
    models::VariantAttribute m_blob;
    models::TextAttribute m_mode;
    models::Int16Attribute m_retries;
    models::Children<FdtProbe> m_Probe;
    models::Children<CXML_Channel> m_Channel;
};

// What the loader needs to know of a model: the type of its root element and the settings to load
// it with.
struct StationModel {
    using Root = CXML_Station;
    static const models::LoaderSettings& settings();
};
using CXMLLoad = models::Loader<StationModel>;

// The schema of the model and a tiny FDT data-types schema, as file texts.
extern const char* const kStationSchema;
// The extern on both declarations is needed: the pointers themselves are const, and a const object
// at namespace scope is otherwise local to its own source file.
extern const char* const kFdtSchema;

}  // namespace station
