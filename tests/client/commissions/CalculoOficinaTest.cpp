// The workshop calculator's statements: the rule's columns as flags and grid
// column hints, then the rows the services, parts and franchise statements
// return on the workshop fixture (kinds, invoices, credited person, line
// discount, invoice number, payment form, categories, companies).
#include <gtest/gtest.h>

#include "client/commissions/CalculoOficina.h"
#include "client/session/uAplicacao.h"
#include "tests/client/commissions/CalculoOficinaFixture.h"
#include "tests/client/commissions/RegraFixture.h"

using commissions::CalculationContext;
using commissions::CalculationEngine;
using commissions::CalculoOficina;

namespace {

const char* const kColunas[] = {"EMPRESA_REVENDA",  "DEPARTAMENTO",      "EQUIPE_VENDEDORES", "CATEGORIA_SERVICO",
                                "CATEGORIA_OS",     "CATEGORIA_PECA",    "TIPO_OS",           "CONSIDERAR_PECA_SERVICO",
                                "NAO_SUBTRAIR_FRANQUIA", "TIPO_COMISSAO", "IMPOSTOS_PECAS",    "IMPOSTOS_SERVICOS",
                                "INCIDENCIA"};

struct Colunas : commissions::CalculationViews {
    QStringList vistas;
    void setColumnVisible(const QString& v, const QString& f, bool visivel) override
    {
        vistas << v + u'.' + f + (visivel ? QStringLiteral("+") : QStringLiteral("-"));
    }
};

// The workshop calculator on the statement tests' frame.
struct Montagem : teste::MotorRegra {
    CalculoOficina calc{motor};
    Colunas colunas;

    explicit Montagem(const QString& banco = QStringLiteral("ORACLE"))
        : MotorRegra(kColunas,
                     {{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("1.1")},
                      {QStringLiteral("TIPO_OS"), QStringLiteral("01001")},
                      {QStringLiteral("CONSIDERAR_PECA_SERVICO"), QStringLiteral("11")},
                      {QStringLiteral("TIPO_COMISSAO"), QStringLiteral("C")}},
                     banco)
    {
        motor.setViews(&colunas);
    }
    // Sets the columns given, reads the rule and builds the statements.
    void le(const QList<QPair<QString, QString>>& valores = {})
    {
        define(valores);
        calc.LeRegra(regra());
        commissions::MontaSQLOficina(motor);
    }
    const commissions::CamposPecasOficina& po() const { return motor.ctx.po; }
};

}  // namespace

TEST(CalculoOficina, FlagsFromTheKindAndCommissionColumns)
{
    struct Caso {
        const char* tipoOS;
        const char* tipoComissao;
        const char* naoSubtrair;
        // external, internal, warranty, revision, franchise, mechanic franchise
        const char* esperado;
    } casos[] = {
        {"10000", "C", "N", "100000"},
        {"01010", "C", "N", "010100"},
        {"11111", "A", "N", "111110"},
        {"00001", "M", "N", "000000"},  // a mechanic's franchise needs "S"
        {"00001", "M", "S", "000001"},
        {"", "C", "S", "000000"},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("TIPO_OS"), QString::fromLatin1(c.tipoOS)},
              {QStringLiteral("TIPO_COMISSAO"), QString::fromLatin1(c.tipoComissao)},
              {QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QString::fromLatin1(c.naoSubtrair)}});
        const CalculationContext& x = m.motor.ctx;
        QString obtido;
        for (bool b : {x.bPvExterno, x.bPvInterno, x.bPvGarantia, x.bPvRevisao, x.bPvFranquia, x.bPvFranquiaMecanico})
            obtido += b ? u'1' : u'0';
        EXPECT_EQ(obtido, QString::fromLatin1(c.esperado)) << c.tipoOS << c.tipoComissao << c.naoSubtrair;
    }
    Montagem m;
    m.le({{QStringLiteral("CONSIDERAR_PECA_SERVICO"), QStringLiteral("01")}});
    EXPECT_FALSE(m.calc.bPvPecas);
    EXPECT_TRUE(m.calc.bPvServicos);
}

