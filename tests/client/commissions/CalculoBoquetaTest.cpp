// The counter calculator's statement, run on the small workshop of
// CalculoBoquetaFixture.h: which work orders, lines and packing lists each
// rule selects and the values of each source row; then the rule's flags, the
// view's category columns and the signed values of a source row.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "client/commissions/CalculoBoqueta.h"
#include "client/commissions/PecasOficina.h"
#include "client/session/uAplicacao.h"
#include "tests/client/commissions/CalculoBoquetaFixture.h"
#include "tests/client/commissions/RegraFixture.h"

using commissions::CalculationEngine;
using commissions::CalculoBoqueta;
using commissions::DocumentoBoqueta;
using namespace calculo;

namespace {

// --- The statement on the workshop --------------------------------------------------

class CalculoBoquetaFonte : public CalculoBoquetaBase {
protected:
    // The rows of the counter statement of rule 9105 (company 7.7, the
    // scheme's three clerks), in the statement's order: "requester OS kind
    // list-type" and, with `valores`, "lines sale discount franchise invoice
    // document day".
    QStringList fonte(const QString& colunas, const QString& valoresRegra, bool valores = false)
    {
        regra(colunas, valoresRegra);
        return fonte(valores);
    }
    QStringList fonte(bool valores = false)
    {
        motor->ctx.tPvDataIni = dia(1);
        motor->ctx.tPvDataFim = dia(31);
        motor->ctx.sPvVendedores = QStringLiteral("900001,900002,900003");
        motor->LimpaFiltros();
        CalculoBoqueta(*motor).CarregaRegra(9105);
        commissions::MontaSQLPecasOficina(*motor);
        const QString& sql = motor->ctx.po.sPvSql_VendaPecasBOQ;
        if (sql.isEmpty())
            return {};
        const auto cds = motor->consulta(sql);
        QStringList linhas;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            auto campo = [&](const char* c) -> TField& { return cds->FieldByName(QString::fromLatin1(c)); };
            QString l = QStringLiteral("%1 %2%3 %4")
                            .arg(campo("VENDEDOR").AsInteger())
                            .arg(campo("NRO_OS").AsInteger())
                            .arg(campo("TIPO_SERVICO_OS").AsString(), campo("TIPO").AsString());
            if (valores) {
                auto v = [&](const char* c) { return QString::number(campo(c).AsFloat(), 'f', 2); };
                int a, m, d;
                DecodeDate(campo("DTA_VENDA").AsDateTime(), a, m, d);
                l += QStringLiteral(" %1 %2 %3 %4 %5 %6 %7")
                         .arg(campo("QUANTIDADE").AsInteger())
                         .arg(v("VALOR_VENDA"), v("VALOR_DESCONTO"), v("VALOR_FRANQUIA"))
                         .arg(campo("NOTA").AsInteger())
                         .arg(campo("NRO_DOCUMENTO").AsString())
                         .arg(d);
            }
            linhas << l;
        }
        return linhas;
    }
    QStringList ordenada(QStringList l)
    {
        l.sort();
        return l;
    }

    void sql(const QString& s) { ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString(); }

