// The source documents of the demo: vehicle sales, returns, direct sales and
// used-vehicle purchases with proposals and receivables; parts sales and
// returns; work orders with their lines, packing lists and invoices; and
// scheduling contacts with or without a work order.
#include "db/DemoGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/data/DateTime.h"

namespace zeltdb {

// Splits the requested count by whole percentages with integer division and gives the remainder to
// contacts without an order, so the four loops together run exactly total times. For 1000 that is
// 150 vehicle, 350 parts, 300 order and 200 contact documents; for 99 it is 14, 34, 29 and 22; for
// 1 only a contact is written. The loops draw from the same generator one after another, so
// changing a share or the loop order changes the rows that follow.
void Generator::documents()
{
    // Zero or a negative request still writes one document.
    const std::int64_t total = std::max(1, opt_.documents);
    const std::int64_t nVeh = total * 15 / 100;
    const std::int64_t nPec = total * 35 / 100;
    const std::int64_t nOs = total * 30 / 100;
    const std::int64_t nCac = total - nVeh - nPec - nOs;
    // Has to come before the loops, because the document writers insert through stmts_.
    prepare();
    for (std::int64_t i = 0; i < nVeh; ++i)
        vehicleDocument();
    for (std::int64_t i = 0; i < nPec; ++i)
        partsDocument();
    for (std::int64_t i = 0; i < nOs; ++i)
        workOrder(true);
    for (std::int64_t i = 0; i < nCac; ++i)
        workOrder(false);
    // Releases the insert statements after the last row. Any document writer called later would
    // need prepare() again.
    stmts_.reset();
}

// Builds the insert statements that the other methods call through stmts_. They are handed to
// Statements by position, so an insert added or moved here needs the same change in that struct.
// Within an insert, the column order is the order in which the call sites pass their values;
// swapping two numeric columns would still compile and put the values in the wrong columns.
void Generator::prepare()
{
    stmts_.reset(new Statements{
        insert("FAT_MOVIMENTO_CAPA", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "OPERACAO",
                                   "FATOPERACAO", "FATOPERACAO_ORIGINAL", "CLIENTE", "CONTATO", "DEPARTAMENTO", "DTA_ENTRADA_SAIDA",
                                   "DTA_DOCUMENTO", "DTA_LIBERACAO_PORTARIA", "STATUS", "NOTA_REFERENTE_CUPOM", "TOT_NOTA_FISCAL",
                                   "TOT_SERVICOS", "TOT_MERCADORIA", "TIPO_OS", "NRO_OS"}),
        insert("FAT_MOVIMENTO_VEICULO", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "ORDEM",
                                      "VEICULO", "VAL_TOTAL", "VAL_DESCONTO", "VAL_CUSTO", "VAL_OPCIONAIS", "VAL_DEVERIA"}),
        insert("FAT_MOVIMENTO_ITEM", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "ORDEM",
                                   "ITEM_ESTOQUE", "QUANTIDADE", "VAL_UNITARIO_ITEM_4CASAS", "VAL_TOTAL_REAL_ITEM", "VAL_TOTAL_NOTA_ITEM",
                                   "VAL_FRETE", "VAL_FRETE_PF", "VAL_DESCONTO", "VAL_CUSTO_REPOSICAO", "VAL_CUSTO_MEDIO", "VAL_ICMS",
                                   "VAL_PIS", "VAL_COFINS", "VAL_IPI"}),
        insert("FAT_MOVIMENTO_SERVICO", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "ORDEM",
                                      "SERVICO", "MECANICO", "QUANTIDADE", "VAL_SERVICO", "VAL_PIS", "VAL_COFINS", "VAL_ICMS", "VAL_ISSQN",
                                      "VAL_CSLL", "VAL_DESCONTO_IRRF", "VAL_DESCONTO_FRANQUIA"}),
        insert("FAT_NOTAS_VENDEDOR", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "VENDEDOR",
                                   "TIPO_VENDEDOR"}),
        insert("FAT_OPERACAO", {"EMPRESA", "REVENDA", "OPERACAO", "DTA_OPERACAO"}),
        insert("FAT_OPERACAO_CONDICAO", {"EMPRESA", "REVENDA", "OPERACAO", "CONDICAO"}),
        insert("FIN_TITULO", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "TIPO", "CLIENTE", "OPERACAO", "DEPARTAMENTO", "VAL_TITULO",
                           "DTA_VENCIMENTO"}),
        insert("FIN_TITULO_PAGAMENTO", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "TIPO", "CLIENTE", "NRO_PAGAMENTO", "DTA_PAGAMENTO",
                                     "VAL_PAGAMENTO", "VAL_DESCONTO"}),
        insert("VEI_VEICULO", {"EMPRESA", "VEICULO", "REVENDA_ORIGEM", "DEPARTAMENTO", "MODELO", "CHASSI", "NOVO_USADO", "CATEGORIA_VEICULO",
                            "FORMULA", "SITUACAO", "COR", "PRECO_MINIMO_COMERCIALIZACAO", "PRECO_CONCESSIONARIA", "VAL_PRESENTE_VENDA",
                            "VAL_COMISSAO_VENDEDOR", "VAL_COMISSAO_CONCESSIONARIA", "DTA_ENTRADA", "DTA_VENDA", "DTA_INICIO_CORRECAO",
                            "DTA_FAT_FABRICA", "DTA_NOTIFICACAO_CREDITO", "TIPO_VENDA", "EMPRESA_VENDEDOR_VD", "REVENDA_VENDEDOR_VD",
                            "VENDEDOR_VD", "NUMERO_NOTA_VENDA_DIRETA", "SERIE_NOTA_FISCAL_VENDA_DIRETA"}),
        insert("VEI_VEICULO_CUSTEIO", {"EMPRESA", "VEICULO", "FORMULA", "LINHA_FORMULA", "VAL_HISTORICO", "VAL_PRESENTE"}),
        insert("VEI_VEICULO_CUSTEIO_HISTORICO", {"EMPRESA", "REVENDA", "PROPOSTA", "VEICULO", "FORMULA", "LINHA_FORMULA", "VAL_HISTORICO",
                                              "VAL_PRESENTE"}),
        insert("OFI_FICHA_SEGUIMENTO", {"CHASSI", "EMPRESA", "MODELO", "ANO_FABRICACAO", "ANO_MODELO"}),
        insert("VEI_PROPOSTA", {"EMPRESA", "REVENDA", "PROPOSTA", "CONTATO", "EMPRESA_VEICULO", "VEICULO", "NEGOCIACAO_FINAL", "SITUACAO",
                             "DTA_LIBERACAO_PORTARIA"}),
        insert("VEI_NEGOCIACAO", {"EMPRESA", "REVENDA", "PROPOSTA", "NEGOCIACAO", "VAL_DESCONTO"}),
        insert("VEI_PAGAMENTO", {"EMPRESA", "REVENDA", "PROPOSTA", "NEGOCIACAO", "ORDEM", "CONDICAO", "VAL_PAGAMENTO"}),
        insert("CAC_CONTATO", {"EMPRESA", "REVENDA", "CONTATO", "CLIENTE", "USUARIO_ABRIU", "ORIGEM", "ATIVO_PASSIVO", "DTA_CONTATO",
                            "TIPO_CONTATO", "TIPO_REVISAO_SERVICO", "DEPARTAMENTO"}),
        insert("OFI_ATENDIMENTO", {"EMPRESA", "REVENDA", "CONTATO", "DEPARTAMENTO", "VENDEDOR", "STATUS", "DTA_AGENDAMENTO", "CHASSI"}),
        insert("OFI_ORDEM_SERVICO", {"EMPRESA", "REVENDA", "NRO_OS", "CONTATO", "CATEGORIA_OS", "SITUACAO_OS", "SERVICO_INTERNO",
                                  "SERVICO_EXTERNO", "SERVICO_GARANTIA", "SERVICO_REVISAO", "DTA_FIM_INTERNO", "DTA_FIM_EXTERNO",
                                  "DTA_FIM_GARANTIA", "DTA_FIM_REVISAO", "DTA_FIM_FRANQUIA", "SITUACAO_FRANQUIA", "VAL_FRANQUIA",
                                  "DESCONTO_FRANQUIA", "VAL_FRANQUIA_PECAS", "VAL_FRANQUIA_SERVICOS", "DTA_EMISSAO", "DTA_ENCERRAMENTO"}),
        insert("OFI_SERVICO_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "SERVICO", "TIPO_SERVICO", "MECANICO", "QUANTIDADE",
                               "VAL_SERVICO", "VAL_DESCONTO", "VAL_DESCONTO_FRANQUIA", "SITUACAO"}),
        insert("OFI_PECA_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "ITEM_ESTOQUE", "TIPO_SERVICO", "QUANTIDADE",
                            "QTD_DEVOLVIDA", "VAL_UNITARIO", "VAL_DESCONTO", "VAL_DESCONTO_FRANQUIA", "SITUACAO", "NRO_SOLICITACAO",
                            "NRO_LANCAMENTO"}),
        insert("OFI_FORMA_PAGAMENTO_OS", {"EMPRESA", "REVENDA", "NRO_OS", "CONDICAO", "VALOR"}),
        insert("OFI_FICHA_MOVIMENTO", {"EMPRESA", "REVENDA", "NRO_OS", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"}),
        insert("PEC_ROMANEIO", {"EMPRESA", "REVENDA", "ROMANEIO", "NRO_OS", "ITEM_ESTOQUE", "SOLICITANTE", "TIPO", "QUANTIDADE"}),
        insert("OFI_VENDEDOR_AGREGADO", {"EMPRESA", "REVENDA", "CONTATO", "VENDEDOR"}),
    });
}

