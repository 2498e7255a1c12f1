#include "client/session/udmConexao.h"

#include "client/session/SQLDataSet.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include "client/session/AntesDoComando.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/utils/TraducaoSQL.h"
#include "client/utils/uLogProcessos.h"
#include "client/utils/uRequisicaoWeb.h"
#include "client/session/GravacaoServidor.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/EntryRefusals.h"
#include "platform/data/DataPacket.h"
#include "platform/data/DateTime.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/data/UpdateErrors.h"
#include "platform/data/Win1252.h"
#include "platform/net/NetSettings.h"
#include "platform/net/ProviderPacket.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TAplicacaoServerClient.h"
#include "proxy/TdmConexaoServerClient.h"
#include "proxy/TdmRedirecionaDatasnapClient.h"

TdmConexao* dmConexao = nullptr;

namespace {

const QString kServidorConexao = QStringLiteral("TdmConexaoServer");

// The keep-alive to the application server: once a minute the session tells the
// server it is still there, so the server does not drop an idle client.
constexpr int kIntervaloAtividadeMs = 60000;
// The memory check runs every two and a half minutes and trims the heap when the
// process uses more than this (kB).
constexpr int kIntervaloMemoriaMs = 150000;
constexpr qint64 kLimiteMemoriaKb = 120000;

// Connection parameters of the DataSnap driver, by parameter set. A redirect
// service tried first (R1) must answer fast, so the next one can be tried; the
// chosen server (S) gets longer; the direct connection and the walk back to the
// redirect service after an inactive server (D, R2) get a minute.
constexpr int kBufferKb = 32;
constexpr int kTempoComunicacaoRedirecionadorMs = 5000;
constexpr int kTempoConexaoLongoMs = 60000;
constexpr int kTempoConexaoRedirecionadorMs = 5000;
constexpr int kTempoConexaoServidorMs = 20000;

// What the redirect walk waits before asking the service again (an inactive
// server listed first, or every listed server refused), and how many times it asks.
constexpr int kEsperaNovaBuscaMs = 10000;
constexpr int kMaxNovasBuscas = 3;

// A server (or redirect service) that refuses a connection for now, because its
// limits are taken, is asked again after a pause that doubles each time (plus
// up to half of it at random, so stations refused together do not come back
// together); after the last retry its refusal is the error.
constexpr int kNovasTentativasOcupado = 4;
constexpr int kPausaOcupadoMs = 250;

// The computer and user names go to the server as connection parameters, cut to
// the length the platform's name buffers hold.
constexpr int kTamanhoMaxNome = 128;

// A key value that reads as a date-time is passed as one only past the first
// days of the calendar: small whole numbers (a sequence, a code) also read as dates.
constexpr TDateTime kMenorDataChave = 10;

TDSProviderConnection Provedor(TSQLConnection& c, const QString& classe)
{
    return TDSProviderConnection{c.DBXConnection(), classe};
}

}  // namespace

TdmConexao::TdmConexao(TAplicacao* apl)
    : MemoriaUsada(&RetornaMemoriaUsada), LiberaMemoria(&::LiberaMemoria), apl_(apl)
{
    DSProviderdmConexao = Provedor(SQLConnection, kServidorConexao);
    DSProviderdmGeral = ProviderConnection(QStringLiteral("DSProviderdmGeral"));
    DSProviderdmGeralBD = ProviderConnection(QStringLiteral("DSProviderdmGeralBD"));
    DSProviderdmFuncoesGerais = ProviderConnection(QStringLiteral("DSProviderdmFuncoesGerais"));
    DSProviderdmFaturamento = ProviderConnection(QStringLiteral("DSProviderdmFaturamento"));
    DSProviderdmFaturamento2 = ProviderConnection(QStringLiteral("DSProviderdmFaturamento2"));
    DSProviderdmVeiculoCompartilhado = ProviderConnection(QStringLiteral("DSProviderdmVeiculoCompartilhado"));
    DSProviderdmVazozidizIzovezodazor = ProviderConnection(QStringLiteral("DSProviderdmVazozidizIzovezodazor"));

    // The module's datasets read through its own providers.
    dspAux_ = std::make_unique<TRemoteProvider>(DSProviderdmConexao, QStringLiteral("dspAux"));
    dspConsulta_ = std::make_unique<TRemoteProvider>(DSProviderdmConexao, QStringLiteral("dspConsulta"));
    dspTransacao_ = std::make_unique<TRemoteProvider>(DSProviderdmConexao, QStringLiteral("dspTransacao"));
    dspExecutaDMLParamDS_ = std::make_unique<TRemoteProvider>(DSProviderdmConexao, QStringLiteral("dspExecutaDMLParamDS"));
    cdsAux.Provider = dspAux_.get();
    cdsAux.ProviderName = QStringLiteral("dspAux");
    cdsConsulta.Provider = dspConsulta_.get();
    cdsConsulta.ProviderName = QStringLiteral("dspConsulta");
    cdsTransacao.Provider = dspTransacao_.get();
    cdsTransacao.ProviderName = QStringLiteral("dspTransacao");
    sdsTransacao.Provider = dspTransacao_.get();
    sdsTransacao.ProviderName = QStringLiteral("dspTransacao");
    sdsTransacao.SetSQLConnection(&SQLConnection);
    sdsTransacao.SetTecnologia(tDataSnap);

    // The redirect service's list.
    cdsServidores.Close();
    cdsServidores.FieldDefs.Clear();
    cdsServidores.FieldDefs.Add(QStringLiteral("PROGRAM"), ftString, 30);
    cdsServidores.FieldDefs.Add(QStringLiteral("HOSTNAME"), ftString, 100);
    cdsServidores.FieldDefs.Add(QStringLiteral("PORT"), ftString, 10);
    cdsServidores.FieldDefs.Add(QStringLiteral("STATUS"), ftString, 1);
    cdsServidores.FieldDefs.Add(QStringLiteral("MEM_USAGE"), ftFloat);
    cdsServidores.FieldDefs.Add(QStringLiteral("MEM_PROGRAM"), ftInteger);
    cdsServidores.FieldDefs.Add(QStringLiteral("LAST_UPDATE"), ftDateTime);
    cdsServidores.CreateDataSet();
    cdsServidores.AddIndex(QStringLiteral("IDX_MEMORIA"), QStringLiteral("STATUS;MEM_USAGE;MEM_PROGRAM"));
    cdsServidores.SetIndexName(QStringLiteral("IDX_MEMORIA"));

    tmrDatasnap.setInterval(kIntervaloAtividadeMs);
    tmrMemoria.setInterval(kIntervaloMemoriaMs);
    // A timer's failure must not leave through the event loop: a keep-alive to a
    // connection that is gone is answered by the next real call, which raises.
    QObject::connect(&tmrDatasnap, &QTimer::timeout, [this] {
        try {
            tmrDatasnapTimer();
        } catch (const Exception&) {
        }
    });
    QObject::connect(&tmrMemoria, &QTimer::timeout, [this] { tmrMemoriaTimer(); });
    tmrMemoria.start();
}

