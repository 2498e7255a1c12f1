// The declarations on the wire: each operation called through the runtime
// against the loopback stand-in, its request compared with a golden envelope
// written from the declarations, its golden answer read back.
#include "tests/client/services/SoapFixture.h"
#include "tests/client/utils/ImprimeQString.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace servicestest {
namespace {

using namespace Human_Sms;

// The same path constant has to be used three ways in a test: the answer is filed under it, the
// caller is built for it, and the request arrives on it. Tests use one constant per service, so
// operations of one service share one answer slot and the answer is set before the call that needs
// it.
const QString kSms = QStringLiteral("/sms");
const QString kStatus = QStringLiteral("/financeira/status");
const QString kVenda = QStringLiteral("/financeira/venda");
const QString kGM = QStringLiteral("/agendamento/gm");
const QString kVW = QStringLiteral("/agendamento/vw");

// TearDown searches for these three texts verbatim. Each must stay distinctive enough not to occur
// in ordinary trace text or in a golden value, or harmless content would fail every test of the
// fixture.
const QString kDmsKey = QStringLiteral("dms-9f8e7d6c5b4a");
const QString kKey = QStringLiteral("loja-1a2b3c4d5e6f");
const QString kDadosAcesso = QStringLiteral("usuario=oficina;senha=S3nh4-VW");

// Builds a date with a fixed offset from UTC, so the text on the wire does not depend on the time
// zone of the machine running the tests. The offset is given in whole hours and turned into
// seconds: -3 becomes -10800. The object is allocated here and handed straight to a setter; no
// test deletes it.
TXSDateTime* at(int y, int mo, int d, int h, int mi, int s, int ms, int offsetHours)
{
    return new TXSDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::OffsetFromUTC, offsetHours * 3600));
}

class LoopbackTest : public LoopbackFixture {
protected:
    // Nothing secret reached the trace or the requests the stand-in kept.
    void TearDown() override
    {
        QStringList seen = trace_;
        for (const auto& r : standIn_.requests())
            seen << QString::fromUtf8(r.body);
        for (const QString& text : seen)
            for (const QString& secret : {kDmsKey, kKey, kDadosAcesso})
                EXPECT_FALSE(text.contains(secret));
    }

    // FiStatus and FiVenda each declare their own FIHeader class, unrelated in type but with the
    // same three setters, hence a template. The caller of header() keeps ownership and lends the
    // raw pointer to the operations, so one header can serve several calls.
    template <class H>
    std::unique_ptr<H> header()
    {
        auto h = std::make_unique<H>();
        h->SetdmsKey(kDmsKey);
        h->SetidLoja(QStringLiteral("0042"));
        h->Setkey(kKey);
        return h;
    }

    // Both golden iniciaVenda requests, for a person and for a company, contain this vehicle, so a
    // value changed here has to be changed in both. The price is text with a decimal comma, while
    // years, doors and origin are integers.
    std::unique_ptr<FiVenda::VeiculoIn> veiculo()
    {
        auto v = std::make_unique<FiVenda::VeiculoIn>();
        v->SetanoFabricacao(2025);
        v->SetanoModelo(2026);
        v->Setchassi(QStringLiteral("9BWZZZ377VT004251"));
        v->SetcodigoFIPE(QStringLiteral("005340-6"));
        v->SetcpfVendedor(QStringLiteral("11122233344"));
        v->SetdescricaoModelo(QStringLiteral("SEDAN 1.0 TURBO"));
        v->SetnumeroPropostaDMS(QStringLiteral("P-7781"));
        v->SetorigemVeiculo(0);
        v->SetquantidadePortas(4);
        v->Settipo(QStringLiteral("N"));
        v->SetvalorVeiculo(QStringLiteral("129990,00"));
        return v;
    }
};

