/*
 * Sets up the client-side billing module, connects it to its server module, forwards billing
 * operations there and keeps fiscal printer reduction rows tied to their master. The constructor
 * registers datasets and binds handlers first and connects last, so handlers are in place before
 * any data can arrive. The forwarding methods use nothing of the instance they are called on: they
 * take the proxy from the global dmFaturamento2, which must be set and connected by then. The
 * reduction handlers share the current row of cdsReducaoZ as the source of the key, and deleting a
 * reduction opens a transaction that its later apply ends.
 */
#include "client/billing/udmFaturamento2.h"

#include <QJsonValue>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Win1252.h"
#include "proxy/TdmFaturamento2ServerClient.h"

// Stays null until the code that creates the module assigns it; the constructor does not do so. A
// module that exists but was not assigned here therefore cannot serve the server operations below.
TdmFaturamento2* dmFaturamento2 = nullptr;

TdmFaturamento2::TdmFaturamento2(TdmConexao* conexao, QObject* parent) : QObject(parent), ligacao_(conexao)
{
    setObjectName(QStringLiteral("dmFaturamento2"));
    dtsReducaoZ.setObjectName(QStringLiteral("dtsReducaoZ"));
    dtsCamposObr2.setObjectName(QStringLiteral("dtsCamposObr2"));
    dtsToboaoSerra.setObjectName(QStringLiteral("dtsToboaoSerra"));
// Expands the same dataset list that declares the members in the header, so a dataset added to
// that list is both declared and registered. The list order is also the component order.
#define ZELT_FATURAMENTO2_DEF(N, P, A) ligacao_.adicionaDataSet(N, P, A);
    ZELT_FATURAMENTO2_DATASETS(ZELT_FATURAMENTO2_DEF)
#undef ZELT_FATURAMENTO2_DEF
    for (TDataSource* fonte : {&dtsReducaoZ, &dtsCamposObr2, &dtsToboaoSerra})
        ligacao_.adiciona({nullptr, nullptr, fonte});
    // The handlers capture `this`, which holds because the datasets are members of the module and
    // go away with it.
    cdsReducaoBase.OnNewRecord = [this](TClientDataSet& ds) { cdsReducaoBaseNewRecord(ds); };
    cdsReducaoST.OnNewRecord = [this](TClientDataSet& ds) { cdsReducaoSTNewRecord(ds); };
    cdsReducaoST.AfterInsert = [this](TClientDataSet& ds) { cdsReducaoSTAfterInsert(ds); };
    dtsReducaoZ.SetDataSet(&cdsReducaoZ);
    dtsCamposObr2.SetDataSet(&cdsCamposObr2);
    dtsToboaoSerra.SetDataSet(&cdsToboaoSerra);
    // These bindings come before the connection step below; a handler bound after it would miss
    // events raised while the module connects.
    ligaRegistros();
    ligaComissoes();
    ligaParametros();
    ligaAdiantamentos();
    // Must stay last: DataModuleCreate uses the registered datasets. It runs inside executaCriacao
    // so that a failed connection does not undo the construction.
    billing::executaCriacao([this] { DataModuleCreate(); });
}

// Defined here and not in the header because the unique_ptr to the proxy needs the complete proxy
// type to delete it.
TdmFaturamento2::~TdmFaturamento2()
{
    // The data sources let go of their datasets before either goes.
    for (TDataSource* fonte : {&dtsReducaoZ, &dtsCamposObr2, &dtsToboaoSerra})
        fonte->SetDataSet(nullptr);
    // Clears the global only when it points to this instance, so destroying a second module leaves
    // the pointer to the first one intact.
    if (dmFaturamento2 == this)
        dmFaturamento2 = nullptr;
}

void TdmFaturamento2::DataModuleCreate()
{
    SetaConexao(Aplicacao);
}