TdmConexao::~TdmConexao()
{
    if (apl_ || Aplicacao) {
        TAplicacao& a = Apl();
        if (a.xPbAplicacaoSC == aplicacaoSC_.get())
            a.xPbAplicacaoSC = nullptr;
    }
}

TAplicacao& TdmConexao::Apl() const
{
    return session::sessaoDoModulo(apl_);
}

TDSProviderConnection TdmConexao::ProviderConnection(const QString& nome)
{
    static const QHash<QString, QString> excecoes = {
        {QStringLiteral("DSProviderdmConexao"), kServidorConexao},
        {QStringLiteral("DSProviderAplicacao"), QStringLiteral("TAplicacaoServer")},
        {QStringLiteral("DSProviderRedireciona"), QStringLiteral("TdmRedirecionaDatasnap")},
        {QStringLiteral("DSProviderdm"), QStringLiteral("TdmServer")},
        {QStringLiteral("DSProviderdmPotencialVendasPecas"), QStringLiteral("TDMPotencialVendasPecasServer")},
        {QStringLiteral("DSProviderdmTransferirItemOS"), QStringLiteral("TdmTransferirItemOS")},
        {QStringLiteral("DSProviderdmPreReservaVeiculos"), QStringLiteral("TdmPreReservaVeiculos")},
    };
    static const QRegularExpression forma(QStringLiteral("^DSProvider([A-Za-z0-9_]+)$"));
    if (const auto it = excecoes.find(nome); it != excecoes.end())
        return Provedor(SQLConnection, *it);
    const QRegularExpressionMatch m = forma.match(nome);
    if (!m.hasMatch() || nome == QStringLiteral("DSProviderLetraAno"))
        throw Exception(QStringLiteral("Conexão de provedor desconhecida: %1").arg(nome));
    return Provedor(SQLConnection, QLatin1Char('T') + m.captured(1) + QStringLiteral("Server"));
}

// ---------------------------------------------------------------------------
// Connection

// The parameter sets: D direct, R1 a redirect service tried first, S the chosen
// server, R2 the redirect service after an inactive row, R3 after the list ran out.
QStringList TdmConexao::Parametros(char conjunto, const QString& host, const QString& porta) const
{
    const bool direto = conjunto == 'D';
    const bool redirecionador = Apl().Redirecionador() == QStringLiteral("S");
    QStringList p;
    p << QStringLiteral("DriverName=DataSnap") << QStringLiteral("HostName=") + host << QStringLiteral("Port=") + porta
      << QStringLiteral("CommunicationProtocol=tcp/ip") << QStringLiteral("Filters=") + net::filtersParam();
    if (conjunto != '3')
        p << QStringLiteral("BufferKBSize=%1").arg(kBufferKb);
    if (conjunto == '1')
        p << QStringLiteral("CommunicationTimeout=%1").arg(kTempoComunicacaoRedirecionadorMs);
    if (direto || conjunto == '2')
        p << QStringLiteral("ConnectTimeout=%1").arg(kTempoConexaoLongoMs);
    else if (conjunto == '1')
        p << QStringLiteral("ConnectTimeout=%1").arg(kTempoConexaoRedirecionadorMs);
    else if (conjunto == 'S')
        p << QStringLiteral("ConnectTimeout=%1").arg(kTempoConexaoServidorMs);
    if ((direto && !redirecionador) || conjunto == 'S')
        p << QStringLiteral("DSAuthenticationUser=") + net::transport().authenticationUser
          << QStringLiteral("DSAuthenticationPassword=") + net::transport().authenticationPassword;
    if (direto || conjunto == '1' || conjunto == 'S')
        p << QStringLiteral("client_computer=") + sPvComputerName << QStringLiteral("client_currentuser=") + sPvUserName
          << QStringLiteral("client_ip=") + os::localIP() << QStringLiteral("client_horaconexao=") + DateTimeToStr(Now())
          << QStringLiteral("client_datacompila=") + kClientDataCompila
          << QStringLiteral("client_program=") + kClientProgram;
    if (conjunto == 'S')
        p << QStringLiteral("util_redireciona=Sim");
    return p;
}