TEST(CalculoOficina, MechanicFranchiseOfARuleWithoutServicesIsZeroWithoutAStatement)
{
    Montagem m;  // no connection: any statement would raise
    m.le({{QStringLiteral("CONSIDERAR_PECA_SERVICO"), QStringLiteral("10")}});
    m.motor.setRecording(true);
    EXPECT_EQ(m.calc.BuscaFranquiaMecanico(1, 1, 81, QString(), 501), 0.0);
    EXPECT_TRUE(m.motor.recordedStatements().isEmpty());
}

TEST(CalculoOficina, CategoryColumnsShownByTheRulesLists)
{
    struct Caso {
        const char* servico;
        const char* peca;
        const char* os;
        QStringList vistas;
    } casos[] = {
        {"1.3", "", "1.1.2",
         {QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_SERVICO+"), QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_OS+")}},
        {"", "1.7", "",
         {QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_SERVICO+"), QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_OS-")}},
        {"", "", "",
         {QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_SERVICO-"), QStringLiteral("vwAnaliticoOficina.DES_CATEGORIA_OS-")}},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("CATEGORIA_SERVICO"), QString::fromLatin1(c.servico)},
              {QStringLiteral("CATEGORIA_PECA"), QString::fromLatin1(c.peca)},
              {QStringLiteral("CATEGORIA_OS"), QString::fromLatin1(c.os)}});
        EXPECT_EQ(m.colunas.vistas, c.vistas) << c.servico << c.peca << c.os;
    }
}

namespace {

using commissions::CamposPecasOficina;
using oficinateste::kCodRegra;

// The statements as the calculator builds them for rule 9051 over March 2026,
// run on the workshop fixture.
class CalculoOficinaLinhas : public oficinateste::CalculoOficinaRun {
protected:
    // Sets rule 9051 (`atribuicoes` over the fixture's row), reads it and
    // builds the workshop statements.
    const CamposPecasOficina& monta(const QString& atribuicoes)
    {
        regra(atribuicoes);
        motor->ctx.tPvDataIni = calculo::dia(1);
        motor->ctx.tPvDataFim = calculo::dia(31);
        motor->ctx.sPvVendedores = QStringLiteral("900001,900002");
        motor->LimpaFiltros();
        CalculoOficina(*motor).CarregaRegra(kCodRegra);
        commissions::MontaSQLOficina(*motor);
        return motor->ctx.po;
    }

    // The rows of `sql`, each as the `colunas` given joined by " " (a date as
    // its day of March), sorted.
    QStringList linhas(const QString& sql, const QStringList& colunas)
    {
        const auto cds = motor->consulta(sql);
        QStringList r;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            QStringList l;
            for (const QString& c : colunas) {
                const TField& f = cds->FieldByName(c);
                bool numero = false;
                const double valor = f.AsString().toDouble(&numero);
                l << (c == QLatin1String("DTA_VENDA") ? QString::number(int(f.AsFloat()) - calculo::dia(1) + 1)
                      : numero                          ? QString::number(valor)
                                                        : f.AsString());
            }
            r << l.join(u' ');
        }
        r.sort();
        return r;
    }
};

}  // namespace

