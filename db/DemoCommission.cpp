// The commission module's configuration in the demo: periods, scheme types and
// permissions, the payroll layout, rules of every kind (several variants each,
// six bands where the kind has them), five schemes per dealership, vacations
// and extra movements.
#include "db/DemoGenerator.h"

#include <QString>

#include "db/Schema.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

// commission() prepares one insert per rule table and then works through the dealerships one at a
// time. For each one the rule builders write their rows and leave the new codes in a DealerRules
// value, which schemes() turns into links between schemes and rules, so it has to run after them.
// Rule, scheme and operation codes come from counters kept in the generator, so they go on rising
// from one dealership to the next. vacations() and extraMovements() draw from the shared random
// sequence, so a change in their number of draws alters the data generated afterwards.
// commissionCounters() is called separately, at the end of run(), when the highest codes are
// known.
void Generator::commission()
{
    commissionTables();
    // The statements are given by position: their order must match the members of RuleStatements,
    // and the columns of each must match the argument order of the calls below. The tables with
    // six bands list only their first two or three here, since writeTiers() fills in the others.
    rules_.reset(new RuleStatements{
        insert("MCC_REGRA", {"COD_REGRA", "DES_REGRA", "TIPO_REGRA", "ATIVA", "VERBA"}),
        insert("MCC_REGRA_VEICULO",
               {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "MODELO", "VEICULO", "NOVO_USADO", "TIPO_VENDA", "EQUIPE_VENDEDORES",
                "TRANSACAO_VENDA", "TRANSACAO_DEVOLUCAO", "TRANSACAO_COMPRA", "TIPO_COMISSAO", "TIPO_DATA_SELECAO", "ANO_MOD_INI",
                "ANO_MOD_FIM", "TIPO_FAIXA", "TIPO_CALCULO", "PER_COMISSAO", "VAL_COMISSAO", "COMISSAO_VENDA_DIRETA",
                "LUCRO_APLICAR_SOBRE", "INCIDENCIA", "APLICAR_SOBRE", "FAIXA1_INI", "FAIXA1_FIM", "PER_FAIXA1", "VAL_FAIXA1",
                "FAIXA2_INI", "FAIXA2_FIM", "PER_FAIXA2", "VAL_FAIXA2", "FAIXA3_INI", "FAIXA3_FIM", "PER_FAIXA3", "VAL_FAIXA3"}),
        insert("MCC_REGRA_FORMULA_CUSTEIO", {"COD_REGRA", "ORDEM", "EMPRESA_FORMULA", "FORMULA", "LINHA_FORMULA", "DESCRICAO",
                                              "CHAVE_FORMULA", "TIPO", "TIPO_VALOR", "PER_COMISSAO"}),
        insert("MCC_REGRA_PECA",
               {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "GRUPO", "CATEGORIA", "TRANSACAO_VENDA",
                "TRANSACAO_DEVOLUCAO", "IGNORAR_VENDAS_INTERNAS", "TIPO_COMISSAO", "IMPOSTOS_PECAS", "IMPOSTOS_PECAS_RENTABILIDADE",
                "PER_IMPOSTO_OUTROS", "TIPO_VENDA", "CONDICAO_AVISTA", "CONDICAO_APRAZO", "TIPO_FAIXA", "TRATAR_TIPO_CALCULO_QTD",
                "PER_COMISSAO", "INCIDENCIA", "APLICAR_SOBRE", "TIPO_CALCULO", "FAIXA1_INI", "FAIXA1_FIM", "PER_FAIXA1",
                "PER_FAIXA1_AVISTA", "PER_FAIXA1_APRAZO", "FAIXA2_INI", "FAIXA2_FIM", "PER_FAIXA2", "PER_FAIXA2_AVISTA",
                "PER_FAIXA2_APRAZO"}),
        insert("MCC_REGRA_OFICINA",
               {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_SERVICO", "CATEGORIA_OS",
                "CATEGORIA_PECA", "TIPO_OS", "CONSIDERAR_PECA_SERVICO", "NAO_SUBTRAIR_FRANQUIA", "TIPO_COMISSAO", "IMPOSTOS_PECAS",
                "PER_IMPOSTO_OUTROS_PEC", "IMPOSTOS_SERVICOS", "PER_IMPOSTO_OUTROS_SERV", "TIPO_FAIXA", "PER_COMISSAO_PECA",
                "PER_COMISSAO_SERVICO", "PER_COMISSAO_TOTAL", "APLICAR_SOBRE", "INCIDENCIA", "FAIXA1_INI", "FAIXA1_FIM",
                "PER_PECA_FAIXA1", "PER_SERVICO_FAIXA1", "PER_TOTAL_FAIXA1", "FAIXA2_INI", "FAIXA2_FIM", "PER_PECA_FAIXA2",
                "PER_SERVICO_FAIXA2", "PER_TOTAL_FAIXA2"}),
        insert("MCC_REGRA_BOQUETA",
               {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_OS", "CATEGORIA_PECA", "TIPO_OS",
                "NAO_SUBTRAIR_FRANQUIA", "CONSIDERA_DESCONTO", "PER_COMISSAO_TOTAL", "INCIDENCIA", "FAIXA1_INI", "FAIXA1_FIM",
                "PER_TOTAL_FAIXA1", "FAIXA2_INI", "FAIXA2_FIM", "PER_TOTAL_FAIXA2", "FAIXA3_INI", "FAIXA3_FIM", "PER_TOTAL_FAIXA3"}),
        insert("MCC_REGRA_AGENDAMENTO",
               {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_OS", "TIPO_REVISAO_SERVICO", "STATUS",
                "INICIATIVA", "TIPO_DATA_SELECAO", "TIPO_FAIXA", "PER_COMISSAO", "VAL_POR_CONTATO", "INCIDENCIA", "FAIXA1_INI",
                "FAIXA1_FIM", "PER_FAIXA1", "VALOR_FAIXA1", "FAIXA2_INI", "FAIXA2_FIM", "PER_FAIXA2", "VALOR_FAIXA2"}),
        insert("MCC_REGRA_DSR", {"COD_REGRA", "FAIXA1_INI", "FAIXA1_FIM", "PER_FAIXA1"}),
        insert("MCC_COMISSAO", {"EMPRESA", "REVENDA", "COD_COMISSAO", "DES_COMISSAO", "VENDEDOR", "PERMISSAO", "CALC_DSR",
                                "DSR_EMBUTIDO", "TIPO_FORMULA"}),
        insert("MCC_COMISSAO_REGRA", {"EMPRESA", "REVENDA", "COD_COMISSAO", "COD_REGRA"}),
        insert("MCC_FERIAS", {"USUARIO", "DTA_FERIAS_INI", "DTA_FERIAS_FIM"}),
        insert("MCC_MOVIMENTO_EXTRA",
               {"NRO_OPERACAO", "EMPRESA", "REVENDA", "USUARIO", "COD_PERIODO", "TIPO_OPERACAO", "DESCRICAO", "VAL_COMISSAO"}),
    });
    // dealers_ and staff_ run in parallel: the same index gives a dealership and its people.
    for (size_t di = 0; di < dealers_.size(); ++di) {
        const Dealer& d = dealers_[di];
        const Staff& st = staff_[di];
        // Each dealership starts with a fresh set of codes, so its schemes are linked to its own
        // rules and not to those of the dealership before.
        DealerRules r{};
        vehicleRules(d, st, r);
        restRule(r);
        partsRules(d, r);
        workshopRules(d, r);
        counterRules(d, r);
        schedulingRules(d, r);
        inactiveRule(d, r);
        schemes(d, st, r);
        vacations(st);
        extraMovements(d, st);
    }
    // This still writes rules through rules_, so it must come before the reset.
    permissionsAndOddities();
    // From here on newRule() and the rule builders can't be called, because they go through this
    // pointer.
    rules_.reset();
}