void TdmConexao::Abre(const QStringList& parametros)
{
    SQLConnection.Close();
    SQLConnection.DriverName = QStringLiteral("DataSnap");
    SQLConnection.ConnectionName = QStringLiteral("DATASNAPCONNECTION");
    SQLConnection.Params = parametros;
    for (int tentativa = 0;; ++tentativa) {
        try {
            SQLConnection.Open();
            return;
        } catch (const EServerBusy&) {
            if (tentativa >= kNovasTentativasOcupado)
                throw;
        }
        const int pausa = kPausaOcupadoMs << tentativa;
        os::sleep(pausa + QRandomGenerator::global()->bounded(pausa / 2 + 1));
    }
}

void TdmConexao::AtribuiConexao()
{
    if (SQLConnection.Connected())
        return;
    TAplicacao& apl = Apl();
    SQLConnection.LoginPrompt = false;
    SQLConnection.LoadParamsOnConnect = false;
    apl.SetBancoDados(apl.BancoDados().trimmed());
    if (apl.BancoDados() == QStringLiteral("DATASNAP")) {
        sPvComputerName = os::computerName().left(kTamanhoMaxNome);
        sPvUserName = os::userName().left(kTamanhoMaxNome);
        if (sPvUserName.isEmpty())
            sPvUserName = QStringLiteral("Usuário desconhecido");
        try {
            if (apl.Redirecionador() != QStringLiteral("S"))
                Abre(Parametros('D', apl.DataBase(), apl.Porta()) << QStringLiteral("util_redireciona=Não"));
            else
                ConectaRedirecionador();
            SQLConnectionAfterConnect();
            CriaProxy();
            aplicacaoSC_ = std::make_unique<TAplicacaoServerClient>(SQLConnection.DBXConnection());
            apl.xPbAplicacaoSC = aplicacaoSC_.get();
            apl.xPbAplicacaoSC->GetBancoDados();
            xPbConexaoSC->CriadmServer();
            QString banco, driver, base, espelhado;
            if (!ConectaBanco(true, banco, driver, base, espelhado))
                throw Exception(xPbConexaoSC->GetMensagemErro());
            apl.SetBancoDados(banco);
            apl.SetDriverBanco(driver);
            apl.SetDataBase(base);
            apl.SetEspelhado(espelhado);
            apl.SetUsuarioOracle(apl.xPbAplicacaoSC->GetUsuarioOracle());
        } catch (...) {
            // A half-made connection (or one left on the redirect service) is
            // not kept: the next call starts over.
            xPbRedirecionaDatasnapSC.reset();
            SQLConnection.Close();
            throw;
        }
    }
    CriaServidor();
}

void TdmConexao::CriaProxy()
{
    xPbConexaoSC = std::make_unique<TdmConexaoServerClient>(SQLConnection.DBXConnection());
}

bool TdmConexao::ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco, QString& pDataBase,
                              QString& pEspelhado)
{
    return SC().ConectaBanco(bPfConecta, pBancoDados, pDriverBanco, pDataBase, pEspelhado);
}

void TdmConexao::CarregaServidores()
{
    const QByteArray bytes = xPbRedirecionaDatasnapSC->RetornaListaServidoresAtivos().toByteArray();
    TClientDataSet lista;
    lista.SetData(TDataPacket::FromBytes(bytes));
    if (!lista.Active())
        lista.Open();
    cdsServidores.SetFiltered(false);
    cdsServidores.EmptyDataSet();
    for (lista.First(); !lista.Eof(); lista.Next()) {
        cdsServidores.Append();
        for (int i = 0; i < cdsServidores.FieldCount(); ++i) {
            TField& destino = cdsServidores.Fields(i);
            if (TField* origem = lista.FindField(destino.FieldName))
                destino.SetAsVariant(origem->AsVariant());
        }
        cdsServidores.Post();
    }
    cdsServidores.SetFilter(QStringLiteral("PROGRAM = 'AUXILIAR'"));
    cdsServidores.SetFiltered(true);
    cdsServidores.First();
}

void TdmConexao::RebuscaServidores(char conjunto)
{
    TAplicacao& apl = Apl();
    xPbRedirecionaDatasnapSC.reset();
    SQLConnection.Close();
    Abre(Parametros(conjunto, apl.DataBase(), apl.Porta()));
    xPbRedirecionaDatasnapSC = std::make_unique<TdmRedirecionaDatasnapClient>(SQLConnection.DBXConnection());
    xPbRedirecionaDatasnapSC->AtualizaServidores();
    CarregaServidores();
}