void TdmFaturamento2::SetaConexao(QObject* apl)
{
    Q_UNUSED(apl);
    // The order matters: the proxy is built on the connection, CriadmServer is called through the
    // proxy, and the mark is set only once that call has returned. If a step throws, the mark is
    // not reached and Servidor() keeps refusing calls.
    ligacao_.ligaDataSets(ligacao_.conexao().DSProviderdmFaturamento2, true);
    CriaProxy();
    xPbFaturamento2SC->CriadmServer();
    ligacao_.marcaServidorCriado();
}

void TdmFaturamento2::CriaProxy()
{
    // A repeated connection replaces the proxy and destroys the previous one, so a reference
    // obtained earlier from Servidor() must not be kept across SetaConexao.
    xPbFaturamento2SC = std::make_unique<TdmFaturamento2ServerClient>(ligacao_.conexao().SQLConnection.DBXConnection());
}

TdmFaturamento2ServerClient& TdmFaturamento2::Servidor()
{
    return ligacao_.servidor(xPbFaturamento2SC, QStringLiteral("O segundo módulo de faturamento"));
}

// --- Server operations ---------------------------------------------------------------

namespace {

// The server operations go through the one module the shell created.
TdmFaturamento2ServerClient& servidorGlobal()
{
    // Covers the missing module only; a module that exists but did not finish connecting is
    // refused by Servidor() instead.
    if (!dmFaturamento2)
        throw Exception(QStringLiteral("O módulo de faturamento não foi criado."));
    return dmFaturamento2->Servidor();
}

}  // namespace

void TdmFaturamento2::AtualizaCFE(const QString& pNumeroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                                  const QString& pContador, const QByteArray& pDanfe)
{
    // The bytes need an explicit decoding because Qt reads a QByteArray as UTF-8 by default. The
    // byte E7, for example, is "ç" in Windows-1252 but is not valid UTF-8 on its own.
    servidorGlobal().AtualizaCFE(pNumeroNF, pSerieNF, pTipoTransacao, pContador, FromWin1252(pDanfe));
}

void TdmFaturamento2::AtualizaNFE(const QString& pNumeroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                                  const QString& pContador, const QString& pXMLNFE)
{
    servidorGlobal().AtualizaNFE(pNumeroNF, pSerieNF, pTipoTransacao, pContador, pXMLNFE);
}

void TdmFaturamento2::AtualizaNFVelmarinTeleVendas(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                                   int pContador, const QString& pTipoTransacao, const QString& pTipo)
{
    // The callback is lent as a plain pointer; CallbackMensagem keeps ownership and has to outlive
    // the call.
    servidorGlobal().AtualizaNFVelmarinTeleVendas(pEmpresa, pRevenda, pNroNF, pSerieNF, pContador, pTipoTransacao, pTipo,
                                                  CallbackMensagem.get());
}

void TdmFaturamento2::AtualizaNossoNumero(int pEmpresa, int pRevenda, int PTitulo, int PCliente, const QString& PDuplicata,
                                          const QString& PNossoNumero, const QString& PDigNossoNumero,
                                          TSQLConnection* PConexao)
{
    Q_UNUSED(PConexao);
    // The explicit null fills the connection's place in the argument list, so a transaction the
    // caller holds on PConexao is not passed along by this call.
    servidorGlobal().AtualizaNossoNumero(pEmpresa, pRevenda, PTitulo, PCliente, PDuplicata, PNossoNumero, PDigNossoNumero,
                                         QJsonValue(QJsonValue::Null));
}

void TdmFaturamento2::GravaNFSugar(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                   const QString& pTipoTransacao, int pContador)
{
    servidorGlobal().GravaNFSugar(pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador, CallbackMensagem.get());
}

void TdmFaturamento2::GravaNFChrysler(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                      const QString& pTipoTransacao, int pContador)
{
    servidorGlobal().GravaNFChrysler(pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador);
}

void TdmFaturamento2::GravaNFFiat(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                  const QString& pTipoTransacao, int pContador)
{
    servidorGlobal().GravaNFFiat(pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador);
}

