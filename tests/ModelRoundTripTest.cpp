// What a model writes, its own schema loads: every enumerated and every numeric attribute of
// every model, put into a new element, written with GenerateXML and loaded again by a
// validating LoadXML. The service-entries and function-access models have neither kind.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AlertLexicon/CXMLLoad.h"
#include "CommandArgs/CXMLLoad.h"
#include "PandevCommand/CXMLLoad.h"
#include "ScreenPlan/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "com/Date.h"
#include "com/Error.h"

namespace {

// What became of one put: its error when it raised, and the value read back from the reloaded
// document (nothing, with the reason, when the document did not reload).
struct Outcome {
    // An error here does not end the trip: the element is still written and loaded, so a refused
    // put has both an error number and a value read back.
    std::optional<long> putError;
    std::optional<int32_t> readBack;
    std::string failure;
};

// Where an element sits in its model's document: a new document around it, and the element
// in a loaded document.
template<class Loader, class E>
struct Place {
    using Root = typename Loader::Root;
    // The two functions undo each other: wrap builds holders from the element outwards to the
    // root, and find walks from a loaded root inwards to the element. Places are nested by passing
    // one as the parent of the next.
    std::function<std::shared_ptr<Root>(const std::shared_ptr<E>&)> wrap;
    std::function<std::shared_ptr<E>(const std::shared_ptr<Root>&)> find;
};

// The root itself.
template<class Loader>
Place<Loader, typename Loader::Root> atRoot()
{
    using Root = typename Loader::Root;
    // Here the element is the document, so both directions hand it through unchanged. Every chain
    // of places ends in this one.
    const auto same = [](const std::shared_ptr<Root>& root) { return root; };
    return {same, same};
}

// The first item of a list of a parent element.
template<class E, class Loader, class P>
Place<Loader, E> inList(Place<Loader, P> parent, const typename models::Children<E>::CollectionPtr& (P::*list)())
{
    // The parent place is captured by value, because the lambdas outlive this call and each nested
    // place must hold its whole chain. The holder is new and has just this one element in the
    // list.
    return {[parent, list](const std::shared_ptr<E>& element) {
                auto holder = std::make_shared<P>();
                (holder.get()->*list)()->Add(element);
                return parent.wrap(holder);
            },
            [parent, list](const std::shared_ptr<typename Loader::Root>& root) {
                // The lists count from 1, and wrap put a single element into an otherwise new
                // holder, so the first item is the one under test.
                return (parent.find(root).get()->*list)()->Item(1);
            }};
}

// The single child of a parent element.
template<class E, class Loader, class P>
Place<Loader, E> asSingle(Place<Loader, P> parent, void (P::*put)(std::shared_ptr<E>), std::shared_ptr<E> (P::*get)())
{
    // The model classes give the put and the get of a child the same name; the two parameter types
    // pick the right overload for each argument.
    return {[parent, put](const std::shared_ptr<E>& element) {
                auto holder = std::make_shared<P>();
                (holder.get()->*put)(element);
                return parent.wrap(holder);
            },
            [parent, get](const std::shared_ptr<typename Loader::Root>& root) {
                return (parent.find(root).get()->*get)();
            }};
}

// Writes the document around the element and loads its text again with validation.
template<class Loader>
std::shared_ptr<typename Loader::Root> reloaded(const std::shared_ptr<typename Loader::Root>& root, std::string& failure)
{
    // Writing and reading use a loader each, so the reader knows only the text and nothing the
    // writer may have kept.
    Loader writer;
    std::string text;
    if (!writer.GenerateXML(text, root)) {
        failure = "GenerateXML: " + writer.errorString();
        return nullptr;
    }
    Loader reader;
    std::shared_ptr<typename Loader::Root> loaded;
    if (!reader.LoadXML(text, loaded)) {
        // The document's text goes into the reason, so a failing test shows what the schema
        // refused.
        failure = "LoadXML: " + reader.errorString() + "\n" + text;
        return nullptr;
    }
    return loaded;
}

// One attribute: the trip puts a value into a new element (or puts nothing) and answers what
// came back. A put inside putMin..putMax must come back unchanged; outside it, it must raise
// overflow and leave the element as it was, so the document still loads.
using Trip = std::function<Outcome(std::optional<int32_t>)>;

// The put range lies inside the type's range and may be narrower. Enumerations leave all four
// numbers at 0, since their test does not read them.
struct Probe {
    std::string name;
    Trip trip;
    int32_t typeMin = 0;  // the ends of the member's C++ type
    int32_t typeMax = 0;
    int32_t putMin = 0;
    int32_t putMax = 0;
};

template<class Loader, class E, class V, class R>
Trip tripOf(Place<Loader, E> place, void (E::*put)(V), R (E::*get)() const)
{
    // Everything is captured by value, as the trip is kept in a Probe and runs long after this
    // call. A new element for each run keeps the trips independent of one another.
    return [place, put, get](std::optional<int32_t> value) {
        Outcome outcome;
        auto element = std::make_shared<E>();
        try {
            // Without a value the element keeps its defaults; that run gives the baseline against
            // which a refused put is compared.
            if (value) {
                (element.get()->*put)(static_cast<V>(*value));
            }
        } catch (const com::Error& e) {
            // The trip goes on after the error, so that the reload can show what the refused put
            // left in the element.
            outcome.putError = e.number();
        }
        if (auto root = reloaded<Loader>(place.wrap(element), outcome.failure)) {
            // Read from the reloaded document and not from the element that was put, so a value
            // lost in writing or loading is noticed. When the reload failed, readBack stays empty
            // and failure has the reason.
            outcome.readBack = static_cast<int32_t>((place.find(root).get()->*get)());
        }
        return outcome;
    };
}

// The put and the get of an attribute share a name too: the one that takes a value and the const
// one that returns it are told apart by these parameter types, so callers pass the same name
// twice.
template<class Loader, class E, class V, class R>
Probe enumeration(std::string name, Place<Loader, E> place, void (E::*put)(V), R (E::*get)() const)
{
    return Probe{std::move(name), tripOf(place, put, get)};
}

// A number whose put admits min..max of its member's type Int.
template<class Int, class Loader, class E, class R>
Probe number(std::string name, Place<Loader, E> place, void (E::*put)(Int), R (E::*get)() const,
             int32_t min = std::numeric_limits<Int>::min(), int32_t max = std::numeric_limits<Int>::max())
{
    // The type's ends come from Int, which is deduced from the put, so they follow the model when
    // a member's type changes. Int's limits must fit into int32_t, which carries the values
    // through the trip. Without given bounds the whole type is admitted.
    return Probe{std::move(name), tripOf(place, put, get), std::numeric_limits<Int>::min(),
                 std::numeric_limits<Int>::max(), min, max};
}

// These are the upper ends of what a put admits, not the member's type. Where the type is wider
// than a byte, 256 is tried as well and must raise.
constexpr int32_t kByte = 255;
constexpr int32_t kInt16 = std::numeric_limits<int16_t>::max();
constexpr int32_t kInt32 = std::numeric_limits<int32_t>::max();

namespace alerts {
using namespace AlertLexicon;
const auto kEntry = inList<CXML_MessageEntry>(atRoot<CXMLLoad>(), &CXML_FDT::MessageEntry);

void add(std::vector<Probe>& enums, std::vector<Probe>& numbers)
{
    enums.push_back(enumeration("MessageEntry classification", kEntry, &CXML_MessageEntry::classification,
                                &CXML_MessageEntry::classification));
    enums.push_back(enumeration("MessageEntry byteInterpretation", kEntry, &CXML_MessageEntry::byteInterpretation,
                                &CXML_MessageEntry::byteInterpretation));
    numbers.push_back(number("MessageEntry byteIndex", kEntry, &CXML_MessageEntry::byteIndex,
                             &CXML_MessageEntry::byteIndex, 0, kByte));
    numbers.push_back(number("MessageEntry byteValue", kEntry, &CXML_MessageEntry::byteValue,
                             &CXML_MessageEntry::byteValue, 0, kByte));
    numbers.push_back(number("MessageEntry size", kEntry, &CXML_MessageEntry::size, &CXML_MessageEntry::size, 0, kByte));
}
}  // namespace alerts

namespace commands {
using namespace PandevCommand;
const auto kCommand = inList<CXML_HARTCommand>(atRoot<CXMLLoad>(), &CXML_FDT::HARTCommand);
// The chain reads from the inside out: a response code in a Response, that in a HARTCommand, that
// in the root's list. The places are built before any test runs, from top to bottom, so one may
// use those above it.
const auto kResponseCode = inList<CXML_CmdResponseCode>(
    asSingle<CXML_Response>(kCommand, &CXML_HARTCommand::Response, &CXML_HARTCommand::Response),
    &CXML_Response::CmdResponseCode);
const auto kStep = inList<CXML_CommandSequence>(
    inList<CXML_HARTSequence>(atRoot<CXMLLoad>(), &CXML_FDT::HARTSequence), &CXML_HARTSequence::CommandSequence);
// The loaded root keeps a parameter only under its name.
const auto kParameter = [] {
    auto place = inList<CXML_CmdParameter>(atRoot<CXMLLoad>(), &CXML_FDT::CmdParameter);
    // The old wrap is copied into the lambda before the new one replaces it, so the call inside
    // reaches the list's wrap and not itself. Without the name the loaded root would not hold the
    // parameter, and find would have no first item to return.
    place.wrap = [wrap = place.wrap](const std::shared_ptr<CXML_CmdParameter>& parameter) {
        auto name = std::make_shared<CXML_ParameterName>();
        name->name("P");
        parameter->ParameterName(name);
        return wrap(parameter);
    };
    return place;
}();

void add(std::vector<Probe>& enums, std::vector<Probe>& numbers)
{
    enums.push_back(enumeration("HARTCommand commandType", kCommand, &CXML_HARTCommand::commandType,
                                &CXML_HARTCommand::commandType));
    enums.push_back(enumeration("HARTCommand entryPoint", kCommand, &CXML_HARTCommand::entryPoint,
                                &CXML_HARTCommand::entryPoint));
    enums.push_back(enumeration("CmdResponseCode responseCodeType", kResponseCode,
                                &CXML_CmdResponseCode::responseCodeType, &CXML_CmdResponseCode::responseCodeType));
    enums.push_back(enumeration("CmdParameter dataType", kParameter, &CXML_CmdParameter::dataType,
                                &CXML_CmdParameter::dataType));
    // The two command numbers have different bounds: here up to 32767, which admits an extended
    // command such as 512, while a step of a sequence, at the end of this function, stops at 255
    // and must raise on it.
    numbers.push_back(number("HARTCommand commandNumber", kCommand, &CXML_HARTCommand::commandNumber,
                             &CXML_HARTCommand::commandNumber, 0, kInt16));
    numbers.push_back(number("HARTCommand progress", kCommand, &CXML_HARTCommand::progress,
                             &CXML_HARTCommand::progress, 0, kByte));
    numbers.push_back(number("HARTCommand commandPriority", kCommand, &CXML_HARTCommand::commandPriority,
                             &CXML_HARTCommand::commandPriority, 0, kByte));
    numbers.push_back(number("CmdResponseCode responseCodeNumber", kResponseCode,
                             &CXML_CmdResponseCode::responseCodeNumber, &CXML_CmdResponseCode::responseCodeNumber, 0,
                             kByte));
    numbers.push_back(number("CmdParameter size", kParameter, &CXML_CmdParameter::size, &CXML_CmdParameter::size, 0,
                             kByte));
    numbers.push_back(number("CmdParameter tableCode", kParameter, &CXML_CmdParameter::tableCode,
                             &CXML_CmdParameter::tableCode, 0, kByte));
    numbers.push_back(number("CommandSequence commandNumber", kStep, &CXML_CommandSequence::commandNumber,
                             &CXML_CommandSequence::commandNumber, 0, kByte));
}
}  // namespace commands

namespace variables {
using namespace CommandArgs;
const auto kParameter = inList<CXML_Parameter>(atRoot<CXMLLoad>(), &CXML_Parameters::Parameter);
// Commands and functions are both lists of the same parameter element, so each place wraps its own
// new parameter; a response sits one level deeper, under its commands.
const auto kCommands = inList<CXML_Commands>(kParameter, &CXML_Parameter::Commands);
const auto kResponse = inList<CXML_Response>(kCommands, &CXML_Commands::Response);
const auto kFunctions = inList<CXML_Functions>(kParameter, &CXML_Parameter::Functions);

void add(std::vector<Probe>& enums, std::vector<Probe>& numbers)
{
    enums.push_back(enumeration("Commands commandType", kCommands, &CXML_Commands::commandType,
                                &CXML_Commands::commandType));
    numbers.push_back(number("Parameter tableCode", kParameter, &CXML_Parameter::tableCode, &CXML_Parameter::tableCode,
                             0, kByte));
    numbers.push_back(number("Parameter size", kParameter, &CXML_Parameter::size, &CXML_Parameter::size, 0, kByte));
    // The core lists extended HART commands here too.
    numbers.push_back(number("Commands commandNumber", kCommands, &CXML_Commands::commandNumber,
                             &CXML_Commands::commandNumber, 0, kInt16));
    numbers.push_back(number("Response responseId", kResponse, &CXML_Response::responseId, &CXML_Response::responseId,
                             0, kByte));
    numbers.push_back(number("Functions functionId", kFunctions, &CXML_Functions::functionId,
                             &CXML_Functions::functionId, 0, kInt16));
}
}  // namespace variables

namespace information {
using namespace ZEBPDAccessInformation;
const auto kParameter = inList<CXML_Parameter>(atRoot<CXMLLoad>(), &CXML_Information::Parameter);

void add(std::vector<Probe>& enums, std::vector<Probe>& numbers)
{
    enums.push_back(enumeration("Parameter dataType", kParameter, &CXML_Parameter::dataType, &CXML_Parameter::dataType));
    // The upper bound is the largest int32_t, so the neighbour above it cannot be held in that
    // type; valuesToTry works in 64 bits and drops it.
    numbers.push_back(number("Parameter byteLength", kParameter, &CXML_Parameter::byteLength,
                             &CXML_Parameter::byteLength, 0, kInt32));
    numbers.push_back(number("Parameter tableCode", kParameter, &CXML_Parameter::tableCode, &CXML_Parameter::tableCode,
                             0, kByte));
}
}  // namespace information

namespace values {
using namespace ZEBPDParameterAccess;
const auto kParameter = inList<CXML_Parameter>(atRoot<CXMLLoad>(), &CXML_Access::Parameter);

// The model has no enumerated attribute, but the function keeps both parameters so that probes()
// can call it like the others.
void add(std::vector<Probe>&, std::vector<Probe>& numbers)
{
    // No bounds are given: both ends of the member's type must come back unchanged, and no put is
    // expected to raise.
    numbers.push_back(number("Parameter tableCode", kParameter, &CXML_Parameter::tableCode, &CXML_Parameter::tableCode));
}
}  // namespace values

namespace screens {
using namespace ScreenPlan;
const auto kApplication = inList<CXML_Application>(atRoot<CXMLLoad>(), &CXML_Device::Application);
const auto kControl = asSingle<CXML_Control>(kApplication, &CXML_Application::Control, &CXML_Application::Control);
// Two lists deep below the control: the button is wrapped around the commands, and the control,
// the application and the device around the button.
const auto kCommands = inList<CXML_Commands>(inList<CXML_Button>(kControl, &CXML_Control::Button), &CXML_Button::Commands);
const auto kSlider = inList<CXML_Slider>(kControl, &CXML_Control::Slider);
const auto kProportions = asSingle<CXML_Proportions>(kSlider, &CXML_Slider::Proportions, &CXML_Slider::Proportions);

void add(std::vector<Probe>& enums, std::vector<Probe>& numbers)
{
    enums.push_back(enumeration("Application userLevel", kApplication, &CXML_Application::userLevel,
                                &CXML_Application::userLevel));
    enums.push_back(enumeration("Application operatingMode", kApplication, &CXML_Application::operatingMode,
                                &CXML_Application::operatingMode));
    numbers.push_back(number("Application functionId", kApplication, &CXML_Application::functionId,
                             &CXML_Application::functionId));
    // Negative positions, limits and command numbers are real: the schema admits them.
    numbers.push_back(number("Commands number", kCommands, &CXML_Commands::number, &CXML_Commands::number));
    // From here on the whole range of the member's type is tried, so the smallest negative value
    // has to pass the schema as well as the largest positive one.
    numbers.push_back(number("Slider min", kSlider, &CXML_Slider::min, &CXML_Slider::min));
    numbers.push_back(number("Slider max", kSlider, &CXML_Slider::max, &CXML_Slider::max));
    numbers.push_back(number("Proportions left", kProportions, &CXML_Proportions::left, &CXML_Proportions::left));
    numbers.push_back(number("Proportions top", kProportions, &CXML_Proportions::top, &CXML_Proportions::top));
    numbers.push_back(number("Proportions height", kProportions, &CXML_Proportions::height, &CXML_Proportions::height));
    numbers.push_back(number("Proportions width", kProportions, &CXML_Proportions::width, &CXML_Proportions::width));
}
}  // namespace screens

struct Probes {
    std::vector<Probe> enumerations;
    std::vector<Probe> numbers;
};

const Probes& probes()
{
    // Built on the first call and shared by the tests. By then the places at namespace scope are
    // ready, as tests run after they are initialised.
    static const Probes all = [] {
        Probes p;
        // The list compiles only while the add functions have one signature. A new model needs its
        // own add and an entry here; without the entry its attributes are not tried.
        for (auto add : {&alerts::add, &commands::add, &variables::add, &information::add, &values::add, &screens::add}) {
            add(p.enumerations, p.numbers);
        }
        return p;
    }();
    return all;
}

TEST(ModelRoundTrip, EnumerationsPutToZeroOrOutsideTheirTableReloadAsZero)
{
    for (const Probe& probe : probes().enumerations) {
        // 0 is the value of an attribute not set, and 1000 stands for a number outside the table.
        // Unlike a number out of range, neither raises on the put; both must come back as 0.
        for (int32_t value : {0, 1000}) {
            SCOPED_TRACE(probe.name + " = " + std::to_string(value));
            const Outcome outcome = probe.trip(value);
            EXPECT_FALSE(outcome.putError);
            if (!outcome.readBack) {
                // The loop goes on after recording the reason, so one document that does not
                // reload neither hides the other attributes nor leads to reading an empty
                // optional.
                ADD_FAILURE() << outcome.failure;
                continue;
            }
            EXPECT_EQ(*outcome.readBack, 0);
        }
    }
}

// The ends of the member's type, and the ends of what the put admits with their neighbours.
std::set<int64_t> valuesToTry(const Probe& probe)
{
    // The set drops doubles. A put of 0..255 in a 16-bit signed member gives -32768, -1, 0, 255,
    // 256 and 32767; in an unsigned byte only 0 and 255 are left.
    std::set<int64_t> values;
    // Counted in 64 bits, because a bound may be the end of int32_t itself, and one below or above
    // it would overflow there.
    for (int64_t v : {int64_t{probe.typeMin}, int64_t{probe.putMin} - 1, int64_t{probe.putMin}, int64_t{probe.putMax},
                      int64_t{probe.putMax} + 1, int64_t{probe.typeMax}}) {
        // A value the member's type cannot hold would be changed by the cast in the trip before
        // the put saw it, and the test would then judge another number.
        if (v >= probe.typeMin && v <= probe.typeMax) {
            values.insert(v);
        }
    }
    return values;
}

TEST(ModelRoundTrip, NumbersEitherRaiseOnPutOrReloadUnchanged)
{
    for (const Probe& probe : probes().numbers) {
        for (int64_t wide : valuesToTry(probe)) {
            // The cast loses nothing: valuesToTry lets through only values between the type's
            // ends, which are int32_t themselves.
            const auto value = static_cast<int32_t>(wide);
            SCOPED_TRACE(probe.name + " = " + std::to_string(value));
            const Outcome outcome = probe.trip(value);
            if (!outcome.readBack) {
                ADD_FAILURE() << outcome.failure;
                continue;
            }
            if (value < probe.putMin || value > probe.putMax) {
                EXPECT_EQ(outcome.putError, com::err::Overflow);
                // A second trip without a put gives the default after a reload. Comparing with it,
                // rather than with a fixed 0, also holds for attributes whose default is another
                // value.
                EXPECT_EQ(outcome.readBack, probe.trip(std::nullopt).readBack) << "as if nothing was put";
            } else {
                EXPECT_FALSE(outcome.putError);
                EXPECT_EQ(*outcome.readBack, value);
            }
        }
    }
}

// Two values taken within one second still order after a reload.
TEST(ModelRoundTrip, TimesKeepTheirMilliseconds)
{
    using ZEBPDParameterAccess::CXML_Parameter;
    std::vector<com::Date> read;
    // Both fall in second 9, so a writer that dropped the fraction would make them equal and the
    // last check would fail. Quarters are exact in binary, which gives .250 and .750 without
    // rounding.
    for (double second : {9.25, 9.75}) {
        auto parameter = std::make_shared<CXML_Parameter>();
        parameter->time(com::Date::fromParts(2024, 5, 6, 7, 8, second));
        std::string failure;
        // The place is used directly here, as a Trip carries only int32_t values and cannot take a
        // date.
        auto root = reloaded<ZEBPDParameterAccess::CXMLLoad>(values::kParameter.wrap(parameter), failure);
        // The test has to stop here on failure: the next line reads from the root, and the checks
        // after the loop need both dates.
        ASSERT_TRUE(root) << failure;
        read.push_back(values::kParameter.find(root)->time());
    }
    EXPECT_EQ(read[0].toIso8601Millis(), "2024-05-06T07:08:09.250");
    EXPECT_EQ(read[1].toIso8601Millis(), "2024-05-06T07:08:09.750");
    EXPECT_LT(read[0], read[1]);
}

}  // namespace
