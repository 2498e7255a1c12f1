// The module's operations done on the server: each reaches the server method
// of its name with its arguments in order and hands back what the server
// answers, with the conversions its callers rely on.
#include <QJsonValue>

#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "tests/client/functions/FuncoesFixture.h"

namespace funcoes {
namespace {

// A small invoice header with one row.
void Capa(TClientDataSet& cds)
{
    // The fields are defined before CreateDataSet, which builds the in-memory dataset from these
    // definitions, and the row can only be appended once it exists.
    cds.FieldDefs.Add(QStringLiteral("NUMERO_NOTA_FISCAL"), ftInteger);
    cds.FieldDefs.Add(QStringLiteral("VAL_TOTAL"), ftFloat);
    cds.CreateDataSet();
    // Values fill the fields in definition order, so 123 becomes NUMERO_NOTA_FISCAL and 150.25
    // becomes VAL_TOTAL. 150.25 has an exact binary form, which lets a later test compare it with
    // plain equality after the round trip.
    cds.AppendRecord({123, 150.25});
}

// One row of the forwarding table: what the client module is asked to do through chama, and what
// the server side must then have seen. Positions count from 0 in the list sent to the server,
// which can be longer than the client's own parameter list because the module puts the message
// callback in itself.
struct Repasse {
    const char* metodo;  // the server method
    int callback;        // position of the message callback, -1: none
    // The callback counts here, the result does not. KmValida takes five arguments from its caller
    // and sends 6, the extra one being the callback at position 3.
    int argumentos;      // positions sent
    // Scripted answer, keyed by position. A function's result has the position just past the last
    // argument, so UsaSMS with 2 arguments is answered at 2. A var argument is answered at its own
    // position, as ConsultaNfe is at 4. An empty hash means that nothing is scripted for the call.
    QHash<int, QCborValue> resposta;
    // Makes the client call with throwaway values. Rows whose method takes var arguments declare
    // locals inside the lambda, because those parameters need something to be written back to.
    std::function<void(TdmFuncoesGerais&)> chama;
};

// Fixture for the forwarding tests. It adds a module with a message callback to the recording
// client of its base, and Chama, through which the tests script one answer and look at the one
// call that results. GoogleTest builds a new fixture for each test, so recorded calls and module
// state do not carry over from one test to the next.
class Repasses : public FuncoesGravadas {
protected:
    // Declared before dm on purpose: the module is given this object's address, and members are
    // destroyed in reverse order, so the callback outlives the module that points to it. It
    // answers true whatever the message.
    TMessageCallback callback{[](const QJsonValue&) { return QJsonValue(true); }};
    // Runs while the fixture is being constructed, after the base class but before any SetUp, so
    // the base's client must be usable straight from its constructor. The lambda allows the
    // callback to be set before the module is stored, so each test starts with it in place.
    std::unique_ptr<TdmFuncoesGerais> dm = [this] {
        auto m = cliente.Modulo();
        m->setCallbackMensagem(&callback);
        return m;
    }();

