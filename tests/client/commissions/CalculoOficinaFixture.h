/*
 * Fills the test database with one fixed dealership and gives the tests short ways to run the
 * commission engine on it and read what it produced. Set-up inserts the registers, work orders and
 * invoices after the base fixture's own set-up. A test then calls calcula, which writes the rule
 * row, marks the formula and runs the engine, and afterwards reads the engine's data sets through
 * the text and total helpers. The connection and the engine are shared by the helpers, so rows a
 * test inserts have to be in place before calcula runs.
 */
#pragma once
// The workshop calculator over a small dealership of company 7 (March 2026):
// work order 501 of contact 601 (internal: services 800 by mechanic 81 and
// 200 by mechanic 82, parts 500, franchise 200 of which services 150 and
// parts 50; consultant 71 = user 900001; two service invoices of its kind)
// and work order 502 of contact 602 (external: one service line of 100 with
// discount 10 and franchise discount 4; consultant 72 = user 900002; the
// contact's aggregate salesperson is 71). Every value worked out by hand.
#include "tests/client/commissions/CalculoFixture.h"

#include "client/commissions/CalculoOficina.h"

// Lists of rows print as text in the failures.
inline void PrintTo(const QStringList& linhas, std::ostream* os)
{
    *os << '{' << linhas.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace oficinateste {

using calculo::dia;
using commissions::RunResult;

// Key columns of a rule row. The value list in total follows this order: company, branch, formula,
// salesperson, rule.
inline const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
// The same key without the rule, for the summary, whose rows are found by salesperson and formula
// alone.
inline const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");
// The statements below also write 9051 and 951 out as literals, so a change here has to be made
// there too. The generated months number their further rules upward from this one, 9052 to 9055.
constexpr int kCodRegra = 9051;
constexpr int kFormula = 951;

// User 900001 is both consultant 71 and mechanic 81, and user 900002 both consultant 72 and
// mechanic 82. The same two users therefore earn under a consultant's rule and under a mechanic's,
// and the result rows name them by user code.
class CalculoOficinaRun : public calculo::Calculo {
protected:
    void SetUp() override
    {
        // The base set-up comes before the inserts. A derived fixture does the same with this one:
        // the generated months call it, then delete its work orders and invoices and keep the
        // registers.
        Calculo::SetUp();
        // Line values are per unit: on order 501 mechanic 81 has 2 x 400 = 800, mechanic 82 has 1
        // x 200, and the part is 2 x 250 = 500, which match invoices 801, 802 and 803. The third
        // service line, 999 with SITUACAO 'C', is in none of these totals, so a result that
        // includes it stands out. Payment condition 2 is registered with 'N' but neither order
        // uses it; both are paid under condition 1.
        const QStringList sql = {
            "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9051, 'REGRA OFICINA TESTE', "
            "'O', 'S', 'OF01')",
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 951, 'FORMULA OFICINA', '900001,900002', 'N', 'N', 'N', 1)",
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 951, 9051)",
            "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 71, 900001, 'N'), "
            "(7, 7, 72, 900002, 'N')",
            "INSERT INTO OFI_MECANICO (EMPRESA, REVENDA, MECANICO, USUARIO) VALUES (7, 7, 81, 900001), (7, 7, 82, 900002)",
            "INSERT INTO GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) VALUES (7, 7, 10, 'OFICINA')",
            "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (970001, 'CLIENTE TESTE')",
            "INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, CONSIDERAR_NA_COMISSAO) VALUES (7, 1, 'S'), (7, 2, 'N')",
            "INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (7, 7, 'INT', 'I'), "
            "(7, 7, 'EXT', 'E'), (7, 7, 'GAR', 'G'), (7, 7, 'REV', 'R')",
            "INSERT INTO OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, DES_CATEGORIA) VALUES (7, 1, 'MECANICA')",
            "INSERT INTO OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, CATEGORIA_SERVICO) VALUES (7, 'S1', 'REVISAO', 1)",
            "INSERT INTO OFI_CATEGORIA_OS (EMPRESA, REVENDA, CATEGORIA_OS, DES_CATEGORIA) VALUES (7, 7, 1, 'CLIENTE')",
            "INSERT INTO PEC_CATEGORIA (EMPRESA, CATEGORIA, DES_CATEGORIA) VALUES (7, 1, 'FILTROS')",
            "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_EDICAO, CATEGORIA) VALUES (7, 5001, 'P5001', 1)",
            "INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, 601, 970001), (7, 7, 602, 970001)",
            "INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, VENDEDOR) VALUES (7, 7, 601, 10, 71), "
            "(7, 7, 602, 10, 72)",
            "INSERT INTO OFI_VENDEDOR_AGREGADO (EMPRESA, REVENDA, CONTATO, VENDEDOR) VALUES (7, 7, 602, 71)",
            // 501: internal, closed on the 10th, with franchise; 502: external, closed on the 12th.
            QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, SITUACAO_OS, "
                           "SERVICO_INTERNO, DTA_FIM_INTERNO, DTA_FIM_FRANQUIA, SITUACAO_FRANQUIA, VAL_FRANQUIA, "
                           "DESCONTO_FRANQUIA, VAL_FRANQUIA_PECAS, VAL_FRANQUIA_SERVICOS) VALUES (7, 7, 501, 601, 1, 5, 9, "
                           "%1, %1, 9, 200, 0, 50, 150)")
                .arg(dia(10)),
            QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, SITUACAO_OS, "
                           "SERVICO_EXTERNO, DTA_FIM_EXTERNO) VALUES (7, 7, 502, 602, 1, 5, 9, %1)")
                .arg(dia(12)),
            "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 501, 1), (7, 7, 502, 1)",
            "INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
            "QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES "
            "(7, 7, 501, 1, 601, 'S1', 'INT', 81, 2, 400, 'N', 0, 0), (7, 7, 501, 2, 601, 'S1', 'INT', 82, 1, 200, 'N', 0, 0), "
            "(7, 7, 501, 3, 601, 'S1', 'INT', 81, 1, 999, 'C', 0, 0), "
            "(7, 7, 502, 1, 602, 'S1', 'EXT', 82, 1, 100, 'N', 10, 4)",
            "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
            "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES "
            "(7, 7, 501, 1, 601, 1, 1, 5001, 'INT', 2, 250, 'N', 0, 0)",
            // Two service invoices of contact 601, kind "I", both on work order
            // 501 (taxes 10 + 5 of PIS, 7 + 3 of COFINS; franchise discounts of
            // mechanics 81 and 82), and the parts invoice.
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, TIPO_OS, NRO_OS, "
                           "TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 7, 801, 'U', 'O01', 1, 970001, 601, %1, 'F', 'I', 501, "
                           "800, 0), (7, 7, 802, 'U', 'O01', 1, 970001, 601, %1, 'F', 'I', 501, 200, 0), "
                           "(7, 7, 803, 'U', 'O01', 1, 970001, 601, %1, 'F', 'I', 501, 0, 500)")
                .arg(dia(10)),
            "INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, SERVICO, MECANICO, VAL_PIS, VAL_COFINS, VAL_DESCONTO_FRANQUIA) VALUES "
            "(7, 7, 801, 'U', 'O01', 1, 1, 'S1', 81, 10, 7, 30), (7, 7, 802, 'U', 'O01', 1, 1, 'S1', 82, 5, 3, 20)",
            "INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, VAL_PIS, VAL_COFINS, VAL_ICMS, VAL_IPI) "
            "VALUES (7, 7, 803, 'U', 'O01', 1, 1, 5001, 2, 250, 8, 2, 60, 0)",
            "INSERT INTO OFI_FICHA_MOVIMENTO (EMPRESA, REVENDA, NRO_OS, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR) VALUES (7, 7, 501, 801, 'U', 'O01', 1), (7, 7, 501, 802, 'U', 'O01', 1), "
            "(7, 7, 501, 803, 'U', 'O01', 1)",
        };
        // The first statement that fails ends the set-up and prints its SQL. GoogleTest then skips
        // the test body, so no test runs on half a dealership.
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // The rule row: consultant, internal and external with franchise, parts
    // and services, individual, then the columns given.
    void regra(const QString& atribuicoes)
    {
        // Deleting first lets one test call this many times, once for each variant and month, and
        // still have a single row for the rule.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_OFICINA WHERE COD_REGRA = 9051")));
        // No percentage is set here, so the caller's assignments have to bring one, such as
        // PER_COMISSAO_TOTAL = 10.
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO MCC_REGRA_OFICINA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_OS, "
                           "CONSIDERAR_PECA_SERVICO, TIPO_COMISSAO, NAO_SUBTRAIR_FRANQUIA, APLICAR_SOBRE) VALUES (9051, "
                           "'7.7', 'I', '11001', '11', 'C', 'N', 'T')")));
        // The assignments go in as a later update so that they can override the defaults above:
        // "TIPO_COMISSAO = 'M', CONSIDERAR_PECA_SERVICO = '01'" turns the row into a mechanic's
        // rule on services. An empty text is skipped because SET with nothing after it is not
        // valid SQL.
        if (!atribuicoes.isEmpty()) {
            // The text is pasted in as it stands, so it must be comma-separated SQL assignments
            // with their strings already quoted. The WHERE keeps other rules' rows unchanged.
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE MCC_REGRA_OFICINA SET ") + atribuicoes +
                                           QStringLiteral(" WHERE COD_REGRA = 9051")));
        }
    }

    // The period is not set here; the generated months set the engine's dates before each call.
    // Check the returned result first, then read the rows and totals from the engine's data sets.
    RunResult calcula(const QString& atribuicoes)
    {
        regra(atribuicoes);
        Marca({kFormula});
        return motor->Executar();
    }

    // Runs each statement in `sql`.
    void executa(const QStringList& sql)
    {
        // Stops at the first failure, but ASSERT_TRUE leaves just this helper: the calling test
        // carries on, already marked as failed.
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // An internal work order `nroOs` of a new contact (consultant 71 = user
    // 900001), closed on the 14th, paid in a form that counts.
    void ordemInterna(int nroOs, int contato)
    {
        // The contact is inserted on each call, so `contato` must not exist yet. The order gets no
        // service lines, parts, franchise or invoices; the test adds those itself. Condition 1 is
        // the one registered with 'S' for commissions.
        executa({
            QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, %1, 970001)")
                .arg(contato),
            QStringLiteral("INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, VENDEDOR) VALUES "
                           "(7, 7, %1, 10, 71)")
                .arg(contato),
            QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, "
                           "SITUACAO_OS, SERVICO_INTERNO, DTA_FIM_INTERNO) VALUES (7, 7, %1, %2, 1, 5, 9, %3)")
                .arg(nroOs)
                .arg(contato)
                .arg(dia(14)),
            QStringLiteral("INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, %1, 1)")
                .arg(nroOs),
        });
    }

    // An internal invoice of work order `nroOs` (contact `contato`, dated the
    // 14th): services and goods totals, status.
    QString nota(int numero, int nroOs, int contato, double servicos, double mercadoria, const char* status = "F")
    {
        // Only builds the statement; pass it to executa to insert the invoice. Series, transaction
        // type and counter are fixed, so `numero` alone tells invoices apart, and 801 to 803 are
        // taken by the set-up. The placeholders do not follow the parameter order: %2 is the
        // contact and %5 the work order.
        return QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                              "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, TIPO_OS, NRO_OS, "
                              "TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 7, %1, 'U', 'O01', 1, 970001, %2, %3, '%4', 'I', "
                              "%5, %6, %7)")
            .arg(numero)
            .arg(contato)
            .arg(dia(14))
            .arg(QString::fromLatin1(status))
            .arg(nroOs)
            .arg(servicos)
            .arg(mercadoria);
    }

    // The detail rows of a pass for one work order, sorted: "salesperson
    // value taxes".
    QStringList detalhes(const char* tipoVenda, int nroOs)
    {
        // This is the engine's own data set, not a copy, so the filter set here would also hide
        // rows from later readers until it is switched off below.
        TClientDataSet& d = motor->cdsAnaliticoOficina;
        // The kinds seen in the rows are "VS" for services, "VP" for parts and "VF" for the
        // franchise's own row.
        d.SetFilter(QStringLiteral("TIPO_VENDA = '%1' and NRO_OS = '%2'").arg(QString::fromLatin1(tipoVenda)).arg(nroOs));
        d.SetFiltered(true);
        QStringList linhas;
        // Two fixed decimals let tests compare exact text: user 900001 with a value of 800 and no
        // taxes reads "900001 800.00 0.00".
        for (d.First(); !d.Eof(); d.Next())
            linhas << d.FieldByName(QStringLiteral("VENDEDOR")).AsString() + u' ' +
                          QString::number(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 'f', 2) + u' ' +
                          QString::number(d.FieldByName(QStringLiteral("VAL_IMPOSTOS")).AsFloat(), 'f', 2);
        d.SetFiltered(false);
        // Sorting frees the expected lists from the engine's row order. It is a text sort, so
        // "900001 1000.00" comes before "900001 200.00". Equal rows stay as separate entries,
        // which lets a test notice a row counted twice.
        linhas.sort();
        return linhas;
    }

    // The detail rows `filtro` selects, each as the `colunas` given joined by
    // " " (a VAL_ column with two decimals), sorted.
    QStringList analitico(const QString& filtro, const QStringList& colunas)
    {
        TClientDataSet& d = motor->cdsAnaliticoOficina;
        // The filter is handed over unchanged, in the data set's own syntax with text values in
        // single quotes. When nothing matches, the result is an empty list.
        d.SetFilter(filtro);
        d.SetFiltered(true);
        QStringList linhas;
        for (d.First(); !d.Eof(); d.Next()) {
            QStringList l;
            for (const QString& c : colunas) {
                const TField& f = d.FieldByName(c);
                // The column's name decides the format, not its type: a VAL_VENDA of 100 gives
                // "100.00", while NRO_OS gives "501". A numeric column without the prefix comes
                // out as the field's own text.
                l << (c.startsWith(QLatin1String("VAL_")) ? QString::number(f.AsFloat(), 'f', 2) : f.AsString());
            }
            linhas << l.join(u' ');
        }
        // Switched off again so that the next reader of the data set sees the unfiltered rows.
        d.SetFiltered(false);
        linhas.sort();
        return linhas;
    }

    // A total of the salesperson's rule row, NAN when there is no row.
    double total(int vendedor, const char* campo)
    {
        // The values must stay in the order of kRegra. `vendedor` is the user code, such as
        // 900001, not the consultant's or mechanic's number.
        const QVariant v = Valor(motor->cdsRegraComissao, kRegra, {7, 7, kFormula, vendedor, kCodRegra},
                                 QString::fromLatin1(campo));
        // A text value stands for a missing row, so `campo` has to be a numeric column. NAN equals
        // nothing, not even itself, so a comparison with 0 fails when the row is absent; test for
        // absence with std::isnan.
        return v.typeId() == QMetaType::QString ? NAN : v.toDouble();
    }
    double resumo(int vendedor, const char* campo)
    {
        // Reads the salesperson's summary row for the formula, with no rule in the key; a missing
        // row gives NAN here as well.
        const QVariant v = Valor(motor->cdsResumo, kResumo, {7, 7, kFormula, vendedor}, QString::fromLatin1(campo));
        return v.typeId() == QMetaType::QString ? NAN : v.toDouble();
    }
};

}  // namespace oficinateste
