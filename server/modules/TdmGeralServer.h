#pragma once
// The server's general module, one per client session: the start-up check, the
// function and menu permissions of a user, the counters (GER_NUMERADOR) and a
// few pass-throughs, and the providers of the general data module's datasets.
// Members the stand-in does not serve answer "not available on this server".
//
// Values from the client reach SQL only as bound parameters; the providers of
// the client's own text (dspAux, dspConsulta, dspPreparaCampos) run it under
// the session's SQL guard like the connection module's.
#include <QHash>
#include <QSettings>
#include <QStringList>
#include <memory>

#include "server/core/Providers.h"
#include "server/modules/CounterStore.h"
#include "stubs/TdmGeralServerStub.h"

namespace server {

class ServerClassRegistry;

// What the general module answers of itself.
struct GeralServerSettings {
    QString versaoDll = QStringLiteral("1.0.0.0");  // the library version CriadmServer hands back
    bool compativel = true;                         // false: CriadmServer refuses the client
    bool monitorSQL = false;                        // the server's SQL monitor (MonitorAtivo, RegistraMonitor)
    QString erroNotaEntrada;                        // not empty: ValidaItensNotaEntrada refuses with this text

    // Reads the group "Geral" (VersaoDll, Compativel, MonitorSQL).
    void load(QSettings& settings);
};

class TdmGeralServer : public WithProviders<TdmGeralServerStub> {
public:
    TdmGeralServer(Session& session, std::shared_ptr<const GeralServerSettings> settings);

    // The module's providers: one per dataset of the general data module.
    static ProviderRegistry StandardProviders();

    bool CriadmServer(QString& pVersaoDll) override;
    void FinalizaGeral01() override;
    void FechaSds(const QString& pNomeSds) override;

    // The user's allowed functions (FUNCAO) as a data packet.
    QVariant PermissaoFuncaoA(int PUsuario) override;
    // The menus the user may open (MENU, EMPRESA, REVENDA): the user's own rows
    // and those of the user's group (for every dealership the user works in),
    // once each.
    QVariant PermissaoMenuA(int pUsuario) override;
    // Whether the user holds the function: user 0 always; otherwise a row of
    // GER_FUNCAO_USUARIO, for an active user linked to the company and dealership
    // (company and dealership 0: any).
    bool ValidaFuncao(int iPfEmpresa, int iPfRevenda, int iPfUsuario, int iPfFuncao) override;

    // Counters: the plain form commits the number at once on a connection of its
    // own; the transaction form runs in the session's open transaction.
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                           const CallbackRef& cbPfMensagem, int PIncremento) override;
    int BuscaProximoNumeroTran(const QJsonValue& PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                               const QString& PCampo, int PIncremento) override;