void TdmConexao::ConectaRedirecionador()
{
    TAplicacao& apl = Apl();
    bool conectou = false;
    for (const QString& entrada : apl.lstServers) {
        QCoreApplication::processEvents();
        const QStringList partes = entrada.split(QLatin1Char(':'));
        if (partes.value(0) != QStringLiteral("AUXILIAR") || partes.size() < 3)
            continue;
        const QString host = partes[1];
        const QString porta = entrada.section(QLatin1Char(':'), 2);
        try {
            Abre(Parametros('1', host, porta));
            conectou = true;
            break;
        } catch (const Exception&) {
            // the next redirect service is tried
        }
    }
    if (!conectou)
        throw Exception(QStringLiteral("Erro ao conectar o serviço de redirecionamento!"));

    xPbRedirecionaDatasnapSC = std::make_unique<TdmRedirecionaDatasnapClient>(SQLConnection.DBXConnection());
    CarregaServidores();
    int buscas = 0;
    while (!cdsServidores.Eof()) {
        if (cdsServidores.FieldByName(QStringLiteral("STATUS")).AsString() == QStringLiteral("I")) {
            // The best server left is inactive: wait and ask the service again.
            if (buscas >= kMaxNovasBuscas)
                Abort();
            ++buscas;
            os::sleep(kEsperaNovaBuscaMs);
            RebuscaServidores('2');
            continue;
        }
        const QString host = cdsServidores.FieldByName(QStringLiteral("HOSTNAME")).AsString();
        const QString porta = cdsServidores.FieldByName(QStringLiteral("PORT")).AsString();
        try {
            Abre(Parametros('S', host, porta));
            apl.SetDataBase(host);
            apl.SetPorta(porta);
            xPbRedirecionaDatasnapSC.reset();
            return;
        } catch (const Exception&) {
            cdsServidores.Next();
            if (cdsServidores.Eof()) {
                os::sleep(kEsperaNovaBuscaMs);
                RebuscaServidores('3');
                if (buscas >= kMaxNovasBuscas)
                    Abort();
                ++buscas;
            }
        }
    }
    // No active server listed: the connection would stay on the redirect
    // service, where the connection module's calls cannot be served; that is a
    // failed connection (the caller closes it).
    throw Exception(QStringLiteral("O serviço de redirecionamento não informou nenhum servidor de aplicação."));
}

// ---------------------------------------------------------------------------
// SQL services

TdmConexaoServerClient& TdmConexao::SC()
{
    return session::proxyDoModulo(xPbConexaoSC);
}

bool TdmConexao::RetornaDatasetUmaVez(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                                      const QString& pChave)
{
    cdsConsulta.Close();
    cdsConsulta.CommandText = sPfComando;
    Trace(sPfComando);
    cdsConsulta.Open();
    // Handed to the caller only when complete, so a failed try leaves nothing behind.
    auto ds = std::make_unique<TClientDataSet>();
    ds->OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        cdsPadraoReconcileError(d, e, k, a);
    };
    ds->AfterCancel = [this](TClientDataSet& d) { cdsPadraoAfterCancel(d); };
    if (!pTabela.isEmpty()) {
        ds->AfterPost = [this](TClientDataSet& d) { cdsRetornoAfterPost(d); };
        ds->AfterDelete = [this](TClientDataSet& d) { cdsRetornoAfterDelete(d); };
        TAggregate& a = ds->Aggregates.Add(pTabela);
        a.Visible = false;
    }
    if (!pChave.isEmpty()) {
        TAggregate& a = ds->Aggregates.Add(pChave);
        a.Visible = false;
    }
    ds->SetData(cdsConsulta.Data());
    if (!ds->Active())
        ds->Open();
    cdsConsulta.Close();
    PfcdsTemp = ds.release();
    return true;
}

bool TdmConexao::RetornaDataset(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                                const QString& pChave)
{
    QString erro;
    try {
        if (!pChave.isEmpty())
            SC().SetChaveSdsConsulta(pChave);
        return RetornaDatasetUmaVez(PfcdsTemp, sPfComando, pTabela, pChave);
    } catch (const Exception& e) {
        erro = e.Message;
    }
    if (erro.toUpper().contains(QStringLiteral("OPEN DATASET"))) {
        // The server's query dataset was left open: close it and try once more.
        try {
            if (!pChave.isEmpty())
                SC().SetChaveSdsConsulta(pChave);
            SC().FechaSds(QStringLiteral("sdsConsulta"));
            return RetornaDatasetUmaVez(PfcdsTemp, sPfComando, pTabela, pChave);
        } catch (const Exception& e) {
            erro = e.Message;
        }
    }
    cdsConsulta.Close();
    ultimaFalhaConsulta_ = erro;
    try {
        SetMensagemErro(erro);
    } catch (const Exception&) {
        // the connection itself is gone; the caller still sees false
    }
    return false;
}

bool TdmConexao::ExecutaDML(const QString& sPfComando, bool pClonaConexao)
{
    Trace(sPfComando);
    return SC().ExecutaDML(sPfComando, pClonaConexao);
}

bool TdmConexao::ExecutaDireto(const QString& sPfComando)
{
    Trace(sPfComando);
    return SC().ExecutaDireto(sPfComando);
}

QString TdmConexao::ExecutaSQLString(const QString& sPfComando)
{
    Trace(sPfComando);
    return SC().ExecutaSQLString(sPfComando);
}

int TdmConexao::ExecutaSQLInteger(const QString& sPfComando)
{
    Trace(sPfComando);
    return SC().ExecutaSQLInteger(sPfComando);
}

double TdmConexao::ExecutaSQLFloat(const QString& sPfComando)
{
    Trace(sPfComando);
    return SC().ExecutaSQLFloat(sPfComando);
}

QString TdmConexao::GetMensagemErro()
{
    return SC().GetMensagemErro();
}

