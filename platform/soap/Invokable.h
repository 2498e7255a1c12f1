#pragma once
// Base of the SOAP interfaces. An interface class derives from `IInvokable`,
// declares its operations as pure virtual members in slot order and describes
// them (names, parameters, result types) in `StaticType()`, the information a
// caller needs to build its messages from the registries' entries.
#include "platform/soap/Remotable.h"

class IInvokable {
public:
    virtual ~IInvokable() = default;
};

namespace soap {

// The description of an interface: its name, identifier and operations in slot order.
TypeDesc interfaceDesc(const char* name, const char* guid, std::vector<MethodDesc> methods);

}  // namespace soap