TEST_F(LoopbackTest, SendSmsWritesTheLiteralRequestAndReadsTheStatus)
{
    auto caller = callerFor(kSms);
    SmsServiceCaller sms(*caller);
    // The operation returns its result directly, so the answer must be in place before it is
    // called.
    answer(kSms, QStringLiteral("sms-sendSms-response.xml"));
    sendSmsReq req;
    req.Setfrom(QStringLiteral("Oficina Zelt"));
    req.Setto_(QStringLiteral("5511987654321"));
    // The accents and the bare ampersand matter: XML needs the ampersand escaped, so the
    // comparison with the golden request also covers escaping and character encoding.
    req.Setmsg(QStringLiteral("Seu veículo está pronto para retirada & revisão."));
    req.Setid(QStringLiteral("OS-2026-0042"));
    req.Setschedule(at(2026, 3, 10, 8, 30, 0, 0, -3));
    req.SetcallbackOption(callbackOption::FINAL);
    req.Setaggregate(17);
    req.SetdataCoding(8);

    std::unique_ptr<sendSmsResp> resp(sms.sendSms(&req));
    expectLastRequest(QStringLiteral("sms-sendSms-request.xml"), "\"\"");
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->status(), QStringLiteral("00"));
    EXPECT_EQ(resp->statusDetailMessage(), QStringLiteral("Message Sent"));
}

TEST_F(LoopbackTest, SendSmsMultiSendsEveryRequestAndReadsEveryResponse)
{
    auto caller = callerFor(kSms);
    SmsServiceCaller sms(*caller);
    answer(kSms, QStringLiteral("sms-sendSmsMulti-response.xml"));
    sendSmsMultiReq batch;
    batch.Setaggregate(5);
    // The three items are filled differently: a has no sender, b has dates and options, c has
    // neither destination nor text. Their order counts, because the answers are matched by
    // position; the third one reports the empty destination of c.
    auto* a = new sendSmsRequest2;
    a->Setto_(QStringLiteral("5511900000001"));
    a->Setmsg(QStringLiteral("Lembrete: revisão amanhã às 9h."));
    a->Setid(QStringLiteral("A-1"));
    auto* b = new sendSmsRequest2;
    b->Setfrom(QStringLiteral("Zelt"));
    b->Setto_(QStringLiteral("5511900000002"));
    b->Setmsg(QStringLiteral("Lembrete: revisão amanhã às 10h."));
    b->SetexpiryDate(at(2026, 3, 11, 23, 59, 59, 999, 0));
    // Zero here and -1 on the next item are values that a check for "non-zero" or "positive" would
    // lose. The golden request pins how they are written.
    b->SettimeToLive(0);
    b->SetcallbackOption(callbackOption::ALL);
    auto* c = new sendSmsRequest2;
    c->SetdataCoding(-1);
    batch.SetsendSmsReq({a, b, c});

    // This operation returns an array by value whose elements are raw pointers, unlike the single
    // results of the other operations, which go into a unique_ptr. The size is asserted first
    // because the lines after it index up to 2.
    sendSmsMultiResp resp = sms.sendSmsMulti(&batch);
    expectLastRequest(QStringLiteral("sms-sendSmsMulti-request.xml"), "\"\"");
    ASSERT_EQ(resp.size(), 3u);
    EXPECT_EQ(resp[0]->status(), QStringLiteral("00"));
    EXPECT_EQ(resp[2]->statusDetailMessage(), QStringLiteral("Empty destination"));
    // No smart pointer holds the items, so they are released by hand, and only after the last read
    // from them.
    soap::freeItems(resp);
}

