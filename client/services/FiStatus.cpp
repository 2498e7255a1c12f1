/*
 * Describes the status service to the SOAP layer in two forms: a type descriptor with the
 * operations' signatures, and registry entries with the namespaces and options of the messages.
 * registerDeclarations starts from the descriptor, which is built on first use. The operation
 * names are written out in both places, so a change to one needs the same change in the other.
 */
#include "client/services/FiStatus.h"

#include "client/services/ServiceNamespaces.h"
#include "platform/soap/Registry.h"

namespace FiStatus {

// The field lists come from the macros in the header, so a field is added there and not here.
SOAP_RECORD_TYPE(FIHeader, TRemotable, FISTATUS_FIHEADER)
SOAP_RECORD_TYPE(FIResult, TRemotable, FISTATUS_FIRESULT)

PTypeInfo StatusPortType::StaticType()
{
    const auto header = [] { return soap::ParamDesc{QStringLiteral("header"), TypeInfo<FIHeader>()}; };
    // Static because its address is returned: it is built once and stays valid until the program
    // ends.
    static const soap::TypeDesc desc = soap::interfaceDesc(
        "StatusPortType", "{06AB66CB-EDDC-1600-864A-C0E0299FCE05}",
        {
            {QStringLiteral("status"), {header()}, TypeInfo<FIResult>()},
            {QStringLiteral("getVersion"), {header()}, TypeInfo<FIResult>()},
        });
    return &desc;
}

void registerDeclarations()
{
    const PTypeInfo intf = TypeInfo<StatusPortType>();
    const QString headerNs = QStringLiteral("[Namespace=\"%1\"]").arg(services::kFinanciamentoHeaderNamespace);
    const QString resultNs = QStringLiteral("[Namespace=\"%1\"]").arg(services::kFinanciamentoResultNamespace);
    TInvokableClassRegistry* inv = InvRegistry();
    TRemotableClassRegistry* rem = RemClassRegistry();

    inv->RegisterInterface(intf, services::kFinanciamentoNamespace, QStringLiteral("UTF-8"), {}, {});
    inv->RegisterDefaultSOAPAction(intf, QStringLiteral("urn:%operationName%"));
    inv->RegisterInvokeOptions(intf, ioDocument);
    // Both operations share one shape, a header in and a result out, so one pass serves them with
    // the same entries.
    for (const QString& operation : {QStringLiteral("status"), QStringLiteral("getVersion")}) {
        inv->RegisterMethodInfo(intf, operation, {}, QStringLiteral("[ReturnName=\"return\"]"),
                                soap::kOptional | soap::kNillable);
        inv->RegisterParamInfo(intf, operation, QStringLiteral("header"), {}, headerNs, soap::kNillable);
        inv->RegisterParamInfo(intf, operation, QStringLiteral("return"), {}, resultNs, soap::kNillable);
    }

    rem->RegisterXSClass(TypeInfo<FIHeader>(), services::kFinanciamentoHeaderNamespace, QStringLiteral("FIHeader"));
    rem->RegisterXSClass(TypeInfo<FIResult>(), services::kFinanciamentoResultNamespace, QStringLiteral("FIResult"));
    // The C++ field carries a trailing underscore; this entry gives it the name "message" on the
    // wire.
    rem->RegisterExternalPropName(TypeInfo<FIResult>(), QStringLiteral("message_"), QStringLiteral("[ExtName=\"message\"]"));
}

}  // namespace FiStatus
