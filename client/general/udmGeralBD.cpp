/*
 * Connects the client's stock, parts, mail and cost datasets to remote providers and supplies the
 * handlers that run when they open, calculate, paint, post or delete. Construction binds
 * everything through SetaConexao, while field structures wait for PreparaCampos, which runs before
 * the first open of a dataset that needs it. The parts selection loads the valid promotions before
 * opening, then asks the server for each row's prices and availability and keeps the last answer
 * for painting. Changes to mail and cost tables are paired with a change log entry in a
 * transaction, so that both are kept or both undone. Cost tables are applied right after the post,
 * whereas mail posts are logged beforehand and applied by their screens.
 */
#include "client/general/udmGeralBD.h"

#include "client/general/ServicosGeral.h"
#include "client/general/TransacaoLog.h"
#include "client/general/udmGeral.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Formats.h"
#include "proxy/TdmGeralBDServerClient.h"

#include <utility>

// Starts null, and neither the constructor nor the destructor below touches it, so creating a
// module does not by itself make it reachable through this pointer.
TdmGeralBD* dmGeralBD = nullptr;

// The condition is appended as it stands after "where", so it must be a complete, non-empty
// expression, and it may use the aliases of the joined tables. Values inside it must already be
// quoted by the caller.
QString general::comandoSelPeca(const QString& condicao)
{
    // PEC_ITEM_REVENDA is an inner join: an item with no row there is left out, and one with
    // several rows comes back several times unless the condition narrows PIR. The constant columns
    // (the zero casts and 'N' TEM_PROMOCAO) reserve typed fields; cdsSelPecaCalcFields aims its
    // answers at some of them, so their names must stay. The subselect takes the lowest referenced
    // item, so several alternatives still yield one value.
    return QStringLiteral("select case when PIE.DRT_MBB = 'S' then 'Sim' else 'Não' end DRT_MBB, PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, "
    "PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.GRUPO_DESCONTO, PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.UNIDADE_MEDIDA, "
    "PIE.UTILIZACAO_ITEM, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_GARANTIA_BALCAO, "
    "PIE.PRECO_BASE_GARANTIA, PIE.CLASSE_FABRICA, PIE.PRECO_A_VISTA, PIE.GRUPO, PIE.DTA_DO_CADASTRO, PIE.QTD_EMBALAGEM, "
    "NIE.QT_PEDIDO_MINIMO, PIE.CATEGORIA, PIE.ALIQUOTA_IPI, PIE.DTA_PRECO_ATUAL, PIE.DEMANDA_DIARIA_GMB, "
    "PIE.ITEM_DE_FABRICA, PIE.ACRESCIMO_DESCONTO, PIE.IPI_VENDA, PIE.FORNECEDOR, PIE.LOTE_ECONOMICO, "
    "PGR.GRUPO_DA_MONTADORA, PGD.PCT_DESCONTO_VENDA, PGD.PCT_DESCONTO, PIE.PRECO_ALTERNATIVO, PIE.CANCEL_DISTRIB, "
    "PIE.DTA_CANCEL_DISTRIB, PIE.SITUACAO, 'N' TEM_PROMOCAO, PIE.CANCELADO_FABRICA, PIE.BASE_DA_TROCA, "
    "PIE.CODIGO_TRIBUTACAO_S, cast(0 as numeric(5,2)) MVA, cast(0 as integer) NRO_DIAS, PIE.BASE_PIS, PIE.ITEM_RECON, "
    "PIE.BASE_COFINS, PIR.CODIGO_ITEM_FERLONDA, PIE.LOTE_COMPRA, cast(0 as numeric(5,2)) DISPONIVEL, "
    "cast(0 as numeric(11,2)) PRECO_ACRESCIMO_PARTILHA, cast(0 as numeric(12,2)) QTD_PERTENCE_TERCEIROS, "
    "cast(0 as numeric(12,2)) QTD_CLIENTE_CWS, cast(0 as numeric(12,2)) QTD_ESTOQUE_PADRAO, "
    "(select ALT.ITEM_ESTOQUE_PUB from PEC_ITEM_ESTOQUE ALT where ALT.EMPRESA = PIE.EMPRESA "
    "and ALT.ITEM_ESTOQUE = (select min(PIA.ITEM_ESTOQUE_REFERENCIADO) from PEC_ITEM_ALTERNATIVO PIA "
    "where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) ITEM_PUB_REFERENCIADO, "
    "PIE.PCT_PIS_IMPORTA, PIE.SUBSTITUIDO_VNR_FIAT, PIE.SUBSTITUIDO_CITROEN_PEUGEOT, PIE.ORIGEM_PECA "
    "from PEC_ITEM_ESTOQUE PIE "
    "left join NIS_ITEM_ESTOQUE NIE on (NIE.EMPRESA = PIE.EMPRESA and NIE.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE) "
    "left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) "
    "left join PEC_GRUPO PGR on (PGR.MARCA = PIE.MARCA and PGR.GRUPO = PIE.GRUPO) "
    "join PEC_ITEM_REVENDA PIR on (PIR.EMPRESA = PIE.EMPRESA and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE) "
    "where ") + condicao;
}

