#include "client/services/uIZeltOssGM.h"

#include "client/services/ServiceNamespaces.h"
#include "platform/soap/Registry.h"

namespace uIZeltOssGM {

PTypeInfo IZeltOssGM::StaticType()
{
    static const soap::TypeDesc desc = [] {
        const std::vector<soap::ParamDesc> parametros{{QStringLiteral("Parametros"), TypeInfo<QString>()}};
        return soap::interfaceDesc("IZeltOssGM", "{827F7EAA-E761-003C-9053-291F4D3568A6}",
                                   {
                                       {QStringLiteral("EnviaAgendamento"), parametros, TypeInfo<QString>()},
                                       {QStringLiteral("EnviaConversaoOS"), parametros, TypeInfo<QString>()},
                                   });
    }();
    return &desc;
}

void registerDeclarations()
{
    InvRegistry()->RegisterInterface(TypeInfo<IZeltOssGM>(), services::kZeltOssGMNamespace, {}, {}, {});
    InvRegistry()->RegisterDefaultSOAPAction(TypeInfo<IZeltOssGM>(), services::kZeltOssGMNamespace
                                                                          + QStringLiteral("#%operationName%"));
}

}  // namespace uIZeltOssGM