    // Work orders of every kind and end date (lines of 501 on the internal,
    // warranty and revision kinds, of 502 on the external one, all on sale
    // lists of 900001):
    //   OS 8  warranty, ended 22/03: 8.00.     OS 9  revision, ended 23/03: 9.00.
    //   OS 10 internal ended 14/03 (10.00) and external ended 18/03 (20.00).
    //   OS 11 internal ended 15/03 (11.00); external ended 16/03 but not
    //         finished (22.00): left out.
    //   OS 12 internal ended 28/02 (12.00): left out; external ended 31/03,
    //         the last day (24.00).
    void ordensDeCadaTipo()
    {
        sql(QStringLiteral("INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES "
                           "(7, 7, 'GAR', 'G'), (7, 7, 'REV', 'R')"));
        ordem(8, 0, 0, 5);
        sql(QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET SERVICO_GARANTIA = 9, DTA_FIM_GARANTIA = %1 WHERE NRO_OS = 8")
                .arg(dia(22)));
        linha(8, 1, 501, "GAR", 1, 0, 8, 0, 0);
        ordem(9, 0, 0, 5);
        sql(QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET SERVICO_REVISAO = 9, DTA_FIM_REVISAO = %1 WHERE NRO_OS = 9")
                .arg(dia(23)));
        linha(9, 1, 501, "REV", 1, 0, 9, 0, 0);
        ordem(10, dia(14), dia(18), 5);
        linha(10, 1, 501, "INT", 1, 0, 10, 0, 0);
        linha(10, 2, 502, "EXT", 1, 0, 20, 0, 0);
        ordem(11, dia(15), dia(16), 5);
        sql(QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET SERVICO_EXTERNO = 0 WHERE NRO_OS = 11"));
        linha(11, 1, 501, "INT", 1, 0, 11, 0, 0);
        linha(11, 2, 502, "EXT", 1, 0, 22, 0, 0);
        ordem(12, int(EncodeDate(2026, 2, 28)), dia(31), 5);
        linha(12, 1, 501, "INT", 1, 0, 12, 0, 0);
        linha(12, 2, 502, "EXT", 1, 0, 24, 0, 0);
        for (int os : {8, 9, 10, 11, 12}) {
            lista(os, 501, 900001, "V");
            lista(os, 502, 900001, "V");
        }
    }
};

// The service-type letters of the rows, each run of one letter once.
QString letras(const QStringList& linhas)
{
    QString out;
    for (const QString& l : linhas) {
        const QChar letra = l.section(u' ', 1, 1).back();
        if (out.isEmpty() || out.back() != letra)
            out += letra;
    }
    return out;
}

const QString kColunasBase = QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA");

}  // namespace

TEST_F(CalculoBoquetaFonte, KindsInTheOrderInternalWarrantyRevisionExternal)
{
    ordensDeCadaTipo();
    // TIPO_OS: external, internal, warranty, revision.
    const struct {
        const char* tipoOS;
        const char* letras;
    } casos[] = {
        {"1111", "IGRE"}, {"1100", "IE"}, {"1000", "E"}, {"0100", "I"},
        {"0011", "GR"},   {"1010", "GE"}, {"0101", "IR"}, {"0000", ""},
        {"", ""},         {"11", "IE"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipoOS);
        EXPECT_EQ(letras(fonte(kColunasBase, QStringLiteral("'%1', 'S', 'S', 'I'").arg(QString::fromLatin1(c.tipoOS)))),
                  QString::fromLatin1(c.letras));
    }
}

TEST_F(CalculoBoquetaFonte, EachKindReadsItsOwnStatusAndEndDate)
{
    ordensDeCadaTipo();
    // Each row is dated by the end of its own kind; a kind not finished or
    // ended outside March is no row, whatever the order's other kinds did.
    const QStringList linhas = fonte(kColunasBase, QStringLiteral("'1111', 'S', 'S', 'I'"), true).filter(
        QRegularExpression(QStringLiteral("^900001 (8|9|10|11|12)[A-Z] ")));
    EXPECT_EQ(ordenada(linhas), (QStringList{
                                    "900001 10E V 1 20.00 0.00 0.00 0 OS: 10 18",
                                    "900001 10I V 1 10.00 0.00 0.00 0 OS: 10 14",
                                    "900001 11I V 1 11.00 0.00 0.00 0 OS: 11 15",
                                    "900001 12E V 1 24.00 0.00 0.00 0 OS: 12 31",
                                    "900001 8G V 1 8.00 0.00 0.00 0 OS: 8 22",
                                    "900001 9R V 1 9.00 0.00 0.00 0 OS: 9 23",
                                }));
}