namespace {

// In these masks the comma groups thousands and the point marks the decimals. The fixed texts used
// further down, such as "0,000" and "0,00", are written with a decimal comma, as the user reads
// them.
const QString kMascaraQuantidade = QStringLiteral("###,###,##0.000");
const QString kMascaraValor = QStringLiteral("###,###,##0.00");
const QString kMascaraPercentual = QStringLiteral("###,##0.00");
const QString kMascaraAnoMes = QStringLiteral("0000/00");
const QString kMascaraInteira = QStringLiteral("##,##0");

// Menus of the workshop: the parts selection reads the workshop's stock there.
bool menuDeOficina(int menu)
{
    // The answer decides which stock option cdsSelPecaDISPONIVELGetText asks for: OFICINA for
    // these menus, BALCAO otherwise.
    return menu == 70200 || menu == 70730 || menu == 70780;
}

// Structure of the alternatives (the provider's statement, answering no row).
const QString kSqlAlternativa = QStringLiteral(
    "select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, "
    "PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_ALTERNATIVO "
    "from PEC_ITEM_ALTERNATIVO PIA "
    "join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = PIA.EMPRESA and PIE.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO) "
    "left join PEC_ITEM_REVENDA PIR on (PIR.EMPRESA = PIA.EMPRESA and PIR.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO) "
    "where PIA.EMPRESA = 0 and PIA.ITEM_ESTOQUE = 0");

// A value the parts selection's calculation keeps in a row. The platform lets a
// browsed row's data fields change only while the row is edited, so outside an
// edit the server's answer for a data field (promotion flag, availability,
// increased price) is not written into the row; calculated fields always are.
void gravaNaLinha(TClientDataSet& ds, const QString& campo, const QVariant& valor)
{
    // A field absent from the dataset is skipped, so callers need not check which columns the
    // current query brought.
    TField* f = ds.FindField(campo);
    if (f && (f->FieldKind != fkData || ds.State() == dsEdit || ds.State() == dsInsert))
        f->SetAsVariant(valor);
}

// Structure of the mail: every column, no row.
const QString kSqlMensagem = QStringLiteral(
    "select * from GER_MENSAGEM where DTA_MENSAGEM is null and USUARIO_ORIGEM = -1 and USUARIO_DESTINO = -1");

}  // namespace

// Binding happens during construction, so the connection must be reachable by then, either through
// the argument or through what session::conexaoDoModulo falls back on.
TdmGeralBD::TdmGeralBD(TdmConexao* conexao, TAplicacao* apl, TdmGeral* geral, QObject* parent)
    : QObject(parent), conexao_(conexao), apl_(apl), geral_(geral)
{
    setObjectName(QStringLiteral("dmGeralBD"));
    DataModuleCreate();
}

TdmGeralBD::~TdmGeralBD()
{
    DataModuleDestroy();
}

TdmConexao& TdmGeralBD::conexao() const
{
    return session::conexaoDoModulo(conexao_);
}

// This method has the same name as the namespace it calls. The call still resolves, because a name
// followed by :: is looked up without considering functions.
TAplicacao& TdmGeralBD::session() const
{
    return session::sessaoDoModulo(apl_);
}

// The module given to the constructor wins over the global one. With neither, this throws instead
// of returning a null reference, so callers can use the result directly.
TdmGeral& TdmGeralBD::geral() const
{
    TdmGeral* g = geral_ ? geral_ : dmGeral;
    if (!g)
        throw Exception(QStringLiteral("O módulo de dados geral não foi criado."));
    return *g;
}

// The proxy is created near the end of SetaConexao, so remote calls belong after that point.
TdmGeralBDServerClient& TdmGeralBD::proxy()
{
    return session::proxyDoModulo(xPbGeralBDSC);
}

// ---------------------------------------------------------------------------
// Creation

void TdmGeralBD::DataModuleCreate()
{
    SetaConexao();
}

void TdmGeralBD::DataModuleDestroy()
{
    Promocoes.clear();
    Validades.clear();
}

// Providers are cached by name and owned by providers_, while the dataset gets a plain pointer. An
// entry must therefore not be removed while a dataset still uses it. Binding the same name again
// reuses the existing provider.
void TdmGeralBD::bind(TClientDataSet& ds, const QString& providerName)
{
    auto& p = providers_[providerName];
    if (!p)
        p = std::make_unique<TRemoteProvider>(conexao().DSProviderdmGeralBD, providerName);
    ds.Provider = p.get();
    ds.ProviderName = providerName;
}

