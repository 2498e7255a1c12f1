#pragma once
// The client of the web API's double-taxation routes. Each posting operation
// sends a JSON text and hands back the answer; a failure never raises: it is
// written to an error file of its own (folder "BitributacaoErrors" under the
// current folder), logged to the process log, and left in FResponse
// ("Código Erro:" ...) and Error for the caller. Only a failure that is not
// an HTTP error status (no answer, a refused method, an answer that is not
// JSON) also tells the user, through the dialog service.
//
// The balance operations forward to the general data module, whose server
// raises its own errors to the caller. Main thread only; every call blocks.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "client/functions/uBitributacaoClasses.h"

class TClientDataSet;
class TdmConexao;

class TBitributacaoMetodos {
public:
    TBitributacaoMetodos();
    ~TBitributacaoMetodos();

    // The text of the last answer, or the summary of its failure.
    QString FResponse;
    // The error of the last call (empty when it went well).
    std::unique_ptr<TBitributacaoError> Error;

    QString ExclusaoNotaEntrada(const QString& PJSONEnvio);
    QString GravaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio);
    QString PermiteCancelarExcluirNotaPecPecaDuasTributacoes(const QString& PJSONEnvio);
    QString CancelaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio);
    QString ReprocessaNotasPendentes(const QString& PJSONEnvio);
    QString SelecionaNotaBiTributacoesPendetes(const QString& PJSONEnvio);
    // Sends nothing; the answer stays empty.
    QString ChamaGravaOSOfiPecaDuasTributacoes(const QString& PJSONEnvio);

    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                                 const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada);
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                              const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida);
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade);
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                              int NroLancamento, int ItemEstoque, const QString& TipoOperacao);

    // Opens the web front end's double-taxation query in the browser, signed
    // in as the session's user with the filters as its data. Does not wait.
    void AbreTelaExternaConsultaMovimentoBiTributacao(const TFiltrosConsultaMovimentoBiTributacao& FiltrosConsultaMovimentoBiTributacao);

private:
    // One request to base + route; fills FResponse and Error.
    void ChamaApi(const QString& rota, const QString& metodo, const QString& corpo);
    void GravaArquivoErro(const QString& envio, const QString& erro);
};

// A new GUID in its 8-4-4-4-12 form without braces; empty when none can be had.
QString GuidSemChaves();

namespace functions::bitributacao {

// The process log of the double-taxation routines.
inline const QString kArquivoLog = QStringLiteral("C:\\Temp\\LogProcessoBitributacao.txt");
// One line of the process log: time stamp, " : ", texto1 and texto2. Never raises.
void registraLog(const QString& texto1, const QString& texto2);
// The folder of the error files: "BitributacaoErrors" under the current folder.
QString pastaErros();

// The query of the item's open entries (balance above 0, status "F"), oldest
// first and, within one date-time, by item position.
QString sqlEntradasAbertas(int empresa, int revenda, int itemEstoque);
// A whole-number column of the row for SQL ("null" when empty), and a text
// column quoted.
QString numeroLinha(TClientDataSet& linha, const QString& campo);
QString textoLinha(TClientDataSet& linha, const QString& campo);
// The entry's invoice item for SQL: EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,
// quoted SERIE_NOTA_FISCAL and TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM_NF.
QStringList valoresItemEntrada(TClientDataSet& entrada);
// The quantity an entry can give: the balance when it is below the one asked.
double menorQuantidade(double saldo, double pedida);
// Takes the quantity off the balance of the entry the row stands on (server's
// errors reach the caller).
void subtraiDaEntrada(TClientDataSet& entrada, double quantidade);
// Runs `passos` (reading the item's entries, writing a document's link to one
// of them and taking the quantity off its balance) as one transaction whose
// first write holds the item's entries, so the balances `passos` reads are
// the ones its subtraction finds: the link and its balance are stored
// together or not at all. A failure rolls back and raises what happened in
// the user's words; inside a transaction of the caller the steps join it and
// a failure goes to the caller to roll back. Answers what `passos` answers.
double vinculaComSaldo(TdmConexao& conexao, int empresa, int revenda, int itemEstoque, const std::function<double()>& passos);

}  // namespace functions::bitributacao
