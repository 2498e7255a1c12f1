/*
 * Gives the client a vehicle module whose calculations and writes run on the server. Its methods
 * convert their arguments to what the proxy takes, mainly dates to text and datasets to packets or
 * JSON, call through Servidor() and hand back the answer. Datasets are filled either by opening
 * them through their provider or from packets that a server call returns. The constructor fixes
 * the order the rest relies on: datasets are described and registered, bound to the connection,
 * then the proxy and the server module are created. Parameters for a database connection are
 * accepted but not sent; a JSON null goes in their place.
 */
#include "client/billing/udmVeiculoCompartilhado.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <initializer_list>

#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Formats.h"
#include "proxy/TdmVeiculoCompartilhadoServerClient.h"

// The constructor does not set this pointer; whoever creates the module does. The integration
// check further down reads it and throws while it is null.
TdmVeiculoCompartilhado* dmVeiculoCompartilhado = nullptr;

// Describes the datasets, binds their events and then creates the server side. The creation step
// comes last because it works on the datasets registered in ligacao_ by the loop.
TdmVeiculoCompartilhado::TdmVeiculoCompartilhado(TdmConexao* conexao, QObject* parent) : QObject(parent), ligacao_(conexao)
{
    setObjectName(QStringLiteral("dmVeiculoCompartilhado"));
    // The datasets with their parameters (all input, in order); Modelo of
    // cdsEdicao is text, every other parameter a number.
    struct Definicao {
        TClientDataSet* ds;
        // The names live as long as the local array that holds the list, which is enough for the
        // loop below; the list itself must not be kept.
        std::initializer_list<const char*> parametros;
    };
    // A dataset missing from this array gets no provider name, no parameters and no registration
    // here. The parameter order is the order in which they are created.
    const Definicao definicoes[] = {
        {&cdsVeiculo, {"Empresa", "Veiculo"}},
        {&cdsFormulaLinha, {"Empresa", "Formula"}},
        {&cdsDespesa, {"Empresa", "Veiculo"}},
        {&cdsIndice, {"Empresa"}},
        {&cdsValorIndice, {"Empresa", "Indice", "Data"}},
        {&cdsIndice1, {"Empresa", "Indice"}},
        {&cdsLinha, {"Empresa", "Formula", "Linha"}},
        {&cdsMovimento, {"Empresa", "Revenda", "Tipo", "Numero", "Serie", "Contador"}},
        {&cdsMovimentoVeiculo, {"Empresa", "Revenda", "Tipo", "Numero", "Serie", "Contador", "Veiculo"}},
        {&cdsBonusOpcVei, {"Empresa", "Chassi", "Modelo"}},
        {&cdsBonus, {"Empresa", "Modelo", "DataCompra", "DataVenda"}},
        {&cdsBonusPacote, {"Empresa", "Bonus"}},
        {&cdsBonusOpcional, {"Empresa", "Bonus", "Modelo"}},
        {&cdsRetornoTotal, {"Empresa", "Revenda", "Proposta", "Negociacao"}},
        {&cdsParametro, {"Empresa", "Revenda"}},
        {&cdsRevenda, {"Empresa", "Revenda"}},
        {&cdsRetorno, {"Empresa", "Revenda", "Proposta", "Negociacao", "Tipo"}},
        {&cdsSubsidioPeriodo, {"Empresa", "Subsidio"}},
        {&cdsAuxiliar, {}},
        {&cdsEdicao, {"Empresa", "Modelo"}},
        {&cdsSubsidio, {"Empresa"}},
    };
    for (const Definicao& d : definicoes) {
        // Swaps the three-letter prefix: cdsVeiculo gets the provider dspVeiculo. This needs the
        // dataset's Name to be set already and to begin with a three-letter prefix. LerParametro()
        // and LerVeiculo() write the same provider names out in full.
        d.ds->ProviderName = QStringLiteral("dsp") + d.ds->Name.mid(3);
        for (const char* p : d.parametros) {
            // Modelo also occurs in other datasets, where it is created as a number, so the test
            // needs the dataset as well as the name. qstrcmp() compares the characters; == would
            // compare two pointers.
            const bool texto = d.ds == &cdsEdicao && qstrcmp(p, "Modelo") == 0;
            d.ds->Params.CreateParam(texto ? ftString : ftInteger, QLatin1String(p));
        }
        ligacao_.adiciona({d.ds, nullptr, nullptr});
    }
    // FindKey() in LerVeiculo() searches by the active index, so its two values, company and
    // vehicle, must stay in the order of these fields.
    cdsVeiculo.IndexDefs.Add(QStringLiteral("cdsVeiculoIndex1"), QStringLiteral("EMPRESA;VEICULO"), ixPrimary | ixUnique);
    cdsVeiculo.SetIndexName(QStringLiteral("cdsVeiculoIndex1"));
    cdsVeiculo.BeforeOpen = [this](TClientDataSet& ds) { cdsVeiculoBeforeOpen(ds); };
    // Makes cdsSubsidioPeriodo follow cdsSubsidio: moving to another row of the first reopens the
    // second.
    cdsSubsidio.AfterScroll = [this](TClientDataSet& ds) { cdsSubsidioAfterScroll(ds); };
    billing::executaCriacao([this] { DataModuleCreate(); });
}

// Clears the global pointer only when it refers to this object, so destroying a second instance
// leaves the one in use reachable.
TdmVeiculoCompartilhado::~TdmVeiculoCompartilhado()
{
    if (dmVeiculoCompartilhado == this)
        dmVeiculoCompartilhado = nullptr;
}

// Creates the server side in fixed steps: datasets to the connection's provider, then the proxy,
// then the server module through that proxy, and last the mark that it exists. If a step throws,
// the mark is not set.
void TdmVeiculoCompartilhado::DataModuleCreate()
{
    ligacao_.ligaDataSets(ligacao_.conexao().DSProviderdmVeiculoCompartilhado, false);
    CriaProxy();
    // Called on the proxy directly and not through Servidor(), because the module is not yet
    // marked as created at this point.
    xPbVeiculoCompartilhadoSC->CriadmServer();
    ligacao_.marcaServidorCriado();
}

// The server keeps its own database connection, so the caller's is dropped and a JSON null is
// passed.
void TdmVeiculoCompartilhado::AtribuiConexao(TSQLConnection* pfConexao)
{
    Q_UNUSED(pfConexao);
    Servidor().AtribuiConexao(QJsonValue(QJsonValue::Null));
}

