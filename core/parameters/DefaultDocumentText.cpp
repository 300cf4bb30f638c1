/*
 * Finds or generates the text of a parameter document. The document is first written with an empty
 * variable list, and that shorter text selects a handful of candidates; the variables are then
 * compared with the images kept beside each candidate. On a match the kept text is returned,
 * otherwise the full document is written and stored with fresh images. Variables not made yet are
 * compared by their position in a shared definition, made ones field by field. The keeper belongs
 * to the thread and refers to its texts weakly, so a text lives only as long as somebody outside
 * holds it.
 */
#include "core/parameters/DefaultDocumentText.h"

#include "core/device/ParameterListManager.h"

#include "fdt/DtmParameter.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/Value.h"
#include "fdt/VariableList.h"

#include "com/Date.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace PandevDtm {

namespace {

// What the text holds of one variable: every field its element is written from.
struct VariableImage {
    // Stays false for a null entry of the list, which matches only another null entry.
    bool present = false;
    // A variable not made, still as its shared definition describes the one at position.
    bool pristine = false;
    // Meaningful only while pristine is set; the fields below then keep their defaults and must
    // not be compared.
    size_t position = 0;
    std::string name;
    std::string descriptor;
    int32_t index = 0;
    bool hasValue = false;
    bool readAccess = false;
    bool writeAccess = false;
    bool hasVariant = false;
    fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
    int32_t byteLength = 0;
    // 0 none, 1 number, 2 text, 3 time, 4 binary.
    int kind = 0;
    // The number's bits: -0 and 0 are written differently.
    uint64_t number = 0;
    std::string text;
    com::Date time;
    std::vector<uint8_t> binary;
    std::vector<std::tuple<int32_t, std::string, std::string>> status;
};

// Tests in the same order as the branches of imageOf, so the kind names the one value object whose
// content the image holds.
int kindOf(const fdt::Variant& variant) {
    if (variant.NumberData())
        return 1;
    if (variant.StringData())
        return 2;
    if (variant.TimeData())
        return 3;
    return variant.BinaryData() ? 4 : 0;
}

// Copies the fields that the field-by-field alike compares. A field added to one has to be added
// to the other, or two different variables could share a text.
VariableImage imageOf(const fdt::DtmVariable* variable) {
    VariableImage image;
    if (!variable)
        return image;
    image.present = true;
    image.name = variable->name();
    image.descriptor = variable->descriptor();
    image.index = variable->index();
    if (const auto value = variable->Value()) {
        image.hasValue = true;
        image.readAccess = value->readAccess();
        image.writeAccess = value->writeAccess();
        if (const auto variant = value->XML_Variant()) {
            image.hasVariant = true;
            image.dataType = variant->dataType();
            image.byteLength = variant->byteLength();
            image.kind = kindOf(*variant);
            if (const auto number = variant->NumberData())
                image.number = std::bit_cast<uint64_t>(number->number());
            else if (const auto text = variant->StringData())
                image.text = text->text();
            else if (const auto time = variant->TimeData())
                image.time = time->time();
            else if (const auto binary = variant->BinaryData())
                image.binary = binary->binary();
        }
    }
    // Asks only for a status list that already exists, so taking the image does not create one on
    // the variable.
    if (const auto* status = variable->statusInformationIfMade())
        for (const auto& entry : *status)
            if (entry)
                image.status.emplace_back(entry->index(), entry->name(), entry->descriptor());
    return image;
}

// Compares without copying: this runs for every variable of every instance created.
bool alike(const VariableImage& image, const fdt::DtmVariable* variable) {
    // A pristine image carries no name or value to compare, so a made variable never matches it;
    // the cost is a newly generated text, not a wrong one.
    if (image.pristine)
        return false;
    if (!variable)
        return !image.present;
    if (!image.present || image.name != variable->name() || image.descriptor != variable->descriptor() ||
        image.index != variable->index())
        return false;
    const auto value = variable->Value();
    if (image.hasValue != (value != nullptr))
        return false;
    if (value) {
        if (image.readAccess != value->readAccess() || image.writeAccess != value->writeAccess())
            return false;
        const auto variant = value->XML_Variant();
        if (image.hasVariant != (variant != nullptr))
            return false;
        if (variant) {
            if (image.dataType != variant->dataType() || image.byteLength != variant->byteLength() ||
                image.kind != kindOf(*variant))
                return false;
            // Once the kinds agree, only the content of that kind is left to compare. Numbers are
            // compared by their bits, so a NaN equals the same NaN, which == would deny.
            if (const auto number = variant->NumberData(); number && image.number != std::bit_cast<uint64_t>(number->number()))
                return false;
            if (const auto text = variant->StringData(); text && image.text != text->text())
                return false;
            if (const auto time = variant->TimeData(); time && !(image.time == time->time()))
                return false;
            if (const auto binary = variant->BinaryData(); binary && image.binary != binary->binary())
                return false;
        }
    }
    const auto* status = variable->statusInformationIfMade();
    // No status list and an empty one both count as 0 entries, as the image holds an empty vector
    // for either. The equal counts also keep the index into image.status in range below.
    const size_t entries = status ? static_cast<size_t>(status->Count()) : 0;
    if (entries != image.status.size())
        return false;
    size_t position = 0;
    if (status) {
        for (const auto& entry : *status) {
            const auto& [index, name, descriptor] = image.status[position++];
            if (!entry || entry->index() != index || entry->name() != name || entry->descriptor() != descriptor)
                return false;
        }
    }
    return true;
}

// One generated text with the images of its variables in list order; the comparison goes position
// by position, so the same variables in another order do not match.
struct Kept {
    std::weak_ptr<const std::string> text;
    std::vector<VariableImage> variables;
    // The definition the pristine images stand for.
    std::weak_ptr<const ParameterListDefinition> definition;
};

VariableImage pristineAt(size_t position) {
    VariableImage image;
    image.present = true;
    image.pristine = true;
    image.position = position;
    return image;
}

// Whether the variables, shaped as they are without being made, are those of the kept images.
bool alike(const Kept& kept, const ParameterListManager::Shapes& shapes) {
    const auto& images = kept.variables;
    if (images.size() != shapes.variables.size())
        return false;
    // Locked once for the whole loop. If the definition is gone, no pristine image can match,
    // because its position no longer refers to anything.
    const auto definition = kept.definition.lock();
    for (size_t i = 0; i < images.size(); ++i) {
        const auto& [made, position] = shapes.variables[i];
        const auto& image = images[i];
        // Both sides must be in the same state. An unmade variable at position 7 matches a
        // pristine image of position 7 only if both come from the same definition object; a made
        // variable needs an image with fields, and those are compared.
        if (image.pristine ? made || position != image.position || !definition || definition != shapes.definition
                           : !made || !alike(image, made))
            return false;
    }
    return true;
}

// Keyed by the text of the document without its variables: the device type, the states, the
// device part's tag, access, list name and bus address. A few texts a key: an instance that
// builds its default again with values of its own must not cost the instances still to come
// the text they share.
constexpr size_t kTextsPerKey = 4;

// Being thread_local, the map needs no lock, and the reference stays valid until the thread ends.
std::unordered_map<std::string, std::vector<Kept>>& keeper() {
    thread_local std::unordered_map<std::string, std::vector<Kept>> kept;
    return kept;
}

// Returns null and fills error when the converter fails; error is left untouched on success.
std::shared_ptr<const std::string> write(const std::shared_ptr<fdt::DtmParameterDocument>& document,
                                         std::string& error) {
    std::string text;
    fdt::DtmParameterConverter converter;
    if (!converter.Write(document, text)) {
        error = converter.errorString();
        return nullptr;
    }
    return std::make_shared<const std::string>(std::move(text));
}

} // namespace