// Writes the invoice head and its operation row, and returns the key fields that the callers
// repeat in the line, seller and receivable rows. It therefore has to run before those are
// written. The transaction type is kept as the pointer passed in; callers pass string literals,
// which outlive the Invoice.
Invoice Generator::newInvoice(const Dealer& d, const char* tt, double date, int cliente, int contato, int depto, double total,
                   double servicos, double mercadoria, const char* tipoOs, std::int64_t nroOs, int original, bool cupom)
{
    // Invoice and operation numbers run on across dealerships, so a number is not reused even
    // where dealer, series and type differ. Series and counter are fixed at "1" and 1, which
    // totalUpdate() relies on when it finds the head again.
    Invoice inv{d.empresa, d.revenda, ++nota_, "1", tt, 1, ++operacao_};
    const double portaria = date + static_cast<double>(rnd_.between(0, 3)) + timeOfDay();
    // An original operation of 0 means there is none and goes in as an empty optional, while a
    // missing order number is written as plain 0. Returns pass the sale's operation here, and that
    // is their only link back to it.
    stmts_->capa(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, inv.operacao, inv.operacao,
                 original ? std::optional<long long>(original) : std::nullopt, cliente, contato, depto, date, date, portaria, "F",
                 cupom ? "S" : "N", total, servicos, mercadoria, tipoOs, nroOs ? static_cast<long long>(nroOs) : 0LL);
    stmts_->operacao(inv.empresa, inv.revenda, inv.operacao, date + timeOfDay());
    // Counts returns as well as first invoices, so docs_ ends above the requested number by the
    // number of returns. Code that writes an invoice belonging to an already counted document has
    // to take this back, as workOrder() does.
    ++docs_;
    return inv;
}