// Builds a proxy on the current DBX connection. Assigning to the unique_ptr destroys an earlier
// proxy, so a reference obtained from Servidor() must not be held across this call.
void TdmVeiculoCompartilhado::CriaProxy()
{
    xPbVeiculoCompartilhadoSC =
        std::make_unique<TdmVeiculoCompartilhadoServerClient>(ligacao_.conexao().SQLConnection.DBXConnection());
}

// The single way to the proxy for the methods below, apart from its creation. It passes the owning
// pointer and a readable module name to ligacao_, which decides on the proxy to return. Callers
// fetch it anew for each call and do not store it.
TdmVeiculoCompartilhadoServerClient& TdmVeiculoCompartilhado::Servidor()
{
    return ligacao_.servidor(xPbVeiculoCompartilhadoSC, QStringLiteral("O módulo de veículos"));
}

// Writes a getter and a setter for one server property: N is the name, T the type, G and S the
// proxy methods. Nothing is cached on the client, so each read is a call to the server; code that
// needs a value repeatedly should copy it to a local first.
#define ZELT_VEICULO_DEF(N, T, G, S)                                                          \
    T TdmVeiculoCompartilhado::N() { return Servidor().G(); }                                  \
    void TdmVeiculoCompartilhado::Set##N(const T& pValor) { Servidor().S(pValor); }
// The property list comes from the header, so a property added there gets its two bodies here
// without further code.
ZELT_VEICULO_PROPRIEDADES(ZELT_VEICULO_DEF)
#undef ZELT_VEICULO_DEF

TDateTime TdmVeiculoCompartilhado::tPvDataProcessamento()
{
    // This property is written by hand because the proxy carries the date as text. The setter
    // below uses the matching DateTimeToStr(), and the two must keep to the same format.
    return StrToDateTime(Servidor().GettPvDataProcessamentoStr());
}

void TdmVeiculoCompartilhado::SettPvDataProcessamento(TDateTime pValor)
{
    Servidor().SettPvDataProcessamentoStr(DateTimeToStr(pValor));
}

// --- Operations with work of their own --------------------------------------------------

namespace {

// Stands in for connection and object arguments that have no meaning outside the client process.
const QJsonValue nulo(QJsonValue::Null);

// Gate for the SalesChr methods. It asks the global instance, not the object whose method was
// called, and on a negative answer ExisteSalesChrysler() has already warned the user.
bool salesChryslerDisponivel()
{
    // Without this test the next line would dereference a null pointer; the exception gives the
    // user a readable message instead.
    if (!dmVeiculoCompartilhado)
        throw Exception(QStringLiteral("O módulo de veículos não foi criado."));
    return dmVeiculoCompartilhado->ExisteSalesChrysler();
}

// Loads `pacote` as the dataset's rows without going to its provider, then
// gives the provider back for a later refresh.
void carregaPacote(TClientDataSet& ds, const QVariant& pacote, const QString& provedor)
{
    // Closed first, because the provider name and the data are about to be replaced.
    ds.Close();
    // With a provider name set, Open() would fetch rows from the server instead of using the
    // packet.
    ds.ProviderName.clear();
    // Keeps Open() from running cdsVeiculoBeforeOpen(), which would make another server call for
    // data that is already here.
    ds.BeforeOpen = nullptr;
    ds.SetData(TDataPacket::FromBytes(pacote.toByteArray()));
    ds.Open();
    // Set only after Open(), so that it does not affect the load itself.
    ds.ProviderName = provedor;
}

// A client dataset in the JSON form the server module reads and answers:
// {"fields": [{"name", "type", "size"}...], "rows": [{field: value}...]};
// dates are day numbers.
QJsonValue conjuntoEmJson(TClientDataSet* ds)
{
    // A missing dataset becomes a JSON null, and conjuntoDeJson() turns anything that is not an
    // object back into a null pointer, so "no dataset" survives the trip in both directions.
    if (!ds)
        return nulo;
    // The fields travel separately from the rows. They give type and size, and also the column
    // order, which the row objects cannot: QJsonObject sorts its keys.
    QJsonArray campos;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TField& f = ds->Fields(i);
        campos.append(QJsonObject{{QStringLiteral("name"), f.FieldName},
                                  {QStringLiteral("type"), data::fieldTypeName(f.DataType())},
                                  {QStringLiteral("size"), f.Size}});
    }
    // A closed dataset still sends its fields, with an empty list of rows.
    QJsonArray linhas;
    if (ds->Active()) {
        // The loop moves the cursor of a dataset that belongs to the caller, so its position is
        // remembered here and restored afterwards.
        const TBookmark marca = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QJsonObject linha;
            // Values are keyed by field name. A field without a value becomes a JSON null, which
            // the reading side leaves unset.
            for (int i = 0; i < ds->FieldCount(); ++i)
                linha.insert(ds->Fields(i).FieldName, QJsonValue::fromVariant(ds->Fields(i).AsVariant()));
            linhas.append(linha);
        }
        // Tested first, since there may be no row to return to, as in an empty dataset.
        if (ds->BookmarkValid(marca))
            ds->GotoBookmark(marca);
    }
    return QJsonObject{{QStringLiteral("fields"), campos}, {QStringLiteral("rows"), linhas}};
}

// Rebuilds a dataset from the JSON form above: fields first, then the in-memory table, then the
// rows. The caller owns the result, which is open and stands on its first row.
std::unique_ptr<TClientDataSet> conjuntoDeJson(const QJsonValue& json, const QString& nome)
{
    if (!json.isObject())
        return nullptr;
    auto ds = std::make_unique<TClientDataSet>(nome);
    for (const QJsonValue& c : json.toObject().value(QStringLiteral("fields")).toArray()) {
        const QJsonObject campo = c.toObject();
        const QString tipo = campo.value(QStringLiteral("type")).toString();
        // A type name that matches nothing leaves the field as text.
        TFieldType t = ftString;
        // Finds the type by comparing names over the enum range, the reverse of the
        // fieldTypeName() call in conjuntoEmJson(). The loop runs to the end, so if two types
        // shared a name the later one would win. A type beyond ftWideMemo is not found.
        for (int k = ftString; k <= ftWideMemo; ++k)
            if (data::fieldTypeName(TFieldType(k)) == tipo)
                t = TFieldType(k);
        // A missing size reads as 0.
        ds->FieldDefs.Add(campo.value(QStringLiteral("name")).toString(), t, campo.value(QStringLiteral("size")).toInt());
    }
    // Builds the table from the field definitions, so it has to come after the last of them and
    // before the first Append().
    ds->CreateDataSet();
    for (const QJsonValue& l : json.toObject().value(QStringLiteral("rows")).toArray()) {
        const QJsonObject linha = l.toObject();
        // Appending keeps the rows in the order of the JSON array.
        ds->Append();
        // A row may leave fields out; they stay null, as do those sent as JSON null. A key that is
        // not among the fields has no column to go to, so the two parts of the JSON must agree.
        for (auto i = linha.begin(); i != linha.end(); ++i)
            if (!i.value().isNull())
                ds->FieldByName(i.key()).SetAsVariant(i.value().toVariant());
        ds->Post();
    }
    // The appends leave the cursor on the last row; callers get the dataset at its start.
    ds->First();
    return ds;
}

}  // namespace