    // Unread messages, pending approvals addressed to the user and requests
    // the user is waiting on (GER_MENSAGEM by SITUACAO: "N" new, "A" approval
    // asked, "S" requested).
    void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita) override;
    void RegistraMonitor(const QString& sPfRegistro) override;
    bool MonitorAtivo() override;
    // Stock of an item at a dealership (PEC_ITEM_REVENDA). PCampo "DISPONIVEL"
    // answers the available quantity, QTD_ESTOQUE less QTD_RESERVADA (0 for an
    // item without a row there), and moves nothing. PCampo naming a quantity
    // column (QTD_ESTOQUE, QTD_RESERVADA, QTD_PERTENCE_TERCEIROS,
    // QTD_ENTREGA_FUTURA, QTD_VENDA_FUTURA) adds Quantidade to it (a negative
    // one takes out) and answers the new available quantity; an item without a
    // row, or any other PCampo, is refused. Opcao (counter or workshop) does not
    // change the answer. The change is one statement on the session's
    // connection, inside its open transaction when there is one, whatever
    // UsaTransacao says.
    double MovimentaItem(const QJsonValue& PConexao, int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                         const QString& Opcao, double Quantidade, bool UsaTransacao) override;
    // The fiscal operation code of a document line: 1 (entry) or 5 (any other
    // transaction kind) inside the dealership's state, 2 or 6 outside it, then
    // 933 for a service line (TipoItem "S"), 102 for goods; -1 for an unknown
    // dealership or transaction type.
    int RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                   const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM, int PIndicadorPresenca,
                   double EndClienteEmissaoNF) override;

    // ---- business lookups of the general data module ----
    // Working days from GER_CALENDARIO: a normal day ("N") counts 1, a half
    // turn ("1") 0.5, a holiday or Sunday ("F") 0. DiasUteisA and DiasUteisC
    // use the dealership of the session's login (AtualizaVarLogin; 1/1 before
    // it); DiasUteisC counts the month of DataRef up to and including that day;
    // DiasUteisB both days included. NroFeriados counts the "F" days that are
    // not Sundays. Date texts in the process formats; a bad one is refused.
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano, const CallbackRef& cbPfMensagem) override;
    double DiasUteisA(int Mes, int Ano, const CallbackRef& cbPfMensagem) override;
    double DiasUteisB(const QString& pDataIni, const QString& pDataFim) override;
    double DiasUteisC(const QString& DataRef) override;
    int NroFeriados(const QString& DataIni, const QString& DataFim) override;
    // NOME of FAT_CLIENTE; empty for an unknown client.
    QString BuscaNomeCliente(int Cliente) override;
    // The manager of a user: the first active user of the same group whose
    // STATUS is "G" (not the user); 0 when none.
    int BuscaGerenteUsuario(int PUsuario) override;
    // FAT_VENDEDOR links: the user's salesperson code (and department), the
    // salesperson's user; 0 when there is none (the department is kept).
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento) override;
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor) override;
    // The user itself when linked to the dealership (GER_USUARIO_REVENDA), else 0.
    int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario) override;
    // The first column of the first row of the client's query (under the
    // session's SQL guard); empty text or 0 when there is no row.
    QString SelQueryStr(const QString& pCmd) override;
    int SelQueryInt(const QString& pCmd) override;
    // An entry invoice (transaction kind "E") of FAT_MOVIMENTO_CAPA with the
    // number, series and supplier given: its number, series, supplier and
    // "company/dealership"; false when there is none.
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                               const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                               QString& pSerieExistente, QString& pCodFornecNotaExistente,
                                               QString& pEmpRevenda) override;

    // The stand-in keeps no fiscal rules: it answers true and hands back the
    // invoice packet with every number plus 1 and every text in capitals
    // (keys included), the NCM/DI packet and the error flag as sent; with
    // erroNotaEntrada set it refuses with that text.
    bool ValidaItensNotaEntrada(QVariant& poNota, QVariant& poNCMsDaDI, bool GravarDados, bool ImprimeNota, bool EstPecas_ST,
                                bool Soma_FretePF_ICMRet, bool PedeCodTributacao, int Tipo_Desconto, double Margem_Lucro,
                                bool Nota_Devolvida, bool Conferencia, double TotMercadoria_devol, bool UsarEstesVlrsICMSRet,
                                bool CalculaICMSRetARessarcir, bool UsarEstesVlrsICMSNormal, bool UsarEstesVlrsPisCofins,
                                bool UsarEsteVlrFreteRateio, bool UsarEstesVlrsICMSOutros, bool UsarBasePisCofinsInformada,
                                bool UsarEstesVlrsICMSRetRecol, bool& pNotaEntradaErro, const CallbackRef& cbPfMensagem,
                                bool UsarCustoMedio, bool PAjustarDiferencas, double AliqICMSDiferRev) override;

    // ---- grid layouts, skins and small utilities ----
    // The program libraries beside the server's executable: "DLL pasta Server "
    // and the folder, then one line "name|last write (UTC)" per library.
    QString ListaDLL() override;

