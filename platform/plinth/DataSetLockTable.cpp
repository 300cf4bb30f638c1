#include "plinth/DataSetLockTable.h"

#include "fdt/IFdtEvents.h"

namespace plinth {

DataSetLockTable::ClientId DataSetLockTable::Join(const std::string& systemTag, std::string userName,
                                                  std::weak_ptr<fdt::IFdtEvents> dtm) {
    const ClientId id = ++lastId_;
    clients_[id] = Client{systemTag, std::move(userName), std::move(dtm)};
    clientsOfTag_[systemTag].insert(id);
    return id;
}

void DataSetLockTable::Leave(ClientId client) {
    Unlock(client);
    const auto it = clients_.find(client);
    if (it == clients_.end())
        return;
    const auto ofTag = clientsOfTag_.find(it->second.systemTag);
    if (ofTag != clientsOfTag_.end()) {
        ofTag->second.erase(client);
        if (ofTag->second.empty())
            clientsOfTag_.erase(ofTag);
    }
    clients_.erase(it);
}

bool DataSetLockTable::Lock(ClientId client) {
    auto it = clients_.find(client);
    if (it == clients_.end())
        return false;
    const Client requester = it->second;
    auto held = holders_.find(requester.systemTag);
    if (held != holders_.end() && held->second != client) {
        // The refused client learns who holds the data set.
        const std::string holderName = clients_.at(held->second).userName;
        if (auto dtm = requester.dtm.lock())
            dtm->OnLockDataSet(requester.systemTag, holderName);
        return false;
    }
    if (held != holders_.end())
        return true;
    holders_[requester.systemTag] = client;
    // Told after the table changed, so a client that asks again from inside is answered right.
    for (const auto& dtm : others(requester.systemTag, client))
        dtm->OnLockDataSet(requester.systemTag, requester.userName);
    return true;
}

void DataSetLockTable::Unlock(ClientId client) {
    auto it = clients_.find(client);
    if (it == clients_.end())
        return;
    const Client releaser = it->second;
    auto held = holders_.find(releaser.systemTag);
    if (held == holders_.end() || held->second != client)
        return;
    holders_.erase(held);
    for (const auto& dtm : others(releaser.systemTag, client))
        dtm->OnUnlockDataSet(releaser.systemTag, releaser.userName);
}

void DataSetLockTable::TellParameterChanged(ClientId from, const std::string& parameterDocument) {
    auto it = clients_.find(from);
    if (it == clients_.end())
        return;
    const std::string systemTag = it->second.systemTag;
    for (const auto& dtm : others(systemTag, from))
        dtm->OnParameterChanged(systemTag, parameterDocument);
}

std::optional<std::string> DataSetLockTable::Holder(const std::string& systemTag) const {
    auto held = holders_.find(systemTag);
    if (held == holders_.end())
        return std::nullopt;
    return clients_.at(held->second).userName;
}

std::vector<std::shared_ptr<fdt::IFdtEvents>> DataSetLockTable::others(const std::string& systemTag,
                                                                       ClientId except) const {
    std::vector<std::shared_ptr<fdt::IFdtEvents>> result;
    const auto ofTag = clientsOfTag_.find(systemTag);
    if (ofTag == clientsOfTag_.end())
        return result;
    for (const ClientId id : ofTag->second) {
        if (id == except)
            continue;
        if (auto dtm = clients_.at(id).dtm.lock())
            result.push_back(std::move(dtm));
    }
    return result;
}

} // namespace plinth
