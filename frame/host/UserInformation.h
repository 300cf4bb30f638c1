#pragma once

#include <string>

namespace frame {

// The user of a frame session as the frame hands it to each DTM (IDtm.Config), as an FDT
// user-information document:
//
//   <FDT xmlns="x-schema:FDTUserInformationSchema.xml">
//     <UserInformation userLevel="4" userName="Ann" projectName="Plant" administrator="0" oemService="0"/>
//   </FDT>
//
// userLevel is the FDT user level: 1 observer, 2 operator, 3 maintenance, 4 planning engineer.
struct UserInformation {
    long userLevel = 4;
    std::string userName;
    std::string projectName;
    bool administrator = false;
    bool oemService = false;

    std::string document() const;
};

} // namespace frame
