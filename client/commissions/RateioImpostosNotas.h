#pragma once
// The taxes of the workshop's invoices shared out among the work-order lines
// they bill.
//
// Services: a work order's lines may be billed to several contacts (the
// customer, the warranty...), each on invoices of its own: a line takes the
// taxes of its own contact's invoices of its kind (not cancelled), never
// another contact's. An invoice bills the work order its header names and
// every one OFI_FICHA_MOVIMENTO ties it to: its lines are the contact's lines
// of all of them, whatever month each closes in. Among them, the taxes of an
// invoice line naming a mechanic go to that mechanic's lines in proportion to
// their value; the taxes naming no mechanic, or a mechanic without lines
// there, are shared among all its lines by value. So the taxes of a contact's
// invoices come off that contact's lines whole, once. The services pass
// (CalculoOficina) asks for the share of each part of its rows (one contact
// and mechanic); the statements are built per work-order kind by
// MontaSQLOficina and read once per run.
//
// Parts: each invoice item's taxes are shared among the part lines it bills
// (on any of the invoice's work orders) by their units kept, inside the parts
// statement (RateioImpostosPecas).
//
// `periodo`, given to every statement here, is the condition that a work
// order `{OS}` (the statement puts its own alias there) is one of the period:
// the statements read the invoices that bill one of them.
#include <QHash>
#include <QStringList>
#include <QString>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace commissions {

class CalculationEngine;

// The service taxes of the invoices, in the order of the rule's list of
// service taxes (IMPOSTOS_SERVICOS; "OUTROS" follows them).
inline constexpr const char* kImpostosServico[] = {"VAL_PIS", "VAL_COFINS", "VAL_ISSQN", "VAL_CSLL",
                                                   "VAL_DESCONTO_IRRF"};
inline constexpr int kQtdImpostosServico = int(std::size(kImpostosServico));
using ImpostosServico = std::array<double, kQtdImpostosServico>;

// The join of the parts statement of kind `letra` (over its lines `sos`) to
// the invoice items that bill them, one row per line with its share of their
// taxes: an item bills the lines of its invoice's work orders, contact and kind with its
// part (internal and external: at its unit price; all but revision: on an
// invoice with goods; external: on an invoice not cancelled). Only lines
// billed by some item count; each item's taxes come off only when its invoice
// is not cancelled, shared out among the lines it bills by their units kept.
// A line is matched by its key (contact, request and entry number); a line
// that names no contact is billed to its work order's contact, and meets its
// own row of taxes by its empty contact (so it is neither lost nor taken for
// another line).
QString RateioImpostosPecas(const QString& letra, const QString& periodo);

class RateioImpostosServicos {
public:
    // The service taxes of the invoices of kind `letra` that are not
    // cancelled, by invoice, each work order it bills, contact and the
    // mechanic the invoice line names (null: lines naming none, and invoices
    // without service lines).
    static QString sqlNotas(const QString& letra, const QString& periodo);
    // The value of the live service lines of kind `letra` of the work orders
    // those invoices bill, by work order, contact and mechanic: what the
    // shares are taken against. `desconto` closes a line's value expression
    // over `sos` (the line discount).
    static QString sqlValores(const QString& letra, const QString& periodo, const QString& desconto);

    // Reads the statements of every kind of the services statement
    // (CamposPecasOficina::sPvSql_NotasServicoOFI); a kind's statements are
    // read and shared out once per run, for every rule that has them.
    explicit RateioImpostosServicos(CalculationEngine& engine);

    // Adds to `impostos` the share of the lines worth `valor` of contact
    // `contato` and mechanic `mecanico` (empty: none) on work order `os`
    // ("company.dealership.number") of kind `letra`, and raises `nota` to
    // the contact's highest invoice number. False, adding nothing, when the
    // contact has no invoice of the kind on the work order.
    bool parte(const QString& letra, const QString& os, const QString& contato, const QString& mecanico, double valor,
               ImpostosServico& impostos, qint64& nota) const;

    // One kind's statements read and shared out, kept by the engine for the
    // run (CalculationEngine::montadoNaExecucao).
    struct Tipo;

private:
    // The taxes or the lines' value of each mechanic (few per contact).
    template <class V>
    struct PorMecanico {
        std::vector<std::pair<QString, V>> itens;
        V& operator[](const QString& mecanico);
        const V* find(const QString& mecanico) const;
    };
    // One contact's invoices of one kind on one work order, and its lines.
    struct Contato {
        ImpostosServico porValor{};                 // shared among all the contact's lines by value
        PorMecanico<ImpostosServico> porMecanico;   // taxes of invoice lines naming the mechanic
        double valor = 0;                           // the contact's lines
        PorMecanico<double> valorMecanico;          // the mechanic's lines of the contact
        qint64 nota = 0;
        bool temNota = false;
    };
    // Kind letter -> its statements read.
    QHash<QString, const Tipo*> tipos_;
};

struct RateioImpostosServicos::Tipo {
    Tipo(CalculationEngine& engine, const QString& sqlValores, const QString& sqlNotas);
    QHash<QString, Contato> contatos;  // "work order|contact" -> the contact's invoices and lines

private:
    // Shares out the taxes of one invoice of `contato` (by the mechanic its
    // lines name) among that contact's lines of the work orders `ordens` it
    // bills.
    void reparte(const QString& contato, const QStringList& ordens, const PorMecanico<ImpostosServico>& impostos,
                 qint64 numero);
};

}  // namespace commissions