    // Scripts the answer, calls, and gives back what the server received.
    QCborArray Chama(const QString& metodo, const QHash<int, QCborValue>& resposta, const std::function<void()>& chamada)
    {
        // The answer has to be scripted first, because the module asks for it while chamada is
        // still running.
        gravacao->Responde(metodo, resposta);
        // The count is taken relative to this moment, since a test may make many calls on the same
        // recorder.
        const qsizetype antes = gravacao->Metodos().size();
        chamada();
        const QStringList metodos = gravacao->Metodos();
        // Exactly one server call is allowed for each client call. An operation that answered from
        // the client alone, or that asked the server something else on the way, would fail here.
        EXPECT_EQ(metodos.size(), antes + 1);
        // The comparison is case sensitive, so the server's own spelling is part of the check.
        // With an empty list the index is -1, for which value() gives back an empty string, so a
        // missing call shows up as a failed expectation and not as an access out of range.
        EXPECT_EQ(metodos.value(metodos.size() - 1), metodo);
        // Returns the arguments of the latest call to this method, which matters when a test or an
        // earlier row has already called it.
        return gravacao->Ultima(metodo);
    }
};

// Runs the whole table on one module. It checks the method name, the number of positions and the
// place of the callback. Most rows send zeros, empty strings and nulls, so argument values and
// their conversions are left to the tests further down.
TEST_F(Repasses, EveryOperationReachesItsServerMethodWithItsArgumentsInOrder)
{
    // To add an operation, count the positions as the server sees them, callback included, and
    // script the result at that count. AjustaVisitas has seven client arguments and its callback
    // at 2, which makes 8 positions and a result at 8. Results and var arguments that become dates
    // are scripted as date text, as in ProximoDiaUtil, ConsultaNfe and
    // RetornaDadosUltimaRedZTarvek, where the other text results make do with "x".
    const Repasse repasses[] = {
        {"EnviaEmailGenerico", -1, 4, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaEmailGenerico(QString(), QString(), QString(), QString()); }},
        {"EnviaEmails", -1, 2, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaEmails(QString(), QString()); }},
        {"EnviaEmailsLocacao", -1, 7, {}, [](TdmFuncoesGerais& dm) { QString v3 = QString(); dm.EnviaEmailsLocacao(QString(), 0, EncodeDate(2025, 1, 2), v3, QString(), QString(), QString()); }},
        {"EnviaEmailsNFSe", -1, 1, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaEmailsNFSe(QJsonValue()); }},
        {"EnviaEmailsTitulosReceber", -1, 6, {{6, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.EnviaEmailsTitulosReceber(QString(), QString(), QString(), QString(), QVariant(), false); }},
        {"EnviaEmailPagar", -1, 7, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaEmailPagar(QString(), QString(), QString(), QString(), QString(), 0, EncodeDate(2025, 1, 2)); }},
        {"PreparaEmailarmazenagem", -1, 1, {}, [](TdmFuncoesGerais& dm) {  dm.PreparaEmailArmazenagem(QVariant()); }},
        {"PreparaEmailTitulosReceber", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.PreparaEmailTitulosReceber(QVariant(), false, false); }},
        {"UsaSMS", -1, 2, {{2, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.UsaSMS(0, 0); }},
        {"EnviaSMS", 4, 5, {{5, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.EnviaSMS(0, 0, 0, QString()); }},
        {"EnviaSMSProvidencia", 5, 6, {{6, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.EnviaSMSProvidencia(0, 0, 0, 0, QString()); }},
        {"SMSCliente", -1, 4, {{4, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { int v1 = 0; int v2 = 0; int v3 = 0; dm.SMSCliente(0, v1, v2, v3); }},
        {"SMSConfigurado", -1, 4, {{4, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.SMSConfigurado(0, 0, QString(), QString()); }},
        {"SetSQLsdsEnviaSMS", -1, 0, {}, [](TdmFuncoesGerais& dm) {  dm.SetSQLsdsEnviaSMS(); }},
        {"BuscaFrequenciaSMS", -1, 2, {{2, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFrequenciaSMS(0, 0); }},
        {"VerificaContatos", -1, 4, {{4, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.VerificaContatos(0, 0, 0, QString()); }},
        {"ExisteContatoLead", -1, 3, {{3, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.ExisteContatoLead(0, 0, 0); }},
        {"ObtemQtdDiasProximaVisita", -1, 5, {{5, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.ObtemQtdDiasProximaVisita(0, 0, 0, 0, QString()); }},
        {"ObtemTamanhoFrota", -1, 4, {{4, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.ObtemTamanhoFrota(0, 0, 0, 0); }},
        {"ObtemPropensaoCompra", -1, 3, {{3, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.ObtemPropensaoCompra(0, 0, 0); }},
        {"ExisteInteresse", -1, 3, {{3, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.ExisteInteresse(0, 0, 0); }},
        {"ExisteProvidencia", -1, 3, {{3, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.ExisteProvidencia(0, 0, 0); }},
        {"AjustaVisitas", 2, 8, {{8, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.AjustaVisitas(EncodeDate(2025, 1, 2), 0, false, false, false, 0, 0); }},
        {"DiaMeioExpediente", -1, 1, {{1, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.DiaMeioExpediente(EncodeDate(2025, 1, 2)); }},
        {"ProximoDiaUtil", -1, 7, {{7, net::wireString(QStringLiteral("03/01/2025"))}}, [](TdmFuncoesGerais& dm) {  dm.ProximoDiaUtil(0, 0, 0, EncodeDate(2025, 1, 2), false, false, false); }},
        {"GravaProvidenciaEmail", 8, 9, {{9, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.GravaProvidenciaEmail(0, 0, 0, 0, 0, 0, EncodeDate(2025, 1, 2), QString()); }},
        {"AtualizaClienteBolsao", 2, 3, {}, [](TdmFuncoesGerais& dm) {  dm.AtualizaClienteBolsao(0, QString()); }},
        {"ClassificaCliente", -1, 7, {{7, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.ClassificaCliente(QJsonValue(), 0, 0, 0, QString(), EncodeDate(2025, 1, 2), 0); }},
        {"TestaParametroClassificacao", -1, 12, {{12, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.TestaParametroClassificacao(QJsonValue(), 0, 0, 0, 0, 0, QString(), QString(), QString(), QString(), QString(), EncodeDate(2025, 1, 2)); }},
        {"PesquisaContatosFordFacil", -1, 0, {}, [](TdmFuncoesGerais& dm) {  dm.PesquisaContatosFordFacil(); }},
        {"BuscaFrequenciaFordFacil", -1, 2, {{2, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFrequenciaFordFacil(0, 0); }},
        {"BuscaFrequenciaFordSEIS", -1, 2, {{2, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFrequenciaFordSEIS(0, 0); }},
        {"BuscaFrequenciaAgendaFord", -1, 2, {{2, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFrequenciaAgendaFord(0, 0); }},
        {"BuscaFrequenciaAgendaRemessa", -1, 2, {{2, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFrequenciaAgendaRemessa(0, 0); }},
        {"BuscaFrequenciaTrelind", -1, 3, {{3, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFrequenciaTrelind(0, 0, 0); }},
        {"BuscaNroRevisoes", -1, 5, {{5, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) { int v4 = 0; dm.BuscaNroRevisoes(QJsonValue(), QString(), 0, EncodeDate(2025, 1, 2), v4); }},
        {"KmValida", 3, 6, {{6, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.KmValida(QJsonValue(), QString(), 0, 0, QString()); }},
        {"CalculaPeriodicos", 3, 11, {}, [](TdmFuncoesGerais& dm) {  dm.CalculaPeriodicos(QJsonValue(), QString(), 0, false, QString(), QString(), QString(), QString(), false, false); }},
        {"AtualizaTipoRevisaoContatos", 2, 3, {}, [](TdmFuncoesGerais& dm) {  dm.AtualizaTipoRevisaoContatos(QJsonValue(), QString()); }},
        {"BuscaTipoFamilia", -1, 1, {{1, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaTipoFamilia(QString()); }},
        {"RetornaContratosManutencao", -1, 1, {{1, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.RetornaContratosManutencao(QString()); }},
        {"DeveReabrirOS", -1, 5, {{5, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { QString v1 = QString(); QString v2 = QString(); int v3 = 0; QString v4 = QString(); dm.DeveReabrirOS(0, v1, v2, v3, v4); }},
        {"BuscaValorCompraVeicUsado", -1, 2, {{2, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaValorCompraVeicUsado(QString(), QString()); }},
        {"RetornaCodPropriedadeVeiculoInventario", -1, 6, {{6, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) { int v4 = 0; QString v5 = QString(); dm.RetornaCodPropriedadeVeiculoInventario(0, 0, QString(), EncodeDate(2025, 1, 2), v4, v5); }},
        {"UtilizaWebVeiculos", -1, 2, {{2, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.UtilizaWebVeiculos(0, 0); }},
        {"AtualizaKaltiro", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.AtualizaKaltiro(0, 0, QString()); }},
        {"CalculaICMSItem", 4, 9, {{9, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.CalculaICMSItem(0, 0, QString(), 0, 0, 0, 0, false); }},
        {"CalculaICMSDesoneradoVeiculo", 5, 10, {{10, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.CalculaICMSDesoneradoVeiculo(QString(), 0, QString(), 0, 0, 0, 0, 0, false); }},
        {"CalculaICMSDesoneradoDescLivre", 5, 10, {{10, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.CalculaICMSDesoneradoDescLivre(0, QString(), 0, 0, 0, 0, 0, 0, 0); }},
        {"RetornaICMSDESONERADO_NOVAFORMULA", -1, 1, {{1, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.RetornaICMSDESONERADO_NOVAFORMULA(0); }},
        {"RetornaICMSSTPelaDIFAL", -1, 1, {{1, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.RetornaICMSSTPelaDIFAL(QString()); }},
        {"CalculaStVeiculoNovoPorDIFAL", -1, 1, {{1, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.CalculaStVeiculoNovoPorDIFAL(QString()); }},
        {"RetornaFCPCompoeICMSSTDIFAL", -1, 1, {{1, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.RetornaFCPCompoeICMSSTDIFAL(QString()); }},
        {"RetornaAliqFCPST", -1, 5, {{5, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.RetornaAliqFCPST(0, 0, 0, 0, QString()); }},
        {"RetornaBasePisCofinsRefNCM", -1, 14, {}, [](TdmFuncoesGerais& dm) { double v10 = 0; double v11 = 0; double v12 = 0; double v13 = 0; dm.RetornaBasePisCofinsRefNCM(0, 0, QString(), QString(), 0, 0, QString(), QString(), QString(), 0, v10, v11, v12, v13); }},
        {"RetornaCSTPisCofinsPorRegra", -1, 4, {{4, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.RetornaCSTPisCofinsPorRegra(0, QString(), QString(), QString()); }},
        {"BuscaAliquotaIR", -1, 2, {{2, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaAliquotaIR(0, QString()); }},
        {"BuscaMediaImpostos", -1, 6, {}, [](TdmFuncoesGerais& dm) {  dm.BuscaMediaImpostos(0, 0, 0, EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 2), QString()); }},
        {"BuscaPercMargemLucro", -1, 8, {{8, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaPercMargemLucro(0, 0, 0, 0, QString(), QString(), QString(), QString()); }},
        {"EnquadramentoIPI", -1, 5, {{5, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.EnquadramentoIPI(0, 0, QString(), 0, 0); }},
        {"RetornaIndicadorPresencaConsumidorFinal", -1, 6, {}, [](TdmFuncoesGerais& dm) { int v4 = 0; bool v5 = false; dm.RetornaIndicadorPresencaConsumidorFinal(0, 0, 0, QString(), v4, v5); }},
        {"RetornaIndTotCFOP", -1, 3, {{3, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.RetornaIndTotCFOP(0, 0, 0); }},
        {"RetornaUFCliente", -1, 3, {{3, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.RetornaUFCliente(0, 0, 0); }},
        {"BuscaOrigem", -1, 6, {{6, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaOrigem(0, 0, 0, 0, QString(), QString()); }},
        {"TotalizaNF", -1, 1, {}, [](TdmFuncoesGerais& dm) { TClientDataSet cds; Capa(cds); dm.TotalizaNF(cds); }},
        {"BuscaAtributoTransacao", 2, 4, {{4, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaAtributoTransacao(QString(), QString(), false); }},
        {"BuscaAtributoFonteFornecedora", 2, 4, {{4, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaAtributoFonteFornecedora(0, QString(), false); }},
        {"ExisteVendedorTipo", -1, 8, {{8, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.ExisteVendedorTipo(0, 0, 0, QString(), QString(), 0, QString(), 0); }},
        {"ManutencaoVendedorNota", 9, 11, {{11, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.ManutencaoVendedorNota(QString(), 0, 0, 0, QString(), QString(), 0, 0, QString(), 0); }},
        {"DescontoLoteEconomico", -1, 2, {{2, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.DescontoLoteEconomico(0, 0); }},
        {"RetornaPrecoPublico", -1, 3, {{3, net::wireDouble(1.5)}}, [](TdmFuncoesGerais& dm) {  dm.RetornaPrecoPublico(QString(), false, 0); }},
        {"UsaPrecoMarkUp", -1, 2, {{2, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.UsaPrecoMarkUp(0, 0); }},
        {"GravaPrecoHistorico", 3, 5, {{5, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.GravaPrecoHistorico(0, 0, 0, false); }},
        {"InsereSelecao", -1, 29, {}, [](TdmFuncoesGerais& dm) { QVariant v0 = QVariant(); dm.InsereSelecao(v0, QVariant(), QString(), QString(), false, 0, 0, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), false, false, 0, 0, QString(), QString(), QString(), QString(), QString(), QString(), QString(), 0, false); }},
        {"InsereUmItem", -1, 30, {}, [](TdmFuncoesGerais& dm) { QVariant v7 = QVariant(); dm.InsereUmItem(0, 0, 0, 0, 0, 0, 0, v7, QString(), QString(), false, 0, 0, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), false, false, 0, 0, QString(), QString(), 0, false); }},
        {"ConsultaNfe", 5, 7, {{4, net::wireString(QStringLiteral("02/01/2025"))}}, [](TdmFuncoesGerais& dm) { QString v1 = QString(); QString v2 = QString(); QString v3 = QString(); TDateTime v4 = EncodeDate(2025, 1, 2); dm.ConsultaNfe(QString(), v1, v2, v3, v4, 0); }},
        {"InutilizaNFE", -1, 10, {{10, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { QString v6 = QString(); QString v7 = QString(); QString v8 = QString(); QByteArray v9 = QByteArray(); dm.InutilizaNFE(0, 0, 0, QString(), 0, 0, v6, v7, v8, v9); }},
        {"DistribuicaoCTe", 3, 7, {{7, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { QString v3 = QString(); QString v4 = QString(); dm.DistribuicaoCTe(0, 0, 0, v3, v4, QString()); }},
        {"DistribuicaoDFe", 3, 7, {{7, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { QString v3 = QString(); QString v4 = QString(); dm.DistribuicaoDFe(0, 0, 0, v3, v4, QString()); }},
        {"CarregaParamNfeRevenda", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.CarregaParamNfeRevenda(0, 0, QString()); }},
        {"VerificaCertificados", -1, 0, {}, [](TdmFuncoesGerais& dm) {  dm.VerificaCertificados(); }},
        {"ConciliarCFeMFE", 4, 5, {{5, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.ConciliarCFeMFE(0, 0, 0, QString()); }},
        {"IniciaVendaSatPlenko", -1, 10, {{10, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { QString v7 = QString(); QString v8 = QString(); dm.IniciaVendaSatPlenko(0, 0, QString(), QString(), QString(), 0, 0, v7, v8, QString()); }},
        {"ImpressoraFiscalOK", 1, 2, {{2, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.ImpressoraFiscalOK(QString()); }},
        {"AtualizaVendaBrutaEcf", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.AtualizaVendaBrutaEcf(QString(), QString(), 0); }},
        {"RetornaDadosUltimaRedZTarvek", -1, 6, {{1, net::wireString(QStringLiteral("02/01/2025"))}}, [](TdmFuncoesGerais& dm) { TDateTime v1 = EncodeDate(2025, 1, 2); QString v2 = QString(); QString v3 = QString(); QString v4 = QString(); QString v5 = QString(); dm.RetornaDadosUltimaRedZTarvek(QString(), v1, v2, v3, v4, v5); }},
        {"PodeRecomporArquivoEcfSC", -1, 6, {{6, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.PodeRecomporArquivoEcfSC(0, 0, 0, QString(), QString(), QString()); }},
        {"UtilizaDrovix", -1, 2, {{2, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.UtilizaDrovix(0, 0); }},
        {"AutenticacaoDrovix", -1, 2, {{2, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.AutenticacaoDrovix(0, 0); }},
        {"PreCheckoutDrovix", -1, 10, {{10, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.PreCheckoutDrovix(0, 0, 0, QString(), QString(), 0, 0, QVariant(), QVariant(), QString()); }},
        {"BuscaPagamentoDrovix", -1, 5, {{5, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaPagamentoDrovix(0, 0, 0, QString(), QString()); }},
        {"EnviaCancelDrovix", -1, 6, {{6, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.EnviaCancelDrovix(0, 0, QString(), QString(), QString(), QString()); }},
        {"BuscaPagamentoGraumel", -1, 1, {{1, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaPagamentoGraumel(QString()); }},
        {"UtilizaLutova", -1, 2, {{2, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.UtilizaLutova(0, 0); }},
        {"RetornaCMC7Dividido", -1, 5, {{5, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { int v1 = 0; int v2 = 0; int v3 = 0; QString v4 = QString(); dm.RetornaCMC7Dividido(QString(), v1, v2, v3, v4); }},
        {"UtilizaDataLake", -1, 1, {{1, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.UtilizaDataLake(0); }},
        {"EnviaSoldItemsDataLake", -1, 7, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaSoldItemsDataLake(0, 0, 0, QString(), QString(), 0, 0); }},
        {"EnviaSoldItemsFullDataLake", -1, 4, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaSoldItemsFullDataLake(0, 0, EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 2)); }},
        {"EnviaStoresDataLake", -1, 2, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaStoresDataLake(0, 0); }},
        {"EnviaVeiculoDataLake", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaVeiculoDataLake(0, 0, QString()); }},
        {"EnviaCustomersDataLake", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaCustomersDataLake(0, 0, 0); }},
        {"EnviaItemEstoqueDataLake", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaItemEstoqueDataLake(0, 0, 0); }},
        {"EnviaMaoDeObraDataLake", -1, 3, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaMaoDeObraDataLake(0, 0, 0); }},
        {"EnviaProductInventoriesDataLake", -1, 4, {}, [](TdmFuncoesGerais& dm) {  dm.EnviaProductInventoriesDataLake(0, 0, EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 2)); }},
        {"BuscaClienteDataLake", -1, 4, {{4, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaClienteDataLake(QString(), QString(), QString(), QString()); }},
        {"BuscaFormularioNotaLocacao", -1, 2, {{2, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFormularioNotaLocacao(QString(), 0); }},
        {"BuscaFormularioBloquetoLocacao", -1, 2, {{2, net::wireInteger(1)}}, [](TdmFuncoesGerais& dm) {  dm.BuscaFormularioBloquetoLocacao(QString(), 0); }},
        {"ConsisteMovimentosLocacoes", 0, 1, {}, [](TdmFuncoesGerais& dm) {  dm.ConsisteMovimentosLocacoes(); }},
        {"GravaPadraoGrid", -1, 5, {}, [](TdmFuncoesGerais& dm) {  dm.GravaPadraoGrid(0, QString(), QJsonValue(), 0, QString()); }},
        {"RestauraPadraoGrid", -1, 4, {}, [](TdmFuncoesGerais& dm) {  dm.RestauraPadraoGrid(0, QString(), QJsonValue(), 0); }},
        {"PlublicaConsultaCxGrid", -1, 3, {{3, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.PlublicaConsultaCxGrid(QJsonValue(), QString(), 0); }},
        {"VerificaEmpresaRevenda", -1, 4, {{4, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.VerificaEmpresaRevenda(QString(), QString(), 0, 0); }},
        {"BuscaDescricaoFuncao", -1, 1, {{1, net::wireString(QStringLiteral("x"))}}, [](TdmFuncoesGerais& dm) {  dm.BuscaDescricaoFuncao(0); }},
        {"VerificaCentroCustoInativo", -1, 4, {{4, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) { QString v3 = QString(); dm.VerificaCentroCustoInativo(0, 0, 0, v3); }},
        {"UsaIntegracaoObrenta", -1, 2, {{2, net::wireBoolean(true)}}, [](TdmFuncoesGerais& dm) {  dm.UsaIntegracaoObrenta(0, 0); }},
        {"VerificaTablespaces", 0, 1, {}, [](TdmFuncoesGerais& dm) {  dm.VerificaTablespaces(); }},
    };
    for (const Repasse& r : repasses) {
        // Adds the method name to each failure raised in this pass, including those inside Chama,
        // which would otherwise point to the same line for every row.
        SCOPED_TRACE(r.metodo);
        const QString metodo = QString::fromLatin1(r.metodo);
        // The try sits inside the loop so that a row whose call throws is reported and the
        // remaining rows still run.
        try {
            // Chama takes a closure without parameters, so this one binds the row to the fixture's
            // module. Capturing by reference is fine because the closure is run before Chama
            // returns.
            const QCborArray args = Chama(metodo, r.resposta, [&] { r.chama(*dm); });
            EXPECT_EQ(args.size(), r.argumentos);
            // Rows marked -1 have no callback and skip this check.
            if (r.callback >= 0) {
                // The callback travels as a number equal to its own position: for EnviaSMS,
                // position 4 must hold callback number 4. Were the arguments shifted by one, this
                // position would hold something else.
                EXPECT_EQ(net::readCallback(args.at(r.callback), QString()), r.callback);
            }
        } catch (const Exception& e) {
            // Only the library's Exception is turned into a failure for the row. Anything else
            // thrown leaves the loop and ends the test.
            ADD_FAILURE() << e.Message.toStdString();
        }
    }
}

// Uses distinct, recognisable values, so that swapped arguments or a result taken from the wrong
// position cannot go unnoticed as they could with the zeros of the table.
TEST_F(Repasses, ValuesGoOutAndComeBackAsTheServerHasThem)
{
    // Arguments 5 and 7 take positions 0 and 1, so the result is scripted at 2. The value 2.75 is
    // exact in binary, and plain equality is enough.
    QCborArray args = Chama(QStringLiteral("DescontoLoteEconomico"), {{2, net::wireDouble(2.75)}},
                            [&] { EXPECT_EQ(dm->DescontoLoteEconomico(5, 7), 2.75); });
    // Comparing the whole array checks order, kind and length at once; 7 before 5, or a third
    // element, would fail.
    EXPECT_EQ(args, (QCborArray{net::wireInteger(5), net::wireInteger(7)}));

    // var arguments come back from the server.
    args =
        Chama(QStringLiteral("SMSCliente"),
              {{1, net::wireInteger(55)}, {2, net::wireInteger(51)}, {3, net::wireInteger(999990001)}, {4, net::wireBoolean(true)}}, [&] {
                  // They start at 0, so the values expected below can only have come from
                  // positions 1, 2 and 3 of the answer. Three different numbers also show that no
                  // two of them are crossed.
                  int pais = 0, ddd = 0, celular = 0;
                  EXPECT_TRUE(dm->SMSCliente(42, pais, ddd, celular));
                  EXPECT_EQ(pais, 55);
                  EXPECT_EQ(ddd, 51);
                  EXPECT_EQ(celular, 999990001);
              });
    // The customer code, an input only, stays at position 0, ahead of the three var arguments.
    EXPECT_EQ(args.at(0), net::wireInteger(42));

    // The invoice number goes as a double.
    args = Chama(QStringLiteral("ExisteVendedorTipo"), {{8, net::wireBoolean(true)}}, [&] {
        EXPECT_TRUE(dm->ExisteVendedorTipo(1, 2, 123456, QStringLiteral("U"), QStringLiteral("V21"), 3, QStringLiteral("V"), 10));
    });
    EXPECT_EQ(args.at(2), net::wireDouble(123456.0));
    // The last argument stays an integer, so the change to double concerns the invoice number and
    // not each number in the call.
    EXPECT_EQ(args.at(7), net::wireInteger(10));

    // Object arguments travel as JSON; callers pass null.
    args = Chama(QStringLiteral("KmValida"), {{6, net::wireBoolean(false)}},
                 [&] { EXPECT_FALSE(dm->KmValida(QJsonValue(), QStringLiteral("9BW123"), 15000, 0, QStringLiteral("01/02/2025"))); });
    // A default-constructed QJsonValue is JSON null, and it still takes up its position; leaving
    // it out would shift the arguments that follow. The scripted answer in this call is false,
    // unlike the table's true, which shows that the server's answer is really what comes back.
    EXPECT_EQ(args.at(0), net::wireJson(QJsonValue()));
    // The callback goes in after the first three client arguments, between 15000 and the 0 that
    // follows it in the call.
    EXPECT_EQ(net::readCallback(args.at(3), QString()), 3);

    // The parts spelling of the server's method.
    Chama(QStringLiteral("PreparaEmailarmazenagem"), {}, [&] { dm->PreparaEmailArmazenagem(QVariant()); });
}

// Dates cross the wire as text, day first, and are turned back into TDateTime on return. Both
// directions must use the same format, or a date sent and answered unchanged would come back as
// another one.
TEST_F(Repasses, DatesTravelAsTextInTheProcessFormatBothWays)
{
    // Day 14 cannot be a month, so a mix-up of day and month cannot yield a valid date by chance.
    // The days 17 and 15 in the answers below serve in the same way.
    const TDateTime dia = EncodeDate(2025, 3, 14);
    // A TDateTime counts days, with the time as a fraction of a day, so adding the two gives 09:26
    // on that date.
    const TDateTime diaHora = dia + EncodeTime(9, 26, 0, 0);

    QCborArray args = Chama(QStringLiteral("ClassificaCliente"), {{7, net::wireInteger(3)}},
                            [&] { EXPECT_EQ(dm->ClassificaCliente(QJsonValue(), 1, 2, 77, QStringLiteral("ORACLE"), dia, 1), 3); });
    // A value at midnight is written as the date alone, with no 00:00:00 after it.
    EXPECT_EQ(args.at(5), net::wireString(QStringLiteral("14/03/2025")));

    args = Chama(QStringLiteral("GravaProvidenciaEmail"), {{9, net::wireBoolean(true)}},
                 [&] { EXPECT_TRUE(dm->GravaProvidenciaEmail(1, 1, 5, 77, 1, 2, diaHora, QStringLiteral("texto"))); });
    // Once there is a time of day it follows the date after a blank, with the seconds written even
    // when they are zero.
    EXPECT_EQ(args.at(6), net::wireString(QStringLiteral("14/03/2025 09:26:00")));
    // Here the callback comes last, after all eight client arguments.
    EXPECT_EQ(net::readCallback(args.at(8), QString()), 8);

    // A date answered as text is read back the same way.
    args = Chama(QStringLiteral("ProximoDiaUtil"), {{7, net::wireString(QStringLiteral("17/03/2025"))}},
                 [&] { EXPECT_EQ(dm->ProximoDiaUtil(1, 1, 1, dia, false, true, false), EncodeDate(2025, 3, 17)); });
    // The date sent, the 14th, differs from the 17th that was answered, so the argument and the
    // result cannot be mistaken for each other.
    EXPECT_EQ(args.at(3), net::wireString(QStringLiteral("14/03/2025")));

    args = Chama(QStringLiteral("ConsultaNfe"),
                 {{1, net::wireString(QStringLiteral("100"))}, {4, net::wireString(QStringLiteral("15/03/2025 10:05:30"))}}, [&] {
                     QString status, motivo, protocolo;
                     // Goes in as 14/03/2025 09:26:00 and must be overwritten by the answer.
                     // Starting from a real value lets one call check both directions of the same
                     // var argument.
                     TDateTime processamento = diaHora;
                     dm->ConsultaNfe(QStringLiteral("4325"), status, motivo, protocolo, processamento, 9);
                     EXPECT_EQ(status, QStringLiteral("100"));
                     // The answer text carries hours, minutes and seconds, and all of them have to
                     // survive the reading; a reader that stopped after the date would give
                     // midnight.
                     EXPECT_EQ(processamento, EncodeDate(2025, 3, 15) + EncodeTime(10, 5, 30, 0));
                 });
    // The recorder kept what was sent, so position 4 still shows the old value although the
    // variable now holds the new one.
    EXPECT_EQ(args.at(4), net::wireString(QStringLiteral("14/03/2025 09:26:00")));
    // The callback stands between the var date at 4 and the caller's last argument, 9.
    EXPECT_EQ(net::readCallback(args.at(5), QString()), 5);
}

// The client accepts the source code as a floating-point number while the server gets an integer.
// A whole value is converted; one with a fraction raises EConvertError instead of being rounded to
// some other source.
TEST_F(Repasses, ASupplierSourceWithDecimalPlacesIsRefusedBeforeTheCall)
{
    QCborArray args = Chama(QStringLiteral("BuscaAtributoFonteFornecedora"), {{4, net::wireString(QStringLiteral("S"))}}, [&] {
        EXPECT_EQ(dm->BuscaAtributoFonteFornecedora(12.0, QStringLiteral("CONTRIBUINTE"), true), QStringLiteral("S"));
    });
    // 12.0 has no fraction and goes out as the integer 12.
    EXPECT_EQ(args.at(0), net::wireInteger(12));
    // The flag is the caller's third argument but arrives at position 3, because the callback
    // takes position 2.
    EXPECT_EQ(args.at(3), net::wireBoolean(true));

    // Chama cannot be used for the refused value, as it demands exactly one new call. The count is
    // taken by hand here and must be the same afterwards.
    const qsizetype chamadas = gravacao->Metodos().size();
    EXPECT_THROW(dm->BuscaAtributoFonteFornecedora(12.5, QStringLiteral("CONTRIBUINTE"), true), EConvertError);
    // The exception alone would not show that nothing was sent; the unchanged count does.
    EXPECT_EQ(gravacao->Metodos().size(), chamadas);
}

// The caller holds this XML as Windows-1252 bytes while the wire carries text, so the module has
// to decode it on the way out and encode it again on the way back.
TEST_F(Repasses, TheVoidingXmlStaysEightBitText)
{
    const QByteArray enviado = ToWin1252(QStringLiteral("<justificativa>numeração pulada</justificativa>"));
    // xml is a var argument whose content is replaced by the call.
    QByteArray xml = enviado;
    const QCborArray args =
        Chama(QStringLiteral("InutilizaNFE"),
              {{9, net::wireString(QStringLiteral("<retorno>Inutilização homologada</retorno>"))}, {10, net::wireBoolean(true)}}, [&] {
                  QString status, motivo, protocolo;
                  EXPECT_TRUE(dm->InutilizaNFE(2025, 55, 1, QStringLiteral("numeração pulada"), 10, 12, status, motivo, protocolo, xml));
              });
    // The accented letters must arrive as characters. Read as UTF-8, the single bytes for "ç" and
    // "ã" would not form a valid sequence, and the text would come out damaged.
    EXPECT_EQ(args.at(9), net::wireString(QStringLiteral("<justificativa>numeração pulada</justificativa>")));
    // The answer at position 9 replaces the bytes that were sent, encoded for the caller in the
    // same code page.
    EXPECT_EQ(xml, ToWin1252(QStringLiteral("<retorno>Inutilização homologada</retorno>")));
    // In UTF-8 "ç" would be the two bytes C3 A7, and E7 would appear nowhere in this text, so
    // finding that byte rules out a UTF-8 result.
    EXPECT_TRUE(xml.contains('\xe7'));  // "ç" in one byte
}

// Covers binary arguments: a dataset sent as one packet, and a selection packet that the server
// may replace.
TEST_F(Repasses, PacketsGoWholeAndTheSelectionComesBackChanged)
{
    TClientDataSet capa;
    Capa(capa);
    QCborArray args = Chama(QStringLiteral("TotalizaNF"), {}, [&] { dm->TotalizaNF(capa); });
    // Undoes the sending step by step: the argument is read as a variant holding bytes, and the
    // bytes are parsed into a data packet. A separate dataset then loads it, so the checks look at
    // what travelled and not at the original.
    const TDataPacket enviado = TDataPacket::FromBytes(net::readVariant(args.at(0), QString()).toByteArray());
    TClientDataSet copia;
    copia.SetData(enviado);
    // One record with its total intact shows that the rows went along and not just the field
    // definitions.
    EXPECT_EQ(copia.RecordCount(), 1);
    EXPECT_EQ(copia.FieldByName(QStringLiteral("VAL_TOTAL")).AsFloat(), 150.25);

    // A real packet serves as the second argument, so that arbitrary binary content is compared
    // and not just readable text.
    const QByteArray selecionados = capa.Data().ToBytes();
    // Only the first argument is a var one. It goes in as "antes" and, with "depois" scripted at
    // position 0, must hold that afterwards.
    QVariant selecao = QByteArray("antes");
    args = Chama(QStringLiteral("InsereSelecao"), {{0, net::wireVariant(QByteArray("depois"))}}, [&] {
        dm->InsereSelecao(selecao, selecionados, QStringLiteral("N"), QStringLiteral("V21"), false, 1, 1, QStringLiteral("P"), QString(),
                          QString(), QString(), QString(), QStringLiteral("RS"), QStringLiteral("F"), QStringLiteral("N"), QString(), false,
                          false, 0, 0, QStringLiteral("ORDEM"), QStringLiteral("CODIGO"), QStringLiteral("QTD"), QStringLiteral("PRECO"),
                          QStringLiteral("DESCONTO"), QStringLiteral("PRECO4"), QStringLiteral("PERDESC"), 1, false);
    });
    // The packet has to arrive byte for byte; a text conversion on the way could alter it.
    EXPECT_EQ(net::readVariant(args.at(1), QString()).toByteArray(), selecionados);
    EXPECT_EQ(selecao.toByteArray(), QByteArray("depois"));
}

// The call sends no arguments and its scripted answer is empty, so the parameters examined here
// are made on the client side.
TEST_F(Repasses, SmsQueryParametersAreMadeForTheServersUnion)
{
    Chama(QStringLiteral("SetSQLsdsEnviaSMS"), {}, [&] { dm->SetSQLsdsEnviaSMS(); });
    const TParams& p = dm->cdsEnviaSMS.Params;
    // ASSERT and not EXPECT, because the loop below indexes four parameters and must not run on a
    // shorter list.
    ASSERT_EQ(p.Count(), 4);
    // The pair appears twice, once for each half of the union. As the names repeat, a name alone
    // does not tell the two halves apart, and it is the order that identifies each parameter.
    const char* nomes[] = {"EMPRESA", "REVENDA", "EMPRESA", "REVENDA"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].Name, QString::fromLatin1(nomes[i]));
        // Type and direction are checked too, since each parameter must be an integer input before
        // a value is given to it.
        EXPECT_EQ(p[i].DataType, ftInteger);
        EXPECT_EQ(p[i].ParamType, ptInput);
    }
}

}  // namespace
}  // namespace funcoes
