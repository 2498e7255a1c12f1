#pragma once
// The server's general-functions module, one per client session: the version
// checks of start-up and login, the user's group, the income-tax rates, the
// dealership's integration switches, and the providers of the client's
// general-functions datasets (the auxiliary ones run the client's text, the
// others read their own tables). Every other member answers "not available"
// until a caller of it exists.
//
// Values from the client reach SQL only as bound parameters.
#include <QHash>
#include <QPair>
#include <QVariantMap>

#include "server/core/Providers.h"
#include "stubs/TdmFuncoesGeraisServerStub.h"
#include "stubs/TdmPecaServerStub.h"

namespace server {

class ServerClassRegistry;

class TdmFuncoesGeraisServer : public WithProviders<TdmFuncoesGeraisServerStub> {
public:
    // The version of this server library, handed to the client at creation.
    static const QString kVersaoDll;

    explicit TdmFuncoesGeraisServer(Session& session);

    static ProviderRegistry StandardProviders();

    // True when the database's version (the newest of GER_DBVERSAO) is not
    // newer than the library's; the library's version goes back in pVersaoDll.
    bool CriadmServer(QString& pVersaoDll) override;
    // A build listed in GER_VERSAO_RECUSADA for the program (or for every
    // program, "*") is refused with an error naming it.
    void VerificaVersao(const QString& pPrograma, const QString& pVersao) override;
    // Loads each dealership's four-decimal-places setting for this session.
    void PovoaUsa4CasasDecimais() override;
    // The user's group; 0 (unrestricted) for a user without one.
    int BuscaGrupo(int PUsuario) override;
    // The IR rate in percent for the client and the kind of item ("S"
    // services, else the part category); 0 when none is set.
    double BuscaAliquotaIR(int PCliente, const QString& PTipo) override;
    bool UtilizaWebVeiculos(int pEmpresa, int pRevenda) override;
    bool UtilizaDrovix(int pEmpresa, int pRevenda) override;
    bool UtilizaLutova(int pEmpresa, int pRevenda) override;

