#pragma once
// The general-functions data module: the shared library of business routines
// of the dealership system, held by one global module (`dmFuncoesGerais`)
// created by the main window after the login form and alive until the process
// ends. It keeps the auxiliary datasets the fiscal and look-up routines run
// their SQL through, the working state the SQL builders hand from one call to
// the next, and the proxy of the server's general-functions module, through
// which about a hundred operations only forward to the server.
//
// Its creation binds every dataset to the application server, creates the
// proxy and has the server create its module; a server library that does not
// fit the database asks the application to end.
//
// Main thread only.
#include <QObject>
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "client/session/SQLDataSetZelt.h"
#include "client/utils/VKRUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/DataLinks.h"

class QJsonValue;
class QWidget;
class TAplicacao;
class TDBXCallback;
class TdmConexao;
class TdmGeral;
class TdmFuncoesGeraisServerClient;
class TdxGridReportLink;
class TNFRequest_bitributacao;
class TNFRequest_Bitrib_Oficina;
class IHumanusAPI;
class TResponse_GeraMovimentoImpostos;
class ILayoutTXT;
class TcxCustomGridView;
class TcxGridDBChartView;
class TcxGridDBTableView;
namespace ui {
struct GridCustomDraw;
class GridLevel;
class GridWidget;
}  // namespace ui

// The mail components of the module. The client sends no mail itself (the
// server's routines do); they keep the settings the module is made with.
struct TIdSMTP {
    QString Host;
    int Port = 25;
    QString Username;
};

struct TIdMessage {
    QString AttachmentEncoding = QStringLiteral("MIME");
    enum TIdMessageEncoding { meDefault, meMIME, meUU } Encoding = meMIME;
    bool ConvertPreamble = true;
};

// Loads the detail rows of the master's current record (text export).
using GetFuncaoCarregaTabelaDetalhe = std::function<void()>;
// A card payment typed by hand (card data screens of the payment routines).
using TOnDadosPagamentoCartaoDigitado = std::function<void(QObject* Sender)>;

// Four texts a lookup hands back (index 0 to 3).
using TResultArray = std::array<QString, 4>;

// The kind of personal data a masking rule applies to.
enum TTipoCampoAnonimizacao { tcaEndereco, tcaNomes, tcaCPF, tcaFoneCelular, tcaPlacaVeiculo, tcaChassi };

namespace functions {

// A comma list of whole numbers for an SQL "in (...)"; a part that is not a
// whole number raises EConvertError naming it.
QString listaNumerosSQL(const QString& lista);
// The text colour of a days-in-stock count: black below 16 days, grey to 30,
// teal to 60, blue to 90, red from 91.
QColor corDiasEstoque(double dias);
// Names and types of the spreadsheet buffer's fields, in their order.
QList<QPair<QString, TFieldType>> camposPlanilhaExcel();
// A BCD value the server takes as a whole number; decimals raise EConvertError.
int bcdParaInteiro(double valor);
// A code that goes into SQL unquoted (client, CFOP, company, dealership): the
// whole number the text holds, written back plainly; any other text raises
// EConvertError naming it.
QString codigoSQL(const QString& valor);
// A part of a file or folder name taken from data (an invoice number, a
// chassis): false when it holds a separator, a drive colon or "..", so the
// name it makes could leave the folder it is put in.
bool parteDeNomeValida(const QString& parte);
// Stock and parts SQL builders: a ready list of SQL values (numbers, or texts
// in apostrophes with inner ones doubled, separated by commas) returned as
// given; anything else raises EConvertError naming the list.
QString listaValoresSQL(const QString& lista, const QString& nome);
// An SQL name (a table alias, a column): letters, digits and "_" only.
QString nomeSQL(const QString& nome, const QString& papel);
// A date literal as DataPSql or DataHoraPSql writes it, returned as given.
QString dataSQL(const QString& literal, const QString& papel);
// The general data module of the process; raises when it was not created.
TdmGeral& moduloGeral();

}  // namespace functions

