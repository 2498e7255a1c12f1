#pragma once
// The scheduling calculator (rule kind "A"): the service contacts opened by
// the scheme's people (origins "O" and "R"), with the attendance's status and
// the linked work order's value, one document row per credited person, and the
// commission by a fixed percentage of the value, a value per contact or the
// rule's six tiers (over the value or the number of contacts).
//
// Works on the engine's frame: every query through `consulta`/`AbreBusca`.
#include <QString>

#include "client/commissions/CalculationEngine.h"

namespace commissions {

// The two source statements of a scheduling rule.
struct SqlAgendamento {
    QString sPvSql_Agendamento;              // by appointment, contact or work-order closing date
    QString sPvSql_Agendamento_TipoServico;  // by the end date of each service type of the work order
};

// Texts of the document row: the attendance status ("AE" "Agendamento
// Efetivo" ... "ON" "Orçamento Não Autorizado", any other empty) and the
// initiative ("A" "Ativo ", "P" "Passivo ", any other empty).
QString textoStatusAgendamento(const QString& status);
QString textoIniciativaAgendamento(const QString& ativoPassivo);

class CalculoAgendamento {
public:
    explicit CalculoAgendamento(CalculationEngine& engine);

    void CalculaComissaoAgendamento(int codRegra);

    // Rule fields the statements read.
    QString sPvTipoDataSelecao;    // TIPO_DATA_SELECAO: "A", "C", "O", "T"
    QString sPvCampo_TipoDataAge;  // the date column of the first statement
    // By closing date: the closing window the contact's work orders are
    // joined on, so that only the orders closed in it are source rows.
    QString sPvJuncao_EncerramentoOS;
    QString sPvTipoRevisao;        // TIPO_REVISAO_SERVICO (a list of numbers)
    SqlAgendamento sql;

    // Rebuilds both source statements from the working fields.
    void MontaSQLAgendamento();
    // Reads the rule row into cdsRegraAux and fills the rule fields and filters.
    void CarregaRegra(int codRegra);
    // The rule fields and filter fragments from the current row of `regra`.
    void LeRegra(const TClientDataSet& regra);

    // Tier of `valor`: its percentage and value per contact (0 and 0 outside
    // every tier).
    void BuscaFaixaAgendamento(double& percentual, double& valorContato, double valor);
    // Appends one document row for the credited `vendedor` from the current
    // source row.
    void GravaAnaliticoAgendamento(int vendedor, const TClientDataSet& fonte);

private:
    CalculationEngine& e_;

    QString cabeca(bool comData) const;
    QString origens() const;
    // Group by the date expression (and the contact date, for the first statement).
    QString agrupamento(const QString& data, bool dataContato) const;
    // The CONTATOS column of the statement by service type: 1 when the work
    // order's first service type ended in the period, else 0.
    QString contatoNoPrimeiroFim() const;
    void comissao(TClientDataSet& regra);
};

// Installs the scheduling calculator as kind "A".
void registraCalculoAgendamento(CalculatorRegistry& registry);

}  // namespace commissions