// Writes one main seller of type N and, in up to 15% of invoices, a second one of type A from the
// same team. When the second draw hits the main seller again no row is added, so a team of one
// person gives only the N row.
void Generator::invoiceSellers(const Invoice& inv, const std::vector<Seller>& team)
{
    const Seller& s = pick(team);
    stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, s.vendedor, "N");
    if (rnd_.percent(15)) {
        const Seller& a = pick(team);
        if (a.vendedor != s.vendedor)
            stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, a.vendedor, "A");
    }
}


// Writes a receivable due 30 days after the date and, for nine in ten, one or two payments that
// settle it in full. The last payment takes whatever is left instead of a computed half, so an odd
// cent is not lost: for 100.01 one half is rounded and the other is the remainder, together
// 100.01.
void Generator::receivable(const Invoice& inv, int cliente, int depto, double total, double date)
{
    const int titulo = ++titulo_;
    stmts_->titulo(inv.empresa, inv.revenda, titulo, "1", "CR", cliente, inv.operacao, depto, total, date + 30);
    if (rnd_.percent(10))
        return;  // still open
    const int parts = rnd_.percent(30) ? 2 : 1;
    double left = total;
    for (int p = 1; p <= parts; ++p) {
        const double val = p == parts ? left : round2(total / 2);
        // Rounding after the subtraction keeps binary fractions of a cent from building up in the
        // last payment.
        left = round2(left - val);
        // Payment dates are drawn separately, so payment 2 can carry an earlier date than payment
        // 1, and a payment can fall after the due date. The discount is an extra figure and is not
        // taken off the payment value.
        stmts_->titPag(inv.empresa, inv.revenda, titulo, "1", "CR", cliente, p, date + static_cast<double>(rnd_.between(0, 40)), val,
                       rnd_.percent(20) ? rnd_.money(10, 200) : 0.0);
    }
}

