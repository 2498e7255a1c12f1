/*
 * Describes the sales service to the SOAP layer from a single table of operations. StaticType
 * turns the table into the interface's type descriptor, and registerDeclarations walks it again to
 * enter each operation's parameters and namespaces in the invokable registry. Both add the common
 * header themselves, so the table leaves it out. The registration then goes on to the array and
 * record types, which the table does not cover and which have to be listed by hand.
 */
#include "client/services/FiVenda.h"

#include "client/services/ServiceNamespaces.h"
#include "platform/soap/Registry.h"

namespace FiVenda {

// FIHeader and FIResult here are types of this namespace, separate from those of the same name in
// FiStatus. The three specific results name FIResult as their base instead of TRemotable.
SOAP_RECORD_TYPE(ReferenciaPessoalOut, TRemotable, FIVENDA_REFERENCIAPESSOALOUT)
SOAP_RECORD_TYPE(FornecedorOut, TRemotable, FIVENDA_FORNECEDOROUT)
SOAP_RECORD_TYPE(EnderecoOut, TRemotable, FIVENDA_ENDERECOOUT)
SOAP_RECORD_TYPE(FIHeader, TRemotable, FIVENDA_FIHEADER)
SOAP_RECORD_TYPE(FichaCadastralPJIn, TRemotable, FIVENDA_FICHACADASTRALPJIN)
SOAP_RECORD_TYPE(VeiculoIn, TRemotable, FIVENDA_VEICULOIN)
SOAP_RECORD_TYPE(FichaCadastralPFIn, TRemotable, FIVENDA_FICHACADASTRALPFIN)
SOAP_RECORD_TYPE(ItemAgregadoOut, TRemotable, FIVENDA_ITEMAGREGADOOUT)
SOAP_RECORD_TYPE(ReferenciaBancariaOut, TRemotable, FIVENDA_REFERENCIABANCARIAOUT)
SOAP_RECORD_TYPE(ReceitaFinanceiraOut, TRemotable, FIVENDA_RECEITAFINANCEIRAOUT)
SOAP_RECORD_TYPE(PropostaCreditoOut, TRemotable, FIVENDA_PROPOSTACREDITOOUT)
SOAP_RECORD_TYPE(ConjugeOut, TRemotable, FIVENDA_CONJUGEOUT)
SOAP_RECORD_TYPE(FIResult, TRemotable, FIVENDA_FIRESULT)
SOAP_RECORD_TYPE(VendasAbertasResult, FIResult, FIVENDA_VENDASABERTASRESULT)
SOAP_RECORD_TYPE(FechamentoVendaResult, FIResult, FIVENDA_FECHAMENTOVENDARESULT)
SOAP_RECORD_TYPE(StatusVendaResult, FIResult, FIVENDA_STATUSVENDARESULT)
SOAP_RECORD_TYPE(VendaCompletaOut, TRemotable, FIVENDA_VENDACOMPLETAOUT)
SOAP_RECORD_TYPE(VeiculoOut, TRemotable, FIVENDA_VEICULOOUT)
SOAP_RECORD_TYPE(FichaCadastralPFOut, TRemotable, FIVENDA_FICHACADASTRALPFOUT)
SOAP_RECORD_TYPE(SisDiaIncidenciaOut, TRemotable, FIVENDA_SISDIAINCIDENCIAOUT)
SOAP_RECORD_TYPE(FichaCadastralPJOut, TRemotable, FIVENDA_FICHACADASTRALPJOUT)
SOAP_RECORD_TYPE(EnderecoIn, TRemotable, FIVENDA_ENDERECOIN)
SOAP_RECORD_TYPE(ConjugeIn, TRemotable, FIVENDA_CONJUGEIN)
SOAP_RECORD_TYPE(ReferenciaBancariaIn, TRemotable, FIVENDA_REFERENCIABANCARIAIN)
SOAP_RECORD_TYPE(FornecedorIn, TRemotable, FIVENDA_FORNECEDORIN)
SOAP_RECORD_TYPE(ReferenciaPessoalIn, TRemotable, FIVENDA_REFERENCIAPESSOALIN)

namespace {

// The operations in slot order: the parameters after `header`, the string and
// record parameters that have an entry (with their namespace, if any), result.
struct Operation {
    // Becomes a QString in both passes, so the descriptor and the registry carry the same
    // operation name.
    const char* name;
    // The header must not be listed here: StaticType puts it in front of these, and it would
    // appear twice.
    std::vector<soap::ParamDesc> params;
    // Integer parameters have no entry, so this list can be shorter than params: faturaPedido has
    // three parameters and one entry. The name must repeat the one in params exactly, as nothing
    // here compares the two.
    std::vector<std::pair<QString, QString>> entries;  // parameter, namespace
    // Used by StaticType alone; the registration enters "return" the same way for all operations,
    // whatever their result type.
    PTypeInfo result;
};

// Builds a new table on each call, which is enough for the two passes that read it. A new
// operation goes in at the position of its method in the interface, because the descriptor takes
// over this order.
std::vector<Operation> operations()
{
    const auto p = [](const char* name, PTypeInfo type) { return soap::ParamDesc{QString::fromLatin1(name), type}; };
    const PTypeInfo i = TypeInfo<int>();
    const PTypeInfo s = TypeInfo<QString>();
    // Only the three records of iniciaVenda are entered with this namespace; the string parameters
    // have an empty one.
    const QString& input = services::kFinanciamentoInputNamespace;
    // Each row fills Operation by position: name, parameters, entries, result. Changing the order
    // of the struct's fields means changing all the rows. Two empty lists, as in
    // vendasEmAndamento, mean that the operation takes the header and nothing else.
    return {
        {"reabrirVenda", {p("propostaID", i)}, {}, TypeInfo<FIResult>()},
        {"faturaPedido", {p("numeroPedidoDMS", i), p("numeroNotaFiscal", i), p("dataFaturamento", s)},
         {{QStringLiteral("dataFaturamento"), {}}}, TypeInfo<FIResult>()},
        {"statusVenda", {p("numeroPedidoDMS", i)}, {}, TypeInfo<StatusVendaResult>()},
        {"fechaVenda", {p("numeroPedidoDMS", i)}, {}, TypeInfo<FechamentoVendaResult>()},
        {"fechaVendaConfirma",
         {p("status", i), p("mensagem", s), p("propostaID", i), p("numeroPedidoDMS", i), p("chassi", s)},
         {{QStringLiteral("mensagem"), {}}, {QStringLiteral("chassi"), {}}}, TypeInfo<FIResult>()},
        {"cancelaPedido", {p("numeroPedidoDMS", i)}, {}, TypeInfo<FIResult>()},
        {"iniciaVenda",
         {p("veiculo", TypeInfo<VeiculoIn>()), p("fichaPF", TypeInfo<FichaCadastralPFIn>()),
          p("fichaPJ", TypeInfo<FichaCadastralPJIn>())},
         {{QStringLiteral("veiculo"), input}, {QStringLiteral("fichaPF"), input}, {QStringLiteral("fichaPJ"), input}},
         TypeInfo<FIResult>()},
        {"vendasEmAndamento", {}, {}, TypeInfo<VendasAbertasResult>()},
        {"cancelaVenda", {p("numeroPedidoDMS", i)}, {}, TypeInfo<FIResult>()},
        {"cancelaFaturamento", {p("numeroPedidoDMS", i), p("numeroNotaFiscal", i)}, {}, TypeInfo<FIResult>()},
    };
}

// An empty namespace gives an empty text and not a Namespace option with nothing in it. "urn:x"
// gives [Namespace="urn:x"].
QString namespaceText(const QString& uri)
{
    return uri.isEmpty() ? QString() : QStringLiteral("[Namespace=\"%1\"]").arg(uri);
}

}  // namespace

// Returns the address of one descriptor shared by all callers, so the pointer may be kept and must
// not be deleted.
PTypeInfo VendaPortType::StaticType()
{
    // The lambda is called on the spot and lets a loop fill the static. It runs at the first call
    // only; the language guards that first run against other threads.
    static const soap::TypeDesc desc = [] {
        std::vector<soap::MethodDesc> methods;
        for (const Operation& op : operations()) {
            // The header is the first parameter of each method and the table's parameters follow
            // in order: cancelaFaturamento ends with header, numeroPedidoDMS and numeroNotaFiscal.
            soap::MethodDesc m{QString::fromLatin1(op.name), {{QStringLiteral("header"), TypeInfo<FIHeader>()}}, op.result};
            m.params.insert(m.params.end(), op.params.begin(), op.params.end());
            methods.push_back(std::move(m));
        }
        // The finished list is moved in, so methods must not be used after this.
        return soap::interfaceDesc("VendaPortType", "{9F423CC6-D7A7-79C4-3CE5-B13081C8CDFE}", std::move(methods));
    }();
    return &desc;
}

// Enters the interface first, then its operations, then the array types and last the records. The
// names are given as texts and the namespaces are all strings, so the compiler does not notice a
// wrong one; a new type has to be checked against its neighbours.
void registerDeclarations()
{
    const PTypeInfo intf = TypeInfo<VendaPortType>();
    TInvokableClassRegistry* inv = InvRegistry();
    TRemotableClassRegistry* rem = RemClassRegistry();

    inv->RegisterInterface(intf, services::kFinanciamentoNamespace, QStringLiteral("UTF-8"), {}, {});
    // The text is registered as it stands, with %operationName% still in it; nothing here puts an
    // operation's name in its place.
    inv->RegisterDefaultSOAPAction(intf, QStringLiteral("urn:%operationName%"));
    // Applies to the interface as a whole, so the operations below do not repeat the document
    // style.
    inv->RegisterInvokeOptions(intf, ioDocument);
    // Reads the same table as StaticType, so an operation added there is registered without a
    // change here.
    for (const Operation& op : operations()) {
        const QString name = QString::fromLatin1(op.name);
        // The result goes by the name "return" in the message; the entry made for it at the end of
        // this pass has to use the same name.
        inv->RegisterMethodInfo(intf, name, {}, QStringLiteral("[ReturnName=\"return\"]"),
                                soap::kOptional | soap::kNillable);
        // Entered for every operation in the company's header namespace, apart from the namespaces
        // of the other parameters.
        inv->RegisterParamInfo(intf, name, QStringLiteral("header"), {},
                               namespaceText(services::kFinanciamentoHeaderNamespace), soap::kNillable);
        // fechaVendaConfirma shows the effect: of its five own parameters only mensagem and chassi
        // are entered, so with header and return it has four entries.
        for (const auto& [param, ns] : op.entries)
            inv->RegisterParamInfo(intf, name, param, {}, namespaceText(ns), soap::kNillable);
        // Results have a namespace of their own too, the one under which FIResult and its derived
        // types are registered below.
        inv->RegisterParamInfo(intf, name, QStringLiteral("return"), {},
                               namespaceText(services::kFinanciamentoResultNamespace), soap::kNillable);
    }

    // Arrays go through RegisterXSInfo, the records after them through RegisterXSClass. The ending
    // of the element's name decides the namespace: In goes with the input one, Out with the output
    // one. Array_Of_EnderecoIn and Array_Of_EnderecoOut therefore differ in both type and
    // namespace.
    rem->RegisterXSInfo(TypeInfo<Array_Of_VeiculoOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_VeiculoOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_ReferenciaBancariaIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("Array_Of_ReferenciaBancariaIn"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_EnderecoIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("Array_Of_EnderecoIn"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_FornecedorIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("Array_Of_FornecedorIn"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_ReceitaFinanceiraOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_ReceitaFinanceiraOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_ItemAgregadoOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_ItemAgregadoOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_SisDiaIncidenciaOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_SisDiaIncidenciaOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_VendaCompletaOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_VendaCompletaOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_ReferenciaPessoalOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_ReferenciaPessoalOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_FornecedorOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_FornecedorOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_ReferenciaBancariaOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_ReferenciaBancariaOut"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_ReferenciaPessoalIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("Array_Of_ReferenciaPessoalIn"));
    rem->RegisterXSInfo(TypeInfo<Array_Of_EnderecoOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("Array_Of_EnderecoOut"));

    // The records follow the same rule of endings; the header and the results, which have neither
    // ending, go into namespaces of their own. An array's entry does not stand in for its element,
    // so EnderecoOut is entered here although Array_Of_EnderecoOut already was.
    rem->RegisterXSClass(TypeInfo<ReferenciaPessoalOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("ReferenciaPessoalOut"));
    rem->RegisterXSClass(TypeInfo<FornecedorOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("FornecedorOut"));
    rem->RegisterXSClass(TypeInfo<EnderecoOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("EnderecoOut"));
    // The same namespace is given to the header parameter of each operation above, so the two have
    // to be changed together.
    rem->RegisterXSClass(TypeInfo<FIHeader>(), services::kFinanciamentoHeaderNamespace, QStringLiteral("FIHeader"));
    rem->RegisterXSClass(TypeInfo<FichaCadastralPJIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("FichaCadastralPJIn"));
    rem->RegisterXSClass(TypeInfo<VeiculoIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("VeiculoIn"));
    rem->RegisterXSClass(TypeInfo<FichaCadastralPFIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("FichaCadastralPFIn"));
    rem->RegisterXSClass(TypeInfo<ItemAgregadoOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("ItemAgregadoOut"));
    rem->RegisterXSClass(TypeInfo<ReferenciaBancariaOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("ReferenciaBancariaOut"));
    rem->RegisterXSClass(TypeInfo<ReceitaFinanceiraOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("ReceitaFinanceiraOut"));
    rem->RegisterXSClass(TypeInfo<PropostaCreditoOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("PropostaCreditoOut"));
    rem->RegisterXSClass(TypeInfo<ConjugeOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("ConjugeOut"));
    rem->RegisterXSClass(TypeInfo<FIResult>(), services::kFinanciamentoResultNamespace, QStringLiteral("FIResult"));
    // The C++ field message_ is called "message" in the XML. The entry is made for FIResult, the
    // type named in it; the three derived results get no such entry of their own.
    rem->RegisterExternalPropName(TypeInfo<FIResult>(), QStringLiteral("message_"), QStringLiteral("[ExtName=\"message\"]"));
    // The derived results stay in the namespace of their base, although the sales data they may
    // bring is registered under the output one.
    rem->RegisterXSClass(TypeInfo<VendasAbertasResult>(), services::kFinanciamentoResultNamespace, QStringLiteral("VendasAbertasResult"));
    rem->RegisterXSClass(TypeInfo<FechamentoVendaResult>(), services::kFinanciamentoResultNamespace, QStringLiteral("FechamentoVendaResult"));
    rem->RegisterXSClass(TypeInfo<StatusVendaResult>(), services::kFinanciamentoResultNamespace, QStringLiteral("StatusVendaResult"));
    rem->RegisterXSClass(TypeInfo<VendaCompletaOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("VendaCompletaOut"));
    rem->RegisterXSClass(TypeInfo<VeiculoOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("VeiculoOut"));
    rem->RegisterXSClass(TypeInfo<FichaCadastralPFOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("FichaCadastralPFOut"));
    rem->RegisterXSClass(TypeInfo<SisDiaIncidenciaOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("SisDiaIncidenciaOut"));
    rem->RegisterXSClass(TypeInfo<FichaCadastralPJOut>(), services::kFinanciamentoOutputNamespace, QStringLiteral("FichaCadastralPJOut"));
    rem->RegisterXSClass(TypeInfo<EnderecoIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("EnderecoIn"));
    // A record without an array type, like VeiculoIn and the two input forms, so this is its only
    // entry.
    rem->RegisterXSClass(TypeInfo<ConjugeIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("ConjugeIn"));
    rem->RegisterXSClass(TypeInfo<ReferenciaBancariaIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("ReferenciaBancariaIn"));
    rem->RegisterXSClass(TypeInfo<FornecedorIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("FornecedorIn"));
    // The input record is a type apart from ReferenciaPessoalOut; a field added to one of the two
    // does not reach the other.
    rem->RegisterXSClass(TypeInfo<ReferenciaPessoalIn>(), services::kFinanciamentoInputNamespace, QStringLiteral("ReferenciaPessoalIn"));
}

}  // namespace FiVenda