TEST_F(CalculoOficinaLinhas, EachKindReadsItsOwnWorkOrdersClosedInThePeriod)
{
    // 506 of contact 601: warranty closed on the 20th (a service line of 50
    // and a part line of 1 x 40) and revision closed on the 21st (a service
    // line of 60); 507: internal, closed in April.
    executa({QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, "
                            "SITUACAO_OS, SERVICO_GARANTIA, DTA_FIM_GARANTIA, SERVICO_REVISAO, DTA_FIM_REVISAO) VALUES "
                            "(7, 7, 506, 601, 1, 5, 9, %1, 9, %2)")
                 .arg(calculo::dia(20))
                 .arg(calculo::dia(21)),
             QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, "
                            "SITUACAO_OS, SERVICO_INTERNO, DTA_FIM_INTERNO) VALUES (7, 7, 507, 601, 1, 5, 9, %1)")
                 .arg(int(EncodeDate(2026, 4, 1))),
             "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 506, 1), (7, 7, 507, 1)",
             "INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
             "QUANTIDADE, VAL_SERVICO, SITUACAO) VALUES (7, 7, 506, 1, 601, 'S1', 'GAR', 81, 1, 50, 'N'), "
             "(7, 7, 506, 2, 601, 'S1', 'REV', 81, 1, 60, 'N'), (7, 7, 507, 1, 601, 'S1', 'INT', 81, 1, 70, 'N')",
             "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
             "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO) VALUES (7, 7, 506, 1, 601, 1, 1, 5001, "
             "'GAR', 1, 40, 'N'), (7, 7, 507, 1, 601, 1, 1, 5001, 'INT', 1, 40, 'N')"});
    struct Caso {
        const char* tipoOS;
        QStringList servicos, pecas;  // work order, kind, day closed, value
    } casos[] = {
        {"01010", {"501 I 10 1000", "506 R 21 60"}, {"501 I 10 500"}},
        {"11110", {"501 I 10 1000", "502 E 12 90", "506 G 20 50", "506 R 21 60"}, {"501 I 10 500", "506 G 20 40"}},
        {"10100", {"502 E 12 90", "506 G 20 50"}, {"506 G 20 40"}},
    };
    const QStringList colunas = {"NRO_OS", "TIPO_SERVICO_OS", "DTA_VENDA", "VALOR_VENDA"};
    for (const Caso& c : casos) {
        const CamposPecasOficina& po = monta(QStringLiteral("TIPO_OS = '%1'").arg(QString::fromLatin1(c.tipoOS)));
        EXPECT_EQ(linhas(po.sPvSql_VendaMaodeObraOFI, colunas), c.servicos) << c.tipoOS;
        EXPECT_EQ(linhas(po.sPvSql_VendaPecaOFI, colunas), c.pecas) << c.tipoOS;
    }
}

TEST_F(CalculoOficinaLinhas, InvoiceTaxesReadUnlessTheServicesListIsEmptyOrFiveZeros)
{
    // 501's service invoices 801 (PIS 10) and 802 (PIS 5); its parts invoice
    // 803. A part line of 502 (1 x 30) is on no invoice.
    executa({"INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
             "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO) VALUES (7, 7, 502, 1, 602, 1, 1, 5001, "
             "'EXT', 1, 30, 'N')"});
    struct Caso {
        const char* servicos;
        const char* pecas;
        QStringList linhasServicos;  // services detail rows: work order, invoice number, taxes taken off
        QStringList linhasPecas;     // work order
    } casos[] = {
        // No invoice read: the highest invoice of the work order's kind.
        {"", "", {"501 803 0.00", "502 0 0.00"}, {"501", "502"}},
        // Parts have no five-zero exception: only invoiced lines count.
        {"00000", "00000", {"501 803 0.00", "502 0 0.00"}, {"501"}},
        // Six zeros read the invoices: the highest service invoice, no tax
        // checked.
        {"000000", "", {"501 802 0.00", "502 0 0.00"}, {"501", "502"}},
        // PIS: both invoices' 15,00 over 501's lines (800 + 200, one row of
        // consultant 71); 502 has no invoice.
        {"100000", "10000", {"501 802 15.00", "502 0 0.00"}, {"501"}},
    };
    for (const Caso& c : casos) {
        const QString atribuicoes = QStringLiteral("TIPO_OS = '11000', IMPOSTOS_SERVICOS = '%1', IMPOSTOS_PECAS = '%2'")
                                        .arg(QString::fromLatin1(c.servicos), QString::fromLatin1(c.pecas));
        const CamposPecasOficina& po = monta(atribuicoes);
        EXPECT_EQ(linhas(po.sPvSql_VendaPecaOFI, {"NRO_OS"}), c.linhasPecas) << c.pecas;

        ASSERT_TRUE(calcula(atribuicoes).ok());
        EXPECT_EQ(analitico(QStringLiteral("TIPO_VENDA = 'VS'"), {"NRO_OS", "NOTA", "VAL_IMPOSTOS"}), c.linhasServicos)
            << c.servicos;
    }
}

