#include "client/billing/udmVeiculoCompartilhado.h"

#include <QJsonValue>
#include <initializer_list>

#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "proxy/TdmVeiculoCompartilhadoServerClient.h"

TdmVeiculoCompartilhado* dmVeiculoCompartilhado = nullptr;

TdmVeiculoCompartilhado::TdmVeiculoCompartilhado(TdmConexao* conexao, QObject* parent) : QObject(parent), ligacao_(conexao)
{
    setObjectName(QStringLiteral("dmVeiculoCompartilhado"));
    // The datasets with their parameters (all input, in order); Modelo of
    // cdsEdicao is text, every other parameter a number.
    struct Definicao {
        TClientDataSet* ds;
        std::initializer_list<const char*> parametros;
    };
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
        d.ds->ProviderName = QStringLiteral("dsp") + d.ds->Name.mid(3);
        for (const char* p : d.parametros) {
            const bool texto = d.ds == &cdsEdicao && qstrcmp(p, "Modelo") == 0;
            d.ds->Params.CreateParam(texto ? ftString : ftInteger, QLatin1String(p));
        }
        ligacao_.adiciona({d.ds, nullptr, nullptr});
    }
    cdsVeiculo.IndexDefs.Add(QStringLiteral("cdsVeiculoIndex1"), QStringLiteral("EMPRESA;VEICULO"), ixPrimary | ixUnique);
    cdsVeiculo.SetIndexName(QStringLiteral("cdsVeiculoIndex1"));
    billing::executaCriacao([this] { DataModuleCreate(); });
}

TdmVeiculoCompartilhado::~TdmVeiculoCompartilhado()
{
    if (dmVeiculoCompartilhado == this)
        dmVeiculoCompartilhado = nullptr;
}

void TdmVeiculoCompartilhado::DataModuleCreate()
{
    ligacao_.ligaDataSets(ligacao_.conexao().DSProviderdmVeiculoCompartilhado, false);
    CriaProxy();
    xPbVeiculoCompartilhadoSC->CriadmServer();
    ligacao_.marcaServidorCriado();
}

void TdmVeiculoCompartilhado::AtribuiConexao(TSQLConnection* pfConexao)
{
    Q_UNUSED(pfConexao);
    Servidor().AtribuiConexao(QJsonValue(QJsonValue::Null));
}

void TdmVeiculoCompartilhado::CriaProxy()
{
    xPbVeiculoCompartilhadoSC =
        std::make_unique<TdmVeiculoCompartilhadoServerClient>(ligacao_.conexao().SQLConnection.DBXConnection());
}

TdmVeiculoCompartilhadoServerClient& TdmVeiculoCompartilhado::Servidor()
{
    return ligacao_.servidor(xPbVeiculoCompartilhadoSC, QStringLiteral("TdmVeiculoCompartilhadoServer"));
}

#define ZELT_VEICULO_DEF(N, T, G, S)                                                          \
    T TdmVeiculoCompartilhado::N() { return Servidor().G(); }                                  \
    void TdmVeiculoCompartilhado::Set##N(const T& pValor) { Servidor().S(pValor); }
ZELT_VEICULO_PROPRIEDADES(ZELT_VEICULO_DEF)
#undef ZELT_VEICULO_DEF

TDateTime TdmVeiculoCompartilhado::tPvDataProcessamento()
{
    return StrToDateTime(Servidor().GettPvDataProcessamentoStr());
}

void TdmVeiculoCompartilhado::SettPvDataProcessamento(TDateTime pValor)
{
    Servidor().SettPvDataProcessamentoStr(DateTimeToStr(pValor));
}

// --- Operations with work of their own --------------------------------------------------