// Wires providers, parameters, events and log tables, but opens no dataset. The handlers capture
// this module, so they must not be called once it has been destroyed.
void TdmGeralBD::SetaConexao()
{
    const auto params = [](TClientDataSet& ds, std::initializer_list<std::pair<const char*, TFieldType>> lista) {
        for (const auto& [nome, tipo] : lista)
            ds.Params.CreateParam(tipo, QString::fromLatin1(nome));
    };
    // Datasets given this handler build their fields just before opening. cdsSelPeca does the same
    // at the start of its own BeforeOpen, because it has more to prepare.
    const auto preparaAntes = [this](TClientDataSet& d) { cdsPadraoBeforeOpen(d); };

    bind(cdsRevenda, QStringLiteral("dspRevenda"));
    params(cdsRevenda, {{"Empresa", ftInteger}, {"Item_Estoque", ftInteger}});
    cdsRevenda.BeforeOpen = preparaAntes;
    cdsRevenda.AfterOpen = [this](TClientDataSet& d) { cdsRevendaAfterOpen(d); };
    bind(cdsDetPeca, QStringLiteral("dspDetPeca"));
    params(cdsDetPeca, {{"Empresa", ftInteger}, {"Revenda", ftInteger}, {"Item_Estoque", ftInteger}});
    cdsDetPeca.AfterOpen = [this](TClientDataSet& d) { cdsDetPecaAfterOpen(d); };
    bind(cdsAlternativa, QStringLiteral("dspAlternativa"));
    params(cdsAlternativa, {{"Empresa", ftInteger}, {"Item_Estoque", ftInteger}});
    cdsAlternativa.AfterOpen = [this](TClientDataSet& d) { cdsAlternativaAfterOpen(d); };
    bind(cdsSelPeca, QStringLiteral("dspSelPeca"));
    // The order of events matters here: BeforeOpen fills the promotion lists, and OnCalcFields
    // then sends them to the server for each calculated row.
    cdsSelPeca.BeforeOpen = [this](TClientDataSet& d) { cdsSelPecaBeforeOpen(d); };
    cdsSelPeca.AfterOpen = [this](TClientDataSet& d) { cdsSelPecaAfterOpen(d); };
    cdsSelPeca.OnCalcFields = [this](TClientDataSet& d) { cdsSelPecaCalcFields(d); };
    bind(cdsKitCon, QStringLiteral("dspKitCon"));
    params(cdsKitCon, {{"Empresa", ftInteger}, {"Kit", ftString}});
    cdsKitCon.AfterOpen = [this](TClientDataSet& d) { cdsKitConAfterOpen(d); };

    // Mail: the mail screens apply the posts; deletes apply here.
    const QStringList chaveMensagem = {QStringLiteral("DTA_MENSAGEM"), QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO_DESTINO")};
    bind(cdsMensagemRec, QStringLiteral("dspMensagemRec"));
    bind(cdsMensagemEnv, QStringLiteral("dspMensagemEnv"));
    // Received and sent mail share one table and one key, so they differ just in the before-post
    // and delete handlers assigned after this loop.
    for (TClientDataSet* ds : {&cdsMensagemRec, &cdsMensagemEnv}) {
        params(*ds, {{"DataIni", ftTimeStamp}, {"Usuario", ftBCD}});
        ds->BeforeOpen = preparaAntes;
        ds->AfterOpen = [this](TClientDataSet& d) { cdsMensagemRecAfterOpen(d); };
        ds->OnCalcFields = [this](TClientDataSet& d) { cdsMensagemRecCalcFields(d); };
        // The log table is looked up by the dataset's address. The datasets are members of this
        // module, so the address holds for as long as the map does.
        tabelasLog_[ds] = {QStringLiteral("GER_MENSAGEM"), chaveMensagem};
        // These three outcomes close the transaction that mensagemBeforePost may have left open: a
        // finished post commits it, while a cancel or a refused post rolls it back. Dropping one
        // of them would leave the transaction pending.
        ds->AfterPost = [this](TClientDataSet& d) { encerraLogMensagem(d, true); };
        ds->AfterCancel = [this](TClientDataSet& d) { encerraLogMensagem(d, false); };
        ds->OnPostError = [this](TClientDataSet& d, EDatabaseError& e, TDataAction&) { recusaPost(d, e); };
        ds->OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
            conexao().cdsPadraoReconcileError(d, e, k, a);
        };
    }
    cdsMensagemRec.BeforePost = [this](TClientDataSet& d) { cdsMensagemRecBeforePost(d); };
    cdsMensagemRec.BeforeDelete = [this](TClientDataSet& d) { cdsMensagemRecBeforeDelete(d); };
    cdsMensagemRec.AfterDelete = [this](TClientDataSet& d) { cdsMensagemRecAfterDelete(d); };
    cdsMensagemEnv.BeforePost = [this](TClientDataSet& d) { cdsMensagemEnvBeforePost(d); };
    cdsMensagemEnv.BeforeDelete = [this](TClientDataSet& d) { cdsMensagemEnvBeforeDelete(d); };
    cdsMensagemEnv.AfterDelete = [this](TClientDataSet& d) { cdsMensagemEnvAfterDelete(d); };

    // Cost, profitability and objectives: logged, applied after each post.
    const QStringList chaveCusto = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("DEPARTAMENTO"),
                                    QStringLiteral("ANO_MES")};
    // Each entry gives a dataset its provider, log table and key. The lot table adds
    // LOTE_ECONOMICO to the common key, since the other four columns do not tell its rows apart.
    const struct {
        TClientDataSet* ds;
        const char* provedor;
        const char* tabela;
        QStringList chave;
    } custos[] = {
        {&cdsObjetivoDepartamento, "dspObjetivoDepartamento", "GER_OBJETIVO_DEPARTAMENTO", chaveCusto},
        {&cdscustoRentabilidade, "dspCustoRentabilidade", "GER_CUSTO_RENTABILIDADE", chaveCusto},
        {&cdsCustoRentabilidadeLote, "dspCustoRentabilidadeLote", "GER_CUSTO_RENTABILIDADE_LOTE",
         chaveCusto + QStringList{QStringLiteral("LOTE_ECONOMICO")}},
    };
    for (const auto& c : custos) {
        bind(*c.ds, QString::fromLatin1(c.provedor));
        tabelasLog_[c.ds] = {QString::fromLatin1(c.tabela), c.chave};
        // The handlers capture just this module and receive the dataset as an argument. They must
        // not capture c, because the array is local and gone by the time an event fires.
        c.ds->BeforePost = [this](TClientDataSet& d) { cdsCustoBeforePost(d); };
        c.ds->AfterPost = [this](TClientDataSet& d) { cdsCustoAfterPost(d); };
        c.ds->AfterCancel = [this](TClientDataSet& d) { cdsCustoAfterCancel(d); };
        c.ds->BeforeDelete = [this](TClientDataSet& d) { cdsCustoBeforeDelete(d); };
        c.ds->AfterDelete = [this](TClientDataSet& d) { cdsCustoAfterDelete(d); };
        c.ds->OnPostError = [this](TClientDataSet& d, EDatabaseError& e, TDataAction&) { recusaPost(d, e); };
        c.ds->OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
            conexao().cdsPadraoReconcileError(d, e, k, a);
        };
    }
    cdsObjetivoDepartamento.AfterOpen = [this](TClientDataSet& d) { cdsObjetivoDepartamentoAfterOpen(d); };
    cdscustoRentabilidade.AfterOpen = [this](TClientDataSet& d) { cdscustoRentabilidadeAfterOpen(d); };
    cdsCustoRentabilidadeLote.AfterOpen = [this](TClientDataSet& d) { cdsCustoRentabilidadeLoteAfterOpen(d); };

    const std::pair<TSQLDataSetZelt*, const char*> consultas[] = {
        {&sdsMensagemRec2, "dspMensagemRec2"}, {&sdsSelPeca2, "dspSelPeca2"}, {&sdsItensPromo, "dspItensPromo"}, {&sdsAux, "dspAux"}};
    // These are free queries whose text is set at the moment of use, so they need the connection
    // itself as well as a provider.
    for (const auto& [sds, provedor] : consultas) {
        bind(*sds, QString::fromLatin1(provedor));
        sds->SetSQLConnection(&conexao().SQLConnection);
        sds->SetTecnologia(tDataSnap);
    }

    xPbGeralBDSC = std::make_unique<TdmGeralBDServerClient>(conexao().SQLConnection.DBXConnection());
    xPbGeralBDSC->CriadmServer();

    // Clearing the flag makes the next open rebuild the field structures. The values reset below
    // are sent to the server with each calculated row, so they stay neutral until the selection's
    // parameters are set.
    dtsspreparados = false;
    Promocoes.clear();
    Validades.clear();
    sPbValorizacao.clear();
    dPbPctPolitica1Gar = dPbPctPolitica2Gar = dPbPctPolitica3Gar = dPbPctPolitica4Gar = 0;
    iPvItemEstoque = 0;
    dPvDisponivel = 0;
    bPbUtilizaPoliticaItem = false;
    iPbDepartamento = 0;
}