TEST_F(CalculoOficinaLinhas, PartLinesCountWhenAnItemOfTheirKindBillsThem)
{
    // 510 of contact 610 with every kind closed on the 14th and one part line
    // of 5001 (1 x 100) per kind; then one invoice per kind carrying the part.
    executa({"INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, 610, 970001)",
             "INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, VENDEDOR) VALUES (7, 7, 610, 10, 71)",
             QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, SITUACAO_OS, "
                            "SERVICO_INTERNO, SERVICO_EXTERNO, SERVICO_GARANTIA, SERVICO_REVISAO, DTA_FIM_INTERNO, "
                            "DTA_FIM_EXTERNO, DTA_FIM_GARANTIA, DTA_FIM_REVISAO) VALUES (7, 7, 510, 610, 1, 5, 9, 9, 9, 9, "
                            "%1, %1, %1, %1)")
                 .arg(calculo::dia(14)),
             "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 510, 1)",
             "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
             "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO) VALUES (7, 7, 510, 1, 610, 1, 1, 5001, "
             "'INT', 1, 100, 'N'), (7, 7, 510, 2, 610, 1, 2, 5001, 'EXT', 1, 100, 'N'), (7, 7, 510, 3, 610, 1, 3, 5001, "
             "'GAR', 1, 100, 'N'), (7, 7, 510, 4, 610, 1, 4, 5001, 'REV', 1, 100, 'N')"});
    struct Caso {
        const char* nome;
        const char* status;
        int mercadoria, nroOs;
        double preco;
        const char* tipos;  // kinds whose line counts
    } casos[] = {
        {"nota da O.S. com a peca", "F", 100, 510, 100, "EGIR"},
        // Only revision needs no goods on the invoice.
        {"nota sem mercadoria", "F", 0, 510, 100, "R"},
        // Only external needs an invoice not cancelled.
        {"nota cancelada", "C", 100, 510, 100, "GIR"},
        // Internal and external match the unit price.
        {"preco diferente", "F", 100, 510, 99, "GR"},
        // Another work order's invoice bills nothing here.
        {"nota de outra O.S.", "F", 100, 511, 100, ""},
    };
    const char* const letras[] = {"I", "E", "G", "R"};
    for (const Caso& c : casos) {
        executa({"DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7 AND CONTATO = 610",
                 "DELETE FROM FAT_MOVIMENTO_ITEM WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL BETWEEN 820 AND 823"});
        for (int i = 0; i < 4; ++i)
            executa({QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                    "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, "
                                    "STATUS, TIPO_OS, NRO_OS, TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 7, %1, 'U', 'O01', "
                                    "1, 970001, 610, %2, '%3', '%4', %5, 0, %6)")
                         .arg(820 + i)
                         .arg(calculo::dia(14))
                         .arg(QString::fromLatin1(c.status), QString::fromLatin1(letras[i]))
                         .arg(c.nroOs)
                         .arg(c.mercadoria),
                     QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                    "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
                                    "VAL_UNITARIO_ITEM_4CASAS, VAL_PIS) VALUES (7, 7, %1, 'U', 'O01', 1, 1, 5001, 1, %2, 1)")
                         .arg(820 + i)
                         .arg(c.preco)});
        const CamposPecasOficina& po = monta(QStringLiteral("TIPO_OS = '11110', IMPOSTOS_PECAS = '10000'"));
        QString tipos;
        for (const QString& l : linhas(po.sPvSql_VendaPecaOFI, {"NRO_OS", "TIPO_SERVICO_OS"}))
            if (l.startsWith(QStringLiteral("510 ")))
                tipos += l.back();
        EXPECT_EQ(tipos, QString::fromLatin1(c.tipos)) << c.nome;
    }
}