TEST_F(LoopbackTest, GetMoReadsTheReceivedMessagesInsideTheirWrapper)
{
    auto caller = callerFor(kSms);
    SmsServiceCaller sms(*caller);
    answer(kSms, QStringLiteral("sms-getMo-response.xml"));
    getMoReq req;
    req.Setmobile(QStringLiteral("5511987654321"));
    // The period runs from the first instant of the month to its last millisecond, both at -03:00,
    // so the golden request also fixes how milliseconds and a negative offset are written.
    req.SetstartPeriod(at(2026, 3, 1, 0, 0, 0, 0, -3));
    req.SetendPeriod(at(2026, 3, 31, 23, 59, 59, 999, -3));

    std::unique_ptr<getMoResp> resp(sms.getMo(&req));
    expectLastRequest(QStringLiteral("sms-getMo-request.xml"), "\"\"");
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->statusDetail(), QStringLiteral("300"));
    ASSERT_EQ(resp->mos().size(), 2u);
    // Both message pointers are borrowed from resp and are valid only while it lives.
    const mo* first = resp->mos()[0];
    // This number is 2^53 + 1, the first whole number a double cannot hold. If the reader went
    // through floating point, the id would come back as 9007199254740992.
    EXPECT_EQ(first->id(), 9007199254740993LL);
    // The date is compared as text, so the offset counts as well as the instant: the first message
    // must keep its -03:00 and three digits of milliseconds, and the second must come out with Z.
    EXPECT_EQ(first->dateReceived()->NativeToXS(), QStringLiteral("2026-03-02T14:05:33.120-03:00"));
    EXPECT_EQ(first->mtId(), QStringLiteral("OS-2026-0042"));
    const mo* second = resp->mos()[1];
    EXPECT_EQ(second->dateReceived()->NativeToXS(), QStringLiteral("2026-03-03T09:00:00.000Z"));
    // An element missing from the answer is told apart from an empty one by the _Specified flag;
    // the value alone would not show the difference.
    EXPECT_FALSE(second->mobile_Specified());
    EXPECT_EQ(second->body(), QStringLiteral("NAO"));
}

TEST_F(LoopbackTest, GetSmsStatusAndCancelSms)
{
    auto caller = callerFor(kSms);
    SmsServiceCaller sms(*caller);

    answer(kSms, QStringLiteral("sms-getSmsStatus-response.xml"));
    // The parameter's class is getStatusSmsReq, although the operation and its result say
    // getSmsStatus. A class called getSmsStatusReq is registered too and is a different one.
    getStatusSmsReq statusReq;
    statusReq.Setid(QStringLiteral("OS-2026-0042"));
    std::unique_ptr<getSmsStatusResp> status(sms.getSmsStatus(&statusReq));
    expectLastRequest(QStringLiteral("sms-getSmsStatus-request.xml"), "\"\"");
    EXPECT_EQ(status->statusMessage(), QStringLiteral("RECEIVED"));
    EXPECT_EQ(status->id(), QStringLiteral("OS-2026-0042"));
    EXPECT_EQ(status->received()->NativeToXS(), QStringLiteral("2026-03-10T08:30:04.500Z"));

    // Both operations go to the same path, so this answer has to take the place of the previous
    // one before cancelSms is called.
    answer(kSms, QStringLiteral("sms-cancelSms-response.xml"));
    cancelSmsReq cancelReq;
    cancelReq.Setid(QStringLiteral("OS-2026-0042"));
    std::unique_ptr<cancelSmsResp> cancel(sms.cancelSms(&cancelReq));
    expectLastRequest(QStringLiteral("sms-cancelSms-request.xml"), "\"\"");
    EXPECT_EQ(cancel->statusDetailMessage(), QStringLiteral("Message canceled"));
}