// Runs the structure queries once and returns at once on later calls. Each dataset gets its
// query's columns first and its calculated and lookup fields afterwards, since the handlers
// assigned here need those fields to exist.
void TdmGeralBD::PreparaCampos()
{
    if (dtsspreparados)
        return;
    TdmGeral& g = geral();
    g.PreparaCamposSds(kSqlAlternativa, cdsAlternativa, false);
    // The alternatives query has no DISPONIVEL column, so the field is added as a calculated one
    // and its text comes from the handler below. In cdsSelPeca the column already comes with the
    // select.
    g.IncluiCampoFloatCalculado(cdsAlternativa, QStringLiteral("DISPONIVEL"), kMascaraValor, QStringLiteral("Disponível"), 2);
    cdsAlternativa.FieldByName(QStringLiteral("DISPONIVEL")).OnGetText = [this](TField& f, QString& t, bool d) {
        cdsAlternativaDISPONIVELGetText(f, t, d);
    };

    // The condition on item -1 is there to obtain the columns, not data. Using the same builder as
    // the real selection keeps the two structures from drifting apart.
    g.PreparaCamposSds(general::comandoSelPeca(QStringLiteral("PIE.ITEM_ESTOQUE = -1")), cdsSelPeca, false);
    g.IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRECO_REAL"), kMascaraValor, QStringLiteral("Preço Real"), 2);
    g.IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRC_CUSTO"), kMascaraValor, QStringLiteral("Preço Custo"), 2);
    g.IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("GIRO_IDEAL"), kMascaraPercentual, QStringLiteral("Giro"), 2);
    g.IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRAZO_ENTREGA"), QStringLiteral("#####0"), QStringLiteral("Prazo"), 2);
    g.IncluiCampoStringCalculado(cdsSelPeca, QStringLiteral("CL_ABC123"), QStringLiteral("CL"), 2);
    cdsSelPeca.FieldByName(QStringLiteral("PRC_CUSTO")).OnGetText = [this](TField& f, QString& t, bool d) {
        cdsSelPecaPRC_CUSTOGetText(f, t, d);
    };
    cdsSelPeca.FieldByName(QStringLiteral("DISPONIVEL")).OnGetText = [this](TField& f, QString& t, bool d) {
        cdsSelPecaDISPONIVELGetText(f, t, d);
    };

    g.PreparaCamposSds(kSqlMensagem, cdsMensagemRec, false);
    g.IncluiCampoStringCalculado(cdsMensagemRec, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    // Received mail resolves the sender's login and sent mail the recipient's. Both look the user
    // number up in the shared cdsUsuarioCon.
    g.IncluiCampoStringLookUp(cdsMensagemRec, g.cdsUsuarioCon, QStringLiteral("ENVIADOPOR"), QStringLiteral("De"),
                              QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO"), QStringLiteral("LOGIN"), 15);
    g.PreparaCamposSds(kSqlMensagem, cdsMensagemEnv, true);
    g.IncluiCampoStringCalculado(cdsMensagemEnv, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    g.IncluiCampoStringLookUp(cdsMensagemEnv, g.cdsUsuarioCon, QStringLiteral("ENVIADOPARA"), QStringLiteral("Para"),
                              QStringLiteral("USUARIO_DESTINO"), QStringLiteral("USUARIO"), QStringLiteral("LOGIN"), 15);
    // Set last on purpose: if a step above throws, the flag stays false and the next open tries
    // again instead of working with half-built fields.
    dtsspreparados = true;
}

// ---------------------------------------------------------------------------
// Availability and item datasets

void TdmGeralBD::cdsPadraoBeforeOpen(TClientDataSet& DataSet)
{
    Q_UNUSED(DataSet);
    PreparaCampos();
}

// Columns the dataset does not have are passed over, so a list may name fields that a given query
// leaves out.
void TdmGeralBD::formatos(TClientDataSet& ds, std::initializer_list<const char*> campos, const QString& mascara)
{
    for (const char* c : campos)
        if (TField* f = ds.FindField(QString::fromLatin1(c)))
            f->DisplayFormat = mascara;
}

// The quantity is fetched through MovimentaItem whenever the text is requested, so it is current
// but costs a call per painted cell. With negativoZero a quantity of -3 becomes "0,000"; without
// it the negative number is shown.
QString TdmGeralBD::textoDisponivel(int empresa, int revenda, int item, const QString& opcao, bool negativoZero)
{
    const double quantidade = geral().MovimentaItem(empresa, revenda, item, QStringLiteral("DISPONIVEL"), opcao, 0);
    if (negativoZero && quantidade < 0)
        return QStringLiteral("0,000");
    return FormatFloat(kMascaraQuantidade, quantidade);
}

// The handler is attached after opening, when the fields are known to exist, and is skipped if the
// answer has no DISPONIVEL column.
void TdmGeralBD::cdsRevendaAfterOpen(TClientDataSet& DataSet)
{
    if (TField* f = DataSet.FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = [this](TField& s, QString& t, bool d) { cdsRevendaDISPONIVELGetText(s, t, d); };
}

void TdmGeralBD::cdsAlternativaAfterOpen(TClientDataSet& DataSet)
{
    if (TField* f = DataSet.FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = [this](TField& s, QString& t, bool d) { cdsAlternativaDISPONIVELGetText(s, t, d); };
}

void TdmGeralBD::cdsKitConAfterOpen(TClientDataSet& DataSet)
{
    if (TField* f = DataSet.FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = [this](TField& s, QString& t, bool d) { cdsKitConDISPONIVELGetText(s, t, d); };
}

void TdmGeralBD::cdsRevendaDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    const TClientDataSet& ds = *Sender.DataSet();
    Text = textoDisponivel(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), ds.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                           ds.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsInteger(), QStringLiteral("BALCAO"), true);
}

// The quantity shown belongs to the alternative, so the item passed is ITEM_ESTOQUE_REFERENCIADO.
// ITEM_ESTOQUE is the part being replaced and would repeat the same stock on each line.
void TdmGeralBD::cdsAlternativaDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    const TClientDataSet& ds = *Sender.DataSet();
    Text = textoDisponivel(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), ds.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                           ds.FieldByName(QStringLiteral("ITEM_ESTOQUE_REFERENCIADO")).AsInteger(), QStringLiteral("BALCAO"), true);
}

// The company comes from the kit row but the branch from the session, so the same kit can show
// different availability depending on where the user is working.
void TdmGeralBD::cdsKitConDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    const TClientDataSet& ds = *Sender.DataSet();
    Text = textoDisponivel(ds.FieldByName(QStringLiteral("PK_EMPRESA")).AsInteger(), session().Revenda(),
                           ds.FieldByName(QStringLiteral("IE_ITEM_ESTOQUE")).AsInteger(), QStringLiteral("BALCAO"), true);
}