TEST_F(CalculoOficinaLinhas, PartLinesWithoutContactTakeTheTaxesOfTheirOwnKind)
{
    // 512 of contact 612 with internal and warranty closed on the 14th; two
    // part lines naming no contact under the same request and entry number,
    // one per kind, each billed by its kind's invoice: PIS 3 (internal) and 5
    // (warranty). The kinds' taxes are worked out together; each row keeps
    // its own kind's (3 and 5, not the 8 of both).
    executa({"INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, 612, 970001)",
             "INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, VENDEDOR) VALUES (7, 7, 612, 10, 71)",
             QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, SITUACAO_OS, "
                            "SERVICO_INTERNO, SERVICO_GARANTIA, DTA_FIM_INTERNO, DTA_FIM_GARANTIA) VALUES (7, 7, 512, 612, "
                            "1, 5, 9, 9, %1, %1)")
                 .arg(calculo::dia(14)),
             "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 512, 1)",
             "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
             "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO) VALUES (7, 7, 512, 1, null, 1, 1, 5001, "
             "'INT', 1, 100, 'N'), (7, 7, 512, 2, null, 1, 1, 5001, 'GAR', 1, 100, 'N')"});
    const struct {
        int nota;
        const char* tipo;
        int pis;
    } notas[] = {{830, "I", 3}, {831, "G", 5}};
    for (const auto& n : notas)
        executa({QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, TIPO_OS, NRO_OS, "
                                "TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 7, %1, 'U', 'O01', 1, 970001, 612, %2, 'F', '%3', "
                                "512, 0, 100)")
                     .arg(n.nota)
                     .arg(calculo::dia(14))
                     .arg(QString::fromLatin1(n.tipo)),
                 QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, "
                                "VAL_PIS) VALUES (7, 7, %1, 'U', 'O01', 1, 1, 5001, 1, 100, %2)")
                     .arg(n.nota)
                     .arg(n.pis)});
    const CamposPecasOficina& po = monta(QStringLiteral("TIPO_OS = '01100', IMPOSTOS_PECAS = '10000'"));
    QStringList linhas512;
    for (const QString& l : linhas(po.sPvSql_VendaPecaOFI, {"NRO_OS", "TIPO_SERVICO_OS", "VAL_PIS"}))
        if (l.startsWith(QStringLiteral("512 ")))
            linhas512 << l;
    EXPECT_EQ(linhas512, (QStringList{"512 G 5", "512 I 3"}));
}

TEST_F(CalculoOficinaLinhas, CreditedPersonByCommissionType)
{
    // 501's lines: services 800 by mechanic 81 (user 900001) and 200 by 82
    // (900002), a part line with no mechanic; 502: 90 by 82. Consultants: 501
    // 71 (900001), 502 72 (900002); only 502's contact has an aggregate
    // salesperson, 71.
    struct Caso {
        const char* tipo;
        QStringList servicos, pecas;  // salesperson, work order, value
    } casos[] = {
        {"M", {"900001 501 800", "900002 501 200", "900002 502 90"}, {}},
        {"C", {"900001 501 1000", "900002 502 90"}, {"900001 501 500"}},
        {"A", {"900001 502 90"}, {}},
        {"", {"900001 502 90"}, {}},
    };
    const QStringList colunas = {"VENDEDOR", "NRO_OS", "VALOR_VENDA"};
    for (const Caso& c : casos) {
        const CamposPecasOficina& po = monta(QStringLiteral("TIPO_COMISSAO = '%1'").arg(QString::fromLatin1(c.tipo)));
        EXPECT_EQ(linhas(po.sPvSql_VendaMaodeObraOFI, colunas), c.servicos) << c.tipo;
        EXPECT_EQ(linhas(po.sPvSql_VendaPecaOFI, colunas), c.pecas) << c.tipo;
    }
    // The franchise has no lines of its own: under the mechanic rule the work
    // order comes once per mechanic of its service lines (501: 81 and 82).
    const CamposPecasOficina& po = monta(QStringLiteral("TIPO_COMISSAO = 'M', NAO_SUBTRAIR_FRANQUIA = 'S'"));
    EXPECT_EQ(linhas(po.sPvSql_VendaFranquia, {"VENDEDOR", "NRO_OS", "VALOR_VENDA"}),
              (QStringList{"900001 501 200", "900002 501 200"}));
}