void TdmConexao::SetMensagemErro(const QString& sPfMensagemErro)
{
    SC().SetMensagemErro(sPfMensagemErro);
}

void TdmConexao::FechaSds(const QString& pNomeSds)
{
    SC().FechaSds(pNomeSds);
}

bool TdmConexao::ApplyUpdatesMem(TClientDataSet& pCds, const QString& pTabela, int pMaxErro, const QString& pChave)
{
    if (pCds.ChangeCount() == 0)
        return true;
    const TDataPacket delta = pCds.Delta();
    QVariant recusados;
    if (SC().ApplyUpdatesMem(delta.ToBytes(), pTabela, pMaxErro, pChave, recusados)) {
        pCds.MergeChangeLog();
        return true;
    }
    // Under an error limit the server may have kept the rows it took: they
    // become the dataset's base data, only the refused ones stay pending (sent
    // again they would be stored twice or refused as duplicates). The refusal
    // is the caller's to read (GetMensagemErro), as with no limit: the
    // dataset's reconcile dialog is not shown here.
    const QList<net::ApplyErrorRow> recusas = net::decodeApplyErrors(recusados.toByteArray());
    if (!recusas.isEmpty()) {
        std::vector<TUpdateError> erros;
        for (const net::ApplyErrorRow& r : recusas)
            erros.push_back(TUpdateError{r.row, r.message, r.deleted ? data::kRowDeletedError : 0, {}});
        const auto reconcilia = std::exchange(pCds.OnReconcileError, nullptr);
        try {
            pCds.Reconcile(delta, erros);
        } catch (...) {
            pCds.OnReconcileError = reconcilia;
            throw;
        }
        pCds.OnReconcileError = reconcilia;
    }
    return false;
}

bool TdmConexao::IniciaTransacao()
{
    return SC().IniciaTransacao();
}

bool TdmConexao::ComitaTransacao()
{
    return SC().ComitaTransacao();
}

bool TdmConexao::RollbackTransacao()
{
    return SC().RollbackTransacao();
}

bool TdmConexao::EmTransacao()
{
    return SC().EmTransacao();
}

void TdmConexao::TratarTransacao(const QString& PTipo, bool PEmTransacao)
{
    if (PEmTransacao)
        return;
    if (PTipo == QStringLiteral("I"))
        IniciaTransacao();
    else if (PTipo == QStringLiteral("C"))
        ComitaTransacao();
    else if (PTipo == QStringLiteral("R"))
        RollbackTransacao();
}

namespace {

// The names of the ":NAME" parameters of a statement, in order of first
// appearance (quoted texts skipped).
QStringList NomesParametros(const QString& sql)
{
    QStringList nomes;
    bool aspas = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            aspas = !aspas;
        } else if (!aspas && c == QLatin1Char(':') && i + 1 < sql.size() &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString nome = sql.mid(i + 1, j - i - 1);
            if (!nomes.contains(nome, Qt::CaseInsensitive))
                nomes << nome;
            i = j - 1;
        }
    }
    return nomes;
}

}  // namespace

bool TdmConexao::ExecutaDMLParam(TClientDataSet& sdsPfDataset)
{
    try {
        net::NamedValues valores;
        for (int i = 0; i < sdsPfDataset.Params.Count(); ++i)
            valores.append({sdsPfDataset.Params[i].Name, sdsPfDataset.Params[i].Value});
        QByteArray leitor = net::encodeParams(valores);
        SC().AS_Execute(QStringLiteral("dspExecutaDMLParamDS"), sdsPfDataset.CommandText, &leitor, nullptr);
        return true;
    } catch (const Exception& e) {
        try {
            SetMensagemErro(e.Message);
        } catch (const Exception&) {
        }
        return false;
    }
}

bool TdmConexao::PovoaColunaDataset(TClientDataSet& pCds, const QString& pColuna, const QString& pSQL,
                                    const QString& pSeparador)
{
    try {
        TClientDataSet sub;
        sub.Provider = dspExecutaDMLParamDS_.get();
        sub.ProviderName = QStringLiteral("dspExecutaDMLParamDS");
        sub.CommandText = pSQL;
        const QStringList nomes = NomesParametros(pSQL);
        for (pCds.First(); !pCds.Eof(); pCds.Next()) {
            sub.Params.Clear();
            for (const QString& nome : nomes) {
                TParam& p = sub.Params.CreateParam(ftUnknown, nome);
                p.Value = pCds.FieldByName(nome).AsVariant();
            }
            sub.Open();
            QStringList valores;
            for (sub.First(); !sub.Eof(); sub.Next())
                valores << sub.Fields(0).AsString();
            pCds.Edit();
            pCds.FieldByName(pColuna).SetAsString(valores.join(pSeparador));
            pCds.Post();
            sub.Close();
        }
        return true;
    } catch (const Exception& e) {
        try {
            SetMensagemErro(e.Message);
        } catch (const Exception&) {
        }
        return false;
    }
}

void TdmConexao::GravaBanco(const QString& pJson)
{
    SC().GravaBanco(pJson);
}

