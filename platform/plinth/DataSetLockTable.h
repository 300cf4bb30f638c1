#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fdt {
class IFdtEvents;
}

namespace plinth {

// The data-set lock between the clients of a project: each client (a frame session with its
// user) joins with the DTM object it opened for a system tag. One client at a time holds the
// data set of a tag; the others' DTM objects are told through IFdtEvents when it is taken
// (OnLockDataSet with the holder's user name) and given back (OnUnlockDataSet). A refused
// client's DTM object is told the holder's name too. Changes of the data set reach the other
// clients the same way.
class DataSetLockTable {
public:
    using ClientId = long;

    // A new client of the tag; its DTM object is held weakly.
    ClientId Join(const std::string& systemTag, std::string userName, std::weak_ptr<fdt::IFdtEvents> dtm);
    // The client goes; a lock it holds is given back first.
    void Leave(ClientId client);

    // True when the client holds the data set of its tag now (also when it held it already).
    bool Lock(ClientId client);
    // Gives the lock back when the client holds it.
    void Unlock(ClientId client);

    // Passes a data set that one client changed to the DTM objects of the other clients of the
    // tag (their OnParameterChanged).
    void TellParameterChanged(ClientId from, const std::string& parameterDocument);

    // The user name of the client holding the tag's data set.
    std::optional<std::string> Holder(const std::string& systemTag) const;

private:
    struct Client {
        std::string systemTag;
        std::string userName;
        std::weak_ptr<fdt::IFdtEvents> dtm;
    };
    // The other clients' DTM objects of the tag, alive now: found through the tag's own
    // clients, so a call costs the same however many DTMs the project holds.
    std::vector<std::shared_ptr<fdt::IFdtEvents>> others(const std::string& systemTag, ClientId except) const;

    std::map<ClientId, Client> clients_;
    std::map<std::string, std::set<ClientId>> clientsOfTag_;
    std::map<std::string, ClientId> holders_; // system tag -> holding client
    ClientId lastId_ = 0;
};

} // namespace plinth
