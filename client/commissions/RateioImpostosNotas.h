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
// invoices come off that contact's lines whole, once. Each tax of an invoice
// is shared out in whole cents (shareCents, as a payment among the cars of its
// invoice): the shares over its work orders add up to it to the cent, and
// each is its exact part rounded down or up, never below zero. The
// services pass (CalculoOficina) asks for the shares of each part of its rows
// (one contact and mechanic, and service category where the rule has
// categories); the statements are built per work-order kind by
// MontaSQLOficina and read once per run.
//
// Parts: each invoice item's taxes are shared among the part lines it bills
// (on any of the invoice's work orders) by their units kept, in whole cents
// that add up to the item's, inside the parts statement, once for all its
// kinds (ImpostosPecas).
//
// `periodo`, given to every statement here, is the condition that a work
// order `{OS}` (the statement puts its own alias there) is one of the period:
// the statements read the invoices that bill one of them.
#include <QHash>
#include <QStringList>
#include <QString>
#include <array>
#include <iterator>
#include <optional>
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

// The invoice items' taxes of the part lines of the statement's work-order
// kinds, one row per line with its share of their taxes: an item bills the
// lines of its invoice's work orders, contact and kind with its part
// (internal and external: at its unit price; all but revision: on an invoice
// with goods; external: on an invoice not cancelled). Only lines billed by
// some item have a row; each item's taxes come off only when its invoice is
// not cancelled, shared out among the lines it bills by their units kept. A
// line is keyed by its kind and its key (contact, request and entry number);
// a line that names no contact is billed to its work order's contact, and
// meets its own row of taxes by its empty contact (so it is neither lost nor
// taken for another line). An item's tax is shared in whole cents as
// shareCents shares an amount, the lines in order of their units kept (then
// their key): each the cent nearest its exact part (halves to even), the last
// and largest what the others leave, or largest remainders where that would
// put it off its exact part rounded down or up; so every share is its exact
// part rounded down or up and the shares add up to the tax.
//
// The kinds' items are worked out together, once per statement: the parts
// statement opens with `ImpostosPecas::clausula` (a named subquery) and each
// kind's select joins it with `ImpostosPecas::juncao`.
class ImpostosPecas {
public:
    // `revendas`: the condition that the work order `{OS}` is one of the
    // rule's dealerships.
    explicit ImpostosPecas(const QString& revendas) : revendas_(revendas) {}
    // Adds the kind `letra`, whose work orders of the period meet `periodo`
    // (a condition on `{OS}`).
    void adiciona(const QString& letra, const QString& periodo);
    // "with ... " to open the statement with (empty without kinds).
    QString clausula() const;
    // The join of kind `letra`'s select (over its lines `sos`) to its lines'
    // rows of taxes, named FMI.
    static QString juncao(const QString& letra);

private:
    QString revendas_;
    QList<std::pair<QString, QString>> tipos_;  // letter, period condition
};

class RateioImpostosServicos {
public:
    // The service taxes of the invoices of kind `letra` that are not
    // cancelled, by invoice, each work order it bills, contact and the
    // mechanic the invoice line names (null: lines naming none, and invoices
    // without service lines).
    static QString sqlNotas(const QString& letra, const QString& periodo);
    // The value of the live service lines of kind `letra` of the work orders
    // those invoices bill, by work order, contact, mechanic and service
    // category: what the shares are taken against. VALOR takes the whole
    // line discount off; VALOR_COM_FRANQUIA leaves the franchise's part of
    // it in (the rule's "do not subtract the franchise").
    static QString sqlValores(const QString& letra, const QString& periodo);

    // The line discount that closes a services line's value expression over
    // `sos`: the whole discount, or without the franchise's part of it.
    static QString descontoLinha(bool naoSubtrairFranquia);

    // Reads the statements of every kind of the services statement
    // (CamposPecasOficina::sPvSql_NotasServicoOFI); a kind's statements are
    // read and shared out once per run, for every rule that has them.
    explicit RateioImpostosServicos(CalculationEngine& engine);

    // Adds to `impostos` the shares of the lines of contact `contato`,
    // mechanic `mecanico` (empty: none) and service category `categoria`
    // (none: every category) on work order `os` ("company.dealership.number")
    // of kind `letra`, whole cents, and raises `nota` to the contact's
    // highest invoice number. False, adding nothing, when the contact has no
    // invoice of the kind on the work order.
    bool parte(const QString& letra, const QString& os, const QString& contato, const QString& mecanico,
               const std::optional<QString>& categoria, ImpostosServico& impostos, qint64& nota) const;

    // One kind's statements read and shared out, kept by the engine for the
    // run (CalculationEngine::montadoNaExecucao).
    struct Tipo;

private:
    // An invoice's taxes by the mechanic its lines name (few per invoice).
    struct PorMecanico {
        std::vector<std::pair<QString, ImpostosServico>> itens;
        ImpostosServico& operator[](const QString& mecanico);
        const ImpostosServico* find(const QString& mecanico) const;
    };
    // The lines of one contact, mechanic and service category on one work
    // order: the least a services row holds, and what the taxes are shared
    // out among.
    struct Parte {
        QString mecanico, categoria;
        double valor = 0;
        std::array<qint64, kQtdImpostosServico> centavos{};  // its shares of the invoices' taxes
    };
    // One contact's invoices of one kind on one work order, and its lines.
    struct Contato {
        std::vector<Parte> partes;  // by mechanic, then category
        qint64 nota = 0;
        bool temNota = false;
    };
    // Kind letter -> its statements read.
    QHash<QString, const Tipo*> tipos_;
};

struct RateioImpostosServicos::Tipo {
    // `naoSubtrairFranquia` takes the lines' values with the franchise left in.
    Tipo(CalculationEngine& engine, const QString& sqlValores, const QString& sqlNotas, bool naoSubtrairFranquia);
    QHash<QString, Contato> contatos;  // "work order|contact" -> the contact's invoices and lines

private:
    // Shares out the taxes of one invoice of `contato` (by the mechanic its
    // lines name) among that contact's lines of the work orders `ordens` it
    // bills.
    void reparte(const QString& contato, const QStringList& ordens, const PorMecanico& impostos, qint64 numero);
};

}  // namespace commissions
