#pragma once
// The payroll export of the per-rule results, without widgets: the line of a
// rule row in the payroll text or CSV file by the layout kept in
// MCC_LAYOUT_ARQUIVO, and the row of a rule row in the payroll table
// MET_COMISSAO. The calculation screen asks for the target, the dates or the
// file, walks the marked schemes and calls these per rule row.
#include <QHash>
#include <QList>
#include <QString>

#include "platform/data/DateTime.h"

class TAplicacao;
class TClientDataSet;
class TdmConexao;

namespace commissions {

// One chosen field of the payroll layout, in ORDEM order.
struct CampoLayoutFolha {
    QString nomeCampo;  // a field of the rule result dataset
    int tamanho = 0;
    QString tipo;  // "N" whole number, "S" text, "D" decimal number; others write nothing
    int decimais = 0;
};

// The chosen layout fields by ORDEM; raises with the server's reason when the
// query is refused.
QList<CampoLayoutFolha> leLayoutFolha(TdmConexao& conexao);

// The line of the rule row (the current row of `regra`), without its end:
// fixed width for the text file, ";" after each field (and REVENDA first) for
// the CSV file. Numbers follow the process's number format. Texts carry no
// line break and no ";" (a blank in their place) and are fitted to their
// width as written in the code page (a character it lacks is one '?'). A
// layout field the dataset lacks raises.
QString linhaLayoutFolha(const QList<CampoLayoutFolha>& layout, const TClientDataSet& regra, bool csv);

// The MET_COMISSAO rows of one export: one per CPF, payroll item and the two
// dates of the export. The rows of one CPF and item add up in cents within the export
// (two rules of a salesperson on one item are one payroll entry); a later
// export with the same dates replaces them. The caller brackets the export in
// one transaction.
class MetadadosOnline {
public:
    // The dates are kept to whole seconds, so a stored row is found again by them.
    MetadadosOnline(TdmConexao& conexao, TAplicacao& aplicacao, TDateTime vencimento, TDateTime lancamento);

    // Stores the row of the rule row `regra` (its current row). Raises with the
    // reason when the row has no CPF, its VERBA is no whole number, or the
    // server refuses the read or the write.
    void grava(const TClientDataSet& regra);

    TDateTime vencimento() const { return vencimento_; }
    TDateTime lancamento() const { return lancamento_; }

private:
    TdmConexao& conexao_;
    TAplicacao& aplicacao_;
    TDateTime vencimento_;
    TDateTime lancamento_;
    QHash<QString, double> somas_;  // "CPF/VDB" -> value written in this export
};

// A date-time with its milliseconds dropped.
TDateTime segundosInteiros(TDateTime t);

}  // namespace commissions
