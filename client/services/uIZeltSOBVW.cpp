#include "client/services/uIZeltSOBVW.h"

#include "client/services/ServiceNamespaces.h"
#include "platform/soap/Registry.h"

namespace uIZeltSOBVW {

PTypeInfo IZeltSOBVW::StaticType()
{
    static const soap::TypeDesc desc = [] {
        const PTypeInfo text = TypeInfo<QString>();
        const std::vector<soap::ParamDesc> parametros{{QStringLiteral("Parametros"), text}};
        const std::vector<soap::ParamDesc> comAcesso{{QStringLiteral("Parametros"), text},
                                                     {QStringLiteral("DadosAcesso"), text}};
        return soap::interfaceDesc("IZeltSOBVW", "{AD690A31-CC74-2D50-FE4A-3B561DBB17FC}",
                                   {
                                       {QStringLiteral("IncluirAgendamento"), comAcesso, text},
                                       {QStringLiteral("ConsultarAgendamento"), comAcesso, text},
                                       {QStringLiteral("AlterarAgendamento"), comAcesso, text},
                                       {QStringLiteral("BloquearAgendamento"), comAcesso, text},
                                       {QStringLiteral("BuscarStatusSOB"), parametros, text},
                                       {QStringLiteral("ConfirmarAgendamentoCriado"), comAcesso, text},
                                   });
    }();
    return &desc;
}

void registerDeclarations()
{
    InvRegistry()->RegisterInterface(TypeInfo<IZeltSOBVW>(), services::kZeltSOBVWNamespace, {}, {}, {});
    InvRegistry()->RegisterDefaultSOAPAction(TypeInfo<IZeltSOBVW>(), services::kZeltSOBVWNamespace
                                                                          + QStringLiteral("#%operationName%"));
}

}  // namespace uIZeltSOBVW