TEST_F(LoopbackTest, AFaultIsRaisedAsTheExceptionClassItsDetailNames)
{
    auto caller = callerFor(kSms);
    SmsServiceCaller sms(*caller);
    // SOAP 1.1 sends faults with HTTP status 500. The runtime must therefore read the body of such
    // an answer and raise the declared exception; a 503 with an HTML page, in TransportRefusals,
    // ends as an ESOAPHTTPException instead.
    answer(kSms, QStringLiteral("sms-fault-response.xml"), 500);
    cancelSmsReq req;
    req.Setid(QStringLiteral("x"));
    // Counted once req exists, so req is in both readings. The second reading comes after the
    // catch block, when the exception has been destroyed; a difference would mean that reading the
    // fault left an object behind.
    const long before = TRemotable::liveCount();
    try {
        // Should the call return after all, the temporary unique_ptr frees the result before FAIL
        // reports it.
        std::unique_ptr<cancelSmsResp>(sms.cancelSms(&req));
        FAIL() << "no exception";
    } catch (const InvalidRequestException& e) {
        // message_ and Message are two different things: the first is the field of the fault's
        // class, filled from the XML element "message", the second is the exception's own text.
        // The fault code keeps its prefix and is compared as plain text.
        EXPECT_EQ(e.message_(), QStringLiteral("Destino \"to\" inválido"));
        EXPECT_EQ(e.Message, QStringLiteral("Invalid request"));
        EXPECT_EQ(e.FaultCode, QStringLiteral("soapenv:Client"));
    }
    EXPECT_EQ(TRemotable::liveCount(), before);
}

TEST_F(LoopbackTest, StatusAndVersionOfTheFinancingService)
{
    auto caller = callerFor(kStatus);
    StatusPortTypeCaller service(*caller);
    auto h = header<FiStatus::FIHeader>();

    answer(kStatus, QStringLiteral("fin-status-response.xml"));
    std::unique_ptr<FiStatus::FIResult> status(service.status(h.get()));
    expectLastRequest(QStringLiteral("fin-status-request.xml"), "\"urn:status\"");
    EXPECT_EQ(status->message_(), QStringLiteral("Serviço disponível"));
    // A status code of 0 is a real value here, so the flag is checked along with it. The version
    // answer further down has no code, and there the flag must be false.
    EXPECT_TRUE(status->statusCode_Specified());
    EXPECT_EQ(status->statusCode(), 0);

    answer(kStatus, QStringLiteral("fin-getVersion-response.xml"));
    std::unique_ptr<FiStatus::FIResult> version(service.getVersion(h.get()));
    // The golden file is the one used for status: both operations send the same body, and only the
    // SOAPAction tells them apart.
    expectLastRequest(QStringLiteral("fin-status-request.xml"), "\"urn:getVersion\"");
    EXPECT_EQ(version->message_(), QStringLiteral("2.4.1"));
    EXPECT_FALSE(version->statusCode_Specified());
}

