#pragma once
// The workshop-scheduling service of one automaker's network: appointments and
// their conversion into a service order. RPC style with SOAP encoding; every
// operation takes text and answers text. Registered at start-up, never called.
#include "platform/soap/Invokable.h"

namespace uIZeltOssGM {

class IZeltOssGM : public IInvokable {
public:
    static PTypeInfo StaticType();  // {827F7EAA-E761-003C-9053-291F4D3568A6}
    virtual QString EnviaAgendamento(const QString& Parametros) = 0;
    virtual QString EnviaConversaoOS(const QString& Parametros) = 0;
};

// Registers the interface with the SOAP invocation registry (start-up).
void registerDeclarations();

}  // namespace uIZeltOssGM