QString TdmConexao::RetornaChavePrimaria(const QString& tabela)
{
    session::checkIdentifier(tabela);
    QString sql;
    const QString banco = Apl().BancoDados();
    if (banco == QStringLiteral("ORACLE"))
        sql = QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC      inner join USER_CONSTRAINTS ACO on "
                             "         (ACC.TABLE_NAME = ACO.TABLE_NAME       and ACC.CONSTRAINT_NAME = "
                             "ACO.CONSTRAINT_NAME) where ACO.TABLE_NAME = '") +
              tabela + QStringLiteral("'") + QStringLiteral(" and ACO.CONSTRAINT_TYPE = 'P'") +
              QStringLiteral(" order by POSITION");
    else if (banco == QStringLiteral("SQLSERVER"))
        sql = QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE where "
                             "OBJECTPROPERTY(OBJECT_ID(CONSTRAINT_SCHEMA + '.' + QUOTENAME(CONSTRAINT_NAME)), "
                             "'IsPrimaryKey') = 1 and TABLE_NAME = '") +
              tabela + QStringLiteral("'") + QStringLiteral(" order by ORDINAL_POSITION");
    else
        return {};
    TClientDataSet* ds = nullptr;
    const bool ok = RetornaDataset(ds, sql);
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok)
        throw EDatabaseError(GetMensagemErro());
    QStringList colunas;
    for (ds->First(); !ds->Eof(); ds->Next())
        colunas << ds->FieldByName(QStringLiteral("COLUMN_NAME")).AsString();
    return colunas.join(QLatin1Char(','));
}

void TdmConexao::GravaBanco(const QString& pJson, TClientDataSet& pDataset)
{
    std::unique_ptr<TClientDataSet> linhas;
    QString tabela, condicao, acao;
    JSONParaDataSet(pJson, linhas, tabela, condicao, acao);
    session::checkIdentifier(tabela);
    if (condicao.isEmpty())
        condicao = RetornaChavePrimaria(tabela);
    QStringList chaves;
    for (const QString& c : condicao.split(QLatin1Char(',')))
        chaves << c.trimmed().toUpper();

    pDataset.Close();
    pDataset.Params.Clear();
    QString filtro;
    QList<int> camposChave;
    for (int i = 0; i < linhas->FieldCount(); ++i) {
        const TField& f = linhas->Fields(i);
        if (!chaves.contains(f.FieldName.toUpper()))
            continue;
        session::checkIdentifier(f.FieldName);
        filtro += (filtro.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ")) + f.FieldName +
                  QStringLiteral(" = :") + f.FieldName;
        pDataset.Params.CreateParam(f.DataType(), f.FieldName);
        camposChave << i;
    }
    pDataset.CommandText = QStringLiteral("select * from ") + tabela +
                           (filtro.isEmpty() ? QStringLiteral(" where 1 = 0") : QStringLiteral(" where") + filtro);

    FormatSettingsGuard guarda;
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    FormatSettings().DateSeparator = QLatin1Char('-');
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        pDataset.Close();
        for (int n = 0; n < camposChave.size(); ++n) {
            const TField& f = linhas->Fields(camposChave[n]);
            TParam& p = pDataset.Params.ParamByName(f.FieldName);
            TDateTime data = 0;
            if (TryStrToDateTime(f.AsString(), data) && data > kMenorDataChave)
                p.SetAsDateTime(data);
            else
                p.Value = f.AsVariant();
        }
        pDataset.Open();
        if (acao != QStringLiteral("E")) {
            if (!pDataset.IsEmpty())
                pDataset.Edit();
            else
                pDataset.Append();
            for (int i = 0; i < linhas->FieldCount() && i < pDataset.FieldCount(); ++i)
                pDataset.Fields(i).SetAsVariant(linhas->Fields(i).AsVariant());
            pDataset.Post();
        } else if (!pDataset.IsEmpty()) {
            pDataset.Delete();
        }
    }
}

void TdmConexao::IncluiSessaoUsuario(int Usuario)
{
    SC().IncluiSessaoUsuario(Usuario, os::exeFileName());
}

double TdmConexao::RetornaIDSessaoUsuario()
{
    return SC().RetornaIDSessaoUsuario();
}

void TdmConexao::RemoveSessaoAtiva()
{
    SC().RemoveSessaoAtiva();
}

void TdmConexao::HabilitaMonitor(bool pAtivar)
{
    SC().HabilitaMonitor(pAtivar);
}

// ---------------------------------------------------------------------------
// Handlers

void TdmConexao::cdsPadraoAfterPost(TClientDataSet& DataSet)
{
    session::aplicaPost(DataSet);
}

void TdmConexao::cdsPadraoAfterCancel(TClientDataSet& DataSet)
{
    if (DataSet.ChangeCount() != 0)
        DataSet.CancelUpdates();
}

void TdmConexao::cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                         TReconcileAction& Action)
{
    ui::ReconcileRequest pedido = session::pedidoReconciliacao(DataSet, E, UpdateKind);
    Action = session::escolheConciliacao(DataSet, pedido, E, UpdateKind);
}