void TdmGeralBD::cdsDetPecaAfterOpen(TClientDataSet& DataSet)
{
    formatos(DataSet, {"QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA", "QTD_VENDA_FUTURA"}, kMascaraValor);
}

// ---------------------------------------------------------------------------
// Parts selection

void TdmGeralBD::cdsSelPecaBeforeOpen(TClientDataSet& DataSet)
{
    cdsPadraoBeforeOpen(DataSet);
    Promocoes.clear();
    Validades.clear();
    TAplicacao& apl = session();
    // DataPSql writes the date in the syntax of the database in use. Both limits are inclusive, so
    // a promotion that starts or ends on the processing date still counts.
    const QString hoje = DataPSql(apl.BancoDados(), apl.DataProcessamento());
    sdsItensPromo.Close();
    sdsItensPromo.CommandText = QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO where EMPRESA = ") +
                                QString::number(apl.Empresa()) + QStringLiteral("   and REVENDA = ") + QString::number(apl.Revenda()) +
                                QStringLiteral("   and DTA_INICIO <= ") + hoje + QStringLiteral("   and DTA_FIM >= ") + hoje;
    sdsItensPromo.Open();
    for (sdsItensPromo.First(); !sdsItensPromo.Eof(); sdsItensPromo.Next()) {
        const QString valida =
            geral().EncontrouCampo(sdsItensPromo.FieldByName(QStringLiteral("DEPARTAMENTOS_VALIDADE")).AsString(), sPbDeptoPromo)
                ? QStringLiteral("S")
                : QStringLiteral("N");
        // Validades gets an entry for each promotion read, Promocoes just the valid ones. With
        // answers S, N, S the lists hold three and two entries, so an index in one does not point
        // to the same promotion in the other.
        Validades << valida;
        if (valida == u"S")
            Promocoes << sdsItensPromo.FieldByName(QStringLiteral("PROMOCAO")).AsString();
    }
    sdsItensPromo.Close();
}

void TdmGeralBD::cdsSelPecaAfterOpen(TClientDataSet& DataSet)
{
    // Fields missing from the current query are skipped, and an empty mask leaves the field's
    // existing format alone.
    const auto rotulo = [&](const char* campo, const char* texto, int largura, const QString& mascara = {}) {
        if (TField* f = DataSet.FindField(QString::fromLatin1(campo))) {
            f->SetDisplayLabel(QString::fromUtf8(texto));
            f->SetDisplayWidth(largura);
            if (!mascara.isEmpty())
                f->DisplayFormat = mascara;
        }
    };
    rotulo("ITEM_ESTOQUE_PUB", "Item Estoque", 22);
    rotulo("DES_ITEM_ESTOQUE", "Descrição", 40);
    rotulo("UNIDADE_MEDIDA", "UM", 3);
    rotulo("PRECO", "Preço", 15, kMascaraValor);
    rotulo("PRECO_REAL", "Preço", 15, kMascaraValor);
    rotulo("ITEM_ESTOQUE_SUBSTITUTO", "Substituto", 10);
    rotulo("ITEM_PUB_REFERENCIADO", "Item Alternativo", 22);
    formatos(DataSet, {"DISPONIVEL", "PRECO_GARANTIA", "PRECO_A_VISTA"}, kMascaraValor);
    formatos(DataSet, {"PCT_DESCONTO", "PCT_DESCONTO_VENDA", "PRECO_ALTERNATIVO", "MVA", "PRECO_ACRESCIMO_PARTILHA"}, kMascaraPercentual);
}

