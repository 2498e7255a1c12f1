#pragma once
// TdmVeiculoCompartilhado: the client face of the application server's
// TdmVeiculoCompartilhadoServer module (vehicle sales and stock). Creating it
// binds its datasets to the server module's providers
// (DSProviderdmVeiculoCompartilhado of the connection module), creates its
// proxy and asks the server for its server-side module. No dataset is opened.
//
// A failure while it is created is shown and the module stays created; later
// calls through it (AtribuiConexao included) then refuse with a clear error.
//
// Its 21 datasets read through the server module's providers ("dsp" + the
// name without "cds"); cdsVeiculo's active index is cdsVeiculoIndex1 (EMPRESA;
// VEICULO, primary and unique).
#include <QObject>
#include <memory>
#include <vector>

#include "client/billing/ModuloServidor.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"

// The module's values kept by the server module, in declaration order:
// X(property, type, server getter, server setter). The client keeps no copy.
#define ZELT_VEICULO_PROPRIEDADES(X) \
    X(dPbValorVenda, double, GetdPbValorVenda, SetdPbValorVenda) \
    X(dPbValorAuxiliar, double, GetdPbValorAuxiliar, SetdPbValorAuxiliar) \
    X(rPbDeflacaoPagamento, double, getrPbDeflacaoPagamento, setrPbDeflacaoPagamento) \
    X(dPvPrecoPublico, double, GetdPvPrecoPublico, SetdPvPrecoPublico) \
    X(dPvPrecoPublicoOri, double, GetdPvPrecoPublicoOri, SetdPvPrecoPublicoOri) \
    X(dPvFreteVenda, double, GetdPvFreteVenda, SetdPvFreteVenda) \
    X(dPvValorSeguro, double, GetdPvValorSeguro, SetdPvValorSeguro) \
    X(BaseComissaoVendedor, double, GetBaseComissaoVendedor, SetBaseComissaoVendedor) \
    X(PrecoAVista, double, GetPrecoAVista, SetPrecoAVista) \
    X(Base_Financeiro, double, GetBase_Financeiro, SetBase_Financeiro) \
    X(Preco_Publico, double, GetPreco_Publico, SetPreco_Publico) \
    X(Preco_PublicoOri, double, GetPreco_PublicoOri, SetPreco_PublicoOri) \
    X(Frete_Venda, double, GetFrete_Venda, SetFrete_Venda) \
    X(Valor_Seguro, double, GetValor_Seguro, SetValor_Seguro) \
    X(Valor_Venda_presente, double, GetValor_Venda_presente, SetValor_Venda_presente) \
    X(dPvValorFixo, double, GetdPvValorFixo, SetdPvValorFixo) \
    X(Valor_Auxiliar, double, GetValor_Auxiliar, SetValor_Auxiliar) \
    X(CV_Custo_Total_H, double, GetCV_Custo_Total_H, SetCV_Custo_Total_H) \
    X(CV_Lucro_H, double, GetCV_Lucro_H, SetCV_Lucro_H) \
    X(CV_Per_Lucro_H, double, GetCV_Per_Lucro_H, SetCV_Per_Lucro_H) \
    X(CV_Custo_Total_P, double, GetCV_Custo_Total_P, SetCV_Custo_Total_P) \
    X(CV_Lucro_P, double, GetCV_Lucro_P, SetCV_Lucro_P) \
    X(CV_Per_Lucro_P, double, GetCV_Per_Lucro_P, SetCV_Per_Lucro_P) \
    X(CVd_Custo_Total_H, double, GetCVd_Custo_Total_H, SetCVd_Custo_Total_H) \
    X(CVd_Lucro_H, double, GetCVd_Lucro_H, SetCVd_Lucro_H) \
    X(CVd_Per_Lucro_H, double, GetCVd_Per_Lucro_H, SetCVd_Per_Lucro_H) \
    X(CVd_Custo_Total_P, double, GetCVd_Custo_Total_P, SetCVd_Custo_Total_P) \
    X(CVd_Lucro_P, double, GetCVd_Lucro_P, SetCVd_Lucro_P) \
    X(CVd_Per_Lucro_P, double, GetCVd_Per_Lucro_P, SetCVd_Per_Lucro_P) \
    X(iPvIndicePagamento, int, GetiPvIndicePagamento, SetiPvIndicePagamento) \
    X(iPvProposta, int, GetiPvProposta, SetiPvProposta) \
    X(iPvNegociacao, int, GetiPvNegociacao, SetiPvNegociacao) \
    X(iPvUsuario, int, GetiPvUsuario, SetiPvUsuario) \
    X(Mens_Proposta, int, GetMens_Proposta, SetMens_Proposta) \
    X(IndicePagamento, int, GetIndicePagamento, SetIndicePagamento) \
    X(Proposta, int, GetProposta, SetProposta) \
    X(Negociacao, int, GetNegociacao, SetNegociacao) \
    X(Mens_UsuarioDestino, int, GetMens_UsuarioDestino, SetMens_UsuarioDestino) \
    X(Mens_Assunto, QString, GetMens_Assunto, SetMens_Assunto) \
    X(Mens_Mensagem, QString, GetMens_Mensagem, SetMens_Mensagem)

