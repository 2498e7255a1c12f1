#pragma once
// The record of the payroll web integrations (Integração Humanus), without
// widgets. The payroll keeps one import per identification (company,
// dealership and period written one after the other) and a new import
// replaces the earlier one whole; so what each integration carried is kept
// (MCC_INTEGRACAO_FOLHA and its schemes and movements), and the last one of an
// identification tells what the payroll holds of it: which schemes a new
// integration must carry again, which movements a new one drops, and what a
// withdrawal takes out.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/data/DateTime.h"

class TAplicacao;
class TdmConexao;

namespace commissions {

// One movement an integration sent.
struct MovimentoIntegrado {
    int formula = 0;
    int vendedor = 0;
    QString cpf;  // its 11 digits
    QString verba;
    double valor = 0;  // to the cent
};

// What one integration of an identification carried.
struct IntegracaoHumanus {
    QString identificacao;
    int sequencia = 0;  // 0: no integration on record
    int periodo = 0, empresa = 0, revenda = 0;
    TDateTime quando = 0;
    QString login;  // who integrated
    QList<QPair<int, QString>> formulas;  // code and description, in the order carried
    QList<MovimentoIntegrado> movimentos;

    bool levou(int formula) const;
    // Whether it sent a movement of the salesperson in the scheme.
    bool levouVendedor(int formula, int vendedor) const;
    // "em dd/mm/yyyy hh:nn por login", as the messages name it.
    QString quandoEQuem() const;
    // One line per movement `outra` no longer carries (by scheme, CPF and
    // payroll item), as the withdrawals are named: "fórmula F, período P: CPF
    // c na verba v, valor x".
    QStringList retiradasPor(const IntegracaoHumanus& outra) const;
};

// The last integration of the identification on record; `sequencia` 0 when
// there is none. Raises with the server's reason when the record cannot be
// read.
IntegracaoHumanus ultimaIntegracao(TdmConexao& conexao, const QString& identificacao);

// Records `integracao` as the next of its identification, stamped with the
// session's user and the database's time; raises with the server's reason
// when a write is refused. The caller holds the transaction the send and
// this record belong to.
void registraIntegracao(TdmConexao& conexao, TAplicacao& aplicacao, IntegracaoHumanus& integracao);

}  // namespace commissions