// Sends the formula dataset to the server and replaces it with the one that comes back. The old
// dataset is destroyed in the process, so pointers to it or to its fields are invalid after the
// call, and the caller may be left with a null pointer if the answer is not an object.
QString TdmVeiculoCompartilhado::BuscaCalculoVeiculo(TSQLConnection*, std::unique_ptr<TClientDataSet>& pfCDSFormula,
                                                     int pfEmpresa, const QString& pfVeiculo, double pfValVenda)
{
    // Serves both directions: it goes out with the rows and is read again after the call for the
    // server's version.
    QJsonValue formula = conjuntoEmJson(pfCDSFormula.get());
    // Copied before the dataset is replaced, so the new one carries the same name. A caller that
    // passes none gets cdsFormula.
    const QString nome = pfCDSFormula ? pfCDSFormula->Name : QStringLiteral("cdsFormula");
    const QString resultado = Servidor().BuscaCalculoVeiculo(nulo, formula, pfEmpresa, pfVeiculo, pfValVenda);
    // Reached only if the call succeeded; when it throws, the caller's dataset is untouched.
    pfCDSFormula = conjuntoDeJson(formula, nome);
    return resultado;
}

// Fetches parameters and branch data in one server call: two packets that fill cdsParametro and
// cdsRevenda, and three values kept in this object.
bool TdmVeiculoCompartilhado::LerParametro(int pfEmpresa, int pfRevenda)
{
    QVariant parametro, revenda;
    // The current values go out as the starting values and come back in the same locals. The
    // members change only after the call returns, so an exception leaves them as they were.
    int ub = UB, uf = UF;
    double pis = Pis_Cofins;
    const bool resultado = Servidor().LerParametroServer(pfEmpresa, pfRevenda, parametro, revenda, ub, uf, pis);
    UB = ub;
    UF = uf;
    Pis_Cofins = pis;
    // Both datasets are reloaded whatever the result says, so a caller that gets false must not
    // expect the earlier rows to be there.
    carregaPacote(cdsParametro, parametro, QStringLiteral("dspParametro"));
    carregaPacote(cdsRevenda, revenda, QStringLiteral("dspRevenda"));
    return resultado;
}

// Reads a vehicle and its formula lines in one call. How cdsVeiculo is brought to that vehicle
// depends on whether it has parameters: with them its content is replaced by the packet, without
// them the rows already loaded are searched.
bool TdmVeiculoCompartilhado::LerVeiculo(int pfEmpresa, const QString& pfVeiculo, bool pfUtilizaFindKey)
{
    // The constructor creates two parameters, so this is true unless other code has removed them.
    // pfUtilizaFindKey does not influence the choice; it is only passed on to the server.
    const bool comParametros = cdsVeiculo.Params.Count() > 0;
    if (comParametros)
        cdsVeiculo.Close();
    // Gives the server the query text this dataset currently has, before asking it to read the
    // vehicle. cdsVeiculoBeforeOpen() does the same for an ordinary open, which does not happen
    // here.
    Servidor().AlteraCommandText(cdsVeiculo.Name, cdsVeiculo.CommandText);
    QVariant veiculo, formulaLinha;
    const bool resultado = Servidor().LerVeiculoServer(pfEmpresa, pfVeiculo, veiculo, formulaLinha, pfUtilizaFindKey);
    // In the other branch the packet is ignored and FindKey() moves the cursor through the index
    // on EMPRESA and VEICULO. Its result is not used; the method returns the server's answer.
    if (comParametros)
        carregaPacote(cdsVeiculo, veiculo, QStringLiteral("dspVeiculo"));
    else
        cdsVeiculo.FindKey({pfEmpresa, pfVeiculo});
    carregaPacote(cdsFormulaLinha, formulaLinha, QStringLiteral("dspFormulaLinha"));
    // Leaves the cursor on a line with TIPO "C" if there is one, otherwise on the first line.
    // Callers can read the current line without searching.
    if (!cdsFormulaLinha.Locate(QStringLiteral("TIPO"), QStringLiteral("C")))
        cdsFormulaLinha.First();
    return resultado;
}

// Sends the command text ahead of an ordinary open, so a query changed on the client is the one
// the server runs.
void TdmVeiculoCompartilhado::cdsVeiculoBeforeOpen(TClientDataSet& DataSet)
{
    Servidor().AlteraCommandText(DataSet.Name, DataSet.CommandText);
}

