#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "com/Object.h"
#include "common/LoaderCore.h"

namespace models {

// The CXMLLoad of a model library:
//
//   struct ServiceEntriesModel {
//       using Root = CXML_ServiceEntriesList;
//       static const models::LoaderSettings& settings();
//   };
//   using CXMLLoad = models::Loader<ServiceEntriesModel>;
//
// Loads parse (validating against the registered schemas), check the root element and build
// the object tree; generations write the held root into the held document, or into a new one
// on a fresh loader. See LoaderCore for what raises and what returns False.
template<class Model>
class Loader : public com::Object {
public:
    using Root = typename Model::Root;

    Loader() : m_core(Model::settings(), [] { return std::make_shared<Root>(); }) {}

    const std::string& errorString() const { return m_core.errorString(); }

    bool LoadXML(std::string_view p_str_XMLStream, std::shared_ptr<Root>& root,
                 const std::shared_ptr<xml::SchemaCache>& p_obj_XMLManager = nullptr)
    {
        LoaderCore::Root held = root;
        const bool ok = m_core.LoadXML(p_str_XMLStream, held, p_obj_XMLManager);
        root = std::static_pointer_cast<Root>(held);
        return ok;
    }

    bool Load(std::string_view p_str_XMLFilename, std::shared_ptr<Root>& root,
              const std::shared_ptr<xml::SchemaCache>& p_obj_XMLManager = nullptr)
    {
        LoaderCore::Root held = root;
        const bool ok = m_core.Load(p_str_XMLFilename, held, p_obj_XMLManager);
        root = std::static_pointer_cast<Root>(held);
        return ok;
    }

    bool GenerateXML(std::string& p_str_XMLStream, const std::shared_ptr<Root>& root)
    {
        return m_core.GenerateXML(p_str_XMLStream, root);
    }

    bool Generate(std::string_view p_str_XMLFilename, const std::shared_ptr<Root>& root)
    {
        return m_core.Generate(p_str_XMLFilename, root);
    }

private:
    LoaderCore m_core;
};

}  // namespace models