namespace session {

TReconcileAction escolheConciliacao(const TClientDataSet& DataSet, ui::ReconcileRequest& pedido, EReconcileError& E,
                                    TUpdateKind UpdateKind)
{
    // A new record whose key is taken (another user saved it meanwhile) has
    // nothing to reconcile with: it is refused as a save's check refuses it,
    // and stays as typed, still new, for the user to change the key.
    if (UpdateKind == ukInsert && data::readEngineRefusal(E.Message).kind == data::StoreRefusal::Duplicate) {
        ui::messageDialog(pedido.message, mtWarning, {mbOK});
        return raSkip;
    }
    QStringList digitados;
    for (const auto& f : pedido.fields)
        digitados << f.newValue;
    const TReconcileAction acao = ui::dialogs().reconcileError(pedido);
    if (acao == raCorrect) {
        // The fields follow the dataset's order; only what the user changed
        // in the dialog is a correction.
        // A number is taken without the blanks, tabs or line end pasted
        // around it.
        for (qsizetype i = 0; i < pedido.fields.size() && i < DataSet.FieldCount(); ++i) {
            if (pedido.fields[i].newValue == digitados[i])
                continue;
            const TField& f = DataSet.Fields(int(i));
            const QString& valor = pedido.fields[i].newValue;
            E.Corrected.insert(f.FieldName.toUpper(), data::isNumericType(f.DataType()) ? valor.trimmed() : valor);
        }
        return acao;
    }
    if (acao != raMerge || E.ErrorCode != data::kRowDeletedError)
        return acao;
    ui::messageDialog(data::rowDeletedMessage(), mtWarning, {mbOK});
    return raRefresh;
}

// A stored value as `f` gives its own: a date as a date, a number with the
// settings' decimal separator, whether the server sent it as a number or as
// its text ("45939", "2.6").
static QString textoComoOCampo(const TField& f, const QVariant& valor)
{
    const TFieldType tipo = f.DataType();
    if (!valor.isNull() && (data::isDateType(tipo) || data::isNumericType(tipo))) {
        bool numero = false;
        const double n = valor.toDouble(&numero);
        if (numero)
            return data::variantToText(QVariant(n), tipo);
    }
    return data::variantToText(valor, tipo);
}

ui::ReconcileRequest pedidoReconciliacao(const TClientDataSet& DataSet, const EReconcileError& E, TUpdateKind UpdateKind)
{
    ui::ReconcileRequest r;
    r.message = textoParaUsuario(E.Message, &DataSet);
    r.updateKind = UpdateKind == ukModify   ? QStringLiteral("Modificado")
                   : UpdateKind == ukInsert ? QStringLiteral("Inserido")
                                            : QStringLiteral("Excluído");
    // A row another user deleted has no current values to show: the dialog
    // says so in its title and in their place.
    const bool excluido = E.ErrorCode == data::kRowDeletedError;
    if (excluido)
        r.caption = QStringLiteral("Erro de Atualização - Excluído por outro usuário");
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const TField& f = DataSet.Fields(i);
        // What the table holds now (another user's save), when the server read it.
        const auto atual = E.Current.constFind(f.FieldName.toUpper());
        const QString valorAtual = excluido                        ? QStringLiteral("(excluído)")
                                   : atual == E.Current.constEnd() ? QString()
                                                                   : textoComoOCampo(f, *atual);
        // A value of the dataset's own row, typed as text, may be corrected.
        const bool corrigivel = f.FieldKind == fkData && !f.ReadOnly && f.DataType() != ftBoolean;
        r.fields.append(ui::ReconcileRequest::FieldValues{f.DisplayLabel(), f.AsString(), textoComoOCampo(f, f.OldValue()),
                                                          valorAtual, corrigivel});
    }
    // A date field whose values the dialog shows with no time of day is a
    // day: a correction it cannot take is refused as no valid date.
    QSet<int> soDias;
    for (int i = 0; i < r.fields.size() && i < DataSet.FieldCount(); ++i) {
        const TFieldType tipo = DataSet.Fields(i).DataType();
        const auto& v = r.fields[i];
        const auto semHora = [](const QString& t) { return !t.contains(u':'); };
        if (tipo != ftDate && tipo != ftTime && data::isDateType(tipo) && semHora(v.newValue) && semHora(v.oldValue) &&
            semHora(v.currentValue))
            soDias.insert(i);
    }
    r.checkCorrection = [&DataSet, soDias](int campo, const QString& valor) {
        try {
            const TField& f = DataSet.Fields(campo);
            f.CheckText(data::isNumericType(f.DataType()) ? valor.trimmed() : valor);
        } catch (const Exception& e) {
            // A day is refused in the date edit's words: a day before 1900
            // says so, as the edit says it.
            TDateTime dia = 0;
            if (soDias.contains(campo))
                return TryStrToDate(valor.trimmed(), dia) ? data::dateBefore1900Message(valor.trimmed())
                                                          : data::conversionMessage(data::ConversionFailure::Date, valor);
            return e.Message;
        }
        return QString();
    };
    return r;
}

}  // namespace session

namespace {

// Table and key a RetornaDataset result carries as the names of its hidden
// aggregates.
void TabelaEChave(const TClientDataSet& ds, QString& tabela, QString& chave)
{
    tabela = ds.Aggregates.Count() > 0 ? ds.Aggregates[0].AggregateName : QString();
    chave = ds.Aggregates.Count() > 1 ? ds.Aggregates[1].AggregateName : QString();
}

}  // namespace

void TdmConexao::cdsRetornoAfterPost(TClientDataSet& DataSet)
{
    QString tabela, chave;
    TabelaEChave(DataSet, tabela, chave);
    if (ApplyUpdatesMem(DataSet, tabela, 0, chave))
        return;
    // Not saved: the user's values stay in the edit, and the user is told why.
    const QString motivo = session::textoParaUsuario(GetMensagemErro(), &DataSet);
    DataSet.Edit();
    ui::messageDialog(QStringLiteral("Não foi possível gravar o registro.\n") + motivo, mtError, {mbOK});
}