TEST_F(LoopbackTest, IniciaVendaWithTheVehicleAndEachForm)
{
    auto caller = callerFor(kVenda);
    VendaPortTypeCaller venda(*caller);
    auto h = header<FiVenda::FIHeader>();
    auto v = veiculo();
    // Set once and used for both calls below, so an answer stays in place after it has been
    // served.
    answer(kVenda, QStringLiteral("fin-iniciaVenda-response.xml"));

    // The form lives on the stack while its parts are allocated and handed over through setters;
    // the test deletes none of them. Many fields are left unset, and the golden request fixes what
    // becomes of those.
    FiVenda::FichaCadastralPFIn pf;
    auto* conjuge = new FiVenda::ConjugeIn;
    conjuge->Setcpf(QStringLiteral("55566677788"));
    auto* comercial = new FiVenda::EnderecoIn;
    comercial->Setcep(QStringLiteral("01310-100"));
    comercial->Setcidade(QStringLiteral("São Paulo"));
    comercial->Setlogradouro(QStringLiteral("Av. Paulista"));
    comercial->Setnumero(QStringLiteral("1000"));
    conjuge->SetenderecoComercial(comercial);
    conjuge->Setnome(QStringLiteral("João da Silva"));
    conjuge->SettempoServicoAnos(4);
    pf.Setconjuge(conjuge);
    pf.Setcpf(QStringLiteral("99988877766"));
    pf.SetdataNascimento(QStringLiteral("17/05/1980"));
    auto* casa = new FiVenda::EnderecoIn;
    casa->Setcep(QStringLiteral("04001-000"));
    casa->Setcidade(QStringLiteral("São Paulo"));
    auto* outra = new FiVenda::EnderecoIn;
    outra->Setcep(QStringLiteral("13010-000"));
    outra->Setcidade(QStringLiteral("Campinas"));
    // Here a person has a list of addresses, whereas the company form below takes a single one.
    // The list order is the order in the golden request.
    pf.Setenderecos({casa, outra});
    pf.SetestadoCivil(2);
    pf.Setnome(QStringLiteral("Maria da Silva"));
    auto* banco = new FiVenda::ReferenciaBancariaIn;
    banco->Setagencia(QStringLiteral("0123"));
    banco->Setbanco(QStringLiteral("341"));
    banco->SetclienteDesdeAno(2010);
    pf.SetreferenciasBancarias({banco});
    auto* pessoal = new FiVenda::ReferenciaPessoalIn;
    pessoal->Setnome(QStringLiteral("Ana Souza"));
    pessoal->Settelefone(QStringLiteral("1133334444"));
    pf.SetreferenciasPessoais({pessoal});

    // The operation takes both forms as separate parameters, and the one that does not apply is
    // passed as null.
    std::unique_ptr<FiVenda::FIResult> r1(venda.iniciaVenda(h.get(), v.get(), &pf, nullptr));
    expectLastRequest(QStringLiteral("fin-iniciaVenda-pf-request.xml"), "\"urn:iniciaVenda\"");
    EXPECT_EQ(r1->message_(), QStringLiteral("Venda iniciada"));

    FiVenda::FichaCadastralPJIn pj;
    pj.SetcapitalSocial(QStringLiteral("500000,00"));
    pj.Setcnpj(QStringLiteral("12345678000195"));
    auto* sede = new FiVenda::EnderecoIn;
    sede->Setbairro(QStringLiteral("Centro"));
    sede->Setcep(QStringLiteral("20010-000"));
    pj.Setendereco(sede);
    pj.SetformaConstituicao(3);
    auto* f1 = new FiVenda::FornecedorIn;
    f1->Setnome(QStringLiteral("Auto Peças Rio"));
    f1->Settelefone(QStringLiteral("2122223333"));
    // The second supplier has no telephone, so the golden request also covers an array whose items
    // differ in the members they set.
    auto* f2 = new FiVenda::FornecedorIn;
    f2->Setnome(QStringLiteral("Transportes Lima"));
    pj.Setfornecedores({f1, f2});
    pj.SetquantidadeEmpregados(35);
    pj.SetrazaoSocial(QStringLiteral("Lima & Filhos Ltda"));
    auto* bancoPj = new FiVenda::ReferenciaBancariaIn;
    bancoPj->Setbanco(QStringLiteral("001"));
    bancoPj->SetclienteDesdeMes(11);
    pj.SetreferenciasBancarias({bancoPj});

    // The same header and vehicle are sent again, so the first call must have left both unchanged
    // for this golden request to match.
    std::unique_ptr<FiVenda::FIResult> r2(venda.iniciaVenda(h.get(), v.get(), nullptr, &pj));
    expectLastRequest(QStringLiteral("fin-iniciaVenda-pj-request.xml"), "\"urn:iniciaVenda\"");
    EXPECT_EQ(r2->statusCode(), 0);
}