// Runs for each calculated row and makes at least one server call, so its cost grows with the
// number of rows. It first works out the sale price, then sends it with the valuation settings and
// promotions, and finally spreads the answer over the fields and the copies used for painting.
void TdmGeralBD::cdsSelPecaCalcFields(TClientDataSet& DataSet)
{
    TAplicacao& apl = session();
    dPvPrecoCusto = 0;
    const int item = DataSet.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsInteger();
    // Marks this item as the latest calculated, which lets cdsSelPecaDISPONIVELGetText use
    // dPvDisponivel instead of asking the server again.
    iPvItemEstoque = item;
    TField* campoPreco = DataSet.FindField(QStringLiteral("PRECO"));
    double preco = campoPreco ? campoPreco->AsFloat() : 0;

    // A sale to another state may carry the interstate increase.
    const bool presencaForaDoEstado = iPbIndicadorPresenca == 2 || iPbIndicadorPresenca == 3 || iPbIndicadorPresenca == 9;
    // Both conditions are required: the customer's state differs from the branch's, and the
    // presence indicator is one of the three listed. Otherwise the price goes to the server
    // unchanged.
    if (sPbUFCLiente != apl.UFRevenda() && presencaForaDoEstado) {
        // A tax code that is empty or not a number is passed as 0 instead of raising an error in
        // the middle of the calculation.
        const int cfo = geral().RetornaCFO(apl.Empresa(), apl.Revenda(), sPbUFCLiente, sPbTipoTransacao, apl.Codigo_do_Cliente(),
                                           StrToIntDef(DataSet.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_S")).AsString(), 0), QStringLiteral("P"),
                                           QString(), QString(), 0, 0);
        // The promotion query is borrowed here. Its rows were already copied into the lists and
        // the query closed before the selection opened, so nothing is lost, but it must be closed
        // again for the next row.
        sdsItensPromo.Close();
        sdsItensPromo.CommandText = QStringLiteral("select IDENT_DESTINO from FAT_CODFISCAL_OPERACAO where EMPRESA = ") +
                                    QString::number(apl.Empresa()) + QStringLiteral("   and REVENDA = ") + QString::number(apl.Revenda()) +
                                    QStringLiteral("   and CODFISCAL_OPERACAO = ") + QuotedStr(QString::number(cfo));
        sdsItensPromo.Open();
        const QString destino = sdsItensPromo.IsEmpty() ? QString() : sdsItensPromo.FieldByName(QStringLiteral("IDENT_DESTINO")).AsString();
        sdsItensPromo.Close();
        // A code of -1 is treated as no operation found, and an operation without a row leaves
        // destino empty. In both cases the price keeps its value.
        if (cfo != -1 && (destino == u"2" || destino == u"3")) {
            double percentual = 0;
            proxy().RetornaPercAcrePartilha(cfo, sPbUFCLiente, percentual);
            if (percentual > 0) {
                // The increase is a percentage on top of the price: 200.00 with 5 percent becomes
                // 200 + 200 * 5 / 100 = 210.00. This higher price is also what AtualizaSelPeca
                // receives below.
                preco = preco + preco * percentual / 100;
                gravaNaLinha(DataSet, QStringLiteral("PRECO_ACRESCIMO_PARTILHA"), preco);
            }
        }
    }

    // The origin's price policy needs the parts data module, which this client
    // never creates: the percentage stays "none".
    const double pctPoliticaOrigem = -1;

    double giroIdeal = 0, precoReal = 0, precoCusto = 0, disponivel = 0;
    int prazoEntrega = 0;
    QString classeAbc, temPromocao;
    // The first seven arguments are filled by the server and the rest are input. The promotions
    // travel as one text, separated by line breaks, and the flag after the substitute item tells
    // whether the query brought a PRECO column at all.
    proxy().AtualizaSelPeca(giroIdeal, precoReal, precoCusto, disponivel, prazoEntrega, classeAbc, temPromocao, item,
                            DataSet.FieldByName(QStringLiteral("ITEM_ESTOQUE_SUBSTITUTO")).AsInteger(), campoPreco != nullptr,
                            sPbValorizacao, Promocoes.join(QLatin1Char('\n')), dPbPctPolitica1Gar, dPbPctPolitica2Gar,
                            dPbPctPolitica3Gar, dPbPctPolitica4Gar, preco, bPbUtilizaPoliticaItem, iPbDepartamento, pctPoliticaOrigem);
    DataSet.FieldByName(QStringLiteral("GIRO_IDEAL")).SetAsFloat(giroIdeal);
    DataSet.FieldByName(QStringLiteral("PRAZO_ENTREGA")).SetAsFloat(prazoEntrega);
    DataSet.FieldByName(QStringLiteral("CL_ABC123")).SetAsString(classeAbc);
    DataSet.FieldByName(QStringLiteral("PRECO_REAL")).SetAsFloat(precoReal);
    gravaNaLinha(DataSet, QStringLiteral("TEM_PROMOCAO"), temPromocao);
    gravaNaLinha(DataSet, QStringLiteral("DISPONIVEL"), disponivel);
    // The copy is kept because DISPONIVEL is a data field of the select: while the row is merely
    // browsed, gravaNaLinha does not store the answer, and the row would still hold the query's 0.
    dPvDisponivel = disponivel;
    if (TField* f = DataSet.FindField(QStringLiteral("PRC_CUSTO"))) {
        f->SetAsFloat(precoCusto);
        dPvPrecoCusto = precoCusto;
    }
}

void TdmGeralBD::cdsSelPecaDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    const TClientDataSet& ds = *Sender.DataSet();
    const int item = ds.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsInteger();
    // The kept answer serves once. After item 500 is calculated, its first painting uses
    // dPvDisponivel and clears the mark; a second painting, or that of another item, goes to the
    // server below.
    if (item == iPvItemEstoque) {
        // Painted right after its calculation: the server's answer is fresh.
        Text = FormatFloat(kMascaraQuantidade, dPvDisponivel);
        iPvItemEstoque = 0;
        return;
    }
    TAplicacao& apl = session();
    const QString opcao = menuDeOficina(apl.UltimoMenuChamado()) ? QStringLiteral("OFICINA") : QStringLiteral("BALCAO");
    // Unlike the other lists, this one passes false for negativoZero, so a negative availability
    // stays visible, just as it does in the branch above.
    Text = textoDisponivel(apl.Empresa(), apl.Revenda(), item, opcao, false);
}

