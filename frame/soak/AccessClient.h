#pragma once

#include "com/Object.h"
#include "dataaccess/IZEBDataAccessCallback.h"

#include <functional>
#include <string>

namespace frame {

// A client of a DTM's data access in the call sequences, as a frame-side page is one: it takes
// the answers and hands each request's end (OnAccessFinished) to a listener.
class AccessClient : public com::Object, public dataaccess::IZEBDataAccessCallback {
public:
    using Listener = std::function<void(const std::string& invokeId, bool result)>;

    explicit AccessClient(Listener listener) : m_listener(std::move(listener)) {}
    // No more answers are heard.
    void forget() { m_listener = {}; }

    bool Put(const std::string&, const std::string&) override { return true; }
    std::string Get(const std::string&) override { return {}; }
    void OnAccessFinished(const std::string& invokeId, bool result) override {
        if (m_listener)
            m_listener(invokeId, result);
    }
    void OnAbort(const std::string&) override {}
    void OnError(long, const std::string&) override {}
    void DTMStatus(long) override {}
    void OnGUIParameterChanged(const std::string&) override {}

private:
    Listener m_listener;
};

} // namespace frame