TEST_F(LoopbackTest, FechaVendaReadsCompleteSalesWithTheirNestedArrays)
{
    auto caller = callerFor(kVenda);
    VendaPortTypeCaller venda(*caller);
    auto h = header<FiVenda::FIHeader>();
    answer(kVenda, QStringLiteral("fin-fechaVenda-response.xml"));

    std::unique_ptr<FiVenda::FechamentoVendaResult> r(venda.fechaVenda(h.get(), 1234));
    expectLastRequest(QStringLiteral("fin-fechaVenda-request.xml"), "\"urn:fechaVenda\"");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->message_(), QStringLiteral("Vendas fechadas"));
    ASSERT_EQ(r->vendas().size(), 2u);

    const FiVenda::VendaCompletaOut* pf = r->vendas()[0];
    EXPECT_EQ(pf->codigoProposta(), 998877);
    ASSERT_NE(pf->fichaPF(), nullptr);
    // The nil case: the company form is in the answer but empty, so the flag is true and the
    // pointer null. The second sale shows the other case for fichaPF, an element that is absent,
    // where the flag is false.
    EXPECT_TRUE(pf->fichaPJ_Specified());
    EXPECT_EQ(pf->fichaPJ(), nullptr);
    // The nested pointers are asserted before they are followed, and the list sizes before an
    // index is used, so a wrong answer fails the test instead of crashing it.
    ASSERT_NE(pf->fichaPF()->conjuge(), nullptr);
    EXPECT_EQ(pf->fichaPF()->conjuge()->enderecoComercial()->municipio(), QStringLiteral("São Paulo"));
    EXPECT_EQ(pf->fichaPF()->conjuge()->tempoServicoMeses(), 6);
    ASSERT_EQ(pf->fichaPF()->enderecos().size(), 2u);
    EXPECT_EQ(pf->fichaPF()->enderecos()[1]->tipo(), QStringLiteral("C"));
    EXPECT_EQ(pf->fichaPF()->referenciasPessoais()[0]->tipoRelacao(), QStringLiteral("AMIGO"));
    ASSERT_EQ(pf->itensAgregados().size(), 2u);
    EXPECT_EQ(pf->itensAgregados()[1]->quantidade(), 4);
    EXPECT_EQ(pf->incidencias()[0]->incidencia(), QStringLiteral("IPVA"));
    EXPECT_EQ(pf->receitasFinanceiras()[0]->tipo(), 1);
    EXPECT_EQ(pf->ultimaPropostaCredito()->numeroParcelas(), 48);
    // Amounts stay text all the way; the decimal comma is not converted.
    EXPECT_EQ(pf->valorVeiculo(), QStringLiteral("129990,00"));

    const FiVenda::VendaCompletaOut* pj = r->vendas()[1];
    EXPECT_FALSE(pj->fichaPF_Specified());
    ASSERT_NE(pj->fichaPJ(), nullptr);
    ASSERT_EQ(pj->fichaPJ()->fornecedores().size(), 2u);
    EXPECT_EQ(pj->fichaPJ()->razaoSocial(), QStringLiteral("Lima & Filhos Ltda"));
    EXPECT_EQ(pj->fichaPJ()->endereco()->uf(), QStringLiteral("RJ"));
}

TEST_F(LoopbackTest, VendasEmAndamentoSendsOnlyTheHeader)
{
    auto caller = callerFor(kVenda);
    VendaPortTypeCaller venda(*caller);
    auto h = header<FiVenda::FIHeader>();
    answer(kVenda, QStringLiteral("fin-vendasEmAndamento-response.xml"));

    // The header is the operation's only parameter. The second sale in the answer lacks the DMS
    // proposal number, which must show in its flag and not disturb the fields around it.
    std::unique_ptr<FiVenda::VendasAbertasResult> r(venda.vendasEmAndamento(h.get()));
    expectLastRequest(QStringLiteral("fin-vendasEmAndamento-request.xml"), "\"urn:vendasEmAndamento\"");
    ASSERT_EQ(r->vendas().size(), 2u);
    EXPECT_EQ(r->vendas()[0]->propostaId(), QStringLiteral("998877"));
    EXPECT_FALSE(r->vendas()[1]->numeroPropostaDMS_Specified());
    EXPECT_EQ(r->vendas()[1]->chassi(), QStringLiteral("9BWZZZ377VT009999"));
}