class TdmFuncoesGerais : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` and `apl` (the global connection module and session
    // when null). Runs DataModuleCreate.
    explicit TdmFuncoesGerais(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr, QObject* parent = nullptr);
    ~TdmFuncoesGerais() override;

    // --- Components, in the module's order (provider in the comment) -----------
    TClientDataSet cdsCamposArquivo{QStringLiteral("cdsCamposArquivo")};  // none (text export)
    TDataSource DtsCamposArquivo;                                         // cdsCamposArquivo
    TClientDataSet cdsAux{QStringLiteral("cdsAux")};                      // dspAux, shared handlers
    TIdSMTP SMTP;
    TIdMessage IdMsg;
    TClientDataSet cdsPlanilhaExcel{QStringLiteral("cdsPlanilhaExcel")};                // none (171 stored fields)
    TClientDataSet cdsParametrosRel{QStringLiteral("cdsParametrosRel")};                // none
    TClientDataSet cdsRateio{QStringLiteral("cdsRateio")};                              // dspRateio, shared handlers
    TClientDataSet cdsFordFacil{QStringLiteral("cdsFordFacil")};                        // dspFordFacil, shared handlers
    TClientDataSet cdsAux2{QStringLiteral("cdsAux2")};                                  // dspAux2
    TClientDataSet cdsEnviaSMS{QStringLiteral("cdsEnviaSMS")};                          // dspEnviaSMS, shared handlers
    TClientDataSet cdsEmailSMS{QStringLiteral("cdsEmailSMS")};                          // dspEmailSMS, shared handlers
    TSQLDataSetZelt sdsAux{QStringLiteral("sdsAux")};                                   // dspAux
    TSQLDataSetZelt sdsAux2{QStringLiteral("sdsAux2")};                                 // dspAux2
    TSQLDataSetZelt sdsFordAux{QStringLiteral("sdsFordAux")};                           // dspFordAux
    TClientDataSet cdsRelCheckListInspecao{QStringLiteral("cdsRelCheckListInspecao")};  // none
    TClientDataSet cdsFordSEIS{QStringLiteral("cdsFordSEIS")};                          // dspFordSEIS, shared handlers
    TClientDataSet cdsMovtoItemSubstituido{QStringLiteral("cdsMovtoItemSubstituido")};  // dspMovtoItemSubstituido
    TClientDataSet cdsMovtoCapaSubstituido{QStringLiteral("cdsMovtoCapaSubstituido")};  // dspMovtoItemSubstituido

    // --- Fields ------------------------------------------------------------------
    QString Config, dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente, sPvTransacoes_Fora;
    // The company and dealership sPvTransacoes_Fora was loaded for; -1 and "-1": not loaded.
    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString sPvOrdem, sPvDtaEntr, sPvDtaEntrSai, sPvTipo, sPvTipo1, sPvDados, sPvSQLValCustoContabilGoupBy, sPvTipoOS;
    int iPvAnoDevolucao = 0;
    bool bPvConsideraDespesas = false;
    bool bPvDesconsideraServicos = false;
    QString sPvFormaCalcImpostosNT201503;
    double dPvValICMSInterUFEnv = 0;
    bool FApenasConfirmaMultiSelecaoRegistros = false;
    QString FTextoJanela;
    QString CamposTabelaMaster, CamposTabelaDetalhe, CaminhoeNomeArquivo, sPbNomeArquivo;
    bool bPbMontaSQLMostraMarca = false;
    GetFuncaoCarregaTabelaDetalhe vGetFuncaoCarregaTabelaDetalhe;
    QString sPbSQLValCustoContabil;
    TOnDadosPagamentoCartaoDigitado OnDadosPagamentoCartaoDigitado;
    std::unique_ptr<TdmFuncoesGeraisServerClient> xPbFuncoesGeraisSC;

    // --- Creation ----------------------------------------------------------------
    void DataModuleCreate(QObject* Sender);
    // Binds the datasets, creates the proxy and has the server create its
    // module. `apl` is not used.
    void SetaConexao(QObject* apl);

    // --- Shared handlers of the write-through datasets ---------------------------
    void cdsPadraoAfterPost(TClientDataSet& DataSet);
    void cdsPadraoAfterCancel(TClientDataSet& DataSet);
    void cdsPadraoAfterDelete(TClientDataSet& DataSet);
    void cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action);

    // The session's modal question to the web front end, under this module's name.
    int ShowModalZelt();

    // --- Base maintenance screens ------------------------------------------------
    // Every data-aware check box owned by the form that stands greyed writes
    // its unchecked value into its field while its dataset is editing.
    void AjustaCampoIndeterminado(QObject* PForm);
    // Page of a grid print: top margin, page header (company, dealership,
    // filters, title, page and date) and the user in the footer.
    void PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo, const QString& pUsuario, const QString& pEmpresa,
                         const QString& pRevenda, const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                         const QString& pFiltro4, const QString& pFiltro5);

    // --- Operations done on the server -----------------------------------------
    // Each forwards its arguments to the server method of the same name and
    // answers what the server answers; its errors reach the caller unchanged.
    // Server methods that take a message callback get the general data module's;
    // dates the server takes as text go in the process's date-time format and
    // come back read the same way; object arguments travel as JSON (callers
    // pass null).
    void EnviaEmailGenerico(const QString& sPfDestinatario, const QString& sPfAssunto, const QString& sPfCorpo, const QString& sPfAnexo);
    void EnviaEmails(const QString& Anexo, const QString& Padrao);
    void EnviaEmailsLocacao(const QString& Anexo, int Recibo, TDateTime DataEmissao, QString& Retorno, const QString& NumeroNota,
                            const QString& SerieNota, const QString& NomeCliente);
    void EnviaEmailsNFSe(const QJsonValue& pMensagem);
    bool EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                                   const QString& pDestinatarios, const QVariant& pArquivos, bool pEnvUsuario);
    void EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa, const QString& prevenda, const QString& PNrotitulo,
                         const QString& pnroduplicata, double pvalor, TDateTime pdatapagto);
    void PreparaEmailArmazenagem(const QVariant& pcdsPvAux);
    void PreparaEmailTitulosReceber(const QVariant& pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto);
    bool UsaSMS(int iPfEmpresa, int iPfRevenda);
    QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor);
    QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia, const QString& sPfProvedor);
    bool SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular);
    bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS, const QString& sPfTipoOS);
    void SetSQLsdsEnviaSMS();
    int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda);
    bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica);
    bool ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota, int iLcParamPropensaoCompra,
                                  const QString& sPfRegiao);
    int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota);
    int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool AjustaVisitas(TDateTime dLcParamDataReferencia, int iLcParamUsuarioVisita, bool bLcParamConsiderarSabado,
                       bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia, int iLcParamTamanhoSalto, int iLcParamContadorSalto);
    bool DiaMeioExpediente(TDateTime dLcParamDataReferencia);
    TDateTime ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, TDateTime pParamDataReferencia, bool bLcParamConsiderarSabado,
                             bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos);
    bool GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario, int iPfFormaContato,
                               TDateTime tPfDtaProvidencia, const QString& sPfTexto);
    void AtualizaClienteBolsao(int pCliente, const QString& pValor);
    int ClassificaCliente(const QJsonValue& Conexao, int Empresa, int Revenda, int Cliente, const QString& BancoDados,
                          TDateTime DataProcessamento, int Opcao);
    bool TestaParametroClassificacao(const QJsonValue& Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao, int Condicao,
                                     const QString& Marca, const QString& Modelo, const QString& Local, const QString& NovoUsado,
                                     const QString& BancoDados, TDateTime DataProcessamento);
    void PesquisaContatosFordFacil();
    int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda);
    int BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda);
    int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda);
    int BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda);
    int BuscaFrequenciaTrelind(int iPfTipo, int iPfEmpresa, int iPfRevenda);
    int BuscaNroRevisoes(const QJsonValue& Conexao, const QString& Chassi, int Empresa, TDateTime DataProcessamento, int& TotalRevisoes);
    bool KmValida(const QJsonValue& Conexao, const QString& pChassi, int pKM, int pNroVirada, const QString& pDataEmissao);
    void CalculaPeriodicos(const QJsonValue& Conexao, const QString& pChassi, int pKM_Atual, bool pGeral, const QString& pMarca,
                           const QString& pFamilia, const QString& pModelo, const QString& pCodigoTabelaPeriodico,
                           bool pRecalcularRealizados, bool pAtualizarDataRealizados);
    void AtualizaTipoRevisaoContatos(const QJsonValue& Conexao, const QString& pCodigoTabelaPeriodico);
    QString BuscaTipoFamilia(const QString& sPfChassi);
    QString RetornaContratosManutencao(const QString& PChassi);
    bool DeveReabrirOS(int iPfFatOperacaoOri, QString& sPfTipoOS, QString& sPfTipoNFOS, int& iPfContatoOS, QString& sPfSolicitacoesOs);
    double BuscaValorCompraVeicUsado(const QString& pEmpresa, const QString& pVeiculo);
    QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo, TDateTime DataLimite, int& pCliente,
                                                   QString& pFisJur);
    bool UtilizaWebVeiculos(int pEmpresa, int pRevenda);
    void AtualizaKaltiro(int pAvaliacao, int pIDKaltiro, const QString& pJSon);
    double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao, double PValLiquidoItem_I, int pEmpresa,
                           int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoVeiculo(const QString& PVeiculo, int PCodigoCliente, const QString& PCodigoTransacao,
                                        int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo, int pEmpresa, int pRevenda,
                                        int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString& PCodigoTransacao, int PCodigoTributacao, int PCodigoOperacao,
                                          double PValLiquido, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                          double PValorPisMaisValorCofins);
    QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm);
    bool RetornaICMSSTPelaDIFAL(const QString& pUFCliente);
    bool CalculaStVeiculoNovoPorDIFAL(const QString& pUFCliente);
    bool RetornaFCPCompoeICMSSTDIFAL(const QString& pUFCliente);
    double RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString& pUFRevenda);
    void RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                                    const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM, int PIndicadorPresenca,
                                    double& PBasePISRefNCM, double& PBaseCOFINSRefNCM, double& PPctPisRefNCM, double& PPctCofinsRefNCM);
    QString RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString& PCFOP, const QString& PSubTipo, const QString& PPessoaFisJur);
    double BuscaAliquotaIR(int PCliente, const QString& PTipo);
    void BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio, TDateTime pDtaFim,
                            const QString& pPastaLog);
    double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao, const QString& pTipoTransacao,
                                const QString& pUF, const QString& PNCM, const QString& PItemOriginal);
    bool EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao, int pCodigo_tribut, int pCodCliente);
    void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString& POrigem, int& PIndicadorPresenca,
                                                 bool& PConsumidorFinal);
    int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP);
    QString RetornaUFCliente(int Empresa, int Revenda, int Cliente);
    QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerieNota,
                        const QString& PTipoTransacao);
    void TotalizaNF(TClientDataSet& cdsCapa);
    QString BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo, bool ExibirMsgErro);
    QString BuscaAtributoFonteFornecedora(double Fonte, const QString& Atributo, bool ExibirMsgErro);
    bool ExisteVendedorTipo(int Empresa, int Revenda, int NotaFiscal, const QString& Serie, const QString& TipoTransacao, int Contador,
                            const QString& TipoVendedor, int Vendedor);
    bool ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal, const QString& Serie,
                                const QString& TipoTransacao, int Contador, int Vendedor, const QString& TipoVendedor, int NovoVendedor);
    double DescontoLoteEconomico(int cod_item, int num_lote);
    double RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem);
    bool UsaPrecoMarkUp(int pEmpresa, int pRevenda);
    bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda);
    void InsereSelecao(QVariant& pcdsSelecao, const QVariant& pcdsSelecionado, const QString& Para_ICMS_Retido,
                       const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda, const QString& pValorizacao,
                       const QString& SubTipoTransacao, const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST,
                       const QString& CalculaICMRetVendaDE, const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa,
                       const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual,
                       double pPctCargaTribMedia, const QString& pCampoOrdem, const QString& pCampoCodigo, const QString& pCampoQuantidade,
                       const QString& pCampoPreco, const QString& pCampoDesconto, const QString& pCampoPreco4Casas,
                       const QString& pCampoPerDesconto, int PIndicadorPresenca, bool pCalculaComDifal);
    void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto, double val_frete,
                      QVariant& pcdsSelecao, const QString& Para_ICMS_Retido, const QString& TipoTransacao, bool pEnquadradoSimples,
                      int CEmpresa, int CRevenda, const QString& pValorizacao, const QString& SubTipoTransacao,
                      const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE,
                      const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST,
                      bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual, double pPctCargaTribMedia,
                      const QString& pOrdemCompraCliente, const QString& pCodItemPedidoCompra, int PIndicadorPresenca,
                      bool pCalculaComDifal);
    void ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco, TDateTime& pDtHrProcessamento,
                     int pRequisicao);
    bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial, double pNroFinal,
                      QString& pStatus, QString& pMotivo, QString& pProtocolo, QByteArray& pXmlInutilizacao);
    bool DistribuicaoCTe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo, const QString& pCNPJ);
    bool DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo, const QString& pCNPJ);
    void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota);
    void VerificaCertificados();
    bool ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString& pChave);
    bool IniciaVendaSatPlenko(int pEmpresa, int pRevenda, const QString& pEstabelecimento, const QString& pSerialPos, const QString& pCnpj,
                              double pIcmsBaseSAT, double pValorTotalVenda, QString& pReferenciaClient, QString& pIdPagamento,
                              const QString& pGuidPOS);
    bool ImpressoraFiscalOK(const QString& PCaixa);
    void AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF, double PGrandeTotal);
    void RetornaDadosUltimaRedZTarvek(const QString& Pimpressora, TDateTime& PDataReducao, QString& PUltimaContadorReducaoZ,
                                      QString& PUltimaContadorCOO, QString& PUltimaContadorCRO, QString& PUltimaVendaBruta);
    bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta, const QString& PConteudo,
                                  const QString& PSerieOuValor, const QString& PImpressora);
    bool UtilizaDrovix(int pEmpresa, int pRevenda);
    QString AutenticacaoDrovix(int pEmpresa, int pRevenda);
    QString PreCheckoutDrovix(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pEmailCliente, double pValTotal,
                              double pValDesconto, const QVariant& pDatasetPagamentos, const QVariant& pDatasetItens, const QString& pTipo);
    QString BuscaPagamentoDrovix(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pOrder);
    QString EnviaCancelDrovix(int pEmpresa, int pRevenda, const QString& pToken, const QString& pSecretKey, const QString& pMerchantOrderId,
                              const QString& pRequestId);
    QString BuscaPagamentoGraumel(const QString& pOrder);
    bool UtilizaLutova(int pEmpresa, int pRevenda);
    bool RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque, QString& pConta);
    bool UtilizaDataLake(int PEmpresa);
    void EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString& pSerieNota, const QString& pTipoTransacao,
                                int pContato, int pContador);
    void EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    void EnviaStoresDataLake(int pEmpresa, int pRevenda);
    void EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString& pVeiculo);
    void EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente);
    void EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque);
    void EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico);
    void EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    QString BuscaClienteDataLake(const QString& pCpf, const QString& pUsuario, const QString& pCgcEmpresa, const QString& pEnderecoWeb);
    int BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato);
    int BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato);
    void ConsisteMovimentosLocacoes();
    void GravaPadraoGrid(int pUsuario, const QString& pUnit, const QJsonValue& pView, int iLcPContador, const QString& sLcPDesConfiguracao);
    void RestauraPadraoGrid(int pUsuario, const QString& pUnit, const QJsonValue& pView, int pContador);
    bool PlublicaConsultaCxGrid(const QJsonValue& LstUsuarios, const QString& pFormulario, int PConsultaSalvar);
    QString VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu, int iPfUsuario);
    QString BuscaDescricaoFuncao(int pfFuncao);
    bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString& pMensagemInativo);
    bool UsaIntegracaoObrenta(int iPfEmpresa, int iPfRevenda);
    void VerificaTablespaces();

    // The message callback the forwarders hand to the server (the general
    // data module's, set when that module has made it).
    void setCallbackMensagem(TDBXCallback* callback) { callbackMensagem_ = callback; }

    // The connection and session the module works on.
    TdmConexao& conexao() const;
    TAplicacao& session() const;

private:
    void CriaProxy();
    TdmFuncoesGeraisServerClient& proxy();
    // The general data module's message callback, handed to the server
    // methods that may show messages and ask questions while they run.
    TDBXCallback* callbackMensagem() const;
    void criaCampos();
    // The user's group (the user company and dealership lists).
    int BuscaGrupo(int PUsuario);

    TdmConexao* conexao_;
    TAplicacao* apl_;
    std::map<QString, std::unique_ptr<TRemoteProvider>> providers_;
    TDBXCallback* callbackMensagem_ = nullptr;

public:
    // --- SQL filter builders, start-up checks, change and error logs -------------
public:
    enum TDateOpc { doNone, doBeginDay, doEndDay };

    // "(EMPRESA = 1 and REVENDA = 1) or ..." (Opcao 0), "EMPRESA in (1,...)"
    // (Opcao 1) or "1,..." (other) from "company.dealership" items separated
    // by `Separador`. Values are pasted as given; one that is not empty and not
    // a whole number raises EConvertError naming the item.
    QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                              int Opcao, const QString& Separador);
    QString SQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& SeparadorCampos,
                             const QString& SeparadorRegistros, const QString& PFormato);
    // Records of a key list as key texts ("1<|>2"), and back.
    QStringList SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros, bool aspasSimples,
                                  const QString& SeparadorCampos);
    QString AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros, bool entreAspas,
                              const QString& separadorCampos);
    // The SQL date-time literal of the value, or of the start or end of its day.
    QString DateTimeToSQLDateTime(TDateTime ADateTime, TDateOpc AOpc);
    // "yyyy-mm-dd" read at fixed places (1980, 1, 1 for parts that are not numbers).
    TDateTime StrParaData(const QString& pTexto);
    QByteArray ReplaceString(const QByteArray& Value, const QByteArray& Search, const QByteArray& Replace);

    // Oracle only: every client installation's NLS_LANG set to AMERICAN_AMERICA,
    // keeping its character set, after telling the user.
    void VerificaNLSLang();
    void PovoaUsa4CasasDecimais();
    // The server's version check of this program (the executable's name when
    // `pAplicacao` is empty); a refusal raises.
    void VerificaVersao(const QString& pVersao, const QString& pAplicacao);

    // Change log of the record `DataSet` stands on: "I", "A" or "E"; -1 for the
    // session's company or dealership. A log row the server refuses raises.
    void GravaLogAlteracao(TClientDataSet& DataSet, const QString& sPfTabela, const QString& sPfChave,
                           const QString& sPfTipo, int pEmpresa, int pRevenda);
    // Handlers of a dataset whose first aggregate names its table and whose
    // "CHAVE:A;B" aggregates name its key fields.
    void GravaLogAlteracaoBeforePost(TClientDataSet& DataSet);
    void GravaLogAlteracaoAfterDelete(TClientDataSet& DataSet);
    bool GravaLogErro(int PUsuario, const QString& PFormulario, const QString& PEMessage, const QString& PSQL,
                      const QString& PMensagem, int PEmpresa, int PRevenda, const QString& pZeltDMS);
    // The companies a master company's records are copied to (0 for a part that is not a number).
    QList<int> EmpresasDuplicacao(int PEmpresaOrigem);

    // --- Validation and formatting of typed values ------------------------------
    // Chassis number: 0 accepted, 2 not 17 characters, 3 a forbidden character
    // (no check for the brand types "Q" and "T").
    int ChassiValido(const QString& chassi);
    // The CEP belongs to the state ("EX", abroad, takes any CEP above 01000-000).
    bool ChecaCEP(int pfCep, const QString& pfEstado);
    // The state's CEP ranges as the messages show them; "" for an unknown state.
    QString FaixaCEPValidos(const QString& pfEstado);
    // The problems of a dealer code, one line each ("\n", the problem, sMsg);
    // "" when none. With bExibeMensagem the brands that require the code also
    // see them in a warning.
    QString ValidarNumeroDN(const QString& sNumeroDN, const QString& sDigitoDN, const QString& sMarca, bool bExibeMensagem,
                            const QString& sMsg);
    QString FormataNumeroDN(const QString& sPvNumeroDN, const QString& sPvDigitoDN, bool bFormata);
    // The brand digit (7 or 8) off and on the dealer code of the brand parameter
    // tables. A code that is not a whole number raises EConvertError.
    QString ExtraiDigito7DoNumeroDN(const QString& sPfNumeroDN);
    QString IncluiDigito7NoNumeroDN(const QString& sPfNumeroDN, const QString& sPfTabela);
    // The session's brand has automaker dealer codes.
    bool ValidaMarca();
    // "" when the year-month is empty or written AAAA-MM, else the error text.
    QString ValidarFormatoAnoMes(const QString& sPfAnoMes);
    // CNPJ as ###.###.###/####-## (15 digits), CPF as ###.###.###-##.
    QString FormataCNPJCPF(const QString& sPfCNPJCPF);
    // True, after a warning, when the field holds the forbidden text.
    bool ProcuraStringEmString(const QString& pCampo, const QString& pCaracter);
    // Leading zeros off (the last character always stays).
    QString RetiraZeros(const QString& Codigo);
    QString RetiraBarras(const QString& Codigo);
    QString RetiraEspacos(const QString& Codigo);
    QString RetiraPontos(const QString& Codigo);
    QString Retiratraco(const QString& Codigo);

    // --- Personal-data masking ----------------------------------------------------
    // What a screen may show of a customer's data under the session's brand and
    // brand type. Positions past the end of a short text give nothing.
    QString RetornaAnonimizado(const QString& sPbInformacao, TTipoCampoAnonimizacao iPbTipo);
    QString AjustaNomeClienteLGPD(const QString& pNome, const QString& sLcMarca);
    QString AjustaPlacaLGPD(const QString& Placa);

    // --- Date presets and time arithmetic ---------------------------------------
    // Moves the dated start ("INI") and end ("FIM") controls of PPai (and of the
    // containers inside it) from the day DataAnt to today by the preset Tipo:
    // "AU", "ME", "MD", "AM", "AD", "AC". An end control is the start's name with
    // its first "Ini" turned into "Fim"; a missing one raises.
    void AtualizaDatas(QObject* PForm, QWidget* PPai, const QString& Tipo, TDateTime DataAnt);
    // The span as a periodicity ("H", "D", "M") and a whole quantity, and the
    // end it implies. A quantity that is not a whole number raises EConvertError.
    void CalculaTempo(TDateTime PDtaInclusao, TDateTime PDtaExclusao, bool BAlteraPeriodicidade, QString& SPeriodicidade,
                      QString& SQtdPeriodicidade, TDateTime& PDtaExclusaoAlt);
    // Kilometres per 30-day month from the sale to the processing date.
    int CalculaKmMedia(TDateTime DtaVenda, int KmAtual);

    // --- User's companies, dealerships and brands ----------------------------------
    // SQL of the pick lists of a menu entry: every dealership for user 0 and
    // users of group 0, else the pairs granted in GER_USUARIO_MENU.
    QString BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario);
    QString BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario);
    QString BuscaRevendaUsuario(int PMenu, int PUsuario);
    QString BuscaEmpresaUsuario(int PMenu, int PUsuario);
    QString BuscaMarcaUsuario(int PMenu, int PUsuario);
    // PSelecao "N": the dealerships of the brands listed in PMarca, whoever asks.
    QString BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString& PMarca, const QString& PSelecao);

private:
    int ContaCaractere(QChar caractere, const QString& texto);
    void AjustaChaveNLSLang(const QString& chave);
    // Hands GravaLogAlteracao to the general data module for as long as the module lives.
    class LigacaoLogAlteracao {
    public:
        explicit LigacaoLogAlteracao(TdmFuncoesGerais& modulo);
        ~LigacaoLogAlteracao();
        LigacaoLogAlteracao(const LigacaoLogAlteracao&) = delete;
        LigacaoLogAlteracao& operator=(const LigacaoLogAlteracao&) = delete;
    };
    LigacaoLogAlteracao ligacaoLogAlteracao_{*this};

public:
    // --- Fiscal calculations and electronic invoices ----------------------------
    // Codes these operations put into SQL unquoted (client, CFOP, company,
    // dealership) must be whole numbers: any other text raises EConvertError
    // before a statement is built. Texts go in through QuotedStr.

    // Interstate ICMS to a final consumer for one item sold to `PCliente`:
    // whether it applies (PCalcICMSOperInter) and every value of it. All
    // outputs start cleared except PBCFCP, a caller's FCP base kept when above 0.
    // A rate of 100 % or more in a gross-up raises EMathError.
    void VeSeCalcICMSOperInter(const QString& PCliente, const QString& PCodCFOP, const QString& Porigem, int PContato,
                               double PValorLiq, double PValIPI, QString& PUFCliente, bool& PCalcICMSOperInter,
                               double& PPctParilhaICMSInter, double& PAliqICMSUFDest, double& PAliqICMSUFEnvol,
                               double& PAliqICMSCombPobre, double& PValICMSPartilUFRem, double& PValICMSPartilUFDest,
                               double& PValICMSCombPobreza, double& PVBCUFDest, double& PBCFCP, double& pPCT_FCP_DIFERIDO,
                               double& pVAL_FCP_DIFERIDO, double& pVAL_FCP_EFETIVO, double& pVAL_ICMS_Normal);
    // State, final-consumer flag, state registration and presence indicator of
    // the delivery-place client; with no row the outputs stay as they came.
    void ConfereEnderecoEntrega(const QString& PCliente, const QString& POrigem, int PContato, QString& pUF_ClienteEntrega,
                                QString& pConsumidorFinal_ClienteEntrega, QString& pContribuinte_ClienteEntrega,
                                QString& pIndicadorPresencao_ClienteEntrega);
    // A registered taxpayer the rate-difference rules apply to.
    bool ClienteAptoParaDifal(int PCliente);

    // Bookkeeping block and document model of a fiscal document.
    QString RetornaBlocoPisCofins(const QString& sPfModeloDoc, const QString& sPfCFOP);
    bool VaiParaC500(const QString& sPfModelo, const QString& sPfCFOP);
    QString fRetornaModeloNF(const QString& sPfSERIE_NOTA_FISCAL, const QString& sPfCOD_MODELO_NF_USOFISCAL,
                             const QString& sPfNFE_CHAVE_ACESSO, const QString& sPfNFSE_CHAVE_ACESSO, const QString& sPfCFOP,
                             double dPfTOT_servicos, const QString& sPfChamadoDe, const QString& sPfVersaoLayOut);
    // "13" for CST 70, "03" for 50..56 and 60..66, else empty; EConvertError for another text.
    QString RetornaNatBCCreditoPISCOFINSPorRegra(const QString& sPfCST);
    // The server's CST rules.
    QString RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao, const QString& PCFOP,
                                const QString& PPessoaFisicaJurica, const QString& PComSemValorPisCofins,
                                const QString& PPosicaoFiscal, QString& sPfNatOperacaoCred, const QString& PComSemBasePisCofins,
                                QString& sPfNAT_REC);
    QString RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao, const QString& PCFOP,
                          const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI, const QString& PPosicaoFiscal,
                          const QString& PComSemBaseIPI);
    // Whether the ICMS exoneration reason is allowed for the CST(s); when not,
    // sPErro says which reasons are.
    bool VerificaMotivoDesoneracaoPorCST(const QString& sPCST, const QString& sPMotivoDesoneracao, QString& sPErro);
    // Tax substitution of one item, with the dealership's state added.
    void CalculaValorICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
                                double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
                                double ICMS_Interestadual, double& BaseF_ICMS_Retido, double& Valor_ICMS_Retido,
                                double& Valor_ICMS_Operacao_Propria, double& PValFCP, const QString& PSuframa,
                                double ValTotItemICMSNormal, double PPctCargaTribMedia, bool PUtilizaSuframaNordeste,
                                const QString& PSomaIPIICMSCalcST, double PctBaseICMSRetido, const QString& PUFCliente,
                                double PPctFECP, double PAliqFCPST, bool PbFCPCompoeICMSSTDIFAL, const QString& PEhOrgaoPublico,
                                bool PbSomaICMSSTBasePCC, double PValICMSComoDesconto, int PNroOS, const QString& PConsumidorFinal);
    void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                  double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                  double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria);
    QString RetornaCodigoMD5();
    bool TestaSomarAoTotalNF(const QString& pCodCFO);
    bool EntraComValoresRTCNaRetaguarda(const QString& sPfModadlidade, const QString& sPfTipoNotaCredDeb);
    bool EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString& sPfChaveRef);
    // 'V1','V2' from the parts parameter's blank-separated list.
    QString ObtemTransacoesNaoConsiderar();
    bool NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao);

    // Income tax and PCC withheld on services and parts; the caller keeps the
    // accumulators between the items of one invoice.
    void CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico, const QString& PTipoCalculo, double PValTotal,
                          double& PBaseTotalIR, double& PValorIrItem, double& PValorTotalItem, double& PSomatorioIRItem,
                          double& PAliquotaIrServico, const QString& PArredondaTruncaIR);
    void CalcularIrPecas_PorItem(const QString& PEmpresa, const QString& PTipoNota, const QString& PSomaICMSRetido,
                                 const QString& POrgaoPublico, int PProduto, int PCliente, double PValTotal, double PValIcmsRetido,
                                 QString& Pcategoria, QString& PDescCategoria, double& PBaseIRItem, double& PBaseTotalIR,
                                 double& PValorIrItem, double& PSomatorioIRItem, double& PAliquotaIRItem);
    void CalcularIrPecas_PorTotal(const QString& PEmpresa, const QString& PTipoNota, const QString& PTipoServicoS,
                                  const QString& PSomaICMSRetido, const QString& POrgaoPublico, int PIdentificador, int PCliente,
                                  double& PValorIrItem);
    void CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString& sPfTipoCalculo, const QString& sPfArredondaTruncaPCC,
                           double dPfValServico, double dPfPAliquota, double& dPfValBaseAcumulada, double& dPfValItemAcumulado,
                           double& dPfValItemCalculado, double& dPfDiferenca);

    // Spreads the invoice contact's freight, insurance, packing and financial
    // charges over the rows of the data source's table, in proportion to each
    // row's net value; the lines add up to each charge's total.
    void RateioDadosAdicionais(TDataSource* dtsTabelaRateio, int PContato, const QString& POrigem, const QString& PEmpresa,
                               const QString& PRevenda, double PTotalPecas, const QString& QuantidadeQTde);

    // NF-e events, cancellation, voiding and access-key validation: the client
    // adds the receiving body and the time-zone offset; the server builds, signs
    // and sends. XML comes back as Windows-1252 text.
    bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                   const QString& pWebService, const QByteArray& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                   QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento, const QString& pCNPJ);
    bool EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                               const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                               QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento,
                               int pFusoLocal, const QString& POrgao, const QString& pCNPJ, const QString& pCNPJAutorizado,
                               const QString& pTpAutorizacao);
    bool EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                     const QString& pWebService, const QString& sPfMotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                     QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento, const QString& pCNPJ,
                     const QString& sPfTPAG, const QString& sPfIndPag, const QString& sPfCNPJPag, const QString& sPfUFPag,
                     const QString& sPfCNPJIF, const QString& sPftBand, const QString& sPfcAut, const QString& sPfCNPJReceb,
                     const QString& sPfUFReceb, double dPfValor, TDateTime dtPfDataRec);
    bool EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                               const QString& pWebService, const QString& sPfMotivoEvento, const QString& sPfProtAutNFe,
                               double PNrRequisicao, QString& pDescrStatus, QString& pProtEnvioEvento, int& pStatus,
                               QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento, const QString& pCNPJ);
    bool EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                      const QString& pOrdem, const QString& pWebService, const QString& sPfMotivoEvento, const QString& sPfProtAutNFe,
                      double PNrRequisicao, QString& pDescrStatus, QString& pProtEnvioEvento, int& pStatus, QByteArray& pXmlEvento,
                      QByteArray& pXmlEnvioEvento, const QString& pCNPJ, const QString& pUNIDADE, double pIBS, double pCBS,
                      double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS, TDateTime dtPfData, double pBC, double pPCRED_IBS,
                      double pPCRED_CBS, int pCCredPres);
    bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso, const QByteArray& MotivoCC,
                          double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento,
                          QByteArray& pXmlEnvioEvento);
    bool CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                    const QString& pJustificativa, const QString& pWebService, const QString& pVersao, double PNrRequisicao,
                    QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus, QByteArray& pXmlCancel, QByteArray& pDanfe,
                    const QString& sPfTipoEvento, int iPfSequencia);
    bool InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial, double pNroFinal,
                            int pNfeCodigoUf, int pNfeAmbiente, const QString& pWsNfeInutilizacao, const QString& pNfeTipoUtilizacao,
                            const QString& pWsIntegracaoNfe, const QString& pCNPJ, const QString& pNfeCertificado,
                            const QString& pPathCertificado, const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo,
                            QString& pProtocolo, QByteArray& pXmlInutilizacao);
    // The server's answer, after which the session takes the server session's NF-e settings.
    bool VerificaServidoNFeVKR(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE, bool pEmissaoNfe,
                               const QString& pTipoNota);
    // Check digit and, for a model-55 key, the authority's status; a refusal
    // shows the [Erro 2647] warning.
    bool ValidaChaveAcesso(int pEmpresa, int pRevenda, const QString& pChaveAcesso);

    // DANFE: created by the server, stored in and opened from the dealership's
    // invoice-image folder.
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, TTipoIntegracaoNFe& pTipoIntegracaoNFe,
                          QString& pLogotipo, QString& pMarcaDagua, bool PUtiliza4DecimaisPecas);
    // Copies the file in under "<document><sep><invoice><sep><series><sep>Danfe<ext>",
    // replacing a stored one only once the copy is complete.
    bool GravaArquivoDanfe(const QString& PArquivoOrigem, int PCliente, const QString& Pnota, const QString& PSerie);
    bool VisualizaArquivoDanfe(const QString& PNomeArquivo);

private:
    // Receiving body of the correction letter and of events without their own column.
    QString RetornaOrgaoEvento(int pEmpresa, int pRevenda);
    // The dealership's time-zone offset, else the machine's bias in minutes.
    int FusoHorarioRevenda();
    void FusoHorarioWindows(int& pFuso);
    // The offset of a company and dealership, else the machine's bias.
    int fusoHorarioDe(int pEmpresa, int pRevenda);
    // Receiving body of an event of the given company and dealership from the
    // recipient-manifestation columns or the event columns.
    QString orgaoEventoRevenda(int pEmpresa, int pRevenda, bool manifestacao);
    // Folder and separator of the invoice images; false with the message when no folder is set.
    bool leParametrosImagem();
    // The user sees only the company and dealership pairs granted to him.
    bool usuarioRestrito(int PUsuario);
    // One dated start control of a preset other than "AU".
    void atualizaDataInicial(QObject* PForm, QObject* controle, const QString& Tipo, TDateTime hoje, TDateTime DataAnt);

public:
    // --- Payroll file layouts (LayoutTXT) -------------------------------------------
    // A new empty layout whose column values are joined by `Separador`.
    std::shared_ptr<ILayoutTXT> CriaLayoutTXT(const QString& Separador);
    // The payroll system Humanus's twelve columns, joined by ";".
    std::shared_ptr<ILayoutTXT> CriaLayoutTXTHumanus();

    // --- Workshop and vehicle checks -----------------------------------------------
    // The DTC grid of a workshop order: one row per code type (TIPO_DTC, a
    // description, DTC1..DTC6). With bPfCriarLinhas the grid is rebuilt with
    // the seven types; then the source's rows from its current position fill
    // the codes of their type. The grid is left on its first row.
    void CarregaGridDTC(TClientDataSet& dPfCdsGrid, TClientDataSet& dPfCdsFonte, bool bPfCriarLinhas);
    // Writes the grid into the order's stored rows: a type whose codes are all
    // empty loses its row, the others are edited or inserted (LINHA and
    // SEQUENCIA only when iPfNroLinha is not -1).
    void AtualizaDTC(TClientDataSet& dPfCdsGrid, TClientDataSet& dPfCdsDestino, int iPfNroOS, int iPfNroLinha);
    // True when an engine (types 1 to 3) or communication (6) row holds a code.
    bool VerificaDTC(TClientDataSet& dPfCdsGrid);
    // The next entry number of the contact's requested parts; 1 (after the
    // server's message) when the query fails.
    int BuscaProximoNroLancamento(int Contato);
    // Whether the vehicle's last closed invoice is of a type the transaction is
    // linked to (true when the transaction has no linked types or the vehicle
    // no closed invoice); when not, sPfMensErro says which types are allowed
    // and what the last invoice was. A failed query raises the server's message.
    bool VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo, const QString& sPfTransacao, QString& sPfMensErro);
    // An identical vehicle in stock bought from the factory earlier and not
    // reserved by another proposal of the dealership (the most recently bought
    // of them). A failed query raises the server's message.
    bool ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo, QString& pfVeiculoMaisAntigo);
    // SQL expression of the vehicle's internal service orders since its last
    // entry ("0" unless bPvDesconsideraServicos); the arguments are SQL
    // expressions, pasted as given.
    QString DesconsideraServicos(const QString& pEmpresa, const QString& pRevenda_Origem, const QString& pChassi);
    // Whether the proposal's invoice has left the gate: false when the
    // proposal is unknown or a gate record of it stands in "N".
    bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda);
    bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, TDateTime& pDtLiberacao);
    // Status of the sales-force order of the dealership's proposal ("Entrega"
    // is sent as "Billed"), with the delivery date the dealership scheduled.
    void AtualizaPedidoSalesFord(int pEmpresa, int pRevenda, int pPedido, const QString& pStatus);

    // --- Payment, budget and credit checks ---------------------------------------
    // Number of payment lines of the contact (or of the proposal, when given)
    // whose condition fits the kind ("D"/"B" not cash, "B" blocking credit, "A"
    // advances). Contact and proposal must be whole numbers (EConvertError).
    int VerificaCondPagto(const QString& sPfTipoDeConsulta, const QString& sPfNrContato, const QString& sPfNrProposta);
    bool AdiantamentoReferenciadoOK(const QString& sPfChaveRef, const QString& sPfNrContato, const QString& sPfNrProposta);
    // The available value of the first pending budget of the origin, department
    // and supplier that holds more than dValorSol (iOrcamento takes it); 0 when none.
    double VerificarValorDisponivelEmpenho(int iOrigem, int iDepartamento, int icliente, int iEmpresa, int iRevenda, double dValorSol,
                                           int& iOrcamento);
    // The server's credit check of the customer in SAP, under a waiting window
    // that goes away (and the cursor comes back) however the call ends.
    bool VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                            int& pCodClienteFaturamento);
    // An account's value made negative (or zero) from an edit box, a data
    // source's or a dataset's row of CODIGO sLcConta; any error gives 0.
    double SnapOn_ObtemValorContaNegativa(QObject* Sender, TDataSource* dtsValor, const QString& sLcConta, TClientDataSet* cdsValor);
    bool PermissaoMenuLancamentos(int Menu, int Empresa, int Revenda, qint64 Titulo, const QString& Duplicata, const QString& txtTipo,
                                  const QString& txtCaminho, const QString& txtTipoOrig);
    QString PegaDescricaoCategoria(const QString& pTipoCategPeca);
    QString DefineNumeroNota(const QString& sPfNumeroNF);
    // Field number `Campo` (1-based) of the line, its "." dropped.
    QString BuscaValorCampo(const QString& LinhaArq, const QString& Separador, int Campo);

    // --- Folders, images, links and integration switches -------------------------
    // Open the vehicle's attachments folder and the proposal's linked-documents
    // folder below the folders of the vehicle parameters, offering to create
    // them. A chassis or proposal that would name a folder outside is refused.
    void AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString& pfChassi);
    void AbrePastaDocVinculados(int PEmpresa, int PRevenda, const QString& PProposta);
    // Open every existing scanned image of the invoice or of the customer (one
    // per listed extension); true when one opened, or when the image parameters
    // were unusable (the dialog said so). An unknown customer opens nothing.
    bool VisualizaNota(int PCliente, const QString& Pnota, const QString& PSerie);
    bool VisualizaImagemCliente(int PCliente, int PSequencia);
    // Runs the browser with the link as its one argument and waits for it (one
    // hour at most); true when it started.
    bool VisualizaLink(const QString& PNavegador, const QString& PLink);
    bool VerificaMenuWeb(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);
    bool UtilizaDrovix();
    bool UtilizaLutova();
    bool UtilizaWebVeiculos();
    // Read once per process, on the first call of a "FORD" session.
    bool UtilizaSalesForceFord();
    bool UtilizaAgendaOnlineFCA();
    bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                        const QString& sPfTextoTAG, bool bPfPerguntar, const QString& sPfTipoOS, int iPfNroOS, int iPfNroContato,
                        int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta, int iPfTipoRevisaoServico,
                        const QString& iPfChassi, const QString& iPfCampanhaRecall);
    bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais, int iPfDDD,
                             int iPfCelular, int iPfFormaContato, TDateTime tPfDtaProvidencia, const QString& sPfTexto,
                             const QString& sPfTipoSMS);
    // Sends the attachment (copied to "OSTemp<time>.pdf" beside the executable)
    // to the payment hub's mail; the copies there are thinned to five.
    QString EnviaEmailDrovix(const QString& pEmail, const QString& pUrl, const QString& pAnexo, const QString& pNroOS,
                             const QString& pTipo, const QString& pStatus);

    // --- Payroll web API -----------------------------------------------------------
    // A new client of the payroll movement import (HumanusAPI.h) on this
    // module's connection and session.
    std::shared_ptr<IHumanusAPI> CriaHumanusAPI();

private:
    // The four image parameters of the session's dealership; false (after the
    // message) when one is empty.
    bool ParametrosImagemOK();
    // The customer's CPF or CNPJ in 14 digits into `Cliente`; false, leaving it, for an unknown customer.
    bool documentoCliente(int PCliente);
    // Opens every existing "<base>.<extension>" of the listed extensions.
    bool abreImagens(const QString& base);
    // Opens (offering to create) the sub-folder of the parameter folder read by `sql`.
    void abrePastaVeiculo(const QString& sql, const QString& mensagemVazia, const QString& subpasta);
    // UTILIZA_SALES_FORCE as first read; the module lives as long as the
    // process, so it is read once per process.
    std::optional<QString> salesForceLido_;

public:
    // --- Scheduled report runs and report filter capture --------------------------
    // Stores (PGravar) or deletes the schedule row of Menu and Contador with
    // the controls of PPai; the schedule defaults only go into a new schedule.
    void GravaAgenda(QObject* PForm, QWidget* PPai, bool PGravar, int Contador, int Menu, const QString& Botao);
    // Puts the stored values back into the controls; sets the session's ProcessoAgenda.
    void RestauraAgenda(QObject* PForm, QWidget* PPai, int Contador, int Menu);
    // cdsParametrosRel emptied and filled with the label and value of each visible filter.
    void ExportaFiltro(QObject* PForm, QWidget* PPai);

    // --- Vehicle stock and parts movement SQL builders ----------------------------
    // Texts only, run by the caller. The stock builders leave their pieces in
    // the sPv* fields, which MontaSQLQtdVeicTerceiros reuses; the lists are
    // ready SQL value lists, checked (EConvertError) and pasted as given.
    QString MontaSQL(int iPfEmpresa, const QString& sPfRevendas, int iPfSelecao, int iPfTipoVeiculo, bool bPfSituacaoPagar,
                     bool bPfIdentificacao, bool bPfDatasPassadas, TDateTime tPfDataInventario, const QString& sPfTipoTransacao,
                     const QString& sPfSituacoes, const QString& sPfCategoriaVeiculo, const QString& sPfModelos, bool bPfOrdenar,
                     bool bPfSituacaoPagarReferencia, bool bPfConsideraDespesas, const QString& sPfCategoriaVeiculoDesconsiderar,
                     const QString& sPfOutrasMarcas, const QString& sPfVeiculos, bool bPfRevendaBiMarca, const QString& sPfMarca,
                     bool bCat42, bool bPfDesconsideraServicos, const QString& sPfComb, const QString& sPfFamilia);
    QString MontaSQL(int iPfEmpresa, int iPfRevenda, int iPfSelecao, int iPfTipoVeiculo, bool bPfSituacaoPagar, bool bPfIdentificacao,
                     bool bPfDatasPassadas, TDateTime tPfDataInventario, const QString& sPfTipoTransacao, const QString& sPfSituacoes,
                     const QString& sPfCategoriaVeiculo, const QString& sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                     bool bPfConsideraDespesas, const QString& sPfCategoriaVeiculoDesconsiderar, const QString& sPfOutrasMarcas,
                     const QString& sPfVeiculos, bool bPfRevendaBiMarca, const QString& sPfMarca, bool bCat42,
                     bool bPfDesconsideraServicos, const QString& sPfComb, const QString& sPfFamilia);
    // Vehicles held by or for others at the inventory date (`PDataInvVeiculo`,
    // a date literal); PDataIniTerc, PDataFimTerc and PSQLValCustoContabil are not used.
    QString MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda, const QString& PTransaPoderTerceiros,
                                     const QString& PDataInvVeiculo, const QString& PDataIniTerc, const QString& PDataFimTerc,
                                     const QString& PSQLValCustoContabil, const QString& PIndicaPropriedade, const QString& sPfVeiculos);
    // Cost and profit expressions of a proposal (alias vcr_proposta) and its vehicle (vcr_veiculo).
    QString MontaSQLValorCustoHistorico(const QString& vcr_proposta, const QString& vcr_veiculo);
    QString MontaSQLValorCustoPresente(const QString& vcr_proposta, const QString& vcr_veiculo);
    QString MontaSQLValorLucroBruto(const QString& vcr_proposta, const QString& vcr_veiculo);
    QString MontaSQLValorLucroGerencial(const QString& vcr_proposta, const QString& vcr_veiculo);
    QString MontaSQLValorPresenteVenda(const QString& vcr_proposta, const QString& vcr_veiculo);
    // Parts of others held by the dealership.
    QString MontaSQLQtdPecasPertenceTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque, const QString& pDataInicial,
                                              const QString& pDataFinal, const QString& pMostrarPT, const QString& PGrupos,
                                              const QString& PMarcas, int PPItem, int PUItem, const QString& PTabela,
                                              const QString& PAnoeMesTabela, const QString& sPfPecas, bool PBalcao);
    // The dealership's own parts held by others; reads the transactions that
    // do not move stock once per company and dealership list.
    QString MontaSQLQtdPecasTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque, const QString& pDataInicial,
                                      const QString& pDataFinal, const QString& PGrupos, const QString& PMarcas, const QString& PTabela,
                                      const QString& PAnoeMesTabela, int PAno, int PMes, bool PConsideraTransfTerceiros, int PPItem,
                                      int PUItem, const QString& sPfPecas);
    // Fulfilment movements of parts (pAno and pMes are not used).
    QString MontaSQLQtdFulfillment(int pEmpresa, const QString& pRevenda, int pItemEstoque, const QString& pDataInicial,
                                   const QString& pDataFinal, const QString& pTipoFulfillment, const QString& pTabela,
                                   const QString& sPfPecas, const QString& pAnoMesTabela, int pAno, int pMes, int PPItem, int PUItem);
    // The items of one invoice of kind "P", "L", "S" or "V" in one 48-column
    // layout; empty for any other kind.
    QString RetornaSQLItensDaNF(int PNumeroNota, const QString& PSerieNota, const QString& PTipoTransacao, const QString& PTipoItem,
                                int PContadorNota, int iPfEmpresa, int iPfRevenda);

    // --- Record selection and small dialogs ---------------------------------------
    // Runs the statement and lets the user pick rows of its result in the
    // pick-list window; `SeleStList` holds the keys to show chosen and, when the
    // user confirms, the chosen keys (a key of several fields joined with
    // "<|>"). A `TituloJanela` starting "NOTMULT" allows one row only.
    bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                            const QString& ListaTitulos, QStringList& SeleStList);
    bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                            const QString& ListaTitulos, int SeleIndex, QStringList& SeleStList);
    // The next SelecionaRegistros only shows the rows given as chosen and asks
    // for confirmation under this caption ("Confirme os dados" when empty).
    void ApenasConfirmaMultiSelecaoRegistros(const QString& ATextoJanela);
    // A modal choice of one text of `Lista`; true on OK with the choice in `Selecao`.
    bool InputComboBox(const QString& ACaption, const QString& APrompt, const QStringList& Lista, QString& Selecao);

    // --- Inspection checklist of a workshop order -----------------------------------
    // Loads cdsRelCheckListInspecao with the checklist lines of the kits used on
    // the order's parts and services of the kinds printed (a flag "N" leaves its
    // kind out; kind "X" always counts); true when there is a line.
    bool GravaCheckListInspecao(int pNrOS, const QString& Impressao_Externa, const QString& Impressao_Interna,
                                const QString& Impressao_Garantia, const QString& Impressao_Revisao);
    // The service-order kinds those flags print, as an SQL value list ending 'X'.
    QString tiposServicoCheckList(const QString& Impressao_Externa, const QString& Impressao_Interna,
                                  const QString& Impressao_Garantia, const QString& Impressao_Revisao) const;

    // --- Delimited text export of reports ---------------------------------------------
    // The tax amounts of a parts movement as texts "0.00", each amount above 0
    // prorated from `pQuantidadeMovto` to `pQtdPecPecaDuasTributacoes` and
    // rounded to cents (0.00 otherwise); the two rates as given. A zero
    // movement quantity raises.
    void GeraCamposParaTabelaDetalhe(double pQuantidadeMovto, double pQtdPecPecaDuasTributacoes, double pValorICMS_Outros,
                                     double pAliqICMS_Outros, double pBaseICMS_Outros, double pOutros, double pIsento,
                                     double pValorICMS, double pAliqICMS, double pBaseICMS, double pValorICMSRet,
                                     double pBaseICMSRet, double pBasePis, double pValorPis, double pBaseCofins, double pValorCofins,
                                     double pCustoComICMSret, double pCustoSemICMSret, QString& pValorICMS_Outros_str,
                                     QString& pAliqICMS_Outros_str, QString& pBaseICMS_Outros_str, QString& pOutros_str,
                                     QString& pIsento_str, QString& pValorICMS_str, QString& pAliqICMS_str, QString& pBaseICMS_str,
                                     QString& pValorICMSRet_str, QString& pBaseICMSRet_str, QString& pBasePis_Str,
                                     QString& pValorPis_str, QString& pBaseCofins_str, QString& pValorCofins_str,
                                     QString& pCustoComICMSret_str, QString& pCustoSemICMSret_str);

    // Redefines cdsCamposArquivo (ORDEM, CAMPO), empty.
    void CriaDatasetCamposArquivo();
    // The user's choice of the fields of `dtsTabela` (break columns never
    // offered) into CamposTabelaMaster or CamposTabelaDetalhe as 'A','B', or
    // "Cancelou" when cancelled.
    void SelecionaCamposArquivo(TClientDataSet& dtsTabela, bool TabelaMaster, const QString& NomeTabela);
    // Writes the chosen fields of every record (and of the detail rows the
    // loader brings for each) to a ";" text file in Windows-1252 with CR LF.
    void GeraTextoRelatorios(TClientDataSet& dtsTabelaMaster, bool TabelaDetalhe, TClientDataSet& dtsTabelaDetalhe,
                             const GetFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe);
    // Master only, to CaminhoeNomeArquivo when given; a file that cannot be
    // created is reported ([Erro 2633]) and nothing is written.
    void GeraTextoRelatorios(TClientDataSet& dtsTabelaMaster, bool TabelaDetalhe);
    // Master only; `PedeNomeArquivo` always asks for the file.
    void GeraTextoRelatorios(TClientDataSet& dtsTabelaMaster, bool TabelaDetalhe, bool PedeNomeArquivo);

    // --- Spreadsheet cell buffer and grid export --------------------------------------
    // Redefines cdsPlanilhaExcel as one record per sheet and cell, empty.
    void CriaDatasetPlanilhaExcel();
    // One cell; a second record for the same sheet and cell raises and is not kept.
    void GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula, const QString& PValor,
                                   const QString& PAlinhamento, int PCor, bool PNegrito, const QString& PNomeFonte,
                                   int PTamanhoFonte, int PCorFonte, bool PBorda, bool PMerge, const QString& PVersaoPlanilha);
    // Writes every record of the grid, groups expanded, to an XLS file and, with
    // `pAbreAuto`, opens it for a user who holds the permission to.
    void ExportaGridExcel(const QString& pArquivo, ui::GridWidget& pView, bool pAbreAuto);

    // --- Grid and chart helpers of the report screens --------------------------------
    // The functions of a comma list of function numbers in a modal list
    // (a part that is not a whole number raises EConvertError).
    void MostraGrigFuncoes(const QString& pfFuncoes, const QString& pfCaption);
    static constexpr int kAlturaPainelFuncoes = 41;
    // The cell's text colour from the day count in column `pColuna` of its record.
    void CorDiasEstoque(int pColuna, const ui::GridCustomDraw& pAViewInfo, const ui::GridLevel& pNivel);
    // Shows the panel in a modal dialog and gives it back to its parent, hidden.
    void AbreFormLegenda(const QString& pCaption, QWidget* pPanel);
    // Shows the chart level; pItem 0, 1, 2: only the series of values ("_VLR"),
    // quantities ("_QTD") or percentages ("_PER"); 3: every series.
    void ConfiguraGrafico(TcxGridDBChartView& pLevel, int pItem);
    void TipoGrafico(const QString& pTipo, int pContador, TcxGridDBChartView& pView);
    // "spdExpande" expands every group, "spdAgrupa" collapses them.
    void AgrupaExpandeGrid(const QObject& pBotao, TcxGridDBTableView& pView);
    // The field of the last sorted column in column order with its direction
    // ("A" or "D"); empty, the arguments untouched, without one.
    QString RetornarIndiceCxGridVKR(QString& AscDesc, bool& IndiceDefault, TcxGridDBTableView& Grade);
    // Previews the grid or chart with the standard page header.
    void ImprimeGridGrafico(TdxGridReportLink* pLink, TcxCustomGridView* pLevelChart, const QString& pTitulo, const QString& pUsuario,
                            const QString& pEmpresa, const QString& pRevenda, const QString& pFiltro1, const QString& pFiltro2,
                            const QString& pFiltro3, const QString& pFiltro4, const QString& pFiltro5);

private:
    // The parts of the text cut at ";" (untrimmed; nothing for an empty text).
    static void QuebraTexto(const QString& Texto, QStringList& Lista);
    // Average letter width and the line height of the font.
    static QSize TamanhoMedioCaractere(const QFont& fonte);
    // The text export's file: the given one, the export folder's automatic
    // name, or the one the user names (empty: nothing to write).
    QString nomeArquivoTexto(bool usaCaminhoInformado, bool pedeNome);
    void escreveTexto(const QString& arquivo, TClientDataSet& master, TClientDataSet* detalhe,
                      const GetFuncaoCarregaTabelaDetalhe& carrega, bool erroPermissao);
    // Schedule rows and the walkers over a container's controls.
    void abreAgenda(const QString& colunas, int Contador, int Menu);
    void fechaAgenda();
    void SalvaControles(QObject* PForm, QWidget* PPai);
    void RestauraControles(QObject* PForm, QWidget* PPai);
    void CapturaFiltros(QObject* PForm, QWidget* PPai);
    void GravaParametroRelatorio(const QString& pLabel, const QString& pValor);

public:
    // --- Double taxation of parts: entry balances and links (udmFuncoesGeraisBitributacao*.cpp) ---
    // Every step goes to the process log "C:\Temp\LogProcessoBitributacao.txt".
    // A query or link insert the server refuses raises its reason: a failed
    // query never reads as "no entry". A link and the balance it takes are one
    // transaction, the entries read after its first write holds them: a
    // refused or lost step leaves neither.

    // The open entries of the item (balance above 0, status "F"), oldest first.
    std::unique_ptr<TClientDataSet> BuscaQtdDisponivel_PecPecaDuasTributacoes(int Empresa, int Revenda, int pItemEstoque);
    // Links item pOrdem of the invoice to the oldest open entry of the part
    // (or the first row of pComandText) and, unless pOpcao is "E", takes the
    // quantity off that entry's balance. Returns the quantity tied (at most the
    // entry's balance without pComandText), or 100000 when there is no entry.
    // cdsConsultaInvent is not used.
    double GravaFatMovimentoItemReferencia(const TNFRequest_bitributacao& sLcClasseBitTribut, int pItemEstoque, int pOrdem,
                                           double pQuantidade, TClientDataSet* cdsConsultaInvent, const QString& pComandText,
                                           const QString& pOpcao);
    // Sends the invoice to the web API's recording route; a refusal with a
    // message is shown as a warning.
    void ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda, double pNumeroNotaFiscal, const QString& pSerieNotaFiscal,
                                              const QString& pTipoTransacao, int pContador);
    // Ties the first part line of the workshop order or budget request to an entry.
    void ChamaGravaOSPecPecaDuasTributacoes(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut);
    // Links a workshop order's line (balance subtracted once, when the link is
    // made) or a budget's request (balance untouched) to the oldest entry not
    // yet held; the quantity tied, 0 without an open entry.
    double GravaOficinaMaisTrib(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut, int pItemEstoque, double pQuantidade);
    bool VerificaSeJaTemLancamentoNoOrcamento(int pOrcamento, int pNroLancamento, int pItemEstoque,
                                              const TNFRequest_Bitrib_Oficina& sLcClasseBitTribut);
    // Cash-desk closing: the quantities held by the day's counter attendances
    // not sent to the cash desk go back to their entries and the attendances
    // are deleted, both per row in one transaction; a row that fails is
    // reported ("Encerramento do Caixa") and left as it was. sPCaixa must be a
    // number and sPDataCaixa a date literal (EConvertError otherwise).
    void VerificaAtendemintosBalcaoPendentes(const QString& sPCaixa, const QString& sPDataCaixa);

private:
    bool ExisteLancamentoOS(const TNFRequest_Bitrib_Oficina& requisicao, int pItemEstoque, int nroLancamento);
    bool ExisteOrcamentoEntrada(const TNFRequest_Bitrib_Oficina& requisicao, int pItemEstoque, int numeroNota, int contador,
                                const QString& tipoTransacao, const QString& serie);
    // The rows of a query of these routines; a refused query raises the server's message.
    std::unique_ptr<TClientDataSet> consultaBitributacao(const QString& sql);
    // Runs a link insert; a refusal raises its reason in the user's words.
    void insereVinculoBitributacao(const QString& sql);
    // The steps of GravaFatMovimentoItemReferencia and GravaOficinaMaisTrib
    // after their first log line, run inside the transaction that holds the
    // item's entries (functions::bitributacao::vinculaComSaldo).
    double vinculaItemNota(const TNFRequest_bitributacao& sLcClasseBitTribut, int pItemEstoque, int pOrdem, double pQuantidade,
                           const QString& pComandText, const QString& pOpcao);
    double vinculaOficina(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut, int pItemEstoque, double pQuantidade);
    // One attendance given back and deleted in one transaction; false after the report.
    bool devolveAtendimentoBalcao(TClientDataSet& linha);

public:
    // --- Tax reform: movement taxes, tax API, CST lookups (udmFuncoesGeraisReforma*.cpp) ---
    // Whether the dealership's regime and the dated reform parameters put the
    // processing date under the consumption-tax reform; a lookup that fails
    // counts as no parameter.
    bool ConsiderarReformaTributaria2025();
    // Writes the reform's tax row of every item of the invoice (from the web
    // API, or copied from the referenced invoice) and the header's totals.
    // Numbers go into SQL with "." for the whole call. False with sPfMensagem
    // (the client has no postal code), after the API client's box, or with
    // sPfMsgException after a rollback; a CST 400 outside services answers true
    // with sPfMensagem set and writes nothing more. Company and dealership 0
    // stand for the session's.
    bool InsereMovimentoImpostos(int iPfNumeroNota, const QString& sPfSerieNota, const QString& sPfTipoTransacao,
                                 const QString& sPfTipoItem, const QString& sPfOrigemDaTabelaImpostos, int iPfContato,
                                 int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos, bool bPfFormularioEhNFe,
                                 QString& sPfMensagem, bool& bPfEmitiuNFeDePecas, QString& sPfSQLInsert, QString& sPfMsgException,
                                 int iPfEmpresaDest = 0, int iPfRevendaDest = 0, int iPfEmpresaOrig = 0, int iPfRevendaOrig = 0);
    // The header's sums of the invoice's tax rows and its government data; a
    // failure rolls back and leaves "[Erro 2133] ..." in sPfMsgException.
    // sPfIndBemMovelUsado: "1", anything else is written as null.
    void AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov, int iPfTipoOperGov,
                                     int iPfContadorNota, const QString& sPfSerieNota, const QString& sPfTipoTransacao,
                                     double dPfPercentualRedutorGov, bool bPfEhSuframa, bool bPfEhOrgaoPublico, bool bPfEhZonaFranca,
                                     QString& sPfMsgException, int iPfEmpresa, int iPfRevenda, const QString& sPfIndBemMovelUsado);
    // State, municipality code and category of the client the invoice is
    // delivered to (the contact's delivery place, else the client's own).
    void RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest, int iPfRevendaDest, int iPfContato, QString& sPfUf,
                                            QString& sPfMunicipio, int& iPfCategoriaCliente, int& iPfClienteEntrega);
    // A new ID_MOV_IMP from the counter inside the open transaction, skipping used ones.
    QString BuscaIdMovImp();
    // The base of CBS and IBS of an item: value less taxes (less the other
    // ICMS with the flag "S"); a negative base gives the taxes for a
    // free-description item ("L"), else the value.
    static double CalculaBaseReforma(double dPfValorItem, double dPfImpostos, double dPfIcmsOutros, const QString& sPfCalculaIcms,
                                     double dPfValorItemExtra, double dPfImpostosExtra, const QString& sPfTipoItem);
    // "1" for an entry of a used good from a private seller or a MEI, else "null".
    static QString RetornaIndBemMovelUsado(const TClientDataSet& row);
    // The reference value of an item row (VAL_VITEM_REF_TRIB): the answer's
    // when the invoice has no services, else the item's value with IPI, ICMS-ST
    // and FCP-ST (PIS/COFINS-ST when the invoice adds them, less the
    // desonerated ICMS when the invoice discounts it).
    static double ValorReferenciaItemReforma(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& resp);
    // IND_DOACAO of an item row: a donation classification, CFOP book 5910 or
    // 6910, or an operation that does not add to the total.
    static bool IndDoacaoReforma(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& resp);

    // The answer JSON of the tax API for one item, or an error text; an
    // exchange that brings nothing back raises "[Erro 3801] ..." naming the log.
    QString ChamaAPICalculoMovimentoImpostos(int PEmpresa, int PRevenda, const QString& PTipoTransacao,
                                             const QString& POrigemDaTabelaImpostos, const QString& PRealizaGravacao, int PContato,
                                             int PCodigoCliente, const QString& PVeiculoServico, int PItemEstoque, int POrdemDoItem,
                                             const QString& PNCM, double PBaseCalculo, int PPropostaVeiculo, int PNegociacaoVeiculo,
                                             int PNroOs, int PNroLancamento, int PNroSolicitacao, int PNroLancamentoSol,
                                             const QString& PNBSServico, double dPQuantidade, const QString& sPfUf,
                                             const QString& sPfMunicipio, int iPfCategoriaCliente);
    // Today's exchange log: the dealership's files folder + "\LogMovImposto-ddmmyyyy.txt".
    QString RetornaFileLogImpostos();

    // Empty when the bases and amounts agree with the CSTs' flags, else the first problem.
    QString ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs, double dPfValTribCbsReg, double dPfValTribIbsMunReg,
                                       double dPfValTribIbsUfReg, const QString& sCstCbsIbs, const QString& sCstIs,
                                       const QString& sCstReg);
    // The user's pick of a classification of the tax: [0] "S" when a different
    // one was chosen ([1] it, [2] its CST), else "N".
    TResultArray BuscaCOD_CLASSIF_CBSIBS(const QString& sPfImposto, const QString& sPfCOD_CLASSIF_CBSIBS_Atual,
                                         const QString& sPfFiltroGer_CST);
    // A column of the classification's GER_CST row; the column must be a plain
    // SQL name (EDatabaseError) and the classification a whole number (EConvertError).
    QString BuscaStringNaGer_CST(const QString& sPfImposto, const QString& sPfCOD_CLASSIF_CBSIBS_Atual, const QString& sPfField);
    // The identifiers of the classifications and the CST reference of the
    // transaction type and the supplier's category and delivery state.
    void RetornaIdTabelaGerCst(int& iPfIdCstIs, int& iPfIdCstIbsCbs, int& iPfIdCstRegular, QString& sPfIdReferenciaCst,
                               const QString& sPfTipoTransacao, const QString& sPfCodFornecedor, const QString& sPfCodClassifIs,
                               const QString& sPfCodClassifCbsIbs, const QString& sPfClassTribReg);
    // The client of the contact; 0 without one.
    int BuscaClienteTomador(int PContato);

private:
    // The header values an invoice's items hand to AtualizarImpostosNaCapaDaNF.
    struct ValoresCapaReforma {
        bool EhSuframa = false;
        bool EhOrgaoPublico = false;
        bool EhZonaFranca = false;
        int ServidorPublico = 0;
        int TipoEnteGov = 0;
        double PercentualRedutorGov = 0;
    };
    // The web API's answer for one item (for a client abroad, with the
    // selective tax and base of the first call).
    struct RespostaApiReforma {
        QString json;
        bool estrangeiro = false;
        double valorIs = 0;
        double baseIs = 0;
    };
    // False when the item fails: no postal code (sPfMensagem), or an answer
    // that is empty or an error (the API client has shown it).
    bool respostaApiReforma(const TClientDataSet& row, const QString& sPfTipoItem, const QString& sPfOrigem, int iPfContato,
                            int iPfNumeroOs, int iPfEmpresaDest, int iPfRevendaDest, QString& sPfMensagem, RespostaApiReforma& api);
    bool RegimePermiteReforma(const QString& sPfSimples, const QString& sPfLucroPresumido, int iPfRegime);
    bool CopiaImpostosNotaReferenciada(const QString& sPfChave, const QString& sPfCodigoItem, double dPfQuantidade,
                                       const QString& sPfOrigem, int iPfEmpresaOrig, int iPfRevendaOrig,
                                       TResponse_GeraMovimentoImpostos& r);
    void InsereLinhaMovimentoImpostos(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& r, const QString& sPfOrigem,
                                      QString& sPfSQLInsert);
    void AtualizaValoresGovernoNota(const TClientDataSet& row, const TResponse_GeraMovimentoImpostos& r, const QString& sPfOrigem,
                                    QString& sPfSQLInsert);
    void enderecoNumeradoReforma(int iPfCliente, int iPfNroEndereco, int iPfEmpresaDest, int iPfRevendaDest, int iPfContato,
                                 QString& sPfUf, QString& sPfMunicipio, int& iPfCategoria);
    void enderecoMalaReforma(int iPfCliente, QString& sPfUf, QString& sPfMunicipio, int& iPfCategoria);
};

// The general-functions module of the process.
extern TdmFuncoesGerais* dmFuncoesGerais;
