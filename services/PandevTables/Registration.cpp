/*
 * Adds both classes to the registry, each with a factory that makes a new object on every call.
 */
#include "PandevTables/Registration.h"

#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"

namespace PandevTables {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(Server::ProgId, Server::ClassId, [] { return std::make_shared<Server>(); });
    registry.add(TableEntry::ProgId, TableEntry::ClassId, [] { return std::make_shared<TableEntry>(); });
}

}  // namespace PandevTables