void TdmGeralBD::cdsSelPecaPRC_CUSTOGetText(TField& Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    const double valor = Sender.AsFloat();
    // A zero or negative cost is shown as "0,00"; the field's value itself is not changed.
    Text = valor > 0 ? FormatFloat(kMascaraValor, valor) : QStringLiteral("0,00");
}

// ---------------------------------------------------------------------------
// Mail

void TdmGeralBD::cdsMensagemRecAfterOpen(TClientDataSet& DataSet)
{
    if (TField* f = DataSet.FindField(QStringLiteral("ASSUNTO")))
        f->SetDisplayLabel(QStringLiteral("Assunto"));
    if (TField* f = DataSet.FindField(QStringLiteral("DTA_MENSAGEM")))
        f->SetDisplayLabel(QStringLiteral("Data/Hora"));
}

void TdmGeralBD::cdsMensagemRecCalcFields(TClientDataSet& DataSet)
{
    // Just the situation N counts as unread; any other content, including an empty one, marks the
    // message as read.
    const bool nova = DataSet.FieldByName(QStringLiteral("SITUACAO")).AsString() == u"N";
    DataSet.FieldByName(QStringLiteral("LIDA")).SetAsString(nova ? QStringLiteral("N") : QStringLiteral("S"));
}

// ---------------------------------------------------------------------------
// Cost, profitability and objective tables

void TdmGeralBD::cdsObjetivoDepartamentoAfterOpen(TClientDataSet& DataSet)
{
    formatos(DataSet, {"ANO_MES"}, kMascaraAnoMes);
    formatos(DataSet, {"QTD_VENDEDORES", "QTD_PRODUTIVOS", "QTD_FUNCIONARIOS_ADM", "PRAZO_MEDIO_PAGAMENTO", "PRAZO_MEDIO_RECEBIMENTO",
                       "QTD_VEICULOS_OBJETIVO", "QTD_VEICULOS_VENDIDOS"},
             kMascaraInteira);
    formatos(DataSet, {"VAL_OBJETIVO_PECAS", "VAL_DESPESA_PECAS", "VAL_OBJETIVO_SERVICOS", "VAL_DESPESA_SERVICOS", "VAL_MARGEM_PECAS",
                       "VAL_OBJETIVO_ESTOQUE", "VAL_OBJETIVO_COMPRA", "VAL_FOLHA_PAGAMENTO", "VAL_BONUS_PECAS", "VAL_OUTRAS_DESPESAS",
                       "VAL_OUTRAS_RECEITAS", "VAL_DESPESAS_SEMI_FIXAS", "VAL_RATEIO_ADMINISTRATIVO", "VAL_DESPESAS_ADM_CONCESSAO",
                       "VAL_COBERTURA_FIXA", "VAL_DWP", "VAL_ISC"},
             kMascaraValor);
}

void TdmGeralBD::cdscustoRentabilidadeAfterOpen(TClientDataSet& DataSet)
{
    formatos(DataSet, {"ANO_MES"}, kMascaraAnoMes);
    formatos(DataSet, {"PERCENTUAL"}, kMascaraInteira);
}

void TdmGeralBD::cdsCustoRentabilidadeLoteAfterOpen(TClientDataSet& DataSet)
{
    // The lot table shows the same ANO_MES and PERCENTUAL columns, so a change to those masks
    // reaches both screens.
    cdscustoRentabilidadeAfterOpen(DataSet);
}

// Abort stops the post without an error message, leaving the row in edit so that the user can
// complete the key.
void TdmGeralBD::cdsCustoBeforePost(TClientDataSet& DataSet)
{
    // A row without its whole key is not posted (and nothing is logged).
    for (const QString& campo : tabelaLog(DataSet).chave)
        if (DataSet.FieldByName(campo).IsNull())
            Abort();
    // The kind of change is recorded now because after the post the dataset is back to browsing
    // and no longer tells an insert from an edit.
    tipoPendente_ = DataSet.State() == dsEdit ? QStringLiteral("A") : DataSet.State() == dsInsert ? QStringLiteral("I") : QString();
}

void TdmGeralBD::cdsCustoAfterPost(TClientDataSet& DataSet)
{
    // Taking the value also empties it, so a later post cannot inherit the kind of this one.
    const QString tipo = std::exchange(tipoPendente_, QString());
    // If the change was not accepted, the row returns to edit so the user can correct it or
    // cancel; cdsCustoAfterCancel then discards what is pending.
    if (!gravaComLog(DataSet, DataSet, tipo, chaveLog(DataSet, tabelaLog(DataSet).chave, false)))
        DataSet.Edit();
}

void TdmGeralBD::cdsCustoAfterCancel(TClientDataSet& DataSet)
{
    // A post that failed to apply stays among the pending changes even after the edit is
    // cancelled. Without this, the next ApplyUpdates would send it again.
    if (DataSet.ChangeCount() != 0)
        DataSet.CancelUpdates();
}