// Creates a vehicle with its cost lines and chassis record and returns what the invoice and
// proposal need from it. A non-null direct seller marks a direct sale: it fills the two commission
// values, 1% and 3% of the price, the seller's key and a direct-sale invoice number. With null
// these stay zero or empty. A creditDate of 0 means no credit notice.
Vehicle Generator::newVehicle(const Dealer& d, bool used, double sold, double creditDate, const Seller* direct)
{
    Vehicle v;
    const int n = ++veiculo_;
    // Code and chassis come from the same running number, so neither repeats among the vehicles
    // written here.
    v.code = "V" + padded(n, 8);
    v.chassi = "9ZL" + padded(n, 14);
    v.modelo = "M" + padded(1 + rnd_.below(8), 3);
    v.price = rnd_.money(used ? 25000 : 60000, used ? 90000 : 250000);
    const double entrada = sold - static_cast<double>(rnd_.between(5, 200));
    const double comissaoVd = direct ? round2(v.price * 0.01) : 0.0;
    stmts_->veiculo(d.empresa, v.code, d.revenda, used ? 2 : 1, v.modelo, v.chassi, used ? "U" : "N", used ? "USADO" : "NOVO", "F1", "V",
                    "BRANCO", round2(v.price * 0.97), round2(v.price * 0.85), round2(v.price * 0.99), comissaoVd, direct ? round2(v.price * 0.03) : 0.0,
                    entrada, sold, entrada + 2, entrada - 10, creditDate > 0 ? static_cast<double>(creditDate) : 0.0,
                    direct ? "D" : "N", direct ? d.empresa : 0, direct ? d.revenda : 0, direct ? direct->vendedor : 0,
                    direct ? 500000 + n : 0, direct ? "VD" : "");
    // Cost-formula lines, present and historical values.
    const double custo = round2(v.price * (0.78 + static_cast<double>(rnd_.below(12)) / 100.0));
    // The first line is the cost, 78% to 89% of the price since below(12) gives 0 to 11: a price
    // of 100000 costs between 78000 and 89000.
    const double lines[] = {custo, rnd_.money(500, 1500), -rnd_.money(0, 3000), round2(v.price * 0.01), 0.0, round2(v.price * 0.05)};
    for (int l = 1; l <= 6; ++l) {
        // Line three is generated as a negative amount, but only its size is stored, so the sign
        // cannot be read back from the rows. The present value is 2% above the historical one,
        // 1000.00 becoming 1020.00, and the zero line is written too.
        const double hist = std::abs(lines[l - 1]);
        const double pres = round2(hist * 1.02);
        stmts_->custeio(d.empresa, v.code, "F1", l, hist, pres);
        // The history copy carries proposal 0; proposal() takes its number later and leaves these
        // rows as they are.
        stmts_->custeioHist(d.empresa, d.revenda, 0, v.code, "F1", l, hist, pres);
    }
    // The base year is a literal and not read from the clock, so a later run does not change the
    // rows. New vehicles get 2025, used ones an earlier year, and the model year is the same or
    // the next.
    const int year = 2025 - (used ? static_cast<int>(rnd_.between(1, 8)) : 0);
    stmts_->ficha(v.chassi, d.empresa, v.modelo, year, year + (rnd_.percent(50) ? 1 : 0));
    return v;
}

// Writes a scheduling contact and returns its number, which the proposal, invoice or work order
// then stores. Contact numbers run on across dealerships. About 60% of contacts get 0 as their
// revision type, the others a value from 1 to 5.
int Generator::newContact(const Dealer& d, int cliente, int usuario, const char* origem, double date, int depto)
{
    const int c = ++contato_;
    stmts_->contato(d.empresa, d.revenda, c, cliente, usuario, origem, rnd_.percent(60) ? "A" : "P", date + timeOfDay(),
                    1 + static_cast<int>(rnd_.below(3)), rnd_.percent(40) ? static_cast<long long>(1 + rnd_.below(5)) : 0LL, depto);
    return c;
}


// Writes a proposal with a single negotiation and one or two payments that add up to total. The
// negotiation number 1 appears in all three inserts and must stay the same, since the proposal
// names it as the final one.
int Generator::proposal(const Dealer& d, int contato, const Vehicle& v, double total, double desconto, double date)
{
    const int p = ++proposta_;
    // Callers pass the day before the sale, so adding one day puts the release on the sale day
    // itself.
    stmts_->proposta(d.empresa, d.revenda, p, contato, d.empresa, v.code, 1, rnd_.percent(3) ? "8" : "5", date + 1 + timeOfDay());
    stmts_->negociacao(d.empresa, d.revenda, p, 1, desconto);
    const int n = rnd_.percent(30) ? 2 : 1;
    double left = total;
    for (int i = 1; i <= n; ++i) {
        // With two payments the first is 40% and the second the rest: 50000 splits into 20000 and
        // 30000. The first payment uses condition 1 or 2, the second 3 or 4.
        const double val = i == n ? left : round2(total * 0.4);
        left = round2(left - val);
        const int cond = i == 1 ? (rnd_.percent(50) ? 1 : 2) : (rnd_.percent(70) ? 3 : 4);
        stmts_->pagamento(d.empresa, d.revenda, p, 1, i, cond, val);
    }
    return p;
}

