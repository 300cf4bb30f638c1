#pragma once
// The definition-file templates shipped beside the DTM library: the files of the folder
// "<program folder>\..\Templates" whose names end in "cmd.xml", "app.xml" or "dgn.xml" (in
// any letter case). A project folder receives them so that the editors start from them. The
// device types (TypeManager) and the parameter manager's start-up both copy them; each reports
// a failure in its own way.

#include "core/dtm/PandevTools.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PandevDtm {

class DefinitionTemplates {
public:
    static constexpr std::array<std::string_view, 3> kKinds = {CommandDefinitionKind, ScreenDescriptionKind,
                                                               StatusTextKind};

    // "<program folder>\..\Templates".
    static std::string Folder();

    // Whether the file name ends in the kind and ".xml", without regard to case ("xcmd.xml"
    // matches "cmd" too).
    static bool IsOfKind(std::string_view fileName, std::string_view kind);

    // Copies the templates of each kind, kind by kind in the given order and within a kind by
    // name, into the folder (a path text as the system composes it), except where a file or
    // folder of that name exists there already: an engineer may have edited it. Answers the
    // names copied. Raises com::Error when the template folder is missing (76) or a copy fails;
    // what was copied before stays.
    //     DefinitionTemplates::CopyInto(projectRelatedPath);                       // cmd, app, dgn
    //     DefinitionTemplates::CopyInto(projectRelatedPath, std::array<std::string_view, 3>{"app", "cmd", "dgn"});
    static std::vector<std::string> CopyInto(std::string_view folder, std::span<const std::string_view> kinds = kKinds);
};

} // namespace PandevDtm
