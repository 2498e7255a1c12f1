#pragma once
// The record of the payroll web integrations (Integração Humanus), without
// widgets: what the payroll holds of each company, dealership and period. The
// payroll keeps one import per identification (company, dealership and period
// written one after the other) and a new import replaces the earlier one
// whole. Every attempt is kept (MCC_INTEGRACAO_FOLHA with its schemes and
// movements) with the payroll's answer: taken (what it holds since), refused
// or failed (nothing changed there), or unknown (the answer was lost after
// sending, or the payroll took part of it). The record is keyed by company,
// dealership and period; the identification is what was sent
// (identificacaoHumanus), and an attempt of an earlier form keeps its own.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/data/DateTime.h"

class TAplicacao;
class TdmConexao;

namespace commissions {

// The payroll's answer to an attempt, as recorded.
enum class SituacaoIntegracao : char {
    Mantida = 'A',       // the payroll took it: it holds what the attempt sent
    Falhou = 'F',        // refused, or failed before the payroll could take it
    Desconhecida = 'D',  // sent (or being sent) and the answer lost: the payroll may hold it
};

// One movement an integration sent.
struct MovimentoIntegrado {
    int formula = 0;
    int vendedor = 0;
    QString nome;  // the salesperson's name, as the withdrawals name him
    QString cpf;   // its 11 digits
    QString verba;
    double valor = 0;  // to the cent
};

// A scheme an integration carried.
struct FormulaIntegrada {
    int formula = 0;
    QString descricao;
    QString idPagamento;  // the payment sent; empty for figures not paid
    bool mantida = false;  // not ticked: kept as an earlier integration sent it
};

// One attempt of a company, dealership and period.
struct IntegracaoHumanus {
    int empresa = 0, revenda = 0, periodo = 0;
    QString identificacao;  // as sent
    int sequencia = 0;      // 0: no attempt on record
    TDateTime quando = 0;
    QString login;           // who integrated
    bool exclusao = false;   // the import withdrawn (ExcluirMovimento)
    SituacaoIntegracao situacao = SituacaoIntegracao::Desconhecida;
    QString confirmacao;     // what the user answered before it went
    QList<FormulaIntegrada> formulas;  // in the order carried
    QList<MovimentoIntegrado> movimentos;

    bool levou(int formula) const;
    const FormulaIntegrada* formula(int codigo) const;
    QList<MovimentoIntegrado> movimentosDa(int formula) const;
    // Whether it sent a movement of the salesperson in the scheme.
    bool levouVendedor(int formula, int vendedor) const;
    // "em dd/mm/yyyy hh:nn por login", as the messages name it.
    QString quandoEQuem() const;
    // One line per movement `outra` no longer carries (by scheme, CPF and
    // payroll item), as the withdrawals are named: "fórmula F, período P: CPF
    // c (NOME) na verba v, valor x".
    QStringList retiradasPor(const IntegracaoHumanus& outra) const;
};

// What the record says the payroll holds of a company, dealership and period.
struct FolhaHumanus {
    IntegracaoHumanus mantida;              // the last attempt the payroll took (sequencia 0: none)
    QList<IntegracaoHumanus> desconhecidas;  // attempts after it whose answer is unknown
    int tentativas = 0;                      // attempts on record, of every answer

    bool semRegistro() const { return tentativas == 0; }
    // The identifications other than `atual` under which the payroll may hold
    // an import of the period (one sent in an earlier form of it).
    QStringList outrasIdentificacoes(const QString& atual) const;
    // What the payroll may hold: the last attempt it took, and over it each
    // scheme as the latest unknown attempt that carried it sent it.
    IntegracaoHumanus possivel() const;
};

// The identification of a company, dealership and period's import: the three
// numbers one after the other when company and dealership have one digit each
// (what the payroll has always held of those), else joined by "." ("1.11.202503"),
// so that no two read alike (company 1, dealership 11 and company 11,
// dealership 1 both wrote "111202503").
QString identificacaoHumanus(int empresa, int revenda, int periodo);

// Reads the record; raises with the server's reason when it cannot be read.
FolhaHumanus folhaHumanus(TdmConexao& conexao, int empresa, int revenda, int periodo);

// Records `integracao` as the next attempt of its company, dealership and
// period, stamped with the session's user and the database's time, with its
// `situacao` (an attempt about to go is recorded unknown, so an answer that
// never comes leaves it so). Raises with the server's reason when a write is
// refused.
void registraIntegracao(TdmConexao& conexao, TAplicacao& aplicacao, IntegracaoHumanus& integracao);
// The payroll took the attempt but the movements of these CPFs: the record
// keeps only what it holds.
void registraRecusados(TdmConexao& conexao, const IntegracaoHumanus& integracao, const QStringList& cpfs);
// The payroll dropped its import of `identificacao` at the request of
// another company, dealership or period: every other one whose record says the
// payroll may hold an import under it is recorded withdrawn, by `quem`.
void registraRetiradaPorOutra(TdmConexao& conexao, TAplicacao& aplicacao, const IntegracaoHumanus& retirada,
                              const QString& quem);
// The payroll's answer to a recorded attempt, with the problems it named.
void registraResposta(TdmConexao& conexao, const IntegracaoHumanus& integracao, SituacaoIntegracao situacao,
                      const QString& mensagem);

// A scheme's payment in the period: whether it is paid, the payment's
// identity (empty when paid before payments had one) and whether any of its
// rule rows pays something.
struct PagamentoFolha {
    bool paga = false;
    QString id;
    bool pagaAlgo = false;
};
PagamentoFolha pagamentoFolha(TdmConexao& conexao, int empresa, int revenda, int periodo, int formula);

// The dealership's schemes paid in the period, "F - D" in code order.
QList<QPair<int, QString>> formulasPagas(TdmConexao& conexao, int empresa, int revenda, int periodo);

// Whether the dealership had a scheme of the period paid when this database
// began to keep the record (an upgraded one, by the payments it held then):
// the payroll may hold an import of the period that nothing here records.
bool pagoAntesDoRegistro(TdmConexao& conexao, int empresa, int revenda, int periodo);

}  // namespace commissions
