#pragma once
// The client of the web API route that computes the consumption-tax reform
// amounts (CBS, state and municipal IBS, the selective tax IS) of one invoice
// item: the request and answer objects, written and read as JSON with one
// member per field in declaration order, and TMovimentoImpostosMetodos, which
// posts a request and keeps the answer or an error text.
//
// DataMovimentacao travels as local ISO 8601 text without a zone,
// "2026-04-15T00:00:00.000" ("...Z", converted, when UniversalTime is asked);
// the stand-in of the web API reads that form.
//
// Failures are told to the user in error boxes through the dialog service; a
// web API that cannot be reached aborts the caller's operation silently after
// its box. Every failed exchange (and, while "tarvekFiscal.ini" stands in the
// current folder, every exchange) is appended to the day's log file.
//
// Main thread only: a request blocks until the answer comes.
#include <QList>
#include <QString>

#include "client/utils/uObjetoJson.h"
#include "platform/data/DateTime.h"

class TAplicacao;
class TdmGeral;

// The body of a request: what the API needs to compute one item's taxes.
class TRequest_RetornaMovimentoImpostos {
public:
    int Empresa = 0;
    int Revenda = 0;
    QString OrigemDaTabelaImpostos;
    QString RealizaGravacao;
    int Contato = 0;
    TDateTime DataMovimentacao = 0;
    int CodigoCliente = 0;
    QString UFCliente;
    QString CodMunicipioCliente;
    int CategoriaCliente = 0;
    QString VeiculoServico;
    QString NCM;
    int ItemEstoque = 0;
    double BaseCalculo = 0;
    QString TipoTransacao;
    int PropostaVeiculo = 0;
    int NegociacaoVeiculo = 0;
    int OrdemItem = 0;
    int NroOs = 0;
    int NroLancamento = 0;
    int NroSolicitacao = 0;
    int NroLancamentoSol = 0;
    double NBSServico = 0;
    double Quantidade = 0;

    QString AsJSON(bool Ident = false, bool UniversalTime = false) const;
    TJson AsJSONObject(bool UniversalTime = false) const;
    // Members missing from the JSON keep their values; bad JSON raises.
    void AssignFromJSON(const QString& json);
    void AssignFromJSON(const TJson& json);
};

// The API's answer for one item (or the copy of a referenced invoice's row).
class TResponse_GeraMovimentoImpostos {
public:
    int CstCbsIbs = 0;
    int CodClassifIbsCbs = 0;
    int CstIs = 0;
    int CodClassTribIs = 0;
    double VItemRefTrib = 0;
    double BaseCbsIbs = 0;
    double AliquotaCbs = 0;
    double AliquotaEfetivaCbs = 0;
    double ValorCbs = 0;
    double ValorCbsIsento = 0;
    double AliquotaIbsEstadual = 0;
    double AliquotaEfetivaIbsEstadual = 0;
    double ValorIbsEstadual = 0;
    double AliquotaIbsMunicipal = 0;
    double AliquotaEfetivaIbsMunicipal = 0;
    double ValorIbsMunicipal = 0;
    double ValorIbsIsento = 0;
    double BaseIs = 0;
    double AliquotaIs = 0;
    double ValorIs = 0;
    double ReducaoAliquotaCbs = 0;
    double ReducaoAliquotaIbsMun = 0;
    double ReducaoAliquotaIbsEst = 0;
    double DiferimentoCbs = 0;
    double DiferimentoIbsEstadual = 0;
    double DiferimentoIbsMunicipal = 0;
    double ValorDiferimentoCbs = 0;
    double ValorDiferimentoIbsEstadual = 0;
    double ValorDiferimentoIbsMunicipal = 0;
    int CstReg = 0;
    int ClassifTribReg = 0;
    double AliquotaIbsUfReg = 0;
    double TribIbsUfReg = 0;
    double AliquotaIbsMunReg = 0;
    double TribIbsMunReg = 0;
    double AliquotaCbsReg = 0;
    double TribCbsReg = 0;
    double AliquotaIbsUfGov = 0;
    double TribIbsUfGov = 0;
    double AliquotaIbsMunGov = 0;
    double TribIbsMunGov = 0;
    double AliquotaCbsGov = 0;
    double TribCbsGov = 0;
    bool EhSuframa = false;
    bool EhOrgaoPublico = false;
    int ServidorPublico = 0;
    int TipoEnteGov = 0;
    double PercentualRedutorGov = 0;
    int TipoOperGov = 0;
    bool EhZonaFranca = false;
    bool EhPessoaJuridica = false;
    bool EhNullGrupoIs = false;
    bool EhNullGrupoRegular = false;
    int IdCstIs = 0;
    int IdCstIbsCbs = 0;
    int IdCstIbsCbsReg = 0;
    QString IdReferenciaCst;
    int CodClassifPresumido = 0;
    double PercentualCredPresIbs = 0;
    double PercentualCredPresCbs = 0;
    double BaseCalculoCredPresumido = 0;
    double ValorCredPresIbs = 0;
    double ValorCredPresCbs = 0;
    double ValorEstCredIbs = 0;
    double ValorEstCredCbs = 0;
    QString LogNFChave;