// Periods of the demo year, scheme types, permissions and the payroll layout.
void Generator::commissionTables()
{
    auto per = insert("MCC_PERIODO", {"COD_PERIODO", "DTA_INICIO", "DTA_FIM"});
    // The period code is the year and month as one number: February gives 202502, from the 1st to
    // the 28th. extraMovements() builds its codes the same way, so its rows refer to these
    // periods.
    for (int m = 1; m <= 12; ++m)
        per(202500 + m, EncodeDate(2025, m, 1), EncodeDate(2025, m, DaysInAMonth(2025, m)));
    // These two codes are the last value of each scheme row and the TIPO_FORMULA of the permission
    // rows.
    auto tipo = insert("MCC_TIPO", {"TIPO_FORMULA", "DESCRICAO"});
    tipo(1, "VENDAS");
    tipo(2, "POS-VENDA");

    // commissionSetup() adds fields 8 and 9 to this table later, and its field 9 shares order 5
    // with TOTAL_COMISSAO. New fields here must keep clear of those two codes.
    auto lay = insert("MCC_LAYOUT_ARQUIVO", {"COD_CAMPO", "NOME_CAMPO", "DES_CAMPO", "SELECIONADO", "ORDEM", "TAMANHO", "TIPO", "DECIMAIS"});
    lay(1, "COD_FUNCIONAL", "MATRICULA", "S", 1, 10, "S", 0);
    lay(2, "CPF", "CPF", "S", 2, 11, "S", 0);
    lay(3, "NOME", "NOME", "S", 3, 40, "S", 0);
    lay(4, "VERBA", "VERBA", "S", 4, 5, "N", 0);
    lay(5, "TOTAL_COMISSAO", "VALOR COMISSAO", "S", 5, 12, "D", 2);
    lay(6, "TOTAL_SALARIO", "VALOR TOTAL", "N", 6, 12, "D", 2);
    lay(7, "VENDEDOR", "USUARIO", "N", 7, 6, "N", 0);
}

