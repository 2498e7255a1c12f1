// A scheme of the second dealership paid in February 2025, so the calculation
// screen has a scheme to reload instead of computing: one salesperson of each
// rule kind, the paid marker, the summary, one per-rule row each and the paid
// documents of every kind that has them (scheduling has none). The calendar
// the paid weekly rest reads already counts Saturdays as half turns (code "1",
// VALOR_MEIO_TURNO 0.5, DemoOrganisation.cpp). Written without random draws.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

#include <algorithm>

#include "platform/data/DateTime.h"

namespace zeltdb {

// Must run after the generator has filled dealers_ and staff_ and has written the users, rules and
// schemes, because the salespeople's names and the rule codes are selected from those tables here
// rather than passed in. A kind with an empty team gets no rows.
void Generator::paidScheme()
{
    // staff_ runs parallel to dealers_ and is read with the same index below, so a shorter staff
    // list ends the step before a scheme code is used up.
    if (dealers_.empty() || staff_.size() < dealers_.size())
        return;
    // The second dealership, so the first keeps its five schemes of every kind.
    const size_t i = dealers_.size() > 1 ? 1 : 0;
    const Dealer& d = dealers_[i];
    const Staff& st = staff_[i];
    const int periodo = 202502;
    // schemeCode_ holds the last code given, so it is raised first and then read.
    const int esquema = ++schemeCode_;
    // Four SQL values in one text, pasted where a statement lists period, company, dealership and
    // scheme. Those four columns must stay adjacent and in this order.
    const QString chave = QStringLiteral("%1, %2, %3, %4").arg(periodo).arg(d.empresa).arg(d.revenda).arg(esquema);
    // Pasted between single quotes in the SQL below, so it must not contain an apostrophe.
    const QString descricao = QStringLiteral("COMISSAO PAGA EM FEVEREIRO");

    // One rule kind's paid totals. equipe points into staff_ and owns nothing; tipo must match
    // MCC_REGRA.TIPO_REGRA, as it picks the rule.
    struct Pago {
        const std::vector<Seller>* equipe;
        const char* tipo;       // rule kind
        const char* tabela;     // paid documents (none for scheduling)
        const char* tipoVenda;  // document kind code
        const char* desTipoVenda;
        double venda, comissao;
    };
    // The order matters: a salesperson who heads two teams is paid for the earlier kind only.
    const Pago pagos[] = {
        {&st.vehicles, "V", "MCC_VEICULOS_PERIODO", "NN", "VENDA NORMAL", 180000, 1800},
        {&st.parts, "P", "MCC_PECAS_PERIODO", "VP", "VENDA PECAS", 12000, 360},
        {&st.consultants, "O", "MCC_OFICINA_PERIODO", "OS", "SERVICOS", 8000, 240},
        {&st.counter, "B", "MCC_BOQUETA_PERIODO", "BP", "BALCAO", 3000, 90},
        {&st.schedulers, "A", nullptr, "AG", "AGENDAMENTO", 0, 150},
    };

    // The first salesperson of each team that has one, joined by commas without spaces, as in
    // "12,14".
    std::string vendedores;
    for (const Pago& p : pagos)
        if (!p.equipe->empty() && vendedores.find(str(p.equipe->front().usuario)) == std::string::npos)
            vendedores += (vendedores.empty() ? "" : ",") + str(p.equipe->front().usuario);
    insert("MCC_COMISSAO", {"EMPRESA", "REVENDA", "COD_COMISSAO", "DES_COMISSAO", "VENDEDOR", "PERMISSAO", "CALC_DSR",
                            "DSR_EMBUTIDO", "TIPO_FORMULA"})(d.empresa, d.revenda, esquema, descricao.toStdString(),
                                                             vendedores, "N", "N", "N", 1);
    // No column list here, so the four key values, description, payment day and null must match
    // the table's columns in number and order.
    exec(db_, QStringLiteral("insert into MCC_COMISSAO_PERIODO values (%1, '%2', %3, null)")
                  .arg(chave, descricao)
                  .arg(double(EncodeDate(2025, 3, 5)), 0, 'f', 0));

    // Salespeople who already have their rows.
    std::vector<int> usados;
    for (const Pago& p : pagos) {
        if (p.equipe->empty())
            continue;
        const int usuario = p.equipe->front().usuario;
        if (std::find(usados.begin(), usados.end(), usuario) != usados.end())
            continue;  // one row per salesperson
        usados.push_back(usuario);
        // The first active rule of the kind among the dealership's schemes.
        const QString regra = QStringLiteral(
                                  "(select min(R.COD_REGRA) from MCC_REGRA R, MCC_COMISSAO_REGRA CR where "
                                  "CR.COD_REGRA = R.COD_REGRA and CR.EMPRESA = %1 and CR.REVENDA = %2 and "
                                  "R.TIPO_REGRA = '%3' and R.ATIVA = 'S')")
                                  .arg(d.empresa)
                                  .arg(d.revenda)
                                  .arg(QLatin1String(p.tipo));
        // regra is the text of a subquery, not a code, so each statement looks the rule up again.
        // Attaching the lowest matching rule to this scheme leaves that minimum unchanged, so the
        // later lookups find the same one. Without an active rule the condition fails and nothing
        // is attached.
        exec(db_, QStringLiteral("insert into MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                                 "select %1, %2, %3, %4 where %4 is not null")
                      .arg(d.empresa)
                      .arg(d.revenda)
                      .arg(esquema)
                      .arg(regra));
        // This row needs no rule, only the user in GER_USUARIO. The commission also serves as the
        // salary total, and parts alone fill TOTAL_PECAS: 360, 360 and 360 for parts, 0, 1800 and
        // 1800 for vehicles.
        exec(db_, QStringLiteral("insert into MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, "
                                 "DES_COMISSAO, VENDEDOR, EMPRESA_USUARIO, REVENDA_USUARIO, CPF, COD_FUNCIONAL, NOME, "
                                 "TOTAL_PECAS, TOTAL_COMISSAO, TOTAL_SALARIO) "
                                 "select %1, '%2', USUARIO, %3, %4, CPF, CODIGO_FUNCIONAL, NOME, %5, %6, %6 "
                                 "from GER_USUARIO where USUARIO = %7")
                      .arg(chave, descricao)
                      .arg(d.empresa)
                      .arg(d.revenda)
                      .arg(QLatin1String(p.tipo) == QLatin1String("P") ? p.comissao : 0.0)
                      .arg(p.comissao)
                      .arg(usuario));
        // The subquery has its own R, separate from the outer one. When it finds no rule the
        // comparison is with null and no row is written.
        exec(db_, QStringLiteral("insert into MCC_REGRA_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, "
                                 "VENDEDOR, COD_REGRA, TIPO_REGRA, DES_REGRA, DES_TIPO_REGRA, VERBA, TOTAL_VENDAS, "
                                 "TOTAL_QTDE, TOTAL_COMISSAO, TOTAL_SALARIO) "
                                 "select %1, %2, R.COD_REGRA, R.TIPO_REGRA, R.DES_REGRA, '%3', R.VERBA, %4, 2, %5, %5 "
                                 "from MCC_REGRA R where R.COD_REGRA = %6")
                      .arg(chave)
                      .arg(usuario)
                      .arg(QLatin1String(p.tipo) == QLatin1String("V")   ? QStringLiteral("VEÍCULOS")
                           : QLatin1String(p.tipo) == QLatin1String("P") ? QStringLiteral("PEÇAS")
                           : QLatin1String(p.tipo) == QLatin1String("O") ? QStringLiteral("OFICINA")
                           : QLatin1String(p.tipo) == QLatin1String("B") ? QStringLiteral("BOQUETA")
                                                                         : QStringLiteral("AGENDAMENTO"))
                      .arg(p.venda)
                      .arg(p.comissao)
                      .arg(regra));
        if (!p.tabela)
            continue;
        // Two documents splitting the sales and the commission.
        for (int ordem = 1; ordem <= 2; ++ordem) {
            // The shares add up to 1, so the documents match the totals above: vehicles give
            // 108000 + 72000 = 180000.
            const double parte = ordem == 1 ? 0.6 : 0.4;
            // The sale days are 3 + 10 * ordem, the 13th and 23rd, both inside the paid period. %5
            // numbers the document and its customer alike.
            exec(db_, QStringLiteral("insert into %1 (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, "
                                     "ORDEM, TIPO_VENDA, DES_TIPO_VENDA, DTA_VENDA, CLIENTE, VAL_VENDA, NOME_VENDEDOR) "
                                     "select %2, %3, %4, %5, '%6', '%7', %8, 'CLIENTE DEMONSTRACAO %5', %9, NOME "
                                     "from GER_USUARIO where USUARIO = %3 and %4 is not null")
                          .arg(QLatin1String(p.tabela), chave)
                          .arg(usuario)
                          .arg(regra)
                          .arg(ordem)
                          .arg(QLatin1String(p.tipoVenda), QLatin1String(p.desTipoVenda))
                          .arg(double(EncodeDate(2025, 2, 3 + 10 * ordem)), 0, 'f', 0)
                          .arg(p.venda * parte, 0, 'f', 2));
            // The workshop and counter tables keep no commission per document.
            if (QLatin1String(p.tipo) != QLatin1String("V") && QLatin1String(p.tipo) != QLatin1String("P"))
                continue;
            // Scheme and ORDEM identify the document within the kind's own table; vehicles get
            // 1080.00 and 720.00. If no rule was found, there is no document and the update
            // changes nothing.
            exec(db_, QStringLiteral("update %1 set VAL_COMISSAO = %2 where COD_COMISSAO = %3 and ORDEM = %4")
                          .arg(QLatin1String(p.tabela))
                          .arg(p.comissao * parte, 0, 'f', 2)
                          .arg(esquema)
                          .arg(ordem));
        }
    }
}

}  // namespace zeltdb