    // CST rules of this stand-in. The CFOP's first digit tells an entry (1-3)
    // from an exit (5-7). PIS/COFINS: without base ("N") an entry is 73 and an
    // exit 06 (zero rate, revenue nature 999); without value ("N") 71 and 07
    // (exempt); otherwise 50 (credit nature 01) and 01. IPI: without value 02
    // and 52 (exempt); without base 03 and 53 (not taxed); otherwise 00 and 50.
    QString RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao, const QString& PCFOP,
                                const QString& PPessoaFisicaJurica, const QString& PComSemValorPisCofins, const QString& PPosicaoFiscal,
                                QString& sPfNatOperacaoCred, const QString& PComSemBasePisCofins, QString& sPfNAT_REC) override;
    QString RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao, const QString& PCFOP,
                          const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI, const QString& PPosicaoFiscal,
                          const QString& PComSemBaseIPI) override;

    // The NF-e service of this stand-in: nothing is built, signed or sent to a
    // tax authority. Each member records its arguments (passwords masked) in
    // ZELT_NFE_CHAMADA and answers the status, description, protocol and XML
    // configured for it in ZELT_NFE_RESPOSTA, or the authority's usual success
    // answer: 135 for events, 101 for a cancellation, 102 for voiding, 107 for
    // the service status, 100 for a key's query.
    bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                   const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                   QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal,
                   const QString& POrgao, const QString& pCNPJ) override;
    bool EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                               const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                               QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal,
                               const QString& POrgao, const QString& pCNPJ, const QString& pCNPJAutorizado,
                               const QString& pTpAutorizacao) override;
    bool EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                     const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                     QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal,
                     const QString& POrgao, const QString& pCNPJ, const QString& sPfTPAG, const QString& sPfIndPag,
                     const QString& sPfCNPJPag, const QString& sPfUFPag, const QString& sPfCNPJIF, const QString& sPftBand,
                     const QString& sPfcAut, const QString& sPfCNPJReceb, const QString& sPfUFReceb, double dPfValor,
                     TDateTime dtPfDataRec) override;
    bool EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                               const QString& pWebService, const QString& MotivoEvento, const QString& sPfProtAutNFe,
                               double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                               QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                               const QString& pCNPJ) override;
    bool EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                      const QString& pOrdem, const QString& pWebService, const QString& MotivoEvento, const QString& sPfProtAutNFe,
                      double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                      QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao, const QString& pCNPJ, const QString& pUNIDADE,
                      double pIBS, double pCBS, double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS, TDateTime dtPfData,
                      double pBC, double pPCRED_IBS, double pPCRED_CBS, int pCCredPres) override;
    bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso, const QString& MotivoCC,
                          double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                          QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao) override;
    bool CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                    const QString& pJustificativa, const QString& pWebService, const QString& pVersao, double PNrRequisicao,
                    QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus, QString& pXmlCancel, int pFusoLocal,
                    QString& pDanfe, const QString& sPfTipoEvento, int iPfSequencia) override;
    bool InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial, double pNroFinal,
                            int pNfeCodigoUf, int pNfeAmbiente, const QString& pWsNfeInutilizacao, const QString& pNfeTipoUtilizacao,
                            const QString& pWsIntegracaoNfe, const QString& pCNPJ, const QString& pNfeCertificado,
                            const QString& pPathCertificado, const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo,
                            QString& pProtocolo, QString& pXmlInutilizacao) override;
    // Also puts the dealership's state code and key-query service into the
    // session's NF-e settings, which the client reads back.
    bool VerificaServidoNFeVKR(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE, bool pEmissaoNfe,
                               const QString& pTipoNota) override;
    void ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco, QString& pDtHrProcessamento,
                     const CallbackRef& cbPfMensagem, int pRequisicao) override;
    // Answers the configured kind of integration (the STATUS column, 0 when
    // none), logo (XML column) and watermark (MOTIVO column). A cancellation
    // answers a one-page PDF as its DANFE.
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, int& pTipoIntegracaoNFe, QString& pLogotipo,
                          QString& pMarcaDagua, bool PUtiliza4DecimaisPecas) override;


    // --- Credit service, SMS gateway and payment-hub mail ------------------------
    // None of them is reachable here. The credit check answers from
    // ZELT_CREDITO_SAP (an ERRO text there makes the call fail with it; an
    // unknown customer is refused with zero values); the SMS and mail members
    // record what they were handed in ZELT_SMS_CONTATO and ZELT_EMAIL_DROVIX.
    bool VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                            int& pCodClienteFaturamento) override;
    // With bPfPerguntar the user is asked through the callback first; "No"
    // creates nothing and answers false.
    bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                        const QString& sPfTextoTAG, bool bPfPerguntar, const CallbackRef& cbPfMensagem, const QString& sPfTipoOS,
                        int iPfNroOS, int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta,
                        int iPfTipoRevisaoServico, const QString& iPfChassi, const QString& iPfCampanhaRecall) override;
    // The date travels as text in the process's format; one that does not read
    // as a date is refused.
    bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais, int iPfDDD,
                             int iPfCelular, int iPfFormaContato, const QString& tPfDtaProvidencia, const QString& sPfTexto,
                             const QString& sPfTipoSMS, const CallbackRef& cbPfMensagem) override;
    QString EnviaEmailDrovix(const QString& pEmail, const QString& pUrl, const QString& pAnexo, const QString& pNroOS,
                             const QByteArray& pFileStr, const QString& pTipo, const QString& pStatus) override;


    // The four-decimal-places setting loaded for a dealership (false before
    // PovoaUsa4CasasDecimais or for an unknown one).
    bool usa4CasasDecimais(int empresa, int revenda) const { return usa4Casas_.value({empresa, revenda}); }

private:
    SqlSession& sql();
    bool chaveRevenda(int empresa, int revenda, const char* coluna);
    // The stand-in NF-e service: records the call and fills the answer.
    struct RespostaNFe {
        bool resultado = true;
        QString status, motivo, protocolo, xml;
    };
    RespostaNFe atendeNFe(const QString& metodo, const QVariantMap& argumentos, const QString& statusPadrao, const QString& motivoPadrao);
    // An event's answer with its XML texts.
    bool respondeEvento(const QString& metodo, const QVariantMap& argumentos, QString& pDescrStatus, QString& pProtocolo, int& pStatus,
                        QString& pXmlEvento, QString& pXmlEnvioEvento);

    QHash<QPair<int, int>, bool> usa4Casas_;
};

// The parts module: its one question answers "not available" on this server.
class TdmPecaServer : public TdmPecaServerStub {
public:
    using TdmPecaServerStub::TdmPecaServerStub;
};

// Adds TdmFuncoesGeraisServer and TdmPecaServer to the classes a server offers.
void registerTdmFuncoesGeraisServer(ServerClassRegistry& registry);

}  // namespace server