// Writes only the header, always as active, and returns the code that the caller must use for the
// row in the table of that kind. The kind letter has to agree with the table the caller then
// fills.
int Generator::newRule(const char* description, const char* kind, const char* verba)
{
    const int code = ++ruleCode_;
    rules_->regra(code, description, kind, "S", verba);
    return code;
}

// Writes the bands of a rule: limits and, for each result column prefix, the band's result.
void Generator::writeTiers(const char* table, int rule, std::initializer_list<const char*> results, std::initializer_list<Tier> tiers)
{
    // All bands go into one UPDATE, numbered by their position in the list. For {"VAL_FAIXA"} the
    // second band adds "FAIXA2_INI = ?, FAIXA2_FIM = ?, VAL_FAIXA2 = ?". The rule's row must
    // already be there: an UPDATE that matches no row also ends with SQLITE_DONE, so a missing row
    // would go unnoticed.
    std::string sql = std::string("UPDATE ") + table + " SET ";
    // Filled in exactly the order in which the question marks are added to the text, since the
    // binding below goes by position alone.
    std::vector<double> values;
    int n = 0;
    for (const Tier& t : tiers) {
        ++n;
        sql += (n > 1 ? ", " : "") + std::string("FAIXA") + str(n) + "_INI = ?, FAIXA" + str(n) + "_FIM = ?";
        values.push_back(t.ini);
        values.push_back(t.fim);
        // Every result column of a band receives the same number, so a rule that needs different
        // results per column can't get them from one call.
        for (const char* r : results) {
            sql += std::string(", ") + r + str(n) + " = ?";
            values.push_back(t.result);
        }
    }
    // The code is an integer written straight into the text, which leaves the bound parameters to
    // the band values.
    sql += " WHERE COD_REGRA = " + str(rule);
    sqlite3_stmt* st = nullptr;
    // A band number or result prefix without a matching column in the table fails here and ends
    // the run with the table's name in the message.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(table) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
    // SQLite numbers parameters from 1, the vector from 0.
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_double(st, static_cast<int>(i + 1), values[i]);
    // The result is kept so that the statement is released before a possible throw.
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf8(table) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
}

// Joins the user codes with commas and no spaces: users 12 and 15 give "12,15". An empty team
// gives an empty string.
std::string Generator::userList(const std::vector<Seller>& v)
{
    std::string s;
    for (const Seller& x : v)
        s += (s.empty() ? "" : ",") + str(x.usuario);
    return s;
}

