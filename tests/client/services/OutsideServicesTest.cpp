// The registrations of the outside services, against the declarations they
// were written from: every call in order, then the entries read back.
#include "client/services/OutsideServices.h"
#include "client/services/ServiceNamespaces.h"
#include "platform/soap/Registry.h"
#include "tests/client/services/SoapFixture.h"
#include "tests/client/utils/ImprimeQString.h"

#include <gtest/gtest.h>

namespace servicestest {
namespace {

// The SMS gateway's calls: interface, then the types in their order.
const char* const kSms[] = {
    "RegisterInterface(SmsService, $SMS, UTF-8, , )",
    "RegisterDefaultSOAPAction(SmsService, )",
    "RegisterInvokeOptions(SmsService, ioDocument)",
    "RegisterInvokeOptions(SmsService, ioLiteral)",
    "RegisterXSInfo(Array_Of_sendSmsRequest, $SMS, Array_Of_sendSmsRequest, )",
    "RegisterXSInfo(mos, $SMS, mos, )",
    "RegisterXSClass(cancelSmsReq2, $SMS, cancelSmsReq2, cancelSmsReq, false, ocDefault)",
    "RegisterSerializeOptions(cancelSmsReq2, xoLiteralParam)",
    "RegisterXSClass(cancelSmsRequest, $SMS, cancelSmsRequest, , false, ocDefault)",
    "RegisterXSClass(cancelSmsReq, $SMS, cancelSmsReq, , false, ocDefault)",
    "RegisterXSClass(InvalidRequestException, $SMS, InvalidRequestException, , false, ocDefault)",
    "RegisterExternalPropName(InvalidRequestException, message_, [ExtName=\"message\"])",
    "RegisterXSClass(SmsServiceException, $SMS, SmsServiceException, , false, ocDefault)",
    "RegisterExternalPropName(SmsServiceException, message_, [ExtName=\"message\"])",
    "RegisterXSClass(mo, $SMS, mo, , false, ocDefault)",
    "RegisterXSClass(moNotification, $SMS, moNotification, , false, ocDefault)",
    "RegisterXSClass(getMoReq2, $SMS, getMoReq2, getMoReq, false, ocDefault)",
    "RegisterSerializeOptions(getMoReq2, xoLiteralParam)",
    "RegisterXSClass(getMoReq, $SMS, getMoReq, , false, ocDefault)",
    "RegisterXSClass(getMoRequest, $SMS, getMoRequest, , false, ocDefault)",
    "RegisterXSClass(smsServiceResponse, $SMS, smsServiceResponse, , false, ocDefault)",
    "RegisterXSClass(cancelSmsResponse2, $SMS, cancelSmsResponse2, cancelSmsResponse, false, ocDefault)",
    "RegisterSerializeOptions(cancelSmsResponse2, xoLiteralParam)",
    "RegisterXSClass(cancelSmsResponse, $SMS, cancelSmsResponse, , false, ocDefault)",
    "RegisterXSClass(cancelSmsResp, $SMS, cancelSmsResp, , false, ocDefault)",
    "RegisterXSClass(getMoResp2, $SMS, getMoResp2, getMoResp, false, ocDefault)",
    "RegisterExternalPropName(getMoResp2, mos, [ArrayItemName=\"mo\"])",
    "RegisterSerializeOptions(getMoResp2, xoLiteralParam)",
    "RegisterXSClass(getMoResp, $SMS, getMoResp, , false, ocDefault)",
    "RegisterXSClass(callbackMtReq, $SMS, callbackMtReq, , false, ocDefault)",
    "RegisterXSClass(getSmsStatusResp2, $SMS, getSmsStatusResp2, getSmsStatusResp, false, ocDefault)",
    "RegisterSerializeOptions(getSmsStatusResp2, xoLiteralParam)",
    "RegisterXSClass(getSmsStatusResp, $SMS, getSmsStatusResp, , false, ocDefault)",
    "RegisterXSClass(getSmsStatusResponse, $SMS, getSmsStatusResponse, , false, ocDefault)",
    "RegisterXSClass(getSmsStatusReq, $SMS, getSmsStatusReq, , false, ocDefault)",
    "RegisterSerializeOptions(getSmsStatusReq, xoLiteralParam)",
    "RegisterXSClass(getStatusSmsReq, $SMS, getStatusSmsReq, , false, ocDefault)",
    "RegisterXSClass(getSmsStatusRequest, $SMS, getSmsStatusRequest, , false, ocDefault)",
    "RegisterXSClass(callbackMtRequest, $SMS, callbackMtRequest, , false, ocDefault)",
    "RegisterXSClass(SmsServiceException2, $SMS, SmsServiceException2, SmsServiceException, false, ocDefault)",
    "RegisterExternalPropName(SmsServiceException2, message_, [ExtName=\"message\"])",
    "RegisterXSClass(InvalidRequestException2, $SMS, InvalidRequestException2, InvalidRequestException, false, ocDefault)",
    "RegisterExternalPropName(InvalidRequestException2, message_, [ExtName=\"message\"])",
    "RegisterXSClass(sendSmsResponse2, $SMS, sendSmsResponse2, sendSmsResponse, false, ocDefault)",
    "RegisterSerializeOptions(sendSmsResponse2, xoLiteralParam)",
    "RegisterXSClass(sendSmsResp, $SMS, sendSmsResp, , false, ocDefault)",
    "RegisterXSClass(sendSmsResponse, $SMS, sendSmsResponse, , false, ocDefault)",
    "RegisterXSInfo(callbackOption, $SMS, callbackOption, )",
    "RegisterXSClass(simpleSendSmsRequest2, $SMS, simpleSendSmsRequest2, simpleSendSmsRequest, false, ocDefault)",
    "RegisterExternalPropName(simpleSendSmsRequest2, to_, [ExtName=\"to\"])",
    "RegisterSerializeOptions(simpleSendSmsRequest2, xoLiteralParam)",
    "RegisterXSClass(simpleSendSmsRequest, $SMS, simpleSendSmsRequest, , false, ocDefault)",
    "RegisterXSClass(sendSmsReq, $SMS, sendSmsReq, , false, ocDefault)",
    "RegisterXSInfo(sendSmsMultiResponse, $SMS, sendSmsMultiResponse, )",
    "RegisterSerializeOptions(sendSmsMultiResponse, xoLiteralParam)",
    "RegisterXSInfo(sendSmsMultiResp, $SMS, sendSmsMultiResp, )",
    "RegisterXSClass(sendSmsRequest2, $SMS, sendSmsRequest2, sendSmsRequest, false, ocDefault)",
    "RegisterExternalPropName(sendSmsRequest2, to_, [ExtName=\"to\"])",
    "RegisterXSClass(sendSmsRequest, $SMS, sendSmsRequest, , false, ocDefault)",
    "RegisterXSClass(sendSmsMultiReq2, $SMS, sendSmsMultiReq2, sendSmsMultiReq, false, ocDefault)",
    "RegisterSerializeOptions(sendSmsMultiReq2, xoLiteralParam)",
    "RegisterXSClass(sendSmsMultiReq, $SMS, sendSmsMultiReq, , false, ocDefault)",
    "RegisterXSClass(sendSmsMultiRequest, $SMS, sendSmsMultiRequest, , false, ocDefault)",
};

// One string per expected call, in the order of the calls. The $ tokens are short forms that
// esperado() replaces with the real namespaces. Only ioDocument is registered here, not ioLiteral
// as for the SMS gateway, and each operation is followed at once by its header and return
// parameters.
const char* const kStatus[] = {
    "RegisterInterface(StatusPortType, $FIN, UTF-8, , )",
    "RegisterDefaultSOAPAction(StatusPortType, urn:%operationName%)",
    "RegisterInvokeOptions(StatusPortType, ioDocument)",
    "RegisterMethodInfo(StatusPortType, status, , [ReturnName=\"return\"], 5)",
    "RegisterParamInfo(StatusPortType, status, header, , [Namespace=\"$HDR\"], 4)",
    "RegisterParamInfo(StatusPortType, status, return, , [Namespace=\"$RES\"], 4)",
    "RegisterMethodInfo(StatusPortType, getVersion, , [ReturnName=\"return\"], 5)",
    "RegisterParamInfo(StatusPortType, getVersion, header, , [Namespace=\"$HDR\"], 4)",
    "RegisterParamInfo(StatusPortType, getVersion, return, , [Namespace=\"$RES\"], 4)",
    "RegisterXSClass(FIHeader, $HDR, FIHeader, , false, ocDefault)",
    "RegisterXSClass(FIResult, $RES, FIResult, , false, ocDefault)",
    "RegisterExternalPropName(FIResult, message_, [ExtName=\"message\"])",
};

// The sales operations in slot order with the parameters between `header`
// and the result that have an entry, and their namespace.
struct Operacao {
    const char* nome;
    // Pairs of parameter name and namespace token. An empty token means that the parameter has an
    // entry but no namespace option. Parameters without an entry are left out of the list
    // altogether.
    std::vector<std::pair<const char*, const char*>> entradas;
};
// The order of the rows decides the order of the expected calls. faturaPedido, for example, takes
// two numbers and a date after the header, but only dataFaturamento has an entry; iniciaVenda has
// one for each of its three inputs, with the input namespace.
const Operacao kOperacoesVenda[] = {
    {"reabrirVenda", {}},
    {"faturaPedido", {{"dataFaturamento", ""}}},
    {"statusVenda", {}},
    {"fechaVenda", {}},
    {"fechaVendaConfirma", {{"mensagem", ""}, {"chassi", ""}}},
    {"cancelaPedido", {}},
    {"iniciaVenda", {{"veiculo", "$IN"}, {"fichaPF", "$IN"}, {"fichaPJ", "$IN"}}},
    {"vendasEmAndamento", {}},
    {"cancelaVenda", {}},
    {"cancelaFaturamento", {}},
};

// Name and namespace token, read row by row from left to right. The order is that of the
// registrations, not alphabetical or by direction, so a new array type goes where its call is
// made.
const char* const kArraysVenda[][2] = {
    {"Array_Of_VeiculoOut", "$OUT"},           {"Array_Of_ReferenciaBancariaIn", "$IN"},
    {"Array_Of_EnderecoIn", "$IN"},            {"Array_Of_FornecedorIn", "$IN"},
    {"Array_Of_ReceitaFinanceiraOut", "$OUT"}, {"Array_Of_ItemAgregadoOut", "$OUT"},
    {"Array_Of_SisDiaIncidenciaOut", "$OUT"},  {"Array_Of_VendaCompletaOut", "$OUT"},
    {"Array_Of_ReferenciaPessoalOut", "$OUT"}, {"Array_Of_FornecedorOut", "$OUT"},
    {"Array_Of_ReferenciaBancariaOut", "$OUT"}, {"Array_Of_ReferenciaPessoalIn", "$IN"},
    {"Array_Of_EnderecoOut", "$OUT"},
};

// Laid out like the arrays above and expected after them. Each name serves both as the class and
// as its XML name, so a class whose XML name differs would not fit this table and would need its
// own line.
const char* const kClassesVenda[][2] = {
    {"ReferenciaPessoalOut", "$OUT"}, {"FornecedorOut", "$OUT"},       {"EnderecoOut", "$OUT"},
    {"FIHeader", "$HDR"},             {"FichaCadastralPJIn", "$IN"},   {"VeiculoIn", "$IN"},
    {"FichaCadastralPFIn", "$IN"},    {"ItemAgregadoOut", "$OUT"},     {"ReferenciaBancariaOut", "$OUT"},
    {"ReceitaFinanceiraOut", "$OUT"}, {"PropostaCreditoOut", "$OUT"},  {"ConjugeOut", "$OUT"},
    {"FIResult", "$RES"},             {"VendasAbertasResult", "$RES"}, {"FechamentoVendaResult", "$RES"},
    {"StatusVendaResult", "$RES"},    {"VendaCompletaOut", "$OUT"},    {"VeiculoOut", "$OUT"},
    {"FichaCadastralPFOut", "$OUT"},  {"SisDiaIncidenciaOut", "$OUT"}, {"FichaCadastralPJOut", "$OUT"},
    {"EnderecoIn", "$IN"},            {"ConjugeIn", "$IN"},            {"ReferenciaBancariaIn", "$IN"},
    {"FornecedorIn", "$IN"},          {"ReferenciaPessoalIn", "$IN"},
};

// Builds the expected calls of the sales service from the three tables, since they follow a fixed
// pattern. The sequence is three calls for the interface, then the operations, the arrays and the
// classes. That makes 79 lines: 3 for the interface, 36 for the ten operations, 13 arrays, 26
// classes and one external name.
QStringList chamadasVenda()
{
    QStringList c{
        QStringLiteral("RegisterInterface(VendaPortType, $FIN, UTF-8, , )"),
        QStringLiteral("RegisterDefaultSOAPAction(VendaPortType, urn:%operationName%)"),
        QStringLiteral("RegisterInvokeOptions(VendaPortType, ioDocument)"),
    };
    // Each operation gives a method line, a header line, one line per entry in entradas and a
    // return line. For iniciaVenda that is 1 + 1 + 3 + 1 = 6 lines, for statusVenda only 3.
    for (const Operacao& op : kOperacoesVenda) {
        const QString nome = QString::fromLatin1(op.nome);
        c << QStringLiteral("RegisterMethodInfo(VendaPortType, %1, , [ReturnName=\"return\"], 5)").arg(nome);
        c << QStringLiteral("RegisterParamInfo(VendaPortType, %1, header, , [Namespace=\"$HDR\"], 4)").arg(nome);
        for (const auto& [parametro, ns] : op.entradas) {
            // The first character of the token decides. For mensagem of fechaVendaConfirma the
            // token is empty, so the options stay blank and the line ends in ", , , 4)"; for
            // veiculo it becomes [Namespace="$IN"], still with the token inside.
            const QString texto = *ns ? QStringLiteral("[Namespace=\"%1\"]").arg(QLatin1String(ns)) : QString();
            // The three values go into one arg() call, which fills the placeholders in a single
            // pass; chained calls would also look for placeholders in the text already inserted.
            c << QStringLiteral("RegisterParamInfo(VendaPortType, %1, %2, , %3, 4)")
                     .arg(nome, QLatin1String(parametro), texto);
        }
        c << QStringLiteral("RegisterParamInfo(VendaPortType, %1, return, , [Namespace=\"$RES\"], 4)").arg(nome);
    }
    // The first placeholder occurs twice in the pattern, so the name fills both the type and the
    // XML name.
    for (const auto& a : kArraysVenda)
        c << QStringLiteral("RegisterXSInfo(%1, %2, %1, )").arg(QLatin1String(a[0]), QLatin1String(a[1]));
    for (const auto& k : kClassesVenda) {
        c << QStringLiteral("RegisterXSClass(%1, %2, %1, , false, ocDefault)").arg(QLatin1String(k[0]), QLatin1String(k[1]));
        // The tables hold C strings, so the text is compared and not the pointer. The external
        // name must come directly after its class, because the test compares the calls by
        // position.
        if (qstrcmp(k[0], "FIResult") == 0)
            c << QStringLiteral("RegisterExternalPropName(FIResult, message_, [ExtName=\"message\"])");
    }
    return c;
}

// The two scheduling interfaces register neither an encoding nor invoke options and no types of
// their own. Their namespaces are written out, so no $ token needs replacing in these lines.
const char* const kAgendamento[] = {
    "RegisterInterface(IZeltOssGM, urn:ZeltOssGMIntf-IZeltOssGM, , , )",
    "RegisterDefaultSOAPAction(IZeltOssGM, urn:ZeltOssGMIntf-IZeltOssGM#%operationName%)",
    "RegisterInterface(IZeltSOBVW, urn:ZeltSOBVWIntf-IZeltSOBVW, , , )",
    "RegisterDefaultSOAPAction(IZeltSOBVW, urn:ZeltSOBVWIntf-IZeltSOBVW#%operationName%)",
};

// Puts the four groups together in the order in which registerOutsideServices() must make the
// calls: SMS, financing status, sales, scheduling. Moving a group in the registration means moving
// it here.
QStringList esperado()
{
    QStringList linhas;
    for (const char* l : kSms)
        linhas << QString::fromLatin1(l);
    for (const char* l : kStatus)
        linhas << QString::fromLatin1(l);
    linhas << chamadasVenda();
    for (const char* l : kAgendamento)
        linhas << QString::fromLatin1(l);
    // The tokens are replaced once, after the lists are joined, so the tables and chamadasVenda()
    // can all use them. No token is the beginning of another, so the order of these replacements
    // does not matter; a new one that began with $IN would have to be replaced before $IN.
    for (QString& l : linhas) {
        l.replace(QStringLiteral("$SMS"), services::kSmsNamespace);
        l.replace(QStringLiteral("$FIN"), services::kFinanciamentoNamespace);
        l.replace(QStringLiteral("$HDR"), services::kFinanciamentoHeaderNamespace);
        l.replace(QStringLiteral("$RES"), services::kFinanciamentoResultNamespace);
        l.replace(QStringLiteral("$IN"), services::kFinanciamentoInputNamespace);
        l.replace(QStringLiteral("$OUT"), services::kFinanciamentoOutputNamespace);
    }
    return linhas;
}

TEST(OutsideServicesTest, RegistersEveryDeclarationOnceInItsOrder)
{
    // Called twice on purpose of the test's name: the second call must add nothing to the journal,
    // or the size below would be larger than expected.
    services::registerOutsideServices();
    services::registerOutsideServices();
    const QStringList esperadas = esperado();
    // The journal is compared as a whole, so any other registration recorded in the same process
    // before this point would fail the test too.
    const QStringList& feitas = soap::registrationJournal();
    // The sizes must agree before the loop, which uses one index for both lists. A mismatch stops
    // the test here rather than reading past the shorter list.
    ASSERT_EQ(feitas.size(), esperadas.size());
    for (qsizetype i = 0; i < feitas.size(); ++i)
        EXPECT_EQ(feitas[i], esperadas[i]) << "call " << i;
}

TEST(OutsideServicesTest, NamespacesAreDistinctAndCarryTheirPaths)
{
    const QStringList esquemas{services::kFinanciamentoHeaderNamespace, services::kFinanciamentoResultNamespace,
                               services::kFinanciamentoInputNamespace, services::kFinanciamentoOutputNamespace};
    // A set drops duplicates, so four elements mean that no two of the schema namespaces are
    // equal. If two were, types of the same name in both could not be told apart by their XML
    // name.
    EXPECT_EQ(QSet<QString>(esquemas.begin(), esquemas.end()).size(), 4);
    for (const QString& ns : esquemas) {
        EXPECT_EQ(QUrl(ns).path(), QStringLiteral("/xsd"));
        // A negative start counts from the end, so the last three labels of the host are taken:
        // a.b.c.invalid gives b.c.invalid. The schema hosts must therefore end in the host of the
        // service namespace, which itself has to consist of those three labels.
        EXPECT_EQ(QUrl(ns).host().section(u'.', -3), QUrl(services::kFinanciamentoNamespace).host());
        // The ending .invalid is reserved and never resolves, so these namespaces work as
        // identifiers and cannot be fetched.
        EXPECT_TRUE(QUrl(ns).host().endsWith(QStringLiteral(".invalid")));
    }
    // The service namespace must have no path at all, not even a slash; comparing with a default
    // QString accepts an empty string.
    EXPECT_EQ(QUrl(services::kFinanciamentoNamespace).path(), QString());
    EXPECT_EQ(QUrl(services::kSmsNamespace).path(), QStringLiteral("/services/soap/v1/sms"));
    EXPECT_TRUE(QUrl(services::kSmsNamespace).host().endsWith(QStringLiteral(".invalid")));
}

// What a caller reads back: by class, with both financing units' own header
// and result types registered under the same XML names.
TEST(OutsideServicesTest, EntriesAreReadBackByClass)
{
    // Registering here lets the test run alone or in any order. When an earlier test has already
    // done it, the repeated call changes nothing.
    services::registerOutsideServices();
    const soap::InterfaceEntry* sms = InvRegistry()->entry(TypeInfo<Human_Sms::SmsService>());
    ASSERT_NE(sms, nullptr);
    EXPECT_TRUE(sms->hasOption(ioDocument) && sms->hasOption(ioLiteral));
    // An empty action is the correct result for the SMS gateway, and it is what the loopback tests
    // see on the wire as a pair of quotes.
    EXPECT_EQ(sms->soapAction(QStringLiteral("sendSms")), QString());

    const soap::InterfaceEntry* venda = InvRegistry()->entry(TypeInfo<FiVenda::VendaPortType>());
    ASSERT_NE(venda, nullptr);
    EXPECT_TRUE(venda->hasOption(ioDocument));
    EXPECT_FALSE(venda->hasOption(ioLiteral));
    // The registered action is a pattern, urn:%operationName%, and the entry puts in the name of
    // the operation it is asked about.
    EXPECT_EQ(venda->soapAction(QStringLiteral("iniciaVenda")), QStringLiteral("urn:iniciaVenda"));
    EXPECT_EQ(venda->methodEntry(QStringLiteral("fechaVenda"))->returnName(), QStringLiteral("return"));
    // The namespace reaches the entry through the options text of the registration, so this also
    // checks that the text was parsed and not merely stored.
    EXPECT_EQ(venda->paramEntry(QStringLiteral("iniciaVenda"), QStringLiteral("fichaPJ"))->namespaceUri(),
              services::kFinanciamentoInputNamespace);
    // A parameter that was never registered has a null entry, so code that asks for one must be
    // ready for that. numeroPedidoDMS is declared by faturaPedido, but only dataFaturamento was
    // registered there.
    EXPECT_EQ(venda->paramEntry(QStringLiteral("faturaPedido"), QStringLiteral("numeroPedidoDMS")), nullptr);

    const soap::InterfaceEntry* vw = InvRegistry()->entry(TypeInfo<uIZeltSOBVW::IZeltSOBVW>());
    ASSERT_NE(vw, nullptr);
    // No options and no encoding: this is what separates the scheduling interfaces from the
    // document style ones, and their calls go out RPC encoded.
    EXPECT_TRUE(vw->invokeOptions.empty());
    EXPECT_EQ(vw->encoding, QString());
    // No registration names this operation; the action comes from the interface's pattern alone,
    // so a new operation needs no registration to get its action.
    EXPECT_EQ(vw->soapAction(QStringLiteral("BuscarStatusSOB")),
              QStringLiteral("urn:ZeltSOBVWIntf-IZeltSOBVW#BuscarStatusSOB"));

    // The two FIHeader classes share their XML name and namespace, so a lookup by name could
    // return either one. Asked by type, the registry must give back the entry of that very class.
    for (PTypeInfo header : {TypeInfo<FiStatus::FIHeader>(), TypeInfo<FiVenda::FIHeader>()}) {
        ASSERT_NE(RemClassRegistry()->entry(header), nullptr);
        EXPECT_EQ(RemClassRegistry()->entry(header)->type, header);
        EXPECT_EQ(RemClassRegistry()->xmlNamespace(header), services::kFinanciamentoHeaderNamespace);
    }
    // The member is message_ in C++ but "message" in the XML. The rename was registered once for
    // each FIResult class, and both must be found.
    for (PTypeInfo result : {TypeInfo<FiStatus::FIResult>(), TypeInfo<FiVenda::FIResult>()})
        EXPECT_EQ(RemClassRegistry()->memberXmlName(result, QStringLiteral("message_")), QStringLiteral("message"));
    // The class name ends in 2 while the XML name does not. A separate class called sendSmsRequest
    // is registered as well, so the two must not be confused.
    EXPECT_EQ(RemClassRegistry()->xmlName(TypeInfo<Human_Sms::sendSmsRequest2>()), QStringLiteral("sendSmsRequest"));
    // The item name was registered on getMoResp2 but is asked for, and must be found, through
    // getMoResp. It is the class the operation returns, so without this the reader would not know
    // the name of the elements inside mos.
    EXPECT_EQ(RemClassRegistry()->arrayItemName(TypeInfo<Human_Sms::getMoResp>(), QStringLiteral("mos")),
              QStringLiteral("mo"));
    // A fault's name leads to the exception class, not to the plain record of the same name.
    EXPECT_EQ(RemClassRegistry()->exceptionClass(services::kSmsNamespace, QStringLiteral("InvalidRequestException")),
              TypeInfo<Human_Sms::InvalidRequestException>());
}

// The interfaces' identifiers and operations in slot order.
TEST(OutsideServicesTest, InterfacesDeclareTheirOperationsInSlotOrder)
{
    // One interface with what it should declare. Each operation is written as
    // name(parameter,parameter) without spaces or types, so that a whole interface can be compared
    // as a list of strings.
    struct Caso {
        PTypeInfo intf;
        const char* guid;
        QStringList operacoes;
    };
    // These texts are written by hand and not taken from the registrations, and they include
    // parameters that have no entry there. propostaID of reabrirVenda, for example, appears here
    // but not in kOperacoesVenda.
    const Caso casos[] = {
        {TypeInfo<Human_Sms::SmsService>(), "{C694407E-ECFB-E112-3EC5-5220904C458A}",
         {"cancelSms(cancelSmsReq)", "getMo(getMoReq)", "sendSms(sendSmsReq)", "sendSmsMulti(sendSmsMultiReq)",
          "getSmsStatus(getStatusSmsReq)"}},
        {TypeInfo<FiStatus::StatusPortType>(), "{06AB66CB-EDDC-1600-864A-C0E0299FCE05}",
         {"status(header)", "getVersion(header)"}},
        {TypeInfo<FiVenda::VendaPortType>(), "{9F423CC6-D7A7-79C4-3CE5-B13081C8CDFE}",
         {"reabrirVenda(header,propostaID)", "faturaPedido(header,numeroPedidoDMS,numeroNotaFiscal,dataFaturamento)",
          "statusVenda(header,numeroPedidoDMS)", "fechaVenda(header,numeroPedidoDMS)",
          "fechaVendaConfirma(header,status,mensagem,propostaID,numeroPedidoDMS,chassi)",
          "cancelaPedido(header,numeroPedidoDMS)", "iniciaVenda(header,veiculo,fichaPF,fichaPJ)",
          "vendasEmAndamento(header)", "cancelaVenda(header,numeroPedidoDMS)",
          "cancelaFaturamento(header,numeroPedidoDMS,numeroNotaFiscal)"}},
        {TypeInfo<uIZeltOssGM::IZeltOssGM>(), "{827F7EAA-E761-003C-9053-291F4D3568A6}",
         {"EnviaAgendamento(Parametros)", "EnviaConversaoOS(Parametros)"}},
        {TypeInfo<uIZeltSOBVW::IZeltSOBVW>(), "{AD690A31-CC74-2D50-FE4A-3B561DBB17FC}",
         {"IncluirAgendamento(Parametros,DadosAcesso)", "ConsultarAgendamento(Parametros,DadosAcesso)",
          "AlterarAgendamento(Parametros,DadosAcesso)", "BloquearAgendamento(Parametros,DadosAcesso)",
          "BuscarStatusSOB(Parametros)", "ConfirmarAgendamentoCriado(Parametros,DadosAcesso)"}},
    };
    for (const Caso& c : casos) {
        // The checks below run once per interface from the same lines; the trace adds the
        // interface's name to a failure.
        SCOPED_TRACE(c.intf->name.toStdString());
        EXPECT_EQ(c.intf->guid, QLatin1String(c.guid));
        // Turns the declared methods into the form used in the table: getVersion with its one
        // parameter becomes getVersion(header), and several names are joined by commas. A method
        // without parameters would give empty parentheses.
        QStringList operacoes;
        for (const soap::MethodDesc& m : c.intf->methods) {
            QStringList parametros;
            for (const soap::ParamDesc& p : m.params)
                parametros << p.name;
            operacoes << m.name + u'(' + parametros.join(u',') + u')';
        }
        // Comparing the complete lists catches a missing or extra operation, a changed order and a
        // renamed parameter alike. Parameter types are not part of the text, so a changed type
        // would pass unnoticed here.
        EXPECT_EQ(operacoes, c.operacoes);
    }
}

}  // namespace
}  // namespace servicestest