// Writes one vehicle document of a kind chosen by a draw from 0 to 99: below 70 a normal sale, 70
// to 84 a direct sale, 85 and above a purchase, which gives shares of 70%, 15% and 15%. In each
// branch the vehicle and contact come first, because the later rows refer to them.
void Generator::vehicleDocument()
{
    // The same index selects the dealership and its staff, so dealers_ and staff_ must stay in
    // step; otherwise sellers of another dealership would end up on the invoice.
    const size_t di = pickDealer();
    const Dealer& d = dealers_[di];
    const Staff& st = staff_[di];
    const int cliente = 1 + static_cast<int>(rnd_.below(clients_));
    const double date = day();
    const int kind = static_cast<int>(rnd_.below(100));
    const Seller& seller = pick(st.vehicles);
    if (kind < 70) {  // normal sale, new or used, sometimes returned
        const bool used = rnd_.percent(35);
        const Vehicle v = newVehicle(d, used, date, 0, nullptr);
        const double desconto = rnd_.percent(50) ? rnd_.money(200, 5000) : 0.0;
        // The discount is taken off once, here. A price of 80000 with 1500 off gives an invoice,
        // proposal and receivable of 78500, while the vehicle line keeps 80000 and 1500 in
        // separate columns.
        const double total = round2(v.price - desconto);
        const int contato = newContact(d, cliente, seller.usuario, "V", date - 5, used ? 2 : 1);
        const Invoice inv = newInvoice(d, used ? "V02" : (rnd_.percent(5) ? "V03" : "V01"), date, cliente, contato, used ? 2 : 1, total, 0, total,
                                       nullptr, 0, 0);
        stmts_->veic(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, 1, v.code, v.price, desconto,
                     round2(v.price * 0.8), rnd_.percent(30) ? rnd_.money(500, 4000) : 0.0, v.price);
        // In about a tenth of the sales the only seller row has type A, so such an invoice has no
        // N seller.
        stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, seller.vendedor,
                          rnd_.percent(90) ? "N" : "A");
        proposal(d, contato, v, total, desconto, date - 1);
        receivable(inv, cliente, used ? 2 : 1, total, date);
        if (rnd_.percent(6)) {  // return: same month or a later one
            // The cap keeps a late return within 60 days after base_ + days_, however late the
            // sale was.
            const double back = std::min(base_ + days_ + 60.0, date + static_cast<double>(rnd_.percent(40) ? rnd_.between(1, 10) : rnd_.between(35, 90)));
            // The return repeats the sale's positive amounts; its type D01 and the original
            // operation are what mark it as a reversal. It gets no seller and no receivable rows.
            const Invoice ret = newInvoice(d, "D01", back, cliente, contato, used ? 2 : 1, total, 0, total, nullptr, 0, inv.operacao);
            stmts_->veic(ret.empresa, ret.revenda, ret.numero, ret.serie, ret.tt, ret.contador, 1, v.code, v.price, desconto,
                         round2(v.price * 0.8), 0.0, v.price);
        }
    } else if (kind < 85) {  // direct sale from the factory, no invoice of the dealership
        // The sale date is passed twice because it also serves as the credit notice date.
        const Vehicle v = newVehicle(d, false, date, date, &seller);
        const double desconto = rnd_.percent(30) ? rnd_.money(200, 3000) : 0.0;
        const int contato = newContact(d, cliente, seller.usuario, "V", date - 5, 1);
        proposal(d, contato, v, round2(v.price - desconto), desconto, date - 1);
        // newInvoice() is not called in this branch, so the document has to be counted by hand.
        ++docs_;
    } else {  // used-vehicle purchase
        const Vehicle v = newVehicle(d, true, 0, 0, nullptr);
        // The dealership pays 80% of the price, 40000 for a vehicle priced 50000, and that amount
        // also fills the cost and price columns of the line. As this is a purchase, no receivable
        // follows.
        const double total = round2(v.price * 0.8);
        const int contato = newContact(d, cliente, seller.usuario, "V", date - 3, 2);
        const Invoice inv = newInvoice(d, "C01", date, cliente, contato, 2, total, 0, total, nullptr, 0, 0);
        stmts_->veic(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, 1, v.code, total, 0.0, total, 0.0, total);
        stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, seller.vendedor, "N");
        proposal(d, contato, v, total, 0.0, date - 1);
    }
}