void TdmFaturamento2::GravaNFYamaha(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                    const QString& pTipoTransacao, int pContador)
{
    servidorGlobal().GravaNFYamaha(pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador);
}

void TdmFaturamento2::GeraDadosParaGestaoDeDescarte(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                                    const QString& pTipoTransacao, int pContador)
{
    servidorGlobal().GeraDadosParaGestaoDeDescarte(pEmpresa, pRevenda, pNroNF, pContador, pSerieNF, pTipoTransacao,
                                                   CallbackMensagem.get());
}

double TdmFaturamento2::CalculoDaComissao(int PFormula, double PComissao, int POperacao, int POrdem,
                                          const QString& PTipoItem, int PEmpresa, int PRevenda)
{
    // The formula is evaluated on the server alone, with no local fallback. PFormula and PComissao
    // are both numeric and convert silently into each other, so swapped arguments still compile.
    return servidorGlobal().CalculoDaComissao(PFormula, PComissao, POperacao, POrdem, PTipoItem, PEmpresa, PRevenda);
}

double TdmFaturamento2::CalculoDaComissaoMec(int PFormula, double PComissao, double PValServico, double PValDesconto,
                                             double PHoraFaturada, double PHoraTrabalhada, double PValorFranquia,
                                             const QString& PFormaComissao)
{
    // Six double arguments follow one another here, and the compiler cannot notice two of them
    // changing places; keep the order of the proxy's method.
    return servidorGlobal().CalculoDaComissaoMec(PFormula, PComissao, PValServico, PValDesconto, PHoraFaturada,
                                                 PHoraTrabalhada, PValorFranquia, PFormaComissao);
}

double TdmFaturamento2::CalculoDaComissaoHonda(int PFormula, double PComissao, int PNroOS, int PEmpresa, int PRevenda)
{
    return servidorGlobal().CalculoDaComissaoHonda(PFormula, PComissao, PNroOS, PEmpresa, PRevenda);
}

double TdmFaturamento2::CalculoDaComissaoBoqueta(int PFormula, double PComissao, int PNroOS, int PVendedor, int POrdem,
                                                 int PNroSolicitacao, int PEmpresa, int PRevenda)
{
    return servidorGlobal().CalculoDaComissaoBoqueta(PFormula, PComissao, PNroOS, PVendedor, POrdem, PNroSolicitacao,
                                                     PEmpresa, PRevenda);
}

bool TdmFaturamento2::VerificaTipoClienteObr(const QString& pTipoCliente)
{
    return servidorGlobal().VerificaTipoClienteObr(pTipoCliente);
}

void TdmFaturamento2::AbreCdsToboao()
{
    billing::recriaTextos(cdsToboaoSerra, {{"TRANSACAO", 5}, {"COD_ATIVIDADE", 10}});
}

// --- Fiscal printer records ------------------------------------------------------------

void TdmFaturamento2::copiaChaveReducao(TClientDataSet& DataSet)
{
    // Reads whatever row cdsReducaoZ is on, without checking it, so the master must be open and
    // positioned on the right reduction before a detail row is inserted or posted.
    for (const char* campo : {"EMPRESA", "REVENDA", "IMPRESSORA"})
        DataSet.FieldByName(QLatin1String(campo)).SetAsInteger(cdsReducaoZ.FieldByName(QLatin1String(campo)).AsInteger());
    DataSet.FieldByName(QStringLiteral("DTA_REDUCAO"))
        .SetAsDateTime(cdsReducaoZ.FieldByName(QStringLiteral("DTA_REDUCAO")).AsDateTime());
}

void TdmFaturamento2::cdsReducaoBaseNewRecord(TClientDataSet& DataSet)
{
    copiaChaveReducao(DataSet);
}

void TdmFaturamento2::cdsReducaoSTNewRecord(TClientDataSet& DataSet)
{
    copiaChaveReducao(DataSet);
}