std::shared_ptr<const std::string> DefaultDocumentText::of(const std::shared_ptr<fdt::DtmParameterDocument>& document,
                                                           std::string& error, ParameterListManager* variables) {
    const auto part = document ? document->DtmParameter() : nullptr;
    const auto list = part ? part->Variables() : nullptr;
    // Without a variable list there is nothing to compare, so the text is generated and not kept.
    if (!list)
        return write(document, error);

    // The rest of the document, written with an empty list of the same name in place.
    auto empty = std::make_shared<fdt::VariableList>();
    // The name is kept so that documents whose lists differ only in name get different keys.
    empty->setName(list->name());
    part->setVariables(empty);
    std::string rest;
    const bool restWritten = fdt::DtmParameterConverter().Write(document, rest);
    // The caller's own list goes back before the result is looked at, so that the early return
    // below also writes the full document.
    part->setVariables(list);
    if (!restWritten)
        return write(document, error);

    // Shapes only while the list is not made: writing the text makes it.
    std::optional<ParameterListManager::Shapes> shapes;
    // A list already made is compared through its variables instead, and shapes stays empty.
    if (variables && list->deferred())
        shapes = variables->NonInternalShapes();
    auto& kept = keeper();
    if (const auto found = kept.find(rest); found != kept.end()) {
        for (const auto& candidate : found->second) {
            // The lock keeps the text alive during the comparison, so it can be returned even if
            // its last other holder lets go meanwhile.
            auto text = candidate.text.lock();
            if (!text)
                continue;
            bool same = false;
            if (shapes) {
                same = alike(candidate, *shapes);
            } else {
                const auto& held = *list->DtmVariables();
                const auto& images = candidate.variables;
                // Settled before the loop: with equal counts images[position++] stays in range,
                // and with unequal ones the loop ends at its first step.
                same = images.size() == static_cast<size_t>(held.Count());
                size_t position = 0;
                for (const auto& variable : held) {
                    if (!same)
                        break;
                    same = alike(images[position++], variable.get());
                }
            }
            if (same)
                return text;
        }
    }

    Kept entry;
    // These images are taken before write() below, which makes the list; afterwards the variables
    // would no longer be in the state the shapes describe.
    if (shapes) {
        entry.definition = shapes->definition;
        entry.variables.reserve(shapes->variables.size());
        for (const auto& [made, position] : shapes->variables)
            entry.variables.push_back(made ? imageOf(made) : pristineAt(position));
    }
    auto text = write(document, error);
    if (!text)
        return nullptr;
    entry.text = text;
    // A list that was made from the start is imaged only after a successful write, so a failing
    // document costs no copies.
    if (!shapes) {
        const auto& held = *list->DtmVariables();
        entry.variables.reserve(static_cast<size_t>(held.Count()));
        for (const auto& variable : held)
            entry.variables.push_back(imageOf(variable.get()));
    }
    // Texts no instance holds any more go with their images.
    for (auto& [key, texts] : kept)
        std::erase_if(texts, [](const Kept& held) { return held.text.expired(); });
    // Keys left without texts go too, or the map would grow with each document that was ever
    // different. This sweep runs only when a text was generated, not when a kept one is found.
    std::erase_if(kept, [](const auto& held) { return held.second.empty(); });
    auto& texts = kept[std::move(rest)];
    // The oldest text makes room: with four kept, a fifth pushes out the first. Its holders keep
    // their text, but later documents no longer find it.
    if (texts.size() >= kTextsPerKey)
        texts.erase(texts.begin());
    texts.push_back(std::move(entry));
    return text;
}

} // namespace PandevDtm