TEST_F(CalculoBoquetaFonte, LinesAndPackingListsThatCount)
{
    // Left out besides the workshop's own (OS 2's return list without a sale
    // list and its line wholly returned to stock, the cancelled OS 5, OS 6 closed in
    // April): OS 13's line not in force, OS 14's line of no quantity, OS 15
    // without a payment form that counts, OS 16 handed out by a clerk outside
    // the scheme. Each internal, closed 22/03, item 501 on a sale list.
    for (int os : {13, 14, 15, 16}) {
        ordem(os, dia(22), 0, 5);
        linha(os, 1, 501, "INT", os == 14 ? 0 : 1, 0, os, 0, 0);
        lista(os, 501, os == 16 ? 800001 : 900001, "V");
    }
    sql(QStringLiteral("UPDATE OFI_PECA_OS SET SITUACAO = 'C' WHERE EMPRESA = 7 AND NRO_OS = 13"));
    sql(QStringLiteral("DELETE FROM OFI_FORMA_PAGAMENTO_OS WHERE EMPRESA = 7 AND NRO_OS = 15"));

    // One row per work order, kind, requester and list type: the count of
    // its lines, their sale, discount and franchise discount, NOTA 0 (the
    // pass writes the invoice number), the document and the kind's end day.
    const QStringList esperado = {
        "900001 1I D 1 200.00 20.00 5.00 0 OS: 1 5",
        "900001 1I V 2 500.00 20.00 5.00 0 OS: 1 5",
        "900002 2I V 1 1000.00 50.00 10.00 0 OS: 2 10",
        "900002 3E V 1 1000.00 0.00 0.00 0 OS: 3 12",
        "900003 4E V 1 50.00 0.00 0.00 0 OS: 4 20",
        "900003 4I V 1 100.00 0.00 0.00 0 OS: 4 20",
    };
    EXPECT_EQ(ordenada(fonte(kColunasBase, QStringLiteral("'1100', 'S', 'S', 'I'"), true)), esperado);

    // With the screen's option to take work orders without a payment form,
    // OS 15 counts too.
    motor->inputs.chkConsiderarOSsemFormaPagamento = true;
    QStringList comOS15 = esperado;
    comOS15 << QStringLiteral("900001 15I V 1 15.00 0.00 0.00 0 OS: 15 22");
    EXPECT_EQ(ordenada(fonte(true)), ordenada(comOS15));
}

TEST_F(CalculoBoquetaFonte, DepartmentAndCategoryFilters)
{
    // OS 3's appointment belongs to department 5; OS 1 is of work-order
    // category 2. Items: 501 of part category 1, 502 of category 2.
    sql(QStringLiteral("UPDATE OFI_ATENDIMENTO SET DEPARTAMENTO = 5 WHERE EMPRESA = 7 AND CONTATO = 9103"));
    sql(QStringLiteral("INSERT INTO OFI_CATEGORIA_OS (EMPRESA, REVENDA, CATEGORIA_OS, DES_CATEGORIA) VALUES "
                       "(7, 7, 1, 'CLIENTE'), (7, 7, 2, 'INTERNA')"));
    sql(QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET CATEGORIA_OS = CASE NRO_OS WHEN 1 THEN 2 ELSE 1 END "
                       "WHERE EMPRESA = 7"));
    const struct {
        const char* coluna;
        const char* valor;
        QStringList linhas;
    } casos[] = {
        {"DEPARTAMENTO", "'7.7.4'", {"900001 1I D", "900001 1I V", "900002 2I V", "900003 4E V", "900003 4I V"}},
        {"CATEGORIA_OS", "'7.7.2'", {"900001 1I D", "900001 1I V"}},
        // OS 1's sale row keeps only its line of 501 (200.00).
        {"CATEGORIA_PECA", "'7.1'",
         {"900001 1I D 1 200.00", "900001 1I V 1 200.00", "900002 2I V 1 1000.00", "900003 4I V 1 100.00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        const QStringList linhas = ordenada(fonte(kColunasBase + QStringLiteral(", ") + QString::fromLatin1(c.coluna),
                                                  QStringLiteral("'1100', 'S', 'S', 'I', ") + QString::fromLatin1(c.valor),
                                                  true));
        ASSERT_EQ(linhas.size(), c.linhas.size()) << linhas.join(u'\n').toStdString();
        for (int i = 0; i < linhas.size(); ++i)
            EXPECT_TRUE(linhas[i].startsWith(c.linhas[i])) << linhas[i].toStdString();
    }
}