// Writes the lines of a parts invoice and returns their net sum, gross plus freight minus
// discount. Three pieces at 20.00 give 60.00 gross; with 10% off and 10.00 freight the line adds
// 64.00. The scale changes the line amounts but not the stored unit price.
double Generator::partsItems(const Invoice& inv, int lines, double scale)
{
    double total = 0;
    for (int o = 1; o <= lines; ++o) {
        const int it = 1 + static_cast<int>(rnd_.below(kItems));
        const double qtd = static_cast<double>(rnd_.between(1, 6));
        // Item numbers start at 1 and index the price table directly, so itemPrice_ needs kItems +
        // 1 entries.
        const double unit = itemPrice_[static_cast<size_t>(it)];
        const double bruto = round2(unit * qtd * scale);
        const double desc = rnd_.percent(30) ? round2(bruto * static_cast<double>(rnd_.between(1, 10)) / 100.0) : 0.0;
        const double frete = rnd_.percent(10) ? rnd_.money(5, 50) : 0.0;
        total += bruto + frete - desc;
        // Costs and taxes are taken from the gross amount before discount and freight: 60.00 gives
        // 10.80 ICMS, 0.99 PIS and 4.56 COFINS.
        stmts_->item(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, o, it, qtd, unit, bruto, round2(bruto - desc + frete),
                     frete, 0.0, desc, round2(bruto * 0.62), round2(bruto * 0.58), round2(bruto * 0.18), round2(bruto * 0.0165),
                     round2(bruto * 0.076), rnd_.percent(20) ? round2(bruto * 0.05) : 0.0);
    }
    return round2(total);
}

// Writes a parts sale. The lines need the invoice key and the head needs the sum of the lines, so
// the head goes in with zero totals and is updated afterwards. Seller, condition and receivable
// follow, the last one with the updated total.
void Generator::partsDocument()
{
    const size_t di = pickDealer();
    const Dealer& d = dealers_[di];
    const Staff& st = staff_[di];
    const int cliente = 1 + static_cast<int>(rnd_.below(clients_));
    const double date = day();
    const Invoice inv = newInvoice(d, rnd_.percent(10) ? "P02" : "P01", date, cliente, 0, 3, 0, 0, 0, nullptr, 0, 0, rnd_.percent(3));
    const double total = partsItems(inv, static_cast<int>(rnd_.between(1, 5)), 1.0);
    sqlite3_stmt* upd = totalUpdate();
    // The same sum, freight included, goes into both the invoice total and the goods total. The
    // bind positions follow the order of the question marks in totalUpdate().
    sqlite3_bind_double(upd, 1, total);
    sqlite3_bind_double(upd, 2, total);
    sqlite3_bind_int64(upd, 3, inv.empresa);
    sqlite3_bind_int64(upd, 4, inv.revenda);
    sqlite3_bind_int64(upd, 5, inv.numero);
    // SQLITE_STATIC makes SQLite keep the pointer without copying the text, which works because
    // inv outlives the step below.
    sqlite3_bind_text(upd, 6, inv.serie, -1, SQLITE_STATIC);
    sqlite3_bind_text(upd, 7, inv.tt, -1, SQLITE_STATIC);
    sqlite3_step(upd);
    // The statement is shared by later sales, and SQLite does not accept new bindings on a stepped
    // statement until it is reset.
    sqlite3_reset(upd);
    invoiceSellers(inv, st.parts);
    stmts_->opCond(inv.empresa, inv.revenda, inv.operacao, 1 + static_cast<int>(rnd_.below(4)));
    receivable(inv, cliente, 3, total, date);
    if (rnd_.percent(4)) {
        const double back = date + static_cast<double>(rnd_.between(1, 45));
        const Invoice ret = newInvoice(d, "D02", back, cliente, 0, 3, 0, 0, 0, nullptr, 0, inv.operacao);
        partsItems(ret, 1, 1.0);
    }
}

// Prepares the update on first use and keeps it in updTotal_, so it is not compiled again for each
// sale; at 10^6 documents that would be 350000 times. The caller binds seven values, steps and
// resets it. The fixed CONTADOR = 1 matches what newInvoice() writes.
sqlite3_stmt* Generator::totalUpdate()
{
    if (!updTotal_)
        sqlite3_prepare_v2(db_, "UPDATE FAT_MOVIMENTO_CAPA SET TOT_NOTA_FISCAL = ?, TOT_MERCADORIA = ? WHERE EMPRESA = ? AND REVENDA = ? "
                                "AND NUMERO_NOTA_FISCAL = ? AND SERIE_NOTA_FISCAL = ? AND TIPO_TRANSACAO = ? AND CONTADOR = 1",
                           -1, &updTotal_, nullptr);
    return updTotal_;
}