namespace {

const QJsonValue nulo(QJsonValue::Null);

bool salesChryslerDisponivel()
{
    if (!dmVeiculoCompartilhado)
        throw Exception(QStringLiteral("O módulo de veículos não foi criado."));
    return dmVeiculoCompartilhado->ExisteSalesChrysler();
}

}  // namespace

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
        datas.Append();
        datas.FieldByName(QStringLiteral("DATA")).SetAsDateTime(d);
        datas.Post();
    }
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
    const QVariant formula = cdsFormulaAlterada ? QVariant(cdsFormulaAlterada->Data().ToBytes()) : QVariant();
    return Servidor().CalculaValorCfeLucroDesejadoStr(PEmpresa, PRevenda, PVeiculo, PRentabilidade, PValorizacao,
                                                      PPercentual, DateTimeToStr(PDataProcessamento), PUsaPrecoEdicao,
                                                      PUsaPrecoPacote, CallbackMensagem.get(), formula,
                                                      cdsFormulaAlterada != nullptr);
}

QVariant TdmVeiculoCompartilhado::BuscaEstoqueIntermediario(
    TSQLConnection* pfConexao, const QString& pfBancoDados, TDateTime pfDataRef, TDateTime pfDataInicioVenda,
    TDateTime pfDataFimVenda, const QString& pfChassi, const QString& pfCodigoVeiculo, const QString& pfAnoModelo,
    const QString& pfRevenda, const QString& pfFamilia, const QString& pfTransDevolucaoVenda, const QString& pfPacotes,
    const QString& pfDepartamento, const QString& pfSituacao, const QString& pfRevendaVendas, const QString& pfModelo,
    int pfNovoUsadoTodos, int pfConsiderarRevenda, bool pfListarVenda, bool pfListarBonus, bool pfUsaPrecoEdicao,
    bool pfUsaPrecoPacote, bool pfAtualizaEstMedio, bool pfListarPedido, bool pCalcEstoque, bool pICarros)
{
    Q_UNUSED(pfConexao);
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
    QVariant agenda;
    return Servidor().RejeitarPropostaStr(nulo, pfBancoDados, pfEmpresa, pfRevenda, pfProposta, pfUsuario,
                                          DateTimeToStr(pfDataProcessamento), agenda, pfIntegracaoFI, pfMotivo,
                                          pfConcessionaria, pfFormaContato, pGerarProvidencia, pfAcaoRejeicao);
}

bool TdmVeiculoCompartilhado::ExisteSalesChrysler()
{
    if (Servidor().ExisteSalesChrysler())
        return true;
    MensagemDlg(QStringLiteral("Arquivo QVFuncoesSalesForceChrysler01.dll não localizado na pasta do executável. ")
                    + QStringLiteral("\n") + QStringLiteral("Integração com o Vendalux não será realizada."),
                mtWarning, {mbOK});
    return false;
}

void TdmVeiculoCompartilhado::SalesChrAtualizaEstoque(QObject*, TSQLConnection*, int pEmpresa, int pRevenda,
                                                      const QString& pVeiculo, const QString& pOperacao,
                                                      const QString& pBanco, TDateTime pDataProcessamento)
{
    if (salesChryslerDisponivel())
        Servidor().SalesChrAtualizaEstoqueStr(nulo, nulo, pEmpresa, pRevenda, pVeiculo, pOperacao, pBanco,
                                              DateTimeToStr(pDataProcessamento));
}

void TdmVeiculoCompartilhado::SalesChrAtualizaPedido(QObject*, TSQLConnection*, int pEmpresa, int pRevenda, int pProposta,
                                                     const QString& pOperacao, const QString& pBanco,
                                                     TDateTime pDataProcessamento)
{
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
    if (salesChryslerDisponivel())
        Servidor().SalesChrAtualizaEntrega(nulo, nulo, pEmpresa, pRevenda, pProposta, pBanco,
                                           DateTimeToStr(pDataProcessamento));
}

void TdmVeiculoCompartilhado::SalesChrGeraCargaEstoqueOnline(QObject*, TSQLConnection*, bool pUsaPrecoEdicao,
                                                             bool pUsaPrecoPacote, int pEmpresa, int pRevenda,
                                                             const QString& pBancoDados, TDateTime pDataProcessamento)
{
    if (salesChryslerDisponivel())
        Servidor().SalesChrGeraCargaEstoqueOnlineStr(nulo, nulo, pUsaPrecoEdicao, pUsaPrecoPacote, pEmpresa, pRevenda,
                                                     pBancoDados, DateTimeToStr(pDataProcessamento));
}
