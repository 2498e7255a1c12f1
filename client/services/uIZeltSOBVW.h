#pragma once
// The workshop-scheduling service of another automaker's network: create,
// query, change, block and confirm appointments, and fetch a status. RPC style
// with SOAP encoding; every operation takes text and answers text.
// `DadosAcesso` carries the dealer's access data: it never goes into a log or
// an error text. Registered at start-up, never called.
#include "platform/soap/Invokable.h"

namespace uIZeltSOBVW {

class IZeltSOBVW : public IInvokable {
public:
    static PTypeInfo StaticType();  // {AD690A31-CC74-2D50-FE4A-3B561DBB17FC}
    virtual QString IncluirAgendamento(const QString& Parametros, const QString& DadosAcesso) = 0;
    virtual QString ConsultarAgendamento(const QString& Parametros, const QString& DadosAcesso) = 0;
    virtual QString AlterarAgendamento(const QString& Parametros, const QString& DadosAcesso) = 0;
    virtual QString BloquearAgendamento(const QString& Parametros, const QString& DadosAcesso) = 0;
    virtual QString BuscarStatusSOB(const QString& Parametros) = 0;
    virtual QString ConfirmarAgendamentoCriado(const QString& Parametros, const QString& DadosAcesso) = 0;
};

// Registers the interface with the SOAP invocation registry (start-up).
void registerDeclarations();

}  // namespace uIZeltSOBVW
