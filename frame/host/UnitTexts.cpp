#include "frame/host/UnitTexts.h"

#include "PandevCommand/CXMLLoad.h"
#include "PandevTables/Server.h"
#include "com/Error.h"
#include "os/Paths.h"
#include "plinth/ResourceServer.h"
#include "xml/SchemaCache.h"

namespace frame {

namespace {

constexpr const char* kDefinitions = "\\..\\XML\\_DefaultHARTCommands.xml";
constexpr int32_t kEnglish = 1033;

} // namespace

UnitTexts::UnitTexts() : m_tables(std::make_shared<PandevTables::Server>()) {
    const auto path = os::nativePath(os::programFolder() + kDefinitions);
    PandevCommand::CXMLLoad loader;
    std::shared_ptr<PandevCommand::CXML_FDT> root;
    if (!loader.Load(path.string(), root, std::make_shared<xml::SchemaCache>()))
        com::raise(com::err::FileNotFound, "UnitTexts", path.string() + ": " + loader.errorString());
    for (const auto& parameter : *root->CmdParameter())
        if (parameter->tableCode() == kUnitTable)
            m_names.insert(parameter->id());
    auto resources = std::make_shared<plinth::ResourceServer>();
    resources->SetLanguageId(kEnglish);
    m_tables->Initialize(resources);
}

UnitTexts::~UnitTexts() = default;

bool UnitTexts::holdsUnit(std::string_view name) const {
    return m_names.contains(std::string(name));
}

std::string UnitTexts::text(std::string_view name, long code) const {
    if (!holdsUnit(name))
        return {};
    return m_tables->GetText(kUnitTable, static_cast<int32_t>(code));
}

} // namespace frame