// Writes a scheduling contact with its attendance row and, if withOrder is set, the work order
// behind it: its service and part lines, packing lists, one invoice per kind and possibly one for
// the franquia. Whatever it writes, one call counts as one document.
void Generator::workOrder(bool withOrder)
{
    const size_t di = pickDealer();
    const Dealer& d = dealers_[di];
    const Staff& st = staff_[di];
    const int cliente = 1 + static_cast<int>(rnd_.below(clients_));
    const double date = day();
    const Seller& scheduler = pick(st.schedulers);
    const Seller& consultant = pick(st.consultants);
    const int contato = newContact(d, cliente, scheduler.usuario, rnd_.percent(70) ? "O" : "R", date - static_cast<double>(rnd_.between(1, 10)), 5);
    // Repeated entries act as weights: with an order AE comes up in three of five draws, without
    // one each status has the same chance.
    static const char* const kStatusWithOrder[] = {"AE", "AE", "AE", "P", "ON"};
    static const char* const kStatusWithout[] = {"AN", "NC", "SO", "SN", "AE"};
    const char* status = withOrder ? kStatusWithOrder[rnd_.below(5)] : kStatusWithout[rnd_.below(5)];
    // The chassis number is drawn freely and not looked up among the vehicles, so it need not
    // belong to one written by newVehicle().
    stmts_->atend(d.empresa, d.revenda, contato, 4, consultant.vendedor, status, date + timeOfDay(), "9ZL" + padded(rnd_.below(1000000), 14));
    if (rnd_.percent(30))
        stmts_->agregado(d.empresa, d.revenda, contato, pick(st.vehicles).vendedor);
    ++docs_;
    if (!withOrder)
        return;

    const std::int64_t os = ++os_;
    // Kinds of the order: internal, external, warranty, revision.
    static const char* const kTipo[] = {"INT", "EXT", "GAR", "REV"};
    // The arrays here, kinds, and the status and end-date arguments of the order insert share one
    // index order. Reordering one of them means reordering the others. kTipo goes on the order
    // lines, kLetter on the invoice.
    static const char* const kLetter[] = {"I", "E", "G", "R"};
    bool kinds[4] = {false, false, false, false};
    // The first draw guarantees at least one kind. The second may hit the same one, so an order
    // has two kinds in 25% x 3/4, or just under 19%, of cases.
    kinds[rnd_.below(4)] = true;
    if (rnd_.percent(25))
        kinds[rnd_.below(4)] = true;
    const bool cancelled = rnd_.percent(3);
    const double close = date + static_cast<double>(rnd_.between(0, 3));
    const bool franquia = rnd_.percent(10);
    const double valFranquia = franquia ? rnd_.money(500, 3000) : 0.0;
    // The discount ranges up to 300 and the franquia starts at 500, so the difference invoiced at
    // the end stays positive.
    const double descFranquia = franquia && rnd_.percent(30) ? rnd_.money(50, 300) : 0.0;
    auto status9 = [&](int k) { return kinds[k] ? 9LL : 0LL; };
    auto end = [&](int k) { return kinds[k] ? close : 0.0; };
    // Kinds that are not on the order get status 0 and end date 0. The franquia is split 40% to
    // parts and 60% to services: 1000 gives 400 and 600.
    stmts_->os(d.empresa, d.revenda, os, contato, 1 + static_cast<int>(rnd_.below(4)), cancelled ? 7 : 5, status9(0), status9(1), status9(2),
               status9(3), end(0), end(1), end(2), end(3), franquia ? close : 0.0, franquia ? 9 : 0, valFranquia, descFranquia,
               round2(valFranquia * 0.4), round2(valFranquia * 0.6), date, close);
    stmts_->forma(d.empresa, d.revenda, os, rnd_.percent(90) ? 1 + static_cast<int>(rnd_.below(2)) : 3, 0.0);

    // Declared outside the loop so that line numbers run on through the kinds: two internal
    // services take 1 and 2, and the external ones continue at 3.
    int ordemS = 0, ordemP = 0;
    for (int k = 0; k < 4; ++k) {
        if (!kinds[k])
            continue;
        double servicos = 0, pecas = 0;
        struct SLine { std::string servico; int mecanico; double qtd, val, desc, descFr; };
        struct PLine { int item; double qtd, unit, desc, descFr; };
        // The lines are kept in memory so that the invoice below repeats exactly the values
        // written to the order; drawing them again would give different ones.
        std::vector<SLine> sl;
        std::vector<PLine> pl;
        const int ns = static_cast<int>(rnd_.between(1, 3));
        for (int i = 0; i < ns; ++i) {
            SLine l{"S" + padded(1 + rnd_.below(kServices), 4), pick(st.mechanics).mecanico, static_cast<double>(rnd_.between(1, 4)),
                    rnd_.money(80, 400), 0.0, 0.0};
            l.desc = rnd_.percent(20) ? round2(l.val * l.qtd * 0.05) : 0.0;
            l.descFr = franquia && rnd_.percent(50) ? rnd_.money(10, 100) : 0.0;
            // The line discount is subtracted but the franquia discount is only stored: 2 x 150.00
            // with 5% off adds 285.00, whatever descFr holds.
            servicos += round2(l.val * l.qtd) - l.desc;
            sl.push_back(l);
            stmts_->sos(d.empresa, d.revenda, os, ++ordemS, contato, l.servico, kTipo[k], l.mecanico, l.qtd, l.val, l.desc, l.descFr, "N");
        }
        const int np = static_cast<int>(rnd_.between(0, 3));
        // Drawn once per kind, so the packing lists of that kind share one requester.
        const Seller& counter = pick(st.counter);
        for (int i = 0; i < np; ++i) {
            const int it = 1 + static_cast<int>(rnd_.below(kItems));
            PLine l{it, static_cast<double>(rnd_.between(1, 4)), itemPrice_[static_cast<size_t>(it)], 0.0, 0.0};
            l.desc = rnd_.percent(20) ? round2(l.unit * l.qtd * 0.05) : 0.0;
            l.descFr = franquia && rnd_.percent(50) ? rnd_.money(10, 100) : 0.0;
            pecas += round2(l.unit * l.qtd) - l.desc;
            pl.push_back(l);
            // One request per kind; the entry numbers run through the order.
            ++ordemP;
            stmts_->pos(d.empresa, d.revenda, os, ordemP, contato, it, kTipo[k], l.qtd, 0.0, l.unit, l.desc, l.descFr, "N", k + 1,
                        ordemP);
            stmts_->romaneio(d.empresa, d.revenda, ++romaneio_, os, it, counter.usuario, "V", l.qtd);
            if (rnd_.percent(5))
                stmts_->romaneio(d.empresa, d.revenda, ++romaneio_, os, it, counter.usuario, "D", l.qtd);
        }
        // A cancelled order keeps its lines and packing lists but gets no invoice and no
        // receivable, so this check has to come after they are written.
        if (cancelled)
            continue;
        // The workshop invoice of this kind.
        const Invoice inv = newInvoice(d, "O01", close, cliente, contato, 4, round2(servicos + pecas), round2(servicos), round2(pecas),
                                       kLetter[k], os, 0);
        --docs_;  // counted with the order
        // Ties the invoice to the order; an order with two kinds and a franquia has three such
        // rows.
        stmts_->ficMov(d.empresa, d.revenda, os, inv.numero, inv.serie, inv.tt, inv.contador);
        int o = 0;
        for (const SLine& l : sl) {
            // Taxes are based on the amount before discount: 300.00 gives 4.95 PIS, 22.80 COFINS
            // and 15.00 ISSQN.
            const double v = round2(l.val * l.qtd);
            stmts_->servico(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, ++o, l.servico, l.mecanico, l.qtd, l.val,
                            round2(v * 0.0165), round2(v * 0.076), 0.0, round2(v * 0.05), round2(v * 0.01), round2(v * 0.015), l.descFr);
        }
        // Services and parts go to separate tables, and each numbers its lines from 1 within the
        // invoice, unlike the order's own running numbers.
        o = 0;
        for (const PLine& l : pl) {
            const double bruto = round2(l.unit * l.qtd);
            stmts_->item(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, ++o, l.item, l.qtd, l.unit, bruto,
                         round2(bruto - l.desc), 0.0, 0.0, l.desc, round2(bruto * 0.62), round2(bruto * 0.58), round2(bruto * 0.18),
                         round2(bruto * 0.0165), round2(bruto * 0.076), 0.0);
        }
        receivable(inv, cliente, 4, round2(servicos + pecas), close);
    }
    // The franquia is invoiced once per order and not per kind, with its own letter F. This
    // invoice has only a total: 1000 less a discount of 200 gives 800, with no lines and no
    // receivable.
    if (franquia && !cancelled) {
        const Invoice inv = newInvoice(d, "O01", close, cliente, contato, 4, round2(valFranquia - descFranquia), 0, 0, "F", os, 0);
        --docs_;
        stmts_->ficMov(d.empresa, d.revenda, os, inv.numero, inv.serie, inv.tt, inv.contador);
    }
}
}  // namespace zeltdb
