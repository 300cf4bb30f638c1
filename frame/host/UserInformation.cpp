/*
 * Copies the frame's user fields into the FDT user object and has its converter write them as the
 * document's text, built anew at each call.
 */
#include "frame/host/UserInformation.h"

#include "fdt/UserInformation.h"

#include <memory>

namespace frame {

std::string UserInformation::document() const {
    auto user = std::make_shared<fdt::UserInformation>();
    user->setUserLevel(static_cast<std::int32_t>(userLevel));
    user->setUserName(userName);
    user->setProjectName(projectName);
    user->setAdministrator(administrator);
    user->setOemService(oemService);
    std::string text;
    fdt::UserInformationConverter().Write(user, text);
    return text;
}

} // namespace frame
