#pragma once
// The working fields and source statements shared by the parts, workshop and
// counter calculators. One routine, MontaSQLPecasOficina, rebuilds every one
// of their statements from the current rule's fields, the period and the
// database kind: the parts statements first, then the pieces the workshop and
// the counter share with the workshop statements, then the counter
// statements. The fields live in the engine's context between rules, so a
// rule reads what an earlier rule of another kind left (the run clears the
// filters and the work-order kind flags before every rule).
#include <QHash>
#include <QList>
#include <QString>

class TClientDataSet;

namespace commissions {

class CalculationEngine;
class CalculatorRegistry;

struct CamposPecasOficina {
    // --- Parts rule ---------------------------------------------------------
    QString sPvTipoCalculoPecas;             // TIPO_CALCULO: "T" per invoice, else per item
    QString sPvGrupoPeca, sPvCategoriaPeca;  // grouping column texts (may be empty)
    QString sPvGroupBy, sPvGroupByItem;
    QString sPvSql_VendaPecas, sPvSql_VendaPecasItem, sPvSql_DevolucoesPecas;
    QString sPvSql_DevolucoesPecasItem;  // the returns by item, for item-level rules

    // --- Workshop rule and the pieces the counter shares -------------------
    QString sPvTipoComissao;  // TIPO_COMISSAO: who is credited
    QString sPvCategoriaServico, sPvCategoriaOS;
    QString sPvTabelaVendedor, sPvRelacVendedor;  // the credited person's table and join
    QString sPvFiltro_FormaPagamento;             // empty when the screen option is checked
    QString sPvDescontoItem;  // closes a line's value expression: its discount, with or without the franchise's
    QString sPvNotaOS;        // the NOTA column of the services and parts statements: " 0 NOTA "
    // On Oracle, by work-order kind letter ("I", "E", "G", "R", "F"): the
    // highest invoice number of that kind of each work order of the period
    // (through OFI_FICHA_MOVIMENTO), the NOTA the workshop passes write; off
    // Oracle empty, and NOTA is 0.
    QHash<QString, QString> sPvSql_NotaOS;
    QString sPvSql_VendaMaodeObraOFI, sPvSql_VendaPecaOFI, sPvSql_VendaFranquia;
    // With the services' invoice taxes read, for each work-order kind of the
    // services statement: the taxes of its invoices by work order, contact and
    // mechanic named on the invoice line, and the value of its lines by work
    // order, contact and mechanic (RateioImpostosServicos shares the taxes
    // out among the lines).
    // Empty when no invoice is read.
    struct NotasServicoOS {
        QString letra, sqlNotas, sqlValores;
        bool naoSubtrairFranquia = false;  // the lines' values with the franchise left in
    };
    QList<NotasServicoOS> sPvSql_NotasServicoOFI;

    // --- Counter rule -------------------------------------------------------
    QString sPvSql_VendaPecasBOQ, sPvSql_DevPecasBOQ;
    // Team incidence: the packing lists that count for the team (each part
    // line once, when the lists of any of the team's requesters give it);
    // empty under individual incidence.
    QString sPvFiltro_EquipeBOQ;
};

// Rebuilds every parts, workshop, franchise and counter statement:
// MontaSQLPecas, then MontaSQLOficina, then MontaSQLBoqueta.
void MontaSQLPecasOficina(CalculationEngine& engine);

// On Oracle, the highest invoice number of each work order of a kind (work
// order key -> number), by kind letter, read from sPvSql_NotaOS when a pass
// first meets the kind (the reading itself once per run).
using NotasOS = QHash<QString, QHash<QString, QString>>;
// The NOTA of a detail row of a work order of kind `letra` ("F": franchise)
// for the source row `fonte` (EMPRESA, REVENDA, NRO_OS); empty off Oracle
// (the row's own NOTA, 0). CalculoOficina.cpp; the counter shares it.
QString notaDaOS(CalculationEngine& engine, NotasOS& notas, const QString& letra, const TClientDataSet& fonte);

// A part line's units kept, `linha` its alias: its quantity less the units
// returned to stock. The workshop and the counter value a line by them.
QString unidadesFicaram(const QString& linha);
// `valor` of the part line `linha` for its units kept, in proportion, to the
// cent (a line's discounts go with its units). The line must keep a unit.
QString parteFicou(const QString& valor, const QString& linha);

// The three parts of MontaSQLPecasOficina, each with its calculator.
void MontaSQLPecas(CalculationEngine& engine);    // CalculoPecas.cpp
void MontaSQLOficina(CalculationEngine& engine);  // CalculoOficina.cpp (shared pieces first)
void MontaSQLBoqueta(CalculationEngine& engine);  // CalculoBoqueta.cpp

// Install the calculators of kinds "P", "O", "B" and "A".
void registraCalculoPecas(CalculatorRegistry& registry);
void registraCalculoOficina(CalculatorRegistry& registry);
void registraCalculoBoqueta(CalculatorRegistry& registry);
void registraCalculoAgendamento(CalculatorRegistry& registry);

}  // namespace commissions