TEST_F(LoopbackTest, SchedulingOperationsTravelRpcEncoded)
{
    auto gmCaller = callerFor(kGM);
    IZeltOssGMCaller gm(*gmCaller);
    answer(kGM, QStringLiteral("gm-EnviaAgendamento-response.xml"));
    // The JSON travels as one plain string parameter and its result comes back the same way; the
    // runtime does not interpret either.
    EXPECT_EQ(gm.EnviaAgendamento(QStringLiteral(R"({"placa":"ABC1D23","data":"2026-03-12 09:00"})")),
              QStringLiteral(R"({"protocolo":"GM-55"})"));
    // The scheduling actions are built from the interface's namespace, a # and the operation name,
    // unlike the short urn: form of the financing services.
    expectLastRequest(QStringLiteral("gm-EnviaAgendamento-request.xml"),
                      "\"urn:ZeltOssGMIntf-IZeltOssGM#EnviaAgendamento\"");

    auto vwCaller = callerFor(kVW);
    IZeltSOBVWCaller vw(*vwCaller);
    answer(kVW, QStringLiteral("vw-IncluirAgendamento-response.xml"));
    // The first parameter is XML used as text, so its angle brackets must be escaped in the
    // envelope and not become elements. The second one is a secret, which puts this request under
    // the check in TearDown too.
    EXPECT_EQ(vw.IncluirAgendamento(QStringLiteral(R"(<agendamento placa="ABC1D23"/>)"), kDadosAcesso),
              QStringLiteral("OK;VW-901"));
    expectLastRequest(QStringLiteral("vw-IncluirAgendamento-request.xml"),
                      "\"urn:ZeltSOBVWIntf-IZeltSOBVW#IncluirAgendamento\"");
}

// The transport's refusals: addresses, answers that are not SOAP, a silent
// server. No error text carries a key.
TEST_F(LoopbackTest, TransportRefusals)
{
    // Plain http is accepted for the local machine only, as the localhost case below shows. The
    // constructor itself refuses the address, before any operation is called.
    EXPECT_THROW(soap::RemoteCaller(QUrl(QStringLiteral("http://services.example.invalid/sms"))), Exception);
    // A loopback address does not help when the scheme is neither http nor https.
    EXPECT_THROW(soap::RemoteCaller(QUrl(QStringLiteral("ftp://127.0.0.1/sms"))), Exception);
    // Names under .invalid never resolve, so accepting this address does not depend on reaching
    // the host.
    EXPECT_NO_THROW(soap::RemoteCaller(QUrl(QStringLiteral("https://services.example.invalid/sms"))));
    EXPECT_NO_THROW(soap::RemoteCaller(QUrl(QStringLiteral("http://localhost:8080/sms"))));

    auto caller = callerFor(kStatus);
    StatusPortTypeCaller service(*caller);
    auto h = header<FiStatus::FIHeader>();
    standIn_.setAnswer(kStatus, {503, QByteArray("<html>indisponível</html>")});
    try {
        std::unique_ptr<FiStatus::FIResult>(service.status(h.get()));
        FAIL() << "no exception";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_EQ(e.StatusCode, 503);
        // The request carried both keys in its header, so an error text that quoted the request
        // would fail here.
        EXPECT_FALSE(e.Message.contains(kKey) || e.Message.contains(kDmsKey));
    }

    // An unknown path is refused by the stand-in with 404.
    auto lost = std::make_unique<soap::RemoteCaller>(QUrl(standIn_.address(QStringLiteral("/nada"))));
    StatusPortTypeCaller nowhere(*lost);
    EXPECT_THROW(std::unique_ptr<FiStatus::FIResult>(nowhere.status(h.get())), ESOAPHTTPException);

    // This server listens but its connections are never answered: the client can connect, yet no
    // reply follows, and only the time limit ends the call. Listening without a port number picks
    // a free one, which serverPort() then gives to the address.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    soap::RemoteCaller slow(QUrl(QStringLiteral("http://127.0.0.1:%1/status").arg(silent.serverPort())));
    slow.setTimeout(50);
    StatusPortTypeCaller waiting(slow);
    try {
        std::unique_ptr<FiStatus::FIResult>(waiting.status(h.get()));
        FAIL() << "no exception";
    } catch (const ESOAPHTTPException& e) {
        // With no HTTP answer there is no status to report, and -1 stands for that.
        EXPECT_EQ(e.StatusCode, -1);
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Tempo esgotado"))) << e.Message.toStdString();
    }
}