    QString AsJSON(bool Ident = false, bool UniversalTime = false) const;
    TJson AsJSONObject() const;
    // Members missing from the JSON keep their values; a number may also come
    // as a numeric text. Bad JSON raises.
    void AssignFromJSON(const QString& json);
    void AssignFromJSON(const TJson& json);
};

// One language's text of an error.
class TMovimentoImpostos {
public:
    QString tag;
    QString description;
};
using TImpostosLanguages = QList<TMovimentoImpostos>;

class TMovimentoImpostosErrorModel {
public:
    QString code;
    QString _message;
    int _type = 0;
    TImpostosLanguages languages;
};

class TMovimentoImpostosError {
public:
    TMovimentoImpostosErrorModel error;
    // The Portuguese text ("pt-br", in any letter case) of the languages, else _message.
    QString RetornaMensagemErro() const;
};

namespace functions {
// The route and method of the tax computation and the language of its texts.
extern const QString kRotaMovimentoImpostos;       // "/api/fiscal/tributacao"
extern const QString kMetodoMovimentoImpostos;     // "POST"
extern const QString kLinguagemMovimentoImpostos;  // "pt-br"
// The file in the current folder whose presence logs every exchange.
extern const QString kArquivoDepuracaoImpostos;    // "tarvekFiscal.ini"
// "[Erro 3800] ..." followed by "[Erro 3801] ..." and the log file: the text
// of an exchange that brought nothing back.
QString erroSemRespostaImpostos(const QString& arquivoLog);
// "[Erro 3801] ... veja no arquivo de log: " and the log file.
QString erroRecebimentoImpostos(const QString& arquivoLog);
}  // namespace functions

class TMovimentoImpostosMetodos {
public:
    // Works on the session (address, authentication switch) and the general
    // data module (the request); the process's when null.
    explicit TMovimentoImpostosMetodos(TAplicacao* apl = nullptr, TdmGeral* geral = nullptr);

    // Posts the body to the tax route and returns FResponse: the answer, an
    // error text ("... [Erro: <status>]" for an error status), or empty.
    QString BuscaMovimentoImpostos(const QString& PJSONEnvio, const QString& sPfFileLog);

    QString FResponse;
    TMovimentoImpostosError Error;

private:
    void ChamaApiImpostos(const QString& rota, const QString& metodo, const QString& arquivoLog, const QString& corpo);
    // Appends the entry's two lines (sent text, error text) to the log file.
    void GravaLogApi(const QString& envio, const QString& erro, const QString& arquivo);
    // The code and text of an error status, logged; FResponse from the text.
    QString trataErroProtocolo(int status, const QString& corpo, const QString& mensagem, const QString& envio,
                               const QString& arquivoLog);

    TAplicacao* apl_;
    TdmGeral* geral_;
};