// Each rule is a header from newRule() followed by a row with the same code. A null leaves a
// column without a value, and the unused result columns are set to 0.
void Generator::vehicleRules(const Dealer& d, const Staff& st, DealerRules& r)
{
    // Dealership key, such as "1.2" for company 1 and dealership 2. Department keys add a further
    // part to it, as in "1.2.1".
    const std::string er = str(d.empresa) + "." + str(d.revenda);
    Insert& rv = rules_->veiculo;
    // Fixed percentage over all sales (normal and direct, returns included).
    r.v1 = newRule("VEICULOS PERCENTUAL FIXO", "V", "101");
    // The rate is the 1.0 in PER_COMISSAO, so all three bands stay at zero.
    rv(r.v1, er, nullptr, nullptr, nullptr, "11", "11", nullptr, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "V", "T", 1.0,
       0.0, "P", "G", "I", "V", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // Tiers by quantity of new vehicles, value per tier, delivery date.
    r.v2 = newRule("VEICULOS NOVOS POR QUANTIDADE", "V", "102");
    // These three bands are only a start, as writeTiers() overwrites them: band 1 goes from 0 to 5
    // at 300 to 0 to 2 at 200. The percentages per band keep the 0 written here.
    rv(r.v2, er, er + ".1", nullptr, nullptr, "10", "10", nullptr, "'V01'", "'D01'", nullptr, "N", "E", 2020, 2030, "Q", "T", 0.0, 0.0,
       "V", "G", "I", "V", 0.0, 5.0, 0.0, 300.0, 6.0, 15.0, 0.0, 600.0, 16.0, 999.0, 0.0, 1000.0);
    // The limits are whole counts that follow on without a gap: 9 vehicles lie in the third band
    // (450), 10 in the fourth (600).
    writeTiers("MCC_REGRA_VEICULO", r.v2, {"VAL_FAIXA"},
               {{0, 2, 200}, {3, 5, 300}, {6, 9, 450}, {10, 14, 600}, {15, 19, 800}, {20, 9999, 1000}});
    // Profit tiers vehicle by vehicle, with cost-formula lines.
    r.v3 = newRule("VEICULOS LUCRO POR VEICULO", "V", "103");
    // The model list holds quoted keys, for company 1 '1.M001','1.M002','1.M005'. The three bands
    // stay as inserted: -100 to 5 gives 2, 5.01 to 10 gives 4 and 10.01 to 100 gives 6. The first
    // starts below zero, so a loss has a band too.
    rv(r.v3, er, nullptr, "'" + str(d.empresa) + ".M001','" + str(d.empresa) + ".M002','" + str(d.empresa) + ".M005'", nullptr, "11", "10",
       nullptr, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "P", "V", 0.0, 0.0, "P", "G", "I", "L", -100.0, 5.0, 2.0, 0.0,
       5.01, 10.0, 4.0, 0.0, 10.01, 100.0, 6.0, 0.0);
    rules_->formulaCusteio(r.v3, 1, d.empresa, "F1", 5, "DESPESA FIXA POR VEICULO", str(d.empresa) + ".F1.5", "P", "H", 10.0);
    rules_->formulaCusteio(r.v3, 2, d.empresa, "F1", 3, "BONUS DE FABRICA", str(d.empresa) + ".F1.3", "V", "P", 0.0);
    // Used-vehicle purchases, value per unit.
    r.v4 = newRule("COMPRA DE USADOS", "V", "104");
    // Here the amount is the 150.0 in VAL_COMISSAO while the percentage is 0, and the transaction
    // list stands in the purchase column instead of the sales one.
    rv(r.v4, er, nullptr, nullptr, nullptr, "01", "11", nullptr, nullptr, nullptr, "'C01'", nullptr, "V", nullptr, nullptr, "V", "T", 0.0,
       150.0, "P", "G", "I", "V", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // Direct sales with the vehicle's own commission; team incidence.
    r.v5 = newRule("VENDA DIRETA EQUIPE", "V", "105");
    // The team column holds all the dealership's vehicle salespeople, and INCIDENCIA is "D" where
    // the other vehicle rules have "I". Both general rates are 0; the value of 50 sits in a single
    // band whose upper limit of 100,000,000 leaves it practically open.
    rv(r.v5, er, nullptr, nullptr, nullptr, "11", "01", userList(st.vehicles), nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr,
       "V", "T", 0.0, 0.0, "V", "B", "D", "V", 0.0, 100000000.0, 0.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // On the paid value of the receivables.
    r.v6 = newRule("VEICULOS VALOR PAGO", "V", "106");
    // Differs from the fixed percentage of v1 in its base, "P" instead of "V" in APLICAR_SOBRE,
    // and in its rate of 0.8.
    rv(r.v6, er, nullptr, nullptr, nullptr, "11", "10", nullptr, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "V", "T", 0.8,
       0.0, "P", "G", "I", "P", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

// An inactive rule, still attached to a scheme.
void Generator::inactiveRule(const Dealer& d, DealerRules& r)
{
    const std::string er = str(d.empresa) + "." + str(d.revenda);
    r.inactive = newRule("REGRA INATIVA", "V", "199");
    // newRule() writes every header as active, so the flag has to be changed afterwards.
    exec(db_, QStringLiteral("UPDATE MCC_REGRA SET ATIVA = 'N' WHERE COD_REGRA = %1").arg(r.inactive));
    // The row is complete and has the same selection values as v1, but with 9.0 instead of 1.0.
    // Only the header's flag sets the rule apart, and a total that included it would be clearly
    // different.
    rules_->veiculo(r.inactive, er, nullptr, nullptr, nullptr, "11", "11", nullptr, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "V",
       "T", 9.0, 0.0, "P", "G", "I", "V", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

// Paid weekly rest: five bands.
void Generator::restRule(DealerRules& r)
{
    r.dsr = newRule("DSR", "D", "190");
    // Writes an empty first band so that the row exists for writeTiers() to update.
    rules_->dsr(r.dsr, 0.0, 0.0, 0.0);
    // The bands join at one cent: 2000.00 belongs to the second and 2000.01 to the third. The last
    // limit, 1e9, stands for no upper end.
    writeTiers("MCC_REGRA_DSR", r.dsr, {"PER_FAIXA"},
               {{0, 1000, 1}, {1000.01, 2000, 2}, {2000.01, 3000, 3}, {3000.01, 4000, 4}, {4000.01, 1e9, 5}});
}

void Generator::partsRules(const Dealer& d, DealerRules& r)
{
    const std::string er = str(d.empresa) + "." + str(d.revenda);
    // Categories and payment conditions are keyed by company alone, unlike departments, which also
    // carry the dealership.
    const std::string e = str(d.empresa);
    Insert& rp = rules_->peca;
    r.p1 = newRule("PECAS BALCAO PERCENTUAL", "P", "201");
    rp(r.p1, er, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "N", nullptr, "11100", "00000", 0.0, "T", nullptr, nullptr, "V",
       "N", 1.5, "I", "V", "T", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // Cash and term tiers over quoted group and transaction lists.
    r.p2 = newRule("PECAS FAIXAS A VISTA A PRAZO", "P", "202");
    // Each band has a cash and a term rate: 2.0 and 1.0 up to 500, then 3.0 and 1.5 from 500.01.
    // The general rate and the plain PER_FAIXA columns remain 0. Groups and transactions are lists
    // of quoted texts, categories and conditions lists of bare keys.
    rp(r.p2, er, nullptr, nullptr, "'ZLT.1','ZLT.2','ZLT.4','ZTR.1','ZTR.2','ZTR.4'", e + ".1," + e + ".3", "'P01'", "'D02'", "S", "N",
       "11000", "11100", 0.0, "N", e + ".1", e + ".2," + e + ".4", "V", "N", 0.0, "I", "V", "I", 0.0, 500.0, 0.0, 2.0, 1.0, 500.01,
       1000000.0, 0.0, 3.0, 1.5);
}

// The three rules differ in TIPO_COMISSAO ("C", "M" and "A") and in where their rate sits: o1 in
// the bands, o2 in the service percentage, o3 in the total percentage.
void Generator::workshopRules(const Dealer& d, DealerRules& r)
{
    const std::string er = str(d.empresa) + "." + str(d.revenda);
    const std::string e = str(d.empresa);
    Insert& ro = rules_->oficina;
    // Consultant, services and parts, tiers over the total.
    r.o1 = newRule("OFICINA CONSULTOR", "O", "301");
    ro(r.o1, er, nullptr, nullptr, nullptr, nullptr, nullptr, "11111", "11", "N", "C", "11000", 0.0, "110000", 0.0, "T", 0.0, 0.0, 0.0,
       "T", "I", 0.0, 20000.0, 0.5, 1.0, 1.0, 20000.01, 100000000.0, 1.0, 2.0, 2.0);
    // Parts, services and total all get the same rate, so the separate rates of the insert do not
    // last: band 2 becomes 2000.01 to 5000 at 0.8 in all three columns.
    writeTiers("MCC_REGRA_OFICINA", r.o1, {"PER_TOTAL_FAIXA", "PER_SERVICO_FAIXA", "PER_PECA_FAIXA"},
               {{0, 2000, 0.5}, {2000.01, 5000, 0.8}, {5000.01, 10000, 1}, {10000.01, 20000, 1.2}, {20000.01, 50000, 1.5}, {50000.01, 1e9, 2}});
    // Mechanic, services only, fixed percentage.
    r.o2 = newRule("OFICINA MECANICO", "O", "302");
    ro(r.o2, er, nullptr, nullptr, e + ".1," + e + ".2," + e + ".4", nullptr, nullptr, "11110", "01", "S", "M", nullptr, 0.0, nullptr, 0.0,
       "S", 0.0, 5.0, 0.0, "S", "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // Aggregate salesperson of the contact.
    r.o3 = newRule("OFICINA VENDEDOR AGREGADO", "O", "303");
    // Work order categories are keyed by dealership, as in "1.1.2", whereas the service categories
    // of o2 carry only the company.
    ro(r.o3, er, nullptr, nullptr, nullptr, er + ".1," + er + ".2", nullptr, "01001", "11", "N", "A", nullptr, 0.0, nullptr, 0.0, "T", 0.0,
       0.0, 1.0, "T", "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

// Counter parts handed to the workshop.
void Generator::counterRules(const Dealer& d, DealerRules& r)
{
    const std::string er = str(d.empresa) + "." + str(d.revenda);
    r.b1 = newRule("BOQUETA", "B", "401");
    rules_->boqueta(r.b1, er, nullptr, nullptr, nullptr, nullptr, "1111", "N", "S", 0.0, "I", 0.0, 5000.0, 1.0, 5000.01, 20000.0, 1.5,
                    20000.01, 100000000.0, 2.0);
    // Replaces the three bands just inserted. An amount of 8000 was in a band at 1.5 and now lies
    // in the fourth, at 1.2.
    writeTiers("MCC_REGRA_BOQUETA", r.b1, {"PER_TOTAL_FAIXA"},
               {{0, 1000, 0.5}, {1000.01, 3000, 0.8}, {3000.01, 5000, 1}, {5000.01, 10000, 1.2}, {10000.01, 20000, 1.5}, {20000.01, 1e9, 2}});
}

// a1 pays through VAL_POR_CONTATO (5.0), a2 through a value per band and a3 through a percentage
// (1.0). The unused ones of these columns are 0 in each row.
void Generator::schedulingRules(const Dealer& d, DealerRules& r)
{
    const std::string er = str(d.empresa) + "." + str(d.revenda);
    Insert& ra = rules_->agendamento;
    // Value per effective appointment; tiers by number of contacts.
    r.a1 = newRule("AGENDAMENTO EFETIVO", "A", "501");
    ra(r.a1, er, nullptr, nullptr, nullptr, nullptr, "1110000", "T", "A", "Q", 0.0, 5.0, "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    r.a2 = newRule("AGENDAMENTO POR CONTATO", "A", "502");
    ra(r.a2, er, er + ".5", nullptr, nullptr, "1,2,3", "1111111", "A", "C", "Q", 0.0, 0.0, "I", 0.0, 50.0, 0.0, 2.0, 51.0, 99999.0, 0.0,
       3.0);
    // Only the value columns are rewritten, and the band percentages keep their 0. With 35
    // contacts the third band applies, 21 to 40, with a value of 2.
    writeTiers("MCC_REGRA_AGENDAMENTO", r.a2, {"VALOR_FAIXA"}, {{0, 10, 1}, {11, 20, 1.5}, {21, 40, 2}, {41, 60, 2.5}, {61, 100, 3}, {101, 99999, 4}});
    r.a3 = newRule("AGENDAMENTO ENCERRAMENTO OS", "A", "503");
    ra(r.a3, er, nullptr, nullptr, er + ".1," + er + ".2", nullptr, "1000000", "T", "O", "V", 1.0, 0.0, "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
       0.0, 0.0);
}

// Five schemes per dealership, each with its team and rules.
void Generator::schemes(const Dealer& d, const Staff& st, const DealerRules& r)
{
    Insert& com = rules_->comissao;
    // Writes one link per rule. The same rule may be linked to several schemes, as the rest rule
    // is below.
    auto attach = [&](int scheme, std::initializer_list<int> ruleCodes) {
        for (int rule : ruleCodes)
            rules_->comissaoRegra(d.empresa, d.revenda, scheme, rule);
    };
    // The workshop team is a copy, so st is left as it is. It also takes the first two vehicle
    // salespeople, who therefore belong to two schemes; a dealership must have at least two of
    // them.
    std::vector<Seller> oficina = st.consultants;
    oficina.insert(oficina.end(), st.mechanics.begin(), st.mechanics.end());
    oficina.insert(oficina.end(), st.vehicles.begin(), st.vehicles.begin() + 2);
    // Takes five consecutive codes from left to right: a counter standing at 5 gives 6 to 10.
    const int s1 = ++schemeCode_, s2 = ++schemeCode_, s3 = ++schemeCode_, s4 = ++schemeCode_, s5 = ++schemeCode_;
    com(d.empresa, d.revenda, s1, "VENDEDORES DE VEICULOS", userList(st.vehicles), "N", "S", "N", 1);
    // The rest rule is attached to exactly the schemes whose CALC_DSR is "S", here s1, s3 and s5.
    // Keep flag and link together when changing a scheme.
    attach(s1, {r.v1, r.v2, r.v3, r.v4, r.v5, r.v6, r.dsr, r.inactive});
    com(d.empresa, d.revenda, s2, "VENDEDORES DE PECAS", userList(st.parts), "N", "N", "N", 1);
    attach(s2, {r.p1, r.p2});
    com(d.empresa, d.revenda, s3, "OFICINA", userList(oficina), "N", "S", "S", 2);
    attach(s3, {r.o1, r.o2, r.o3, r.dsr});
    com(d.empresa, d.revenda, s4, "BALCAO OFICINA", userList(st.counter), "N", "N", "N", 2);
    attach(s4, {r.b1});
    com(d.empresa, d.revenda, s5, "CENTRAL DE AGENDAMENTO", userList(st.schedulers), "S", "S", "S", 2);
    attach(s5, {r.a1, r.a2, r.a3, r.dsr});
}

// A third of the vehicle and parts salespeople, ten days each, never overlapping.
void Generator::vacations(const Staff& st)
{
    for (const auto* group : {&st.vehicles, &st.parts}) {
        // Takes positions 0, 3, 6 and so on, so the share is rounded up: a group of seven gives
        // three people.
        for (size_t i = 0; i < group->size(); i += 3) {
            // base_ is 1 January 2025, so an offset of 30 is 31 January and one of 300 is 28
            // October. With both ends counted, adding 9 makes ten days, and the latest of these
            // ends on 6 November, within the demo year.
            const double ini = base_ + static_cast<double>(rnd_.between(30, 300));
            rules_->ferias((*group)[i].usuario, ini, ini + 9);
        }
    }
}

// Covers January to March for every second vehicle salesperson: a team of five gives positions 0,
// 2 and 4, hence nine rows.
void Generator::extraMovements(const Dealer& d, const Staff& st)
{
    // The draw below picks an index under 5, so its bound must follow the length of this list.
    const char* tipos[] = {"SMD", "CSI", "OBJ", "BON", "REP"};
    for (int m = 1; m <= 3; ++m)
        for (size_t i = 0; i < st.vehicles.size(); i += 2)
            rules_->extra(++operacaoExtra_, d.empresa, d.revenda, st.vehicles[i].usuario, 202500 + m, tipos[rnd_.below(5)],
                          "LANCAMENTO EXTRA", rnd_.money(50, 500));
}

// Permission rows of several users and the rows the maintenance screens must
// cope with: a rule header without its kind row, descriptions with an
// apostrophe, an inactive user who still has permission rows. Nothing here
// draws random numbers, so the documents written afterwards stay the same.
void Generator::permissionsAndOddities()
{
    const Staff& first = staff_.front();
    auto perm = insert("MCC_PERMISSAO", {"USUARIO", "TIPO_FORMULA", "TIPO_PERMISSAO"});
    // User 1 gets all three flags for both scheme types; the other users get one type each, with
    // different flags.
    perm(1, 1, "111");
    perm(1, 2, "111");
    perm(managers_.front(), 1, "110");
    perm(first.parts.front().usuario, 1, "010");  // calculates, maintains nothing
    perm(first.consultants.front().usuario, 2, "100");

    // A former salesperson: inactive, still holding a permission row.
    const int inactive = nextUser_++;
    const Dealer& d = dealers_.front();
    const std::string login = "U" + str(inactive);
    // Encrypted once with the configured key; the user row and the password history below receive
    // the same text and the same date.
    const std::string senha = demoPassword(QString::fromStdString(login) + QStringLiteral("123"));
    const double pwdDate = EncodeDate(2024, 12, 1);
    // The functional code is the dealership in four digits and the user in six: dealership 1 and
    // user 57 give "0001000057". The apostrophe in the name needs no doubling because values go in
    // as bound parameters.
    insert("GER_USUARIO", {"USUARIO", "NOME", "LOGIN", "SENHA", "EMAIL", "CPF", "CODIGO_FUNCIONAL", "ATIVO", "EMPRESA", "REVENDA",
                           "INTERVALO_MSG", "BLOQUEADO", "DTA_ULT_TROCA_SENHA", "STATUS"})(
        inactive, "EX-VENDEDOR D'AVILA", login, senha, login + "@zelt.example", "00000000000", padded(d.revenda, 4) + padded(inactive, 6),
        "N", d.empresa, d.revenda, 60, "N", pwdDate, "N");
    insert("GER_USUARIO_HISTORICO", {"USUARIO", "DTA_SENHA", "SENHA"})(inactive, pwdDate, senha);
    // The link to the dealership is inactive as well, yet it stays the user's default one.
    insert("GER_USUARIO_REVENDA", {"USUARIO", "EMPRESA", "REVENDA", "ATIVO", "VISUALIZAR_VENDEDORES", "PADRAO"})(
        inactive, d.empresa, d.revenda, "N", "N", "S");
    perm(inactive, 1, "111");

    // A rule header whose kind row was never written, and a parts rule whose
    // description holds an apostrophe; neither is attached to a scheme.
    newRule("REGRA SEM PARAMETROS", "V", "198");
    const int apostrophe = newRule("PECAS D'OFICINA", "P", "203");
    const std::string er = str(d.empresa) + "." + str(d.revenda);
    // Unlike the header before it, this rule gets its row in the parts table, so only its
    // description is unusual.
    rules_->peca(apostrophe, er, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "N", nullptr, "00000", "00000", 0.0, "T", nullptr,
                 nullptr, "V", "N", 1.0, "I", "V", "T", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

// The server's counters of the commission codes, standing above every code
// the demo wrote, as a server that had handed those codes out would have left
// them: a code whose row is deleted later is never handed out again (a
// counter created only on the first new code would start above what is left
// then).
void Generator::commissionCounters()
{
    // Each pair is a table and its code column. They are put into the SQL text because names of
    // tables and columns can't be bound as parameters.
    const std::pair<const char*, const char*> codigos[] = {
        {"MCC_COMISSAO", "COD_COMISSAO"}, {"MCC_REGRA", "COD_REGRA"}, {"MCC_MOVIMENTO_EXTRA", "NRO_OPERACAO"}};
    // A highest code of 53 makes 54 the next number, and an empty table gives 1 through COALESCE.
    // Company and dealership are 0 because these codes run across all dealerships. Rows added to
    // these tables after this call would not be counted.
    for (const auto& [tabela, campo] : codigos)
        exec(db_, QStringLiteral("INSERT INTO GER_NUMERADOR (EMPRESA, REVENDA, TABELA, CAMPO, PROXIMO_NUMERO) "
                                 "SELECT 0, 0, '%1', '%2', COALESCE(MAX(%2), 0) + 1 FROM %1")
                      .arg(QLatin1String(tabela), QLatin1String(campo)));
}

}  // namespace zeltdb