TEST_F(CalculoOficinaLinhas, LineDiscountKeepsTheFranchiseShareWhenNotSubtracted)
{
    // 501's part line (2 x 250) gets a discount of 10 of which 4 is the
    // franchise's; 502's service line (100) has the same.
    executa({"UPDATE OFI_PECA_OS SET VAL_DESCONTO = 10, VAL_DESCONTO_FRANQUIA = 4 WHERE EMPRESA = 7 AND NRO_OS = 501"});
    struct Caso {
        const char* naoSubtrair;
        double servico502, peca501;
    } casos[] = {{"N", 90, 490}, {"S", 94, 494}};
    for (const Caso& c : casos) {
        const CamposPecasOficina& po =
            monta(QStringLiteral("NAO_SUBTRAIR_FRANQUIA = '%1'").arg(QString::fromLatin1(c.naoSubtrair)));
        EXPECT_EQ(linhas(po.sPvSql_VendaMaodeObraOFI, {"NRO_OS", "VALOR_VENDA"}),
                  (QStringList{QStringLiteral("501 1000"), QStringLiteral("502 %1").arg(c.servico502)}))
            << c.naoSubtrair;
        EXPECT_EQ(linhas(po.sPvSql_VendaPecaOFI, {"NRO_OS", "VALOR_VENDA"}),
                  (QStringList{QStringLiteral("501 %1").arg(c.peca501)}))
            << c.naoSubtrair;
    }
}

TEST_F(CalculoOficinaLinhas, InvoiceNumberOnOracleOnlyAndPaymentFormByTheScreenOption)
{
    // The invoice number of a work order's kind: 501's highest internal
    // invoice (803) on Oracle, read once for the kind; no statement on any
    // other database, where the statements' NOTA is 0.
    const QString sessao = apl.BancoDados();
    apl.SetBancoDados(QStringLiteral("SQLSERVER"));
    EXPECT_TRUE(monta(QString()).sPvSql_NotaOS.isEmpty());
    apl.SetBancoDados(sessao);
    ASSERT_EQ(sessao, QStringLiteral("ORACLE"));
    const CamposPecasOficina& oracle = monta(QString());
    EXPECT_EQ(linhas(oracle.sPvSql_NotaOS.value(QStringLiteral("I")), {"NRO_OS", "NOTA"}), QStringList{"501 803"});
    EXPECT_EQ(linhas(oracle.sPvSql_VendaPecaOFI, {"NRO_OS", "NOTA"}), QStringList{"501 0"});
    // The passes write it: services and parts of 501 on 803; its franchise
    // has no invoice of kind "F".
    ASSERT_TRUE(calcula(QString()).ok());
    EXPECT_EQ(analitico(QStringLiteral("NRO_OS = '501'"), {"TIPO_VENDA", "NOTA"}),
              (QStringList{"VF 0", "VP 803", "VS 803"}));

    // No payment of 501 or 502 counts for commission: both are left out of
    // every statement, franchise included, unless the screen's option is
    // checked.
    executa({"UPDATE OFI_FORMA_PAGAMENTO_OS SET CONDICAO = 2 WHERE EMPRESA = 7"});
    for (bool opcao : {false, true}) {
        motor->inputs.chkConsiderarOSsemFormaPagamento = opcao;
        const CamposPecasOficina& po = monta(QString());
        const QStringList servicos = opcao ? QStringList{"501", "502"} : QStringList();
        const QStringList so501 = opcao ? QStringList{"501"} : QStringList();
        EXPECT_EQ(linhas(po.sPvSql_VendaMaodeObraOFI, {"NRO_OS"}), servicos) << opcao;
        EXPECT_EQ(linhas(po.sPvSql_VendaPecaOFI, {"NRO_OS"}), so501) << opcao;
        EXPECT_EQ(linhas(po.sPvSql_VendaFranquia, {"NRO_OS"}), so501) << opcao;
    }
}