// ---------------------------------------------------------------------------
// Change log

const TdmGeralBD::TabelaLog& TdmGeralBD::tabelaLog(const TClientDataSet& ds) const
{
    const auto it = tabelasLog_.find(&ds);
    if (it == tabelasLog_.end())
        throw EDatabaseError(QStringLiteral("%1 não registra alterações.").arg(ds.Name));
    return it->second;
}

// Joins the key values with hyphens in the order of the key list: company 1, branch 2, department
// 30 and period 202401 give "1-2-30-202401". Changing that order would make new log keys differ
// from those already written.
QString TdmGeralBD::chaveLog(const TClientDataSet& ds, const QStringList& chave, bool valoresAntigos) const
{
    QStringList partes;
    for (const QString& campo : chave) {
        const TField& f = ds.FieldByName(campo);
        if (!valoresAntigos) {
            partes << f.AsString();
            continue;
        }
        const QVariant antigo = f.OldValue();
        // A null old value becomes an empty part, so the remaining parts keep their positions.
        // Dates arrive as numbers and are turned into text, which keeps the key readable.
        partes << (antigo.isNull() ? QString() : f.DataType() == ftDateTime || f.DataType() == ftTimeStamp
                                                     ? DateTimeToStr(antigo.toDouble())
                                                     : antigo.toString());
    }
    return partes.join(QLatin1Char('-'));
}

// The copy must be taken before the record is deleted, since aposExclusaoComLog reads the log's
// values and key from it once the row has left the dataset.
void TdmGeralBD::snapshot(TClientDataSet& ds)
{
    // One snapshot at a time: the previous delete's copy goes now.
    cdsLcDelete = general::copiaParaExclusao(ds, QStringLiteral("cdsLcDelete"));
}

void TdmGeralBD::mensagemBeforePost(TClientDataSet& ds)
{
    // The mail screens apply the post later, so the change is logged now, as
    // the record stands, in a transaction that the post's end commits and a
    // refusal of the post rolls back.
    const QString tipo = ds.State() == dsEdit ? QStringLiteral("A") : ds.State() == dsInsert ? QStringLiteral("I") : QString();
    if (tipo.isEmpty())
        return;
    encerraLogMensagem(ds, false);  // left by an earlier post of this row that failed on the way
    // The dataset is remembered just when this call opened the transaction. If one was already
    // open, its end belongs to whoever started it, and encerraLogMensagem will leave it alone.
    if (general::abreTransacaoLog(conexao()))
        transacaoMensagem_ = &ds;
    try {
        general::gravaLogAlteracao(ds, tabelaLog(ds).tabela, chaveLog(ds, tabelaLog(ds).chave, false), tipo);
    } catch (...) {
        encerraLogMensagem(ds, false);
        throw;
    }
}

// Does nothing unless the open transaction belongs to this dataset, so the received and sent mail
// cannot close each other's, and calling it twice is harmless.
void TdmGeralBD::encerraLogMensagem(const TClientDataSet& ds, bool confirma)
{
    if (transacaoMensagem_ != &ds)
        return;
    // Cleared before the transaction is ended, so a failure there does not leave a mark pointing
    // to a transaction already dealt with.
    transacaoMensagem_ = nullptr;
    QString erro;
    // A failed commit is raised, because the user would otherwise believe the change was logged. A
    // failed rollback is not, since it usually runs while another error is being reported.
    if (!general::encerraTransacaoLog(conexao(), confirma, &erro) && confirma)
        throw EDatabaseError(erro);
}

// The rollback comes before the throw, which leaves the method. For the cost tables the first call
// has no effect, as their transactions are never assigned to transacaoMensagem_.
void TdmGeralBD::recusaPost(TClientDataSet& ds, const EDatabaseError& e)
{
    encerraLogMensagem(ds, false);
    throw EDatabaseError(session::textoRecusaPost(e, ds));
}

void TdmGeralBD::aposExclusaoComLog(TClientDataSet& ds)
{
    if (!cdsLcDelete)
        throw EDatabaseError(QStringLiteral("Exclusão sem cópia do registro para o log de alterações."));
    // The table is looked up by the original dataset, because the copy is not registered in
    // tabelasLog_, while the values come from the copy. If the deletion is not accepted,
    // CancelUpdates puts the row back.
    if (!gravaComLog(ds, *cdsLcDelete, QStringLiteral("E"), chaveLog(*cdsLcDelete, tabelaLog(ds).chave, true)))
        ds.CancelUpdates();
}

// Writes the log entry and applies the dataset's pending changes as one unit. Returns false when
// the changes were not accepted, and lets exceptions through after undoing its own transaction. An
// empty tipo applies the changes without logging.
bool TdmGeralBD::gravaComLog(TClientDataSet& ds, TClientDataSet& origemLog, const QString& tipo, const QString& chave)
{
    TdmConexao& con = conexao();
    // True when the transaction was opened here. When the caller already had one, this method
    // neither commits nor rolls back and just reports the result, leaving the decision to the
    // caller.
    const bool propria = general::abreTransacaoLog(con);
    bool ok = false;
    try {
        if (!tipo.isEmpty())
            general::gravaLogAlteracao(origemLog, tabelaLog(ds).tabela, chave, tipo);
        // The argument -1 sets no limit on errors, so all pending records are tried, and the
        // result is the number that failed. A single failure makes ok false and undoes the log
        // entry along with the rest.
        ok = ds.ApplyUpdates(-1) <= 0;
    } catch (...) {
        if (propria)
            general::encerraTransacaoLog(con, false);
        throw;
    }
    return propria ? general::encerraTransacaoLog(con, ok) : ok;
}