TEST_F(CalculoBoquetaFonte, RequestersByIncidenceAndEmptyCompanyList)
{
    // OS 16, internal, closed 22/03: item 501 handed out by 800001, who is
    // not in the scheme.
    ordem(16, dia(22), 0, 5);
    linha(16, 1, 501, "INT", 1, 0, 16, 0, 0);
    lista(16, 501, 800001, "V");
    const QString colunas = kColunasBase + QStringLiteral(", EQUIPE_VENDEDORES");
    const QStringList daFormula = {"900001 1I D", "900001 1I V", "900002 2I V", "900002 3E V", "900003 4E V", "900003 4I V"};
    // Individual: the scheme's clerks.
    EXPECT_EQ(ordenada(fonte(colunas, QStringLiteral("'1100', 'S', 'S', 'I', NULL"))), daFormula);
    // Team without a list: every requester.
    EXPECT_EQ(ordenada(fonte(colunas, QStringLiteral("'1100', 'S', 'S', 'D', NULL"))),
              ordenada(daFormula + QStringList{"800001 16I V"}));
    // Team list: its members' packing lists only.
    EXPECT_EQ(ordenada(fonte(colunas, QStringLiteral("'1100', 'S', 'S', 'D', '900002,900003'"))),
              (QStringList{"900002 2I V", "900002 3E V", "900003 4E V", "900003 4I V"}));
    // An empty company list selects company 0, dealership 0: nothing.
    regra(colunas, QStringLiteral("'1100', 'S', 'S', 'I', NULL"));
    sql(QStringLiteral("UPDATE MCC_REGRA_BOQUETA SET EMPRESA_REVENDA = NULL WHERE COD_REGRA = 9105"));
    EXPECT_TRUE(fonte().isEmpty());
}

// --- The rule's flags and a source row's values --------------------------------------

namespace {

const char* const kColunas[] = {"EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_OS",
                                "CATEGORIA_PECA", "TIPO_OS", "NAO_SUBTRAIR_FRANQUIA", "CONSIDERA_DESCONTO",
                                "INCIDENCIA"};

// The views a rule shows or hides columns of.
struct VistasColunas : commissions::CalculationViews {
    QHash<QString, bool> colunas;
    void setColumnVisible(const QString& view, const QString& field, bool visible) override
    {
        colunas.insert(view + u'.' + field, visible);
    }
};

// The counter calculator on the rule frame, without a database.
struct Montagem : teste::MotorRegra {
    CalculoBoqueta calc{motor};
    VistasColunas vistas;

    Montagem()
        : MotorRegra(kColunas, {{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("1.1")},
                                {QStringLiteral("INCIDENCIA"), QStringLiteral("I")}})
    {
        motor.setViews(&vistas);
    }
    // Sets the columns given, reads the rule and builds the counter text.
    void le(const QList<QPair<QString, QString>>& colunas)
    {
        define(colunas);
        calc.LeRegra(regra());
        commissions::MontaSQLBoqueta(motor);
    }
};

}  // namespace