// Reloads the periods for the current subsidy. It runs on each move in cdsSubsidio, and each run
// is a trip to the server, so a loop over that dataset costs one query per row.
void TdmVeiculoCompartilhado::cdsSubsidioAfterScroll(TClientDataSet& DataSet)
{
    // The new parameter values take effect on the next open, so the dataset is closed before they
    // are set.
    cdsSubsidioPeriodo.Close();
    // The parameters were created as Empresa and Subsidio; the upper-case names here rely on the
    // lookup ignoring case.
    cdsSubsidioPeriodo.Params.ParamByName(QStringLiteral("EMPRESA"))
        .SetAsBCD(DataSet.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
    cdsSubsidioPeriodo.Params.ParamByName(QStringLiteral("SUBSIDIO"))
        .SetAsString(DataSet.FieldByName(QStringLiteral("SUBSIDIO")).AsString());
    cdsSubsidioPeriodo.Open();
}

// Passes the costing to the server and receives its figures through the reference parameters,
// which also carry their incoming values. The five dates travel together as a small dataset with a
// single DATA column.
QVariant TdmVeiculoCompartilhado::CalculaCusteio(
    int pEmpresa, int pE, int pR, const QString& pV, const QString& pF, const QVariant& pcdsLocalCadastro,
    double& pControleNovo, double& pValor_PV, double& pLucroHistorico, double& pLucroPresente, double& pValorPresente,
    double& pPercHistoricoPV, double& pPercPresentePV, double& pPercLucroBrutoP, double& pPercLucroBrutoH,
    double& pPercMargemP, double& pPercMargemH, double& pPercPresente, double& pPercHistorico, double& pCustoPresente,
    double& pCustoHistorico, double& pMargemP, double& pMargemH, double& pLucroBrutoP, double& pLucroBrutoH,
    TDateTime pDataVenda, TDateTime pDataFim, TDateTime pDataAux, TDateTime pDataRecompra, TDateTime pD,
    const QVariant& pcdsCusteio)
{
    TClientDataSet datas(QStringLiteral("cdsDatas"));
    datas.FieldDefs.Add(QStringLiteral("DATA"), ftDateTime);
    datas.CreateDataSet();
    // Appended, so the rows keep the order the server reads them in.
    for (TDateTime d : {pDataVenda, pDataFim, pDataAux, pDataRecompra, pD}) {
        // The rows have no label, so a date is known by its position alone: sale, end, auxiliary,
        // repurchase, then pD. Changing the order of the list above would swap their meaning
        // without an error.
        datas.Append();
        datas.FieldByName(QStringLiteral("DATA")).SetAsDateTime(d);
        datas.Post();
    }
    // The order differs from this method's own: pcdsLocalCadastro, sixth there, goes last here,
    // after pcdsCusteio and the dates. The long run of double references has one type, so the
    // compiler would not notice two of them exchanged.
    return Servidor().CalculaCusteio(pEmpresa, pE, pR, pV, pF, pControleNovo, pValor_PV, pLucroHistorico,
                                     pLucroPresente, pValorPresente, pPercHistoricoPV, pPercPresentePV,
                                     pPercLucroBrutoP, pPercLucroBrutoH, pPercMargemP, pPercMargemH, pPercPresente,
                                     pPercHistorico, pCustoPresente, pCustoHistorico, pMargemP, pMargemH,
                                     pLucroBrutoP, pLucroBrutoH, pcdsCusteio, datas.Data().ToBytes(), pcdsLocalCadastro);
}

double TdmVeiculoCompartilhado::CalculaValorCfeLucroDesejado(int PEmpresa, int PRevenda, const QString& PVeiculo,
                                                             const QString& PRentabilidade, const QString& PValorizacao,
                                                             double PPercentual, TDateTime PDataProcessamento,
                                                             bool PUsaPrecoEdicao, bool PUsaPrecoPacote,
                                                             TClientDataSet* cdsFormulaAlterada)
{
    // Without an altered formula an empty variant is sent, and the last argument tells the server
    // whether a formula was supplied, so it need not infer that from the packet.
    const QVariant formula = cdsFormulaAlterada ? QVariant(cdsFormulaAlterada->Data().ToBytes()) : QVariant();
    // CallbackMensagem keeps ownership of the callback; the proxy gets a plain pointer.
    return Servidor().CalculaValorCfeLucroDesejadoStr(PEmpresa, PRevenda, PVeiculo, PRentabilidade, PValorizacao,
                                                      PPercentual, DateTimeToStr(PDataProcessamento), PUsaPrecoEdicao,
                                                      PUsaPrecoPacote, CallbackMensagem.get(), formula,
                                                      cdsFormulaAlterada != nullptr);
}

// Sends the filters of a stock query and returns the server's packet unchanged. The three dates go
// through DateToStr(), so a time of day is dropped, unlike in the methods that use
// DateTimeToStr().
QVariant TdmVeiculoCompartilhado::BuscaEstoqueIntermediario(
    TSQLConnection* pfConexao, const QString& pfBancoDados, TDateTime pfDataRef, TDateTime pfDataInicioVenda,
    TDateTime pfDataFimVenda, const QString& pfChassi, const QString& pfCodigoVeiculo, const QString& pfAnoModelo,
    const QString& pfRevenda, const QString& pfFamilia, const QString& pfTransDevolucaoVenda, const QString& pfPacotes,
    const QString& pfDepartamento, const QString& pfSituacao, const QString& pfRevendaVendas, const QString& pfModelo,
    int pfNovoUsadoTodos, int pfConsiderarRevenda, bool pfListarVenda, bool pfListarBonus, bool pfUsaPrecoEdicao,
    bool pfUsaPrecoPacote, bool pfAtualizaEstMedio, bool pfListarPedido, bool pCalcEstoque, bool pICarros)
{
    Q_UNUSED(pfConexao);
    // The filters are mostly adjacent strings and, at the end, adjacent booleans, so a misplaced
    // argument compiles without complaint. Compare the order with the proxy's when adding one.
    return Servidor().BuscaEstoqueIntermediario(
        nulo, pfBancoDados, DateToStr(pfDataRef), DateToStr(pfDataInicioVenda), DateToStr(pfDataFimVenda), pfChassi,
        pfCodigoVeiculo, pfAnoModelo, pfRevenda, pfFamilia, pfTransDevolucaoVenda, pfPacotes, pfDepartamento,
        pfSituacao, pfRevendaVendas, pfModelo, pfNovoUsadoTodos, pfConsiderarRevenda, CallbackMensagem.get(),
        pfListarVenda, pfListarBonus, pfUsaPrecoEdicao, pfUsaPrecoPacote, pfAtualizaEstMedio, pfListarPedido,
        pCalcEstoque, pICarros);
}

QString TdmVeiculoCompartilhado::RejeitarProposta(TSQLConnection* pfConexao, const QString& pfBancoDados, int pfEmpresa,
                                                  int pfRevenda, int pfProposta, int pfUsuario,
                                                  TDateTime pfDataProcessamento, int pfIntegracaoFI,
                                                  const QString& pfMotivo, const QString& pfConcessionaria,
                                                  const QString& pfFormaContato, bool pGerarProvidencia,
                                                  const QString& pfAcaoRejeicao)
{
    Q_UNUSED(pfConexao);
    // Needed to fill the proxy's argument list. It goes out empty and is not read afterwards, so
    // the caller sees nothing but the returned text.
    QVariant agenda;
    return Servidor().RejeitarPropostaStr(nulo, pfBancoDados, pfEmpresa, pfRevenda, pfProposta, pfUsuario,
                                          DateTimeToStr(pfDataProcessamento), agenda, pfIntegracaoFI, pfMotivo,
                                          pfConcessionaria, pfFormaContato, pGerarProvidencia, pfAcaoRejeicao);
}

// Asks the server whether the integration library is present and warns the user if not. The answer
// is not remembered, so the warning appears again on each failed check.
bool TdmVeiculoCompartilhado::ExisteSalesChrysler()
{
    if (Servidor().ExisteSalesChrysler())
        return true;
    MensagemDlg(QStringLiteral("Arquivo QVFuncoesSalesForceChrysler01.dll não localizado na pasta do executável. ")
                    + QStringLiteral("\n") + QStringLiteral("Integração com o Vendalux não será realizada."),
                mtWarning, {mbOK});
    return false;
}

// Like the other SalesChr methods, it does nothing further when the library is missing: the user
// has seen the warning, but the caller gets neither a result nor an exception. The object and
// connection arguments are replaced by two JSON nulls.
void TdmVeiculoCompartilhado::SalesChrAtualizaEstoque(QObject*, TSQLConnection*, int pEmpresa, int pRevenda,
                                                      const QString& pVeiculo, const QString& pOperacao,
                                                      const QString& pBanco, TDateTime pDataProcessamento)
{
    // Two calls to the server are made when the library is present, first the check and then the
    // update.
    if (salesChryslerDisponivel())
        Servidor().SalesChrAtualizaEstoqueStr(nulo, nulo, pEmpresa, pRevenda, pVeiculo, pOperacao, pBanco,
                                              DateTimeToStr(pDataProcessamento));
}

void TdmVeiculoCompartilhado::SalesChrAtualizaPedido(QObject*, TSQLConnection*, int pEmpresa, int pRevenda, int pProposta,
                                                     const QString& pOperacao, const QString& pBanco,
                                                     TDateTime pDataProcessamento)
{
    // The proxy method has no Str suffix but still takes the date as text, so the conversion is
    // needed here as well.
    if (salesChryslerDisponivel())
        Servidor().SalesChrAtualizaPedido(nulo, nulo, pEmpresa, pRevenda, pProposta, pOperacao, pBanco,
                                          DateTimeToStr(pDataProcessamento));
}

void TdmVeiculoCompartilhado::SalesChrAtualizaReserva(QObject*, TSQLConnection*, int pEmpresa, int pRevenda,
                                                      int pProposta, const QString& pVeiculo, const QString& pOperacao,
                                                      const QString& pBanco, TDateTime pDataProcessamento)
{
    if (salesChryslerDisponivel())
        Servidor().SalesChrAtualizaReserva(nulo, nulo, pEmpresa, pRevenda, pProposta, pVeiculo, pOperacao, pBanco,
                                           DateTimeToStr(pDataProcessamento));
}

void TdmVeiculoCompartilhado::SalesChrAtualizaEntrega(QObject*, TSQLConnection*, int pEmpresa, int pRevenda,
                                                      int pProposta, const QString& pBanco, TDateTime pDataProcessamento)
{
    // An entry for a delivery carries no operation code, unlike the stock, order and reservation
    // updates.
    if (salesChryslerDisponivel())
        Servidor().SalesChrAtualizaEntrega(nulo, nulo, pEmpresa, pRevenda, pProposta, pBanco,
                                           DateTimeToStr(pDataProcessamento));
}

void TdmVeiculoCompartilhado::SalesChrGeraCargaEstoqueOnline(QObject*, TSQLConnection*, bool pUsaPrecoEdicao,
                                                             bool pUsaPrecoPacote, int pEmpresa, int pRevenda,
                                                             const QString& pBancoDados, TDateTime pDataProcessamento)
{
    // The two price flags come before company and branch, the reverse of the usual order in this
    // class.
    if (salesChryslerDisponivel())
        Servidor().SalesChrGeraCargaEstoqueOnlineStr(nulo, nulo, pUsaPrecoEdicao, pUsaPrecoPacote, pEmpresa, pRevenda,
                                                     pBancoDados, DateTimeToStr(pDataProcessamento));
}

// --- Forwarders ---------------------------------------------------------------------------

void TdmVeiculoCompartilhado::GravaMensagem(TDateTime pfDataProcessamento, int pfEmpresa, int pfRevenda,
                                            int pfUsuarioOri, int pfUsuarioDes, int pfProposta,
                                            const QString& pfAssunto, const QString& pfMensagem)
{
    // The date is the first argument, followed by five integers in a row: company, branch, sender,
    // recipient and proposal. Swapping two of them would not be caught by the compiler.
    Servidor().GravaMensagemStr(DateTimeToStr(pfDataProcessamento), pfEmpresa, pfRevenda, pfUsuarioOri, pfUsuarioDes,
                                pfProposta, pfAssunto, pfMensagem);
}

void TdmVeiculoCompartilhado::CongelaValoresDaProposta(const QString& pfChassi, int pfEmpresa, int pfRevenda,
                                                       int pfProposta)
{
    Servidor().CongelaValoresDaProposta(pfChassi, pfEmpresa, pfRevenda, pfProposta);
}

// Both dates become text for the proxy. CalculaValorPresente() is the wider form, which adds
// branch and vehicle to the arguments.
double TdmVeiculoCompartilhado::BuscaValorPresente(int pfEmpresa, int pfIndice, double pfValor, TDateTime pfData1,
                                                   TDateTime pfData2, const QString& pfIncidencia)
{
    return Servidor().BuscaValorPresenteStr(pfEmpresa, pfIndice, pfValor, DateTimeToStr(pfData1),
                                            DateTimeToStr(pfData2), pfIncidencia);
}

double TdmVeiculoCompartilhado::CalculaCustoContabil(int PEmpresa, int PRevenda, const QString& PVeiculo,
                                                     const QString& PFormula, TDateTime PDataProcessamento,
                                                     const QString& PTipo)
{
    return Servidor().CalculaCustoContabilStr(PEmpresa, PRevenda, PVeiculo, PFormula, DateTimeToStr(PDataProcessamento),
                                              PTipo);
}

// The package is text but the model year is a number, whereas BuscaEstoqueIntermediario() takes
// the year as text.
double TdmVeiculoCompartilhado::BuscaValorPacote(int PEmpresa, const QString& PPacote, int pAnomodelo,
                                                 const QString& pTipoPintura)
{
    return Servidor().BuscaValorPacote(PEmpresa, PPacote, pAnomodelo, pTipoPintura);
}

double TdmVeiculoCompartilhado::SomaOpcionais(int pfEmpresa, const QString& pfConsideraOpc, const QString& pfChassi)
{
    return Servidor().SomaOpcionais(pfEmpresa, pfConsideraOpc, pfChassi);
}

// PValorCR and PVeiculo are neighbouring strings, with the vehicle second; most other methods here
// put the vehicle straight after the branch. The callback lets the server report messages during
// the calculation.
double TdmVeiculoCompartilhado::CalculoValorVenda(int PEmpresa, int PRevenda, const QString& PValorCR,
                                                  const QString& PVeiculo, TDateTime PDataProcessamento,
                                                  bool PUsaPrecoEdicao, bool PUsaPrecoPacote)
{
    return Servidor().CalculoValorVendaStr(PEmpresa, PRevenda, PValorCR, PVeiculo, DateTimeToStr(PDataProcessamento),
                                           PUsaPrecoEdicao, PUsaPrecoPacote, CallbackMensagem.get());
}

double TdmVeiculoCompartilhado::BuscaValorEdicao(int PEmpresa, const QString& PModelo, const QString& PTipoPintura,
                                                 const QString& PEdicao, int PAnoModelo)
{
    return Servidor().BuscaValorEdicao(PEmpresa, PModelo, PTipoPintura, PEdicao, PAnoModelo);
}

double TdmVeiculoCompartilhado::BuscaValorCadastroModelos(int PEmpresa, bool PUsaPrecoEdicao, bool PUsaPrecoPacote)
{
    return Servidor().BuscaValorCadastroModelos(PEmpresa, PUsaPrecoEdicao, PUsaPrecoPacote);
}

// The age in days is counted against the processing date supplied by the caller, not today's date
// on the client.
int TdmVeiculoCompartilhado::CalculoDiasEstoque(int PEmpresa, const QString& PVeiculo, TDateTime PDataProcessamento)
{
    return Servidor().CalculoDiasEstoqueStr(PEmpresa, PVeiculo, DateTimeToStr(PDataProcessamento));
}

QString TdmVeiculoCompartilhado::MontaClassificacaoVeiculo()
{
    return Servidor().MontaClassificacaoVeiculo();
}

double TdmVeiculoCompartilhado::BuscaValorNotaSaida(int pfEmpresa, int pfRevenda, const QString& pfIdentificacao)
{
    return Servidor().BuscaValorNotaSaida(pfEmpresa, pfRevenda, pfIdentificacao);
}

double TdmVeiculoCompartilhado::CalculaRentabilidade(int PEmpresa, int PRevenda, const QString& PVeiculo,
                                                     const QString& PRetorno, TDateTime PDataProcessamento)
{
    return Servidor().CalculaRentabilidadeStr(PEmpresa, PRevenda, PVeiculo, PRetorno, DateTimeToStr(PDataProcessamento));
}

double TdmVeiculoCompartilhado::BuscaValorNotaEntrada(int pfEmpresa, int pfRevenda, const QString& pfIncidencia)
{
    return Servidor().BuscaValorNotaEntrada(pfEmpresa, pfRevenda, pfIncidencia);
}

// Purchase and sale dates are already text here and go out as received, so the caller must format
// them as the server expects. BuscaComunicadoBonus() works the same way and adds a type.
double TdmVeiculoCompartilhado::BuscaValorBonus(const QString& pfVeiculo, const QString& pfChassi,
                                                const QString& pfModelo, const QString& pfEdicao,
                                                const QString& pfPacote, const QString& pfDataCompra,
                                                const QString& pfDataVenda, int pfEmpresa, int pfAnoFab, int pfAnoMod,
                                                int pfPortas, const QString& pfBonus)
{
    return Servidor().BuscaValorBonus(pfVeiculo, pfChassi, pfModelo, pfEdicao, pfPacote, pfDataCompra, pfDataVenda,
                                      pfEmpresa, pfAnoFab, pfAnoMod, pfPortas, pfBonus);
}

QString TdmVeiculoCompartilhado::BuscaComunicadoBonus(const QString& pfVeiculo, const QString& pfChassi,
                                                      const QString& pfModelo, const QString& pfEdicao,
                                                      const QString& pfPacote, const QString& pfDataCompra,
                                                      const QString& pfDataVenda, int pfEmpresa, int pfAnoFab,
                                                      int pfAnoMod, int pfPortas, const QString& pfBonus, int pfTipo)
{
    return Servidor().BuscaComunicadoBonus(pfVeiculo, pfChassi, pfModelo, pfEdicao, pfPacote, pfDataCompra,
                                           pfDataVenda, pfEmpresa, pfAnoFab, pfAnoMod, pfPortas, pfBonus, pfTipo);
}

double TdmVeiculoCompartilhado::CalculaBaseFinanceiro(int pfEmpresa, int pfRevenda, const QString& pfVeiculo,
                                                      const QString& pfFormula, TDateTime pfDataProcessamento)
{
    return Servidor().CalculaBaseFinanceiroStr(pfEmpresa, pfRevenda, pfVeiculo, pfFormula,
                                               DateTimeToStr(pfDataProcessamento));
}

// pfRevenda is a reference handed on to the proxy, so the caller's variable can hold another
// branch after the call. Pass a copy if the original value is still needed.
int TdmVeiculoCompartilhado::BuscaProposta(int pfEmpresa, int& pfRevenda, const QString& pfVeiculo, int pfCliente)
{
    return Servidor().BuscaProposta(pfEmpresa, pfRevenda, pfVeiculo, pfCliente);
}

int TdmVeiculoCompartilhado::BuscaNegociacao(int pfEmpresa, int pfRevenda, int pfProposta)
{
    return Servidor().BuscaNegociacao(pfEmpresa, pfRevenda, pfProposta);
}

int TdmVeiculoCompartilhado::BuscaRevendaProposta(int pfEmpresa, int pfProposta, const QString& pfVeiculo)
{
    return Servidor().BuscaRevendaProposta(pfEmpresa, pfProposta, pfVeiculo);
}

// Unlike the SalesChr methods, the Sales methods make no check for the library and show no
// warning; the call goes straight to the server.
void TdmVeiculoCompartilhado::SalesAtualizaEstoque(int Empresa, int Revenda, const QString& Veiculo,
                                                   const QString& Operacao, TDateTime DataProcessamento)
{
    Servidor().SalesAtualizaEstoqueStr(Empresa, Revenda, Veiculo, Operacao, DateTimeToStr(DataProcessamento));
}

void TdmVeiculoCompartilhado::SalesGeraCargaEstoqueOnline(bool UsaPrecoEdicao, bool UsaPrecoPacote, int Empresa,
                                                          int Revenda, const QString& BancoDados,
                                                          TDateTime DataProcessamento)
{
    // Same argument order as the SalesChr variant, without the two leading nulls.
    Servidor().SalesGeraCargaEstoqueOnlineStr(UsaPrecoEdicao, UsaPrecoPacote, Empresa, Revenda, BancoDados,
                                              DateTimeToStr(DataProcessamento));
}

void TdmVeiculoCompartilhado::SalesAtualizaPedido(int Empresa, int Revenda, int Proposta, const QString& Operacao)
{
    Servidor().SalesAtualizaPedido(Empresa, Revenda, Proposta, Operacao);
}

void TdmVeiculoCompartilhado::SalesAtualizaReserva(int Empresa, int Revenda, const QString& Veiculo,
                                                   const QString& Operacao)
{
    Servidor().SalesAtualizaReserva(Empresa, Revenda, Veiculo, Operacao);
}

// Index, incidence and vehicle come before the amount, and the two dates close the list, so it is
// not a drop-in replacement for BuscaValorPresente(), where the incidence is last.
double TdmVeiculoCompartilhado::CalculaValorPresente(int pfEmpresa, int pfRevenda, int pfIndice,
                                                     const QString& pfIncidencia, const QString& pfVeiculo,
                                                     double pfValor, TDateTime pfData1, TDateTime pfData2)
{
    return Servidor().CalculaValorPresenteStr(pfEmpresa, pfRevenda, pfIndice, pfIncidencia, pfVeiculo, pfValor,
                                              DateTimeToStr(pfData1), DateTimeToStr(pfData2));
}

// Gives two answers: the percentage as the result and, through pfEhVariavel, whether the line is
// variable. The six percentages are neighbouring doubles and must keep this order.
double TdmVeiculoCompartilhado::BuscaPercentualVariavel(int pfEmpresa, int pfLinhaFormula, const QString& pfFormula,
                                                        double pfPercHistorico, double pfPercPresente,
                                                        double pfPercMargemP, double pfPercMargemH,
                                                        double pfPercLucroBrutoP, double pfPercLucroBrutoH,
                                                        bool& pfEhVariavel)
{
    return Servidor().BuscaPercentualVariavel(pfEmpresa, pfLinhaFormula, pfFormula, pfPercHistorico, pfPercPresente,
                                              pfPercMargemP, pfPercMargemH, pfPercLucroBrutoP, pfPercLucroBrutoH,
                                              pfEhVariavel);
}

double TdmVeiculoCompartilhado::BuscaIncidencia(const QString& pfVeiculo, const QString& pfFormula, int pfEmpresa,
                                                int pfRevenda, int pfLinha, double pfPercentual,
                                                TDateTime pfDataProcessamento, bool pfAux, const QString& pfTipo)
{
    return Servidor().BuscaIncidenciaStr(pfVeiculo, pfFormula, pfEmpresa, pfRevenda, pfLinha, pfPercentual,
                                         DateTimeToStr(pfDataProcessamento), pfAux, pfTipo);
}

// The date crosses as text in both directions. An answer that is not a valid date text fails in
// StrToDateTime() on the client, after the server has done its work.
TDateTime TdmVeiculoCompartilhado::BuscaReferencia(const QString& pfVeiculo, const QString& pfFormula, int pfEmpresa,
                                                   int pfLinha, TDateTime pfDataProcessamento)
{
    return StrToDateTime(
        Servidor().BuscaReferenciaStr(pfVeiculo, pfFormula, pfEmpresa, pfLinha, DateTimeToStr(pfDataProcessamento)));
}

// The processing date is a string here and is not converted, unlike the TDateTime of the same name
// in other methods.
bool TdmVeiculoCompartilhado::GravaDiferencaAvaliacaoSaida(const QString& pfBancoDados,
                                                           const QString& pfDataProcessamento, int pfEmpresa,
                                                           int pfRevenda, int pfProposta, int pfNegociacao,
                                                           int pfDifAvaliacaoSaida)
{
    return Servidor().GravaDiferencaAvaliacaoSaida(pfBancoDados, pfDataProcessamento, pfEmpresa, pfRevenda, pfProposta,
                                                   pfNegociacao, pfDifAvaliacaoSaida);
}

// The connection parameter is unnamed because it is not used; the server gets a JSON null in its
// place. The same holds for the other methods here that begin with an unnamed TSQLConnection.
QString TdmVeiculoCompartilhado::AprovacaoGerencialProposta(TSQLConnection*, const QString& pfBancoDados,
                                                            int pfEmpresa, int pfRevenda, int pfProposta,
                                                            int pfNegociacao, int pfUsuario,
                                                            TDateTime pfDataProcessamento, int pfIntegracaoFI)
{
    return Servidor().AprovacaoGerencialPropostaStr(nulo, pfBancoDados, pfEmpresa, pfRevenda, pfProposta, pfNegociacao,
                                                    pfUsuario, DateTimeToStr(pfDataProcessamento), pfIntegracaoFI);
}

// Rejects a single negotiation, identified by company, branch, proposal and negotiation;
// RejeitarProposta() takes no negotiation number and asks for a reason.
QString TdmVeiculoCompartilhado::RejeitarNegociacao(TSQLConnection*, const QString& pfBancoDados, int pfEmpresa,
                                                    int pfRevenda, int pfProposta, int pfNegociacao, int pfUsuario,
                                                    TDateTime pfDataProcessamento, int pfIntegracaoFI)
{
    return Servidor().RejeitarNegociacaoStr(nulo, pfBancoDados, pfEmpresa, pfRevenda, pfProposta, pfNegociacao,
                                            pfUsuario, DateTimeToStr(pfDataProcessamento), pfIntegracaoFI);
}

QString TdmVeiculoCompartilhado::BuscaAcessoriosProposta(TSQLConnection*, int pfEmpresa, int pfRevenda, int pfProposta,
                                                         int pfNegociacao)
{
    return Servidor().BuscaAcessoriosProposta(nulo, pfEmpresa, pfRevenda, pfProposta, pfNegociacao);
}

// The vehicle and reference date come before company and branch here, so the arguments cannot be
// copied over from the neighbouring proposal methods.
QString TdmVeiculoCompartilhado::CalculoCustoVeiculo(TSQLConnection*, const QString& pfBancoDados,
                                                     const QString& pfVeiculo, TDateTime pfDataRef, int pfEmpresa,
                                                     int pfRevenda, int pfProposta, int pfNegociacao)
{
    return Servidor().CalculoCustoVeiculoStr(nulo, pfBancoDados, pfVeiculo, DateTimeToStr(pfDataRef), pfEmpresa,
                                             pfRevenda, pfProposta, pfNegociacao);
}

// Besides the boolean result, pfSQLText and pfSQLEMessage are references passed to the proxy,
// which can fill them with the statement and its error message. Read them after the call when the
// result is false.
bool TdmVeiculoCompartilhado::GravaRetornoFin(int pfEmpresa, int pfRevenda, int pfProposta, int pfNegociacao,
                                              int pfFinanceira, int pfContaFI, const QString& pfDescricaoFI,
                                              double pfValorFI, double pfComissao, TDateTime pfDataProcessamento,
                                              QString& pfSQLText, QString& pfSQLEMessage)
{
    return Servidor().GravaRetornoFinStr(pfEmpresa, pfRevenda, pfProposta, pfNegociacao, pfFinanceira, pfContaFI,
                                         pfDescricaoFI, pfValorFI, pfComissao, DateTimeToStr(pfDataProcessamento),
                                         pfSQLText, pfSQLEMessage);
}

QString TdmVeiculoCompartilhado::AtualizaPrecoMinimo(TSQLConnection*, const QString& pfBancoDados, int pfEmpresa,
                                                     const QString& pfModelo, double pfValMinimo)
{
    return Servidor().AtualizaPrecoMinimo(nulo, pfBancoDados, pfEmpresa, pfModelo, pfValMinimo);
}

int TdmVeiculoCompartilhado::StatusVendaFIB(int pfEmpresa, int pfRevenda, int pfProposta)
{
    return Servidor().StatusVendaFIB(pfEmpresa, pfRevenda, pfProposta);
}

QString TdmVeiculoCompartilhado::StatusFIB(int pfEmpresa, int pfRevenda)
{
    return Servidor().StatusFIB(pfEmpresa, pfRevenda);
}

// Takes the caller's own proposal number. Closing and reopening also need pfPropostaFIB, which is
// a different number.
QString TdmVeiculoCompartilhado::IniciaVendaFIB(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo,
                                                double pfValor)
{
    return Servidor().IniciaVendaFIB(pfEmpresa, pfRevenda, pfProposta, pfVeiculo, pfValor);
}

// pfProposta, pfNegociacao and pfPropostaFIB are three integers side by side; mixing them up
// compiles but addresses another sale.
QString TdmVeiculoCompartilhado::FechaVendaFIB(int pfEmpresa, int pfRevenda, int pfProposta, int pfNegociacao,
                                               int pfPropostaFIB, const QString& pfChassi,
                                               TDateTime pfDataProcessamento)
{
    return Servidor().FechaVendaFIBStr(pfEmpresa, pfRevenda, pfProposta, pfNegociacao, pfPropostaFIB, pfChassi,
                                       DateTimeToStr(pfDataProcessamento));
}

// Identifies the sale by pfPropostaFIB alone within the branch; the local proposal number is not
// sent.
QString TdmVeiculoCompartilhado::ReabrirVendaFIB(int pfEmpresa, int pfRevenda, int pfPropostaFIB)
{
    return Servidor().ReabrirVendaFIB(pfEmpresa, pfRevenda, pfPropostaFIB);
}

QString TdmVeiculoCompartilhado::FechaVendaConfirmadaFIB(int pfEmpresa, int pfRevenda, int pfProposta,
                                                         int pfPropostaFIB, int pfStatus, const QString& pfChassi)
{
    return Servidor().FechaVendaConfirmadaFIB(pfEmpresa, pfRevenda, pfProposta, pfPropostaFIB, pfStatus, pfChassi);
}

QString TdmVeiculoCompartilhado::CancelaFaturamento(int pfEmpresa, int pfRevenda, int pfProposta, int pfNota)
{
    return Servidor().CancelaFaturamento(pfEmpresa, pfRevenda, pfProposta, pfNota);
}

// Sends the date with the invoice number, while CancelaFaturamento() needs just the invoice and
// the proposal.
QString TdmVeiculoCompartilhado::FaturaPedido(int pfEmpresa, int pfRevenda, int pfProposta, int pfNota,
                                              TDateTime pfDataProcessamento)
{
    return Servidor().FaturaPedidoStr(pfEmpresa, pfRevenda, pfProposta, pfNota, DateTimeToStr(pfDataProcessamento));
}

QString TdmVeiculoCompartilhado::VendasAndamentoFIB(int pfEmpresa, int pfRevenda)
{
    return Servidor().VendasAndamentoFIB(pfEmpresa, pfRevenda);
}

// The packet is passed on and the answer returned without being opened on the client, so its
// layout is a matter between the caller and the server.
QVariant TdmVeiculoCompartilhado::AtualizaEstMedio(const QVariant& pData, TDateTime pDataProcessamento)
{
    return Servidor().AtualizaEstMedioStr(pData, DateTimeToStr(pDataProcessamento));
}

// The callback sits between the boolean flags in the proxy's list, so PCalculaBonus goes after it
// and not next to the two price flags.
QVariant TdmVeiculoCompartilhado::CalculaVenda(const QVariant& pData, TDateTime PDataProcessamento,
                                               bool PUsaPrecoEdicao, bool PUsaPrecoPacote, bool PCalculaBonus)
{
    return Servidor().CalculaVendaStr(pData, DateTimeToStr(PDataProcessamento), PUsaPrecoEdicao, PUsaPrecoPacote,
                                      CallbackMensagem.get(), PCalculaBonus);
}

QVariant TdmVeiculoCompartilhado::CalculaVendaDiasEstoque(const QVariant& pData, TDateTime PDataProcessamento,
                                                          bool PUsaPrecoEdicao, bool PUsaPrecoPacote,
                                                          bool PCalculaVendaDireta, bool PCalculaVenda)
{
    // Two flags follow the callback, PCalculaVendaDireta first and PCalculaVenda second. Both are
    // booleans with similar names, and exchanging them would change the calculation without a
    // compile error.
    return Servidor().CalculaVendaDiasEstoqueStr(pData, DateTimeToStr(PDataProcessamento), PUsaPrecoEdicao,
                                                 PUsaPrecoPacote, CallbackMensagem.get(), PCalculaVendaDireta,
                                                 PCalculaVenda);
}
