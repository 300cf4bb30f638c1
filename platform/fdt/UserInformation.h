#pragma once
// The user of a frame session (the "UserInformation" element of an FDT user-information
// document, "FDTUserInformationSchema.xml"), as the frame hands it to each DTM. userLevel is the
// FDT user level: 1 observer, 2 operator, 3 maintenance, 4 planning engineer.

#include "fdt/DocumentConverter.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <string>

namespace fdt {

class UserInformation : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "FDTUserInformationSchema.xml";
    static constexpr const char* kElement = "UserInformation";

    // 0 when the document names none.
    std::int32_t userLevel() const { return m_userLevel; }
    void setUserLevel(std::int32_t userLevel) { m_userLevel = userLevel; }
    const std::string& userName() const { return m_userName; }
    void setUserName(std::string userName) { m_userName = std::move(userName); }
    const std::string& projectName() const { return m_projectName; }
    void setProjectName(std::string projectName) { m_projectName = std::move(projectName); }
    bool administrator() const { return m_administrator; }
    void setAdministrator(bool administrator) { m_administrator = administrator; }
    bool oemService() const { return m_oemService; }
    void setOemService(bool oemService) { m_oemService = oemService; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_userLevel = 0;
    std::string m_userName;
    std::string m_projectName;
    bool m_administrator = false;
    bool m_oemService = false;
};

using UserInformationConverter = DocumentConverter<UserInformation>;

} // namespace fdt