// Answers that do not fit the operation are refused and leave nothing behind;
// a nil result is no result.
TEST_F(LoopbackTest, AnswersThatDoNotFitTheOperation)
{
    auto caller = callerFor(kSms);
    SmsServiceCaller sms(*caller);
    sendSmsReq req;
    const long before = TRemotable::liveCount();
    // A well-formed answer, but to another operation: sendSms must refuse it and not return an
    // empty result.
    answer(kSms, QStringLiteral("sms-cancelSms-response.xml"));
    EXPECT_THROW(std::unique_ptr<sendSmsResp>(sms.sendSms(&req)), EConvertError);
    // Broken XML: status and sendSmsResp are still open when the Body is closed. Part of the
    // result may have been read by then, which is why the live count is checked after both
    // refusals.
    standIn_.setAnswer(kSms, {200, QByteArray("<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                              "<env:Body><sendSmsResp><status>00</env:Body>")});
    EXPECT_THROW(std::unique_ptr<sendSmsResp>(sms.sendSms(&req)), EConvertError);
    EXPECT_EQ(TRemotable::liveCount(), before);

    auto statusCaller = callerFor(kStatus);
    StatusPortTypeCaller service(*statusCaller);
    // The result element is present but marked nil, so the operation must return a null pointer
    // without raising an exception.
    standIn_.setAnswer(kStatus, {200, QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                                 "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><e:Body>"
                                                 "<return i:nil=\"true\"/></e:Body></e:Envelope>")});
    EXPECT_EQ(std::unique_ptr<FiStatus::FIResult>(service.status(nullptr)), nullptr);
    // A null header travels as nil.
    EXPECT_TRUE(standIn_.requests().constLast().body.contains("nil=\"true\""));
}

// The stand-in takes only SOAP posts.
TEST_F(LoopbackTest, StandInRefusesWhatIsNotASoapPost)
{
    answer(kStatus, QStringLiteral("fin-status-response.xml"));
    QNetworkAccessManager manager;
    // Sends a raw request past the runtime, so that each header can be wrong or missing. An empty
    // type or a null action leaves that header out; an action that is empty but not null would
    // still be sent. Returns the HTTP status, or 0 if no answer came.
    const auto send = [&](const QByteArray& verb, const QByteArray& type, const QByteArray& action) {
        QNetworkRequest request(QUrl(standIn_.address(kStatus)));
        if (!type.isEmpty())
            request.setRawHeader("Content-Type", type);
        if (!action.isNull())
            request.setRawHeader("SOAPAction", action);
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, verb, QByteArray("<x/>")));
        // The network access works through the event loop, so finished cannot be missed by
        // connecting after the request was sent. The loop runs until the reply is complete; only
        // then is the status attribute read.
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    // Each of the first four requests has one thing wrong: the verb, the content type, a missing
    // action, an action without quotes. The fifth is correct and proves that the path and its
    // answer were not the cause.
    EXPECT_EQ(send("PUT", soap::kSoapContentType, "\"urn:status\""), 405);
    EXPECT_EQ(send("POST", "application/json", "\"urn:status\""), 415);
    EXPECT_EQ(send("POST", soap::kSoapContentType, QByteArray()), 400);
    EXPECT_EQ(send("POST", soap::kSoapContentType, "urn:status"), 400);
    EXPECT_EQ(send("POST", soap::kSoapContentType, "\"urn:status\""), 200);
    // Refused requests are kept as well, so all five are listed in the order sent. Index 3 is the
    // action without quotes and has a reason for its refusal; index 4 is the accepted one and has
    // none.
    ASSERT_EQ(standIn_.requests().size(), 5);
    EXPECT_FALSE(standIn_.requests()[3].refusal.isEmpty());
    EXPECT_TRUE(standIn_.requests()[4].refusal.isEmpty());
}

}  // namespace
}  // namespace servicestest