void TdmConexao::cdsRetornoAfterDelete(TClientDataSet& DataSet)
{
    QString tabela, chave;
    TabelaEChave(DataSet, tabela, chave);
    if (ApplyUpdatesMem(DataSet, tabela, 0, chave))
        return;
    const QString motivo = session::textoParaUsuario(GetMensagemErro(), &DataSet);
    DataSet.CancelUpdates();
    ui::messageDialog(QStringLiteral("Não foi possível excluir o registro.\n") + motivo, mtError, {mbOK});
}

// ---------------------------------------------------------------------------
// Trace, dialect hook and timers

std::function<void(TdmConexao&, const QString&)>& session::antesDoComando()
{
    static std::function<void(TdmConexao&, const QString&)> observador;
    return observador;
}

void TdmConexao::Trace(const QString& sql)
{
    if (const auto& observador = session::antesDoComando())
        observador(*this, sql);
    if (!SQLMonitor1.Active)
        return;
    SQLMonitor1.TraceList << sql;
    SQLMonitor1LogTrace();
}

void TdmConexao::SQLMonitor1LogTrace()
{
    if (!SQLMonitor1.Active || SQLMonitor1.TraceList.isEmpty())
        return;
    QString linha = SQLMonitor1.TraceList.last();
    while (linha.contains(QStringLiteral("  ")))
        linha.replace(QStringLiteral("  "), QStringLiteral(" "));
    linha = linha.trimmed();
    if (linha.left(3) == QStringLiteral("OCI") || linha.left(5) == QStringLiteral("INTER") ||
        linha.left(5) == QStringLiteral("OLEDB") || linha.left(5) == QStringLiteral("DB2 -")) {
        SQLMonitor1.TraceList.removeLast();
        return;
    }
    SQLMonitor1.TraceList.last() = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), Now()) + QStringLiteral(" -  ") + linha;
    QSaveFile f(os::exeDir() + QStringLiteral("/monitor.txt"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(ToWin1252(SQLMonitor1.TraceList.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        f.commit();
    }
}

namespace {

// An SQL text literal: the value between quotes, inner quotes doubled.
QString Literal(const QString& v)
{
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The end of a quoted value that starts at `aspas` (the opening quote): the
// index of its closing quote (doubled quotes inside skipped), or -1.
qsizetype FimLiteral(const QString& texto, qsizetype aspas)
{
    for (qsizetype i = aspas + 1; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('\''))
            continue;
        if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\'')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

}  // namespace

void TdmConexao::sdsPadraoBeforeOpen(TClientDataSet& DataSet)
{
    QString texto = DataSet.CommandText;
    const QString banco = Apl().BancoDados();
    if (banco != QStringLiteral("SQLSERVER")) {
        DataSet.CommandText = TraduzSQL(texto, banco, Apl().Revenda());
        return;
    }
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto += QLatin1Char(' ');
    bool inlinou = false;
    for (int i = 0; i < DataSet.Params.Count(); ++i) {
        const TParam& p = DataSet.Params[i];
        const QString valor = p.AsString();
        if (valor.isEmpty())
            continue;
        const QString marca = QStringLiteral("/*") + p.Name + QStringLiteral("*/");
        const QString citado = marca + Literal(valor);
        if (texto.contains(QLatin1Char(':'))) {
            // Every ":NAME" followed by a blank, ")" or "," becomes marker + value.
            const QRegularExpression re(QStringLiteral(":") + QRegularExpression::escape(p.Name) + QStringLiteral("(?=[ ),])"),
                                        QRegularExpression::CaseInsensitiveOption);
            if (texto.contains(re)) {
                texto.replace(re, citado);
                inlinou = true;
            }
        } else {
            // Inlined before: the old value after the marker is replaced.
            qsizetype pos = texto.indexOf(marca, 0, Qt::CaseInsensitive);
            while (pos >= 0) {
                qsizetype fim = pos + marca.size();
                if (fim < texto.size() && texto[fim] == QLatin1Char('\'')) {
                    const qsizetype fecha = FimLiteral(texto, fim);
                    fim = fecha < 0 ? texto.size() : fecha + 1;
                } else {
                    while (fim < texto.size() && texto[fim] != QLatin1Char(' ') && texto[fim] != QLatin1Char(')') &&
                           texto[fim] != QLatin1Char(','))
                        ++fim;
                }
                texto.replace(pos, fim - pos, citado);
                inlinou = true;
                pos = texto.indexOf(marca, pos + citado.size(), Qt::CaseInsensitive);
            }
        }
    }
    if (inlinou)
        DataSet.Params.Clear();
    DataSet.CommandText = TraduzSQL(texto, banco, Apl().Revenda());
}

void TdmConexao::SQLConnectionAfterConnect()
{
    LiberaMemoria();  // also lets pending window messages through
    if (Apl().BancoDados() == QStringLiteral("SQLSERVER") && xPbConexaoSC)
        ExecutaDML(QStringLiteral("SET LANGUAGE 'Brazilian'"), false);
}

void TdmConexao::tmrDatasnapTimer()
{
    if (xPbConexaoSC)
        xPbConexaoSC->VerificaAtividadeCliente();
}

void TdmConexao::tmrMemoriaTimer()
{
    tmrMemoria.stop();
    if (MemoriaUsada() > kLimiteMemoriaKb)
        LiberaMemoria();
    tmrMemoria.start();
}