TEST(CalculoBoquetaRegra, RuleFlagsAndTheCategoryColumnsOfTheView)
{
    Montagem com;
    com.le({{QStringLiteral("TIPO_OS"), QStringLiteral("1010")},
            {QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("S")},
            {QStringLiteral("CONSIDERA_DESCONTO"), QStringLiteral("S")},
            {QStringLiteral("CATEGORIA_PECA"), QStringLiteral("1.5")}});
    const auto& c = com.motor.ctx;
    EXPECT_TRUE(c.bPvExterno);
    EXPECT_FALSE(c.bPvInterno);
    EXPECT_TRUE(c.bPvGarantia);
    EXPECT_FALSE(c.bPvRevisao);
    EXPECT_TRUE(c.bPvNaoSubtrairFranquia);
    EXPECT_TRUE(c.bPvConsideraDesconto);
    // The part category's column is kept for the view; it never enters the
    // counter statement.
    EXPECT_FALSE(c.po.sPvCategoriaPeca.isEmpty());
    EXPECT_TRUE(com.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_SERVICO")));
    EXPECT_FALSE(com.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_OS"), true));

    Montagem sem;
    sem.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0101")}, {QStringLiteral("CATEGORIA_OS"), QStringLiteral("1.1.2")}});
    EXPECT_FALSE(sem.motor.ctx.bPvNaoSubtrairFranquia);
    EXPECT_FALSE(sem.motor.ctx.bPvConsideraDesconto);
    EXPECT_TRUE(sem.motor.ctx.po.sPvCategoriaPeca.isEmpty());
    EXPECT_TRUE(sem.motor.ctx.sPvFiltro_Categoria.isEmpty());
    EXPECT_FALSE(sem.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_SERVICO"), true));
    EXPECT_FALSE(sem.motor.ctx.po.sPvCategoriaOS.isEmpty());
    EXPECT_TRUE(sem.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_OS")));
}

TEST(CalculoBoquetaRegra, SignedValuesOfASourceRow)
{
    // A work order's lines: sale 1000.00, discount 100.00 of which 30.00 is
    // franchise discount.
    const struct {
        const char* naoSubtrair;
        const char* considera;
        const char* tipo;
        DocumentoBoqueta esperado;
    } casos[] = {
        {"S", "S", "V", {1000, 100, 900, 30}},
        {"N", "S", "V", {1000, 70, 930, 30}},   // the franchise discount left out
        {"S", "N", "V", {1000, 100, 1000, 30}}, // the discount shown, not taken off
        {"N", "N", "V", {1000, 70, 1000, 30}},
        {"N", "S", "D", {-1000, -70, -930, 30}},  // a return: all but the franchise negated
        {"S", "N", "D", {-1000, -100, -1000, 30}},
    };
    TClientDataSet fonte;
    for (const char* c : {"VALOR_VENDA", "VALOR_DESCONTO", "VALOR_FRANQUIA"})
        fonte.FieldDefs.Add(QString::fromLatin1(c), ftFloat, 0);
    fonte.FieldDefs.Add(QStringLiteral("TIPO"), ftString, 1);
    fonte.CreateDataSet();
    for (const auto& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QString::fromLatin1(c.naoSubtrair)},
              {QStringLiteral("CONSIDERA_DESCONTO"), QString::fromLatin1(c.considera)}});
        fonte.EmptyDataSet();
        fonte.Append();
        fonte.FieldByName(QStringLiteral("VALOR_VENDA")).SetAsFloat(1000);
        fonte.FieldByName(QStringLiteral("VALOR_DESCONTO")).SetAsFloat(100);
        fonte.FieldByName(QStringLiteral("VALOR_FRANQUIA")).SetAsFloat(30);
        fonte.FieldByName(QStringLiteral("TIPO")).SetAsString(QString::fromLatin1(c.tipo));
        fonte.Post();
        const DocumentoBoqueta d = m.calc.ValoresDocumento(fonte);
        const auto onde = std::string(c.naoSubtrair) + c.considera + c.tipo;
        EXPECT_DOUBLE_EQ(d.venda, c.esperado.venda) << onde;
        EXPECT_DOUBLE_EQ(d.desconto, c.esperado.desconto) << onde;
        EXPECT_DOUBLE_EQ(d.liquido, c.esperado.liquido) << onde;
        EXPECT_DOUBLE_EQ(d.franquia, c.esperado.franquia) << onde;
    }
}