private:
    double diasUteis(int empresa, int revenda, double inicio, double fim);
    // The first column of the first row (null when there is none); database
    // errors become the server's.
    QVariant valorUnico(const QString& texto, const SqlParams& params = {});
    int empresaLogin_ = 1;
    int revendaLogin_ = 1;

public:

    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors, int& ErrorCount,
                             std::optional<QByteArray>& OwnerDataStream) override;

    // Lines RegistraMonitor added in this session.
    const QStringList& linhasMonitor() const { return linhasMonitor_; }

    // ---- login support ----
    // The database's clock (the dialect layer's, which tests set) as date-time
    // text in the process formats.
    QString DataBD() override;
    // The database's clock; FusoHorario moves it by the session's
    // QtdHorasDifServidor hours; DataBanco false puts the time of day (and the
    // days the shift crossed) on the session's processing date.
    QString DataHoraBD(bool DataBanco, bool FusoHorario) override;
    // The user's salesperson and department (FAT_VENDEDOR) and mechanic
    // (OFI_MECANICO) in the company and dealership, 0 when there is none, and
    // the dealership's brand type (GER_REVENDA.TIPO_MARCA, kept when the
    // dealership is unknown); extension and modality come back as sent. The
    // station's address is stored in GER_USUARIO.IP.
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                          QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                          int& pMecanicoUsuario) override;
    // True when the user exists, is not locked (BLOQUEADO "S") and PSenha, the
    // password as the client scrambles it, is the stored one; an empty PSenha
    // never matches.
    bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha) override;
    // DataBase (date-time text) plus NroDias calendar days, at the same time of
    // day; company and dealership do not change the rule.
    QString CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QString& DataBase) override;

    // A system-log line handed over by the client, kept for the session.
    struct LinhaSisLog {
        int empresa, revenda, usuario, processo, operacao, severidade;
        QString descricao;
    };
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                          const QString& PDescricao) override;
    const QList<LinhaSisLog>& linhasSisLog() const { return linhasSisLog_; }

    // Contact, campaign, telephony and e-mail services. The stand-in keeps no
    // contact work: each answers a fixed value (see the definitions); the
    // telephony properties live for the session.
    void DistribuiContatos(const QVariant& pClientes, const QVariant& pcdsVenCliente, const QVariant& pVeiculos,
                           const QString& psLcOrigem, const QString& psLcChassi, const QString& pedtSelCampanha,
                           const QString& plstVendedorCampanha, const QString& psLcDescricao, const QString& pDestino,
                           const QString& pedtSelVendedorCampanha, const QString& pedtDescricaoContatoGerado,
                           int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                           int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha, bool pckbVerificarContatoAberto,
                           bool pckbEncaminharUltimoUsuario, const QString& pDataInicialContato, int pTipoEncaminhamento,
                           int pPrioridadeEncaminhamento, const QString& ListaDepartamentos, const CallbackRef& cbPfMensagem) override;
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor, const CallbackRef& cbPfMensagem,
                             const QString& Descricao, const QString& Origem, int pTipoRevisaoServico, const QString& pChassi,
                             int pTipoContato, int pSubTipoContato, int Ano_Agenda, int Mes_Agenda, int pFormaContato,
                             int pOrigemTrafego, int pPeriodoRespostaQues, const QString& pQuestionarioResp,
                             const QString& pDataInicialContato, int pContatoReparoPendente, int pEmpresaReparoPendente,
                             int pRevendaReparoPendente) override;
    void GravaContatoPosVenda(const QJsonValue& Conexao, int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                              const QString& Tipo, const QString& Banco, const QString& TipoServicoOS, const QString& TipoVeiculo,
                              const QString& pChassi) override;
    void FechaContatoPosVenda(const QJsonValue& Conexao, int Empresa, int Revenda, int Contato, const QString& Banco,
                              int TipoPesquisa) override;
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos, int Cliente) override;
    bool MostrarCampanhas() override;
    bool UtilizaIntegracaoCentralTelefonica() override;
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone,
                                const QString& Origem) override;
    void EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario, const QString& pAnexo,
                    const QString& pEmailResposta, const QString& pEmailCopia, const QString& pNomeConsultor) override;
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem) override;
    QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString& pConteudo) override;
    bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente, double dPfLimiteRequisitado, QString& sPfRetorno,
                                     bool bPfVerificarUtilizaIntegracao) override;
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao) override;
    bool EncerrarOSPorSolicitacaoScania() override;
    bool BloqueiaCondicaoZerada(int pContato) override;
    int BuscaStatusLeads(int Status, const QString& DtaContato) override;
    bool GetAtendeLigacao() override { return atendeLigacao_; }
    void SetAtendeLigacao(bool pValor) override { atendeLigacao_ = pValor; }
    int GetDDDLigacaoTelefonica() override { return dddLigacao_; }
    void SetDDDLigacaoTelefonica(int pValor) override { dddLigacao_ = pValor; }
    int GetNroLigacaoTelefonica() override { return nroLigacao_; }
    void SetNroLigacaoTelefonica(int pValor) override { nroLigacao_ = pValor; }
    bool GetbPbFormularioEhNFe() override { return formularioEhNFe_; }
    void SetbPbFormularioEhNFe(bool pValor) override { formularioEhNFe_ = pValor; }
    QString GetsPbSerieNFe() override { return serieNFe_; }
    void SetsPbSerieNFe(const QString& pValor) override { serieNFe_ = pValor; }
    QString GetsPbSerieNFeContingencia() override { return serieNFeContingencia_; }
    void SetsPbSerieNFeContingencia(const QString& pValor) override { serieNFeContingencia_ = pValor; }
    QString GetsPbDepartamentoPromocao() override { return departamentoPromocao_; }
    void SetsPbDepartamentoPromocao(const QString& pValor) override { departamentoPromocao_ = pValor; }

    // ---- double-taxation balances (TdmGeralServerBitributacao.cpp) ----
    // The balance (QTDE_SALDO) of one entry of PEC_PECA_DUAS_TRIBUTACOES, named
    // by its invoice item and stock item. A subtraction never takes a balance
    // below 0 and a give-back never above the entry's quantity (QTDE_NOTA):
    // either is refused, as are an unknown entry and a quantity not above 0.
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                                 const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada) override;
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                              const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida) override;
    // A workshop order's part line (OFI_PECA_OS by contact, request and entry
    // number) deleted: its quantity goes back to the entry it is tied to in
    // OFI_PECA_OS_MAISTRIB and the link goes. False when the line has no link.
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento) override;
    // Part of such a line returned: Quantidade goes back to its entry (the
    // link stays). False when the line has no link.
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade) override;
    // A budget's hold on an entry (OFI_ORCAMENTO_MAISTRIB, which never moves a
    // balance): "E" drops it (false when there was none); any other operation
    // is refused.
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                              int NroLancamento, int ItemEstoque, const QString& TipoOperacao) override;

private:
    SqlSession& sql();
    int nextNumber(SqlSession* on, int empresa, int revenda, const QString& tabela, const QString& campo, int incremento);

    std::shared_ptr<const GeralServerSettings> settings_;
    CounterStore counters_;
    QStringList linhasMonitor_;
    QList<LinhaSisLog> linhasSisLog_;
    bool atendeLigacao_ = false;
    int dddLigacao_ = 0;
    int nroLigacao_ = 0;
    bool formularioEhNFe_ = false;
    QString serieNFe_, serieNFeContingencia_, departamentoPromocao_;
};

// Adds TdmGeralServer to the classes a server offers.
void registerTdmGeralServer(ServerClassRegistry& registry,
                            std::shared_ptr<const GeralServerSettings> settings = std::make_shared<GeralServerSettings>());

}  // namespace server