TEST_F(CalculoOficinaLinhas, CategoriesAndDepartmentsFilterAndGroup)
{
    // 501 gets a service line of 50 of S2 (category 2); part 5001 is of
    // category 1, 501 of work-order category 1, both appointments of
    // department 10.
    executa({"INSERT INTO OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, DES_CATEGORIA) VALUES (7, 2, 'ELETRICA')",
             "INSERT INTO OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, CATEGORIA_SERVICO) VALUES (7, 'S2', 'FAROL', 2)",
             "INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
             "QUANTIDADE, VAL_SERVICO, SITUACAO) VALUES (7, 7, 501, 4, 601, 'S2', 'INT', 81, 1, 50, 'N')"});
    struct Caso {
        const char* regra;
        // work order, (with a service category list) service category, value
        QStringList servicos;
        QStringList pecas;  // work order, part category, value
    } casos[] = {
        {"", {"501 1050", "502 90"}, {"501 FILTROS 500"}},
        // Per service category: 501 once per category.
        {"CATEGORIA_SERVICO = '7.1,7.2'", {"501 ELETRICA 50", "501 MECANICA 1000", "502 MECANICA 90"}, {"501 FILTROS 500"}},
        {"CATEGORIA_SERVICO = '7.2'", {"501 ELETRICA 50"}, {"501 FILTROS 500"}},
        {"CATEGORIA_PECA = '7.2'", {"501 1050", "502 90"}, {}},
        {"CATEGORIA_PECA = '7.1'", {"501 1050", "502 90"}, {"501 FILTROS 500"}},
        {"CATEGORIA_OS = '7.7.2'", {}, {}},
        {"CATEGORIA_OS = '7.7.1'", {"501 1050", "502 90"}, {"501 FILTROS 500"}},
        {"DEPARTAMENTO = '7.7.5'", {}, {}},
        {"DEPARTAMENTO = '7.7.10'", {"501 1050", "502 90"}, {"501 FILTROS 500"}},
    };
    for (const Caso& c : casos) {
        const CamposPecasOficina& po = monta(QString::fromLatin1(c.regra));
        // Without a service category list a work order's lines of several
        // categories make one row: its category column is not compared.
        const QStringList servicos =
            QString::fromLatin1(c.regra).contains(QStringLiteral("CATEGORIA_SERVICO"))
                ? linhas(po.sPvSql_VendaMaodeObraOFI, {"NRO_OS", "DES_CATEGORIA_SERVICO", "VALOR_VENDA"})
                : linhas(po.sPvSql_VendaMaodeObraOFI, {"NRO_OS", "VALOR_VENDA"});
        EXPECT_EQ(servicos, c.servicos) << c.regra;
        EXPECT_EQ(linhas(po.sPvSql_VendaPecaOFI, {"NRO_OS", "DES_CATEGORIA_PECA", "VALOR_VENDA"}), c.pecas) << c.regra;
    }
}

TEST_F(CalculoOficinaLinhas, EmptyCompanyListSelectsNoWorkOrder)
{
    for (const char* lista : {"''", "NULL"}) {
        const CamposPecasOficina& po = monta(QStringLiteral("EMPRESA_REVENDA = ") + QString::fromLatin1(lista));
        EXPECT_TRUE(linhas(po.sPvSql_VendaMaodeObraOFI, {"NRO_OS"}).isEmpty()) << lista;
        EXPECT_TRUE(linhas(po.sPvSql_VendaPecaOFI, {"NRO_OS"}).isEmpty()) << lista;
        EXPECT_TRUE(linhas(po.sPvSql_VendaFranquia, {"NRO_OS"}).isEmpty()) << lista;
    }
    const CamposPecasOficina& po = monta(QStringLiteral("EMPRESA_REVENDA = '7.7'"));
    EXPECT_EQ(linhas(po.sPvSql_VendaFranquia, {"NRO_OS"}), QStringList{"501"});
}