class TdmConexao;
class TdmVeiculoCompartilhadoServerClient;
class TSQLConnection;

class TdmVeiculoCompartilhado : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null). Runs
    // DataModuleCreate.
    explicit TdmVeiculoCompartilhado(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmVeiculoCompartilhado() override;

    // --- Datasets (provider "dsp" + the name without "cds") -----------------------
    TClientDataSet cdsVeiculo{QStringLiteral("cdsVeiculo")};
    TClientDataSet cdsFormulaLinha{QStringLiteral("cdsFormulaLinha")};
    TClientDataSet cdsDespesa{QStringLiteral("cdsDespesa")};
    TClientDataSet cdsIndice{QStringLiteral("cdsIndice")};
    TClientDataSet cdsValorIndice{QStringLiteral("cdsValorIndice")};
    TClientDataSet cdsIndice1{QStringLiteral("cdsIndice1")};
    TClientDataSet cdsLinha{QStringLiteral("cdsLinha")};
    TClientDataSet cdsMovimento{QStringLiteral("cdsMovimento")};
    TClientDataSet cdsMovimentoVeiculo{QStringLiteral("cdsMovimentoVeiculo")};
    TClientDataSet cdsBonusOpcVei{QStringLiteral("cdsBonusOpcVei")};
    TClientDataSet cdsBonus{QStringLiteral("cdsBonus")};
    TClientDataSet cdsBonusPacote{QStringLiteral("cdsBonusPacote")};
    TClientDataSet cdsBonusOpcional{QStringLiteral("cdsBonusOpcional")};
    TClientDataSet cdsRetornoTotal{QStringLiteral("cdsRetornoTotal")};
    TClientDataSet cdsParametro{QStringLiteral("cdsParametro")};
    TClientDataSet cdsRevenda{QStringLiteral("cdsRevenda")};
    TClientDataSet cdsRetorno{QStringLiteral("cdsRetorno")};
    TClientDataSet cdsSubsidioPeriodo{QStringLiteral("cdsSubsidioPeriodo")};
    TClientDataSet cdsAuxiliar{QStringLiteral("cdsAuxiliar")};
    TClientDataSet cdsEdicao{QStringLiteral("cdsEdicao")};
    TClientDataSet cdsSubsidio{QStringLiteral("cdsSubsidio")};

    // The module's components in creation order.
    const std::vector<billing::Componente>& Componentes() const { return ligacao_.componentes(); }
    // Whether the creation made the server's module; a creation that did not
    // has shown its reason already.
    bool ServidorCriado() const { return ligacao_.servidorCriado(); }

    // The one proxy of the module, made at creation.
    std::unique_ptr<TdmVeiculoCompartilhadoServerClient> xPbVeiculoCompartilhadoSC;

    // The creation handler: binds the datasets, creates the proxy and the
    // server-side module.
    void DataModuleCreate();
    // Tells the server module about the connection; the server receives null
    // (`pfConexao` is never sent). Raises when the module has no proxy or no
    // server module, or the server refuses.
    void AtribuiConexao(TSQLConnection* pfConexao);

    // The proxy for the module's calls; raises when the module has no proxy
    // or the server did not create its module.
    TdmVeiculoCompartilhadoServerClient& Servidor();

    // Codes and PIS/COFINS rate the server answered with the last LerParametro.
    int UB = 0;
    int UF = 0;
    double Pis_Cofins = 0;

    // --- Values kept by the server module ------------------------------------------
    // `name()` reads the server's value, `Setname(v)` sends a new one.
#define ZELT_VEICULO_DECL(N, T, G, S) \
    T N();                             \
    void Set##N(const T& pValor);
    ZELT_VEICULO_PROPRIEDADES(ZELT_VEICULO_DECL)
#undef ZELT_VEICULO_DECL
    // The processing date travels as date-time text, to the second.
    TDateTime tPvDataProcessamento();
    void SettPvDataProcessamento(TDateTime pValor);

    // --- Module data ----------------------------------------------------------------
    // Loads the dealership's vehicle parameters (cdsParametro) and its row
    // (cdsRevenda) from one server answer and keeps UB, UF and Pis_Cofins; the
    // datasets keep their providers for a later refresh. Answers the server's
    // result.
    bool LerParametro(int pfEmpresa, int pfRevenda);
    // Loads the vehicle and its formula lines from one server answer, after
    // telling the server cdsVeiculo's command text. Without parameters
    // cdsVeiculo is not reloaded but positioned on the vehicle. cdsFormulaLinha
    // is left on its first TIPO "C" line (its first line when none).
    bool LerVeiculo(int pfEmpresa, const QString& pfVeiculo, bool pfUtilizaFindKey);
    // cdsVeiculo's BeforeOpen: the server's provider runs the client's text.
    void cdsVeiculoBeforeOpen(TClientDataSet& DataSet);
    // cdsSubsidio's AfterScroll: reopens cdsSubsidioPeriodo on the subsidy.
    void cdsSubsidioAfterScroll(TClientDataSet& DataSet);

    // --- Forwarders to the server module -------------------------------------------
    // Each calls the server member of the same name with the same arguments in
    // order and answers its result. A date goes as text to the member's "Str"
    // twin; connection and application arguments go as null; the costing and
    // price calls add the message callback so the server can ask the user.
    void GravaMensagem(TDateTime pfDataProcessamento, int pfEmpresa, int pfRevenda, int pfUsuarioOri, int pfUsuarioDes,
                       int pfProposta, const QString& pfAssunto, const QString& pfMensagem);
    void CongelaValoresDaProposta(const QString& pfChassi, int pfEmpresa, int pfRevenda, int pfProposta);
    double BuscaValorPresente(int pfEmpresa, int pfIndice, double pfValor, TDateTime pfData1, TDateTime pfData2,
                              const QString& pfIncidencia);
    double CalculaCustoContabil(int PEmpresa, int PRevenda, const QString& PVeiculo, const QString& PFormula,
                                TDateTime PDataProcessamento, const QString& PTipo);
    double BuscaValorPacote(int PEmpresa, const QString& PPacote, int pAnomodelo, const QString& pTipoPintura);
    double SomaOpcionais(int pfEmpresa, const QString& pfConsideraOpc, const QString& pfChassi);
    double CalculoValorVenda(int PEmpresa, int PRevenda, const QString& PValorCR, const QString& PVeiculo,
                             TDateTime PDataProcessamento, bool PUsaPrecoEdicao, bool PUsaPrecoPacote);
    double BuscaValorEdicao(int PEmpresa, const QString& PModelo, const QString& PTipoPintura, const QString& PEdicao,
                            int PAnoModelo);
    double BuscaValorCadastroModelos(int PEmpresa, bool PUsaPrecoEdicao, bool PUsaPrecoPacote);
    int CalculoDiasEstoque(int PEmpresa, const QString& PVeiculo, TDateTime PDataProcessamento);
    QString MontaClassificacaoVeiculo();
    double BuscaValorNotaSaida(int pfEmpresa, int pfRevenda, const QString& pfIdentificacao);
    double CalculaRentabilidade(int PEmpresa, int PRevenda, const QString& PVeiculo, const QString& PRetorno,
                                TDateTime PDataProcessamento);
    double BuscaValorNotaEntrada(int pfEmpresa, int pfRevenda, const QString& pfIncidencia);
    double BuscaValorBonus(const QString& pfVeiculo, const QString& pfChassi, const QString& pfModelo,
                           const QString& pfEdicao, const QString& pfPacote, const QString& pfDataCompra,
                           const QString& pfDataVenda, int pfEmpresa, int pfAnoFab, int pfAnoMod, int pfPortas,
                           const QString& pfBonus);
    QString BuscaComunicadoBonus(const QString& pfVeiculo, const QString& pfChassi, const QString& pfModelo,
                                 const QString& pfEdicao, const QString& pfPacote, const QString& pfDataCompra,
                                 const QString& pfDataVenda, int pfEmpresa, int pfAnoFab, int pfAnoMod, int pfPortas,
                                 const QString& pfBonus, int pfTipo);
    double CalculaBaseFinanceiro(int pfEmpresa, int pfRevenda, const QString& pfVeiculo, const QString& pfFormula,
                                 TDateTime pfDataProcessamento);
    int BuscaProposta(int pfEmpresa, int& pfRevenda, const QString& pfVeiculo, int pfCliente);
    int BuscaNegociacao(int pfEmpresa, int pfRevenda, int pfProposta);
    int BuscaRevendaProposta(int pfEmpresa, int pfProposta, const QString& pfVeiculo);
    void SalesAtualizaEstoque(int Empresa, int Revenda, const QString& Veiculo, const QString& Operacao,
                              TDateTime DataProcessamento);
    void SalesGeraCargaEstoqueOnline(bool UsaPrecoEdicao, bool UsaPrecoPacote, int Empresa, int Revenda,
                                     const QString& BancoDados, TDateTime DataProcessamento);
    void SalesAtualizaPedido(int Empresa, int Revenda, int Proposta, const QString& Operacao);
    void SalesAtualizaReserva(int Empresa, int Revenda, const QString& Veiculo, const QString& Operacao);
    double CalculaValorPresente(int pfEmpresa, int pfRevenda, int pfIndice, const QString& pfIncidencia,
                                const QString& pfVeiculo, double pfValor, TDateTime pfData1, TDateTime pfData2);
    double BuscaPercentualVariavel(int pfEmpresa, int pfLinhaFormula, const QString& pfFormula, double pfPercHistorico,
                                   double pfPercPresente, double pfPercMargemP, double pfPercMargemH,
                                   double pfPercLucroBrutoP, double pfPercLucroBrutoH, bool& pfEhVariavel);
    double BuscaIncidencia(const QString& pfVeiculo, const QString& pfFormula, int pfEmpresa, int pfRevenda, int pfLinha,
                           double pfPercentual, TDateTime pfDataProcessamento, bool pfAux, const QString& pfTipo);
    TDateTime BuscaReferencia(const QString& pfVeiculo, const QString& pfFormula, int pfEmpresa, int pfLinha,
                              TDateTime pfDataProcessamento);
    bool GravaDiferencaAvaliacaoSaida(const QString& pfBancoDados, const QString& pfDataProcessamento, int pfEmpresa,
                                      int pfRevenda, int pfProposta, int pfNegociacao, int pfDifAvaliacaoSaida);
    QString AprovacaoGerencialProposta(TSQLConnection* pfConexao, const QString& pfBancoDados, int pfEmpresa,
                                       int pfRevenda, int pfProposta, int pfNegociacao, int pfUsuario,
                                       TDateTime pfDataProcessamento, int pfIntegracaoFI);
    QString RejeitarNegociacao(TSQLConnection* pfConexao, const QString& pfBancoDados, int pfEmpresa, int pfRevenda,
                               int pfProposta, int pfNegociacao, int pfUsuario, TDateTime pfDataProcessamento,
                               int pfIntegracaoFI);
    QString BuscaAcessoriosProposta(TSQLConnection* pfConexao, int pfEmpresa, int pfRevenda, int pfProposta,
                                    int pfNegociacao);
    QString CalculoCustoVeiculo(TSQLConnection* pfConexao, const QString& pfBancoDados, const QString& pfVeiculo,
                                TDateTime pfDataRef, int pfEmpresa, int pfRevenda, int pfProposta, int pfNegociacao);
    bool GravaRetornoFin(int pfEmpresa, int pfRevenda, int pfProposta, int pfNegociacao, int pfFinanceira,
                         int pfContaFI, const QString& pfDescricaoFI, double pfValorFI, double pfComissao,
                         TDateTime pfDataProcessamento, QString& pfSQLText, QString& pfSQLEMessage);
    QString AtualizaPrecoMinimo(TSQLConnection* pfConexao, const QString& pfBancoDados, int pfEmpresa,
                                const QString& pfModelo, double pfValMinimo);
    int StatusVendaFIB(int pfEmpresa, int pfRevenda, int pfProposta);
    QString StatusFIB(int pfEmpresa, int pfRevenda);
    QString IniciaVendaFIB(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo, double pfValor);
    QString FechaVendaFIB(int pfEmpresa, int pfRevenda, int pfProposta, int pfNegociacao, int pfPropostaFIB,
                          const QString& pfChassi, TDateTime pfDataProcessamento);
    QString ReabrirVendaFIB(int pfEmpresa, int pfRevenda, int pfPropostaFIB);
    QString FechaVendaConfirmadaFIB(int pfEmpresa, int pfRevenda, int pfProposta, int pfPropostaFIB, int pfStatus,
                                    const QString& pfChassi);
    QString CancelaFaturamento(int pfEmpresa, int pfRevenda, int pfProposta, int pfNota);
    QString FaturaPedido(int pfEmpresa, int pfRevenda, int pfProposta, int pfNota, TDateTime pfDataProcessamento);
    QString VendasAndamentoFIB(int pfEmpresa, int pfRevenda);
    // The formula dataset goes to the server and a new one comes back in its
    // place (none when the server answers none); when the call fails the
    // caller's dataset stays as it was.
    QString BuscaCalculoVeiculo(TSQLConnection* pfConexao, std::unique_ptr<TClientDataSet>& pfCDSFormula, int pfEmpresa,
                                const QString& pfVeiculo, double pfValVenda);
    QVariant AtualizaEstMedio(const QVariant& pData, TDateTime pDataProcessamento);
    QVariant CalculaVenda(const QVariant& pData, TDateTime PDataProcessamento, bool PUsaPrecoEdicao,
                          bool PUsaPrecoPacote, bool PCalculaBonus);
    QVariant CalculaVendaDiasEstoque(const QVariant& pData, TDateTime PDataProcessamento, bool PUsaPrecoEdicao,
                                     bool PUsaPrecoPacote, bool PCalculaVendaDireta, bool PCalculaVenda);

    // --- Operations with work of their own ----------------------------------------
    // Vehicle cost with historic and present-value results: the five dates go
    // as a packet of five DATA rows in this order (equal dates stay five rows);
    // the server writes the nineteen results into the var arguments and
    // answers a packet.
    QVariant CalculaCusteio(int pEmpresa, int pE, int pR, const QString& pV, const QString& pF,
                            const QVariant& pcdsLocalCadastro, double& pControleNovo, double& pValor_PV,
                            double& pLucroHistorico, double& pLucroPresente, double& pValorPresente,
                            double& pPercHistoricoPV, double& pPercPresentePV, double& pPercLucroBrutoP,
                            double& pPercLucroBrutoH, double& pPercMargemP, double& pPercMargemH, double& pPercPresente,
                            double& pPercHistorico, double& pCustoPresente, double& pCustoHistorico, double& pMargemP,
                            double& pMargemH, double& pLucroBrutoP, double& pLucroBrutoH, TDateTime pDataVenda,
                            TDateTime pDataFim, TDateTime pDataAux, TDateTime pDataRecompra, TDateTime pD,
                            const QVariant& pcdsCusteio);
    // The value that yields the desired profit; a null `cdsFormulaAlterada`
    // sends an empty value and pPassouCds false.
    double CalculaValorCfeLucroDesejado(int PEmpresa, int PRevenda, const QString& PVeiculo, const QString& PRentabilidade,
                                        const QString& PValorizacao, double PPercentual, TDateTime PDataProcessamento,
                                        bool PUsaPrecoEdicao, bool PUsaPrecoPacote, TClientDataSet* cdsFormulaAlterada);
    // Stock listing; the three dates go as date-only text, the connection as null.
    QVariant BuscaEstoqueIntermediario(TSQLConnection* pfConexao, const QString& pfBancoDados, TDateTime pfDataRef,
                                       TDateTime pfDataInicioVenda, TDateTime pfDataFimVenda, const QString& pfChassi,
                                       const QString& pfCodigoVeiculo, const QString& pfAnoModelo, const QString& pfRevenda,
                                       const QString& pfFamilia, const QString& pfTransDevolucaoVenda,
                                       const QString& pfPacotes, const QString& pfDepartamento, const QString& pfSituacao,
                                       const QString& pfRevendaVendas, const QString& pfModelo, int pfNovoUsadoTodos,
                                       int pfConsiderarRevenda, bool pfListarVenda, bool pfListarBonus,
                                       bool pfUsaPrecoEdicao, bool pfUsaPrecoPacote, bool pfAtualizaEstMedio,
                                       bool pfListarPedido, bool pCalcEstoque, bool pICarros);
    // The server's agenda packet is dropped; its text is the answer.
    QString RejeitarProposta(TSQLConnection* pfConexao, const QString& pfBancoDados, int pfEmpresa, int pfRevenda,
                             int pfProposta, int pfUsuario, TDateTime pfDataProcessamento, int pfIntegracaoFI,
                             const QString& pfMotivo, const QString& pfConcessionaria, const QString& pfFormaContato,
                             bool pGerarProvidencia, const QString& pfAcaoRejeicao);
    // Whether the server has the Chrysler sales-force library; when it has
    // not, warns the user and answers false.
    bool ExisteSalesChrysler();
    // The Chrysler sales-force hand-overs: each asks the global module's
    // ExisteSalesChrysler first and sends nothing when it is false; the date
    // goes as text, the application and the connection as null.
    void SalesChrAtualizaEstoque(QObject* pAplicacao, TSQLConnection* pConexao, int pEmpresa, int pRevenda,
                                 const QString& pVeiculo, const QString& pOperacao, const QString& pBanco,
                                 TDateTime pDataProcessamento);
    void SalesChrAtualizaPedido(QObject* pAplicacao, TSQLConnection* pConexao, int pEmpresa, int pRevenda, int pProposta,
                                const QString& pOperacao, const QString& pBanco, TDateTime pDataProcessamento);
    void SalesChrAtualizaReserva(QObject* pAplicacao, TSQLConnection* pConexao, int pEmpresa, int pRevenda, int pProposta,
                                 const QString& pVeiculo, const QString& pOperacao, const QString& pBanco,
                                 TDateTime pDataProcessamento);
    void SalesChrAtualizaEntrega(QObject* pAplicacao, TSQLConnection* pConexao, int pEmpresa, int pRevenda, int pProposta,
                                 const QString& pBanco, TDateTime pDataProcessamento);
    void SalesChrGeraCargaEstoqueOnline(QObject* pAplicacao, TSQLConnection* pConexao, bool pUsaPrecoEdicao,
                                        bool pUsaPrecoPacote, int pEmpresa, int pRevenda, const QString& pBancoDados,
                                        TDateTime pDataProcessamento);

private:
    void CriaProxy();

    billing::LigacaoServidor ligacao_;
};

extern TdmVeiculoCompartilhado* dmVeiculoCompartilhado;
