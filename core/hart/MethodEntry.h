#pragma once
// A deferred call: the name of a public method, the object that owns it and the single argument
// to pass. The parameter manager keeps one for each online action asked for while the DTM was
// not connected, and runs them by name once the connect has been answered; the name tells the
// online engine which action the connection was opened for.
//
// Ownership: the object to call is held weakly. It is the object that keeps the step (the
// parameter manager keeps its own steps), so a strong reference would keep it alive forever.

#include "com/Object.h"
#include "com/Variant.h"

#include <memory>
#include <string>

namespace com {
class Dispatchable;
}

namespace PandevDtm {

class MethodEntry : public com::Object {
public:
    MethodEntry();
    ~MethodEntry() override;

    const std::string& FunctionName() const { return m_functionName; }
    void FunctionName(std::string value) { m_functionName = std::move(value); }
    // An object is passed on as the same object; any other value, an array included, is copied
    // on the way in and again on the way out.
    com::Variant Arguments() const { return m_arguments; }
    void Arguments(com::Variant value) { m_arguments = std::move(value); }
    // Nothing when none was set or the object is gone.
    std::shared_ptr<com::Dispatchable> ObjectToCall() const { return m_objectToCall.lock(); }
    void ObjectToCall(const std::shared_ptr<com::Dispatchable>& value) { m_objectToCall = value; }

    // Calls FunctionName on ObjectToCall by name, as a method (a property of that name raises
    // 450), with Arguments as its only argument. Raises 91 without an object (or when it is gone),
    // 438 for an unknown name, and whatever the method raises.
    com::Variant Run() const;

private:
    std::string m_functionName;
    com::Variant m_arguments;
    std::weak_ptr<com::Dispatchable> m_objectToCall;
};

} // namespace PandevDtm