void TdmFaturamento2::cdsReducaoSTAfterInsert(TClientDataSet& DataSet)
{
    // Repeats the copy made for the new record, so the key is also in place once the insert has
    // completed.
    copiaChaveReducao(DataSet);
}

void TdmFaturamento2::cdsReducaoSTBeforePost(TClientDataSet& DataSet)
{
    // Copying the key again at post time covers edited rows as well as new ones, and overrides a
    // key changed since the insert. Both assignments must precede logaPost, so that the log
    // records the values actually posted.
    copiaChaveReducao(DataSet);
    DataSet.FieldByName(QStringLiteral("CODFISCAL_OPERACAO_ST"))
        .SetAsInteger(cdsCodFiscalOperacao2.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).AsInteger());
    registro_.logaPost(DataSet);
}

void TdmFaturamento2::cdsReducaoZBeforeDelete(TClientDataSet& DataSet)
{
    // The key is turned into text once and used in both the probe and the DELETE, so the two
    // address the same rows. For company 1, dealership 2 and printer 3 both filter on EMPRESA = 1,
    // REVENDA = 2 and IMPRESSORA = 3, plus the date in the database's own notation.
    const QString empresa = QString::number(DataSet.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
    const QString revenda = QString::number(DataSet.FieldByName(QStringLiteral("REVENDA")).AsInteger());
    const QString impressora = QString::number(DataSet.FieldByName(QStringLiteral("IMPRESSORA")).AsInteger());
    const QString data = DataPSql(Aplicacao->BancoDados(), DataSet.FieldByName(QStringLiteral("DTA_REDUCAO")).AsDateTime());
    // cdsConsulta is a shared query dataset: whatever it held before is lost, and it is closed
    // again before the transaction starts.
    cdsConsulta.Close();
    cdsConsulta.CommandText = QStringLiteral("select CODFISCAL_OPERACAO_ST  from FAT_IMP_FISCAL_REDZ_ST   where EMPRESA            = ") +
                              empresa + QStringLiteral("   and REVENDA            = ") + revenda +
                              QStringLiteral("   and IMPRESSORA         = ") + impressora +
                              QStringLiteral("   and DTA_REDUCAO        = ") + data;
    cdsConsulta.Open();
    const bool temSubstituicao = !cdsConsulta.IsEmpty();
    cdsConsulta.Close();
    // The substitution rows go with the reduction or not at all: their DELETE
    // and the reduction's own apply share the log transaction, which the
    // apply commits or rolls back (a caller's open transaction is joined).
    registro_.abreTransacao(DataSet);
    // On success the transaction is left open on purpose, for the apply to finish. Any exception
    // from here on rolls it back and is passed on, which stops the delete.
    try {
        // Without substitution rows the DELETE is skipped, but the transaction and the log copy
        // are still needed for the reduction itself.
        if (temSubstituicao) {
            // The rows removed are the ones the probe found: the reduction's
            // own company and dealership, not the session's.
            TdmConexao& conexao = ligacao_.conexao();
            if (!conexao.ExecutaDML(QStringLiteral("DELETE FAT_IMP_FISCAL_REDZ_ST WHERE EMPRESA = ") + empresa +
                                    QStringLiteral(" AND   REVENDA = ") + revenda + QStringLiteral(" AND   IMPRESSORA = ") +
                                    impressora + QStringLiteral(" AND   DTA_REDUCAO = ") + data)) {
                // The error text is fetched before the rollback, which uses the same connection
                // and could replace it. The dialog comes after the rollback, so no transaction
                // stays open while the user reads it.
                const QString erro = conexao.GetMensagemErro();
                registro_.encerraTransacao(DataSet, false);
                MensagemDlg(erro, mtError, {mbOK});
                throw EAbort();
            }
        }
        registro_.antesExclusao(DataSet);
    } catch (...) {
        registro_.encerraTransacao(DataSet, false);
        throw;
    }
}
