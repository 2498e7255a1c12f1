// SQL filter builders: IN lists in groups, composite keys, company/dealership pairs
// and INSERT values; values that are not numbers never reach the SQL text.
#include "client/utils/FiltrosSQL.h"

#include "platform/data/Formats.h"

#include "ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

QString Valores(int de, int ate)
{
    QStringList l;
    for (int i = de; i <= ate; ++i) l << QString::number(i);
    return l.join(u',');
}

}  // namespace

TEST(MontaFiltroIn, GroupsAndSingleValues)
{
    struct Caso {
        QString lista;
        int grupo;
        bool aspas;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("1,2,3"), 2, false, QStringLiteral("( (A.X in (1, 2)) \nor (A.X in (3))  )")},
        {QStringLiteral("1,2"), 2, false, QStringLiteral("(  (A.X in (1, 2))  )")},
        {QStringLiteral("7"), 900, false, QStringLiteral("(  (A.X = 7)  )")},
        {QStringLiteral("a, b,c"), 900, true, QStringLiteral("(  (A.X in ('a', 'b', 'c'))  )")},
        // apostrophes of quoted values are removed, so a value cannot close the quote
        {QStringLiteral("O'Brien,x') or 1=1 --"), 900, true,
         QStringLiteral("(  (A.X in ('OBrien', 'x) or 1=1 --'))  )")},
        {QString(), 900, false, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista.toStdString());
        EXPECT_EQ(MontaFiltroIn(QStringLiteral("A.X"), c.lista, c.grupo, c.aspas), c.esperado);
    }
}

TEST(MontaFiltroIn, LongListsSplitAtTheGroupSize)
{
    const QString r = MontaFiltroIn(QStringLiteral("V.C"), Valores(1, 2000), 995, false);
    EXPECT_EQ(r.count(QStringLiteral("V.C in (")), 3);
    EXPECT_TRUE(r.contains(QStringLiteral("994, 995)) \nor (V.C in (996, ")));
    EXPECT_TRUE(r.contains(QStringLiteral("1989, 1990)) \nor (V.C in (1991, ")));
    EXPECT_TRUE(r.endsWith(QStringLiteral("1999, 2000))  )")));
}

TEST(MontaFiltroIn, RefusesWhatIsNotANumber)
{
    for (const QString& lista : {QStringLiteral("1,2 or 1=1"), QStringLiteral("1,x"), QStringLiteral("1,2,"),
                                 QStringLiteral("1;drop table T")}) {
        SCOPED_TRACE(lista.toStdString());
        try {
            MontaFiltroIn(QStringLiteral("A.X"), lista, 900, false);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Filtro de A.X: o valor '"))) << e.what();
        }
    }
    EXPECT_NO_THROW(MontaFiltroIn(QStringLiteral("A.X"), QStringLiteral("-1, 2.5,+3"), 900, false));
    EXPECT_THROW(MontaFiltroIn(QStringLiteral("A.X"), QStringLiteral("1,2"), 0, false), EConvertError);
}

TEST(MontaFiltroLista, OperatorsAndGroupJoins)
{
    EXPECT_EQ(MontaFiltroLista(QStringLiteral("USU.USUARIO"), QStringLiteral("1,2,3"), QStringLiteral("not in"), 2, false),
              QStringLiteral("( (USU.USUARIO not in (1, 2)) \nand (USU.USUARIO not in (3))  )"));
    EXPECT_EQ(MontaFiltroLista(QStringLiteral("USU.USUARIO"), QStringLiteral("1,2,3"), QStringLiteral("in"), 2, false),
              QStringLiteral("( (USU.USUARIO in (1, 2)) \nor (USU.USUARIO in (3))  )"));
    EXPECT_EQ(MontaFiltroLista(QStringLiteral("TT.TIPO_TRANSACAO"), QStringLiteral("V21"), QStringLiteral("in"), 995, true),
              QStringLiteral("(  (TT.TIPO_TRANSACAO in ('V21'))  )"));
    EXPECT_THROW(MontaFiltroLista(QStringLiteral("X"), QStringLiteral("1,a"), QStringLiteral("in"), 995, false), EConvertError);
}

TEST(MontaFiltroChaveComposta, KeysWithAndWithoutFormat)
{
    struct Caso {
        QString lista, campos, formato, esperado;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("1.10.5,1.20.6"), QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO"), QStringLiteral("N;N;N"),
         QStringLiteral("(EMPRESA = 1 and REVENDA = 10 and DEPARTAMENTO = 5 or EMPRESA = 1 and REVENDA = 20 and DEPARTAMENTO = 6)")},
        {QStringLiteral("1.ABC, 2.D'E"), QStringLiteral("VEI.EMPRESA;VEI.MODELO"), QStringLiteral("N;S"),
         QStringLiteral("(VEI.EMPRESA = 1 and VEI.MODELO = 'ABC' or VEI.EMPRESA = 2 and VEI.MODELO = 'DE')")},
        // an empty number value becomes -1
        {QStringLiteral(".7"), QStringLiteral("EMPRESA;CATEGORIA"), QStringLiteral("N;N"),
         QStringLiteral("(EMPRESA = -1 and CATEGORIA = 7)")},
        // without a format: a double quote marks a text column
        {QStringLiteral("1.A.3"), QStringLiteral("EMPRESA;\"MARCA\";GRUPO"), QString(),
         QStringLiteral("(EMPRESA = 1 and MARCA = 'A' and GRUPO = 3)")},
        // without a format and two columns: one IN list per first value
        {QStringLiteral("1.10,1.20,2.30"), QStringLiteral("EMPRESA;CATEGORIA_SERVICO"), QString(),
         QStringLiteral("(EMPRESA = 1 and CATEGORIA_SERVICO in (10,20) or EMPRESA = 2 and CATEGORIA_SERVICO in (30))")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista.toStdString());
        EXPECT_EQ(MontaFiltroChaveComposta(c.lista, c.campos, QStringLiteral("."), QStringLiteral(","), c.formato), c.esperado);
    }
}

TEST(MontaFiltroChaveComposta, InListsCloseAt951Values)
{
    QStringList chaves;
    for (int i = 1; i <= 1000; ++i) chaves << QStringLiteral("1.%1").arg(i);
    const QString r = MontaFiltroChaveComposta(chaves.join(u','), QStringLiteral("E;C"));
    EXPECT_EQ(r.count(QStringLiteral("E = 1 and C in (")), 2);
    EXPECT_TRUE(r.contains(QStringLiteral(",950,951) or E = 1 and C in (952,953")));
    EXPECT_TRUE(r.endsWith(QStringLiteral(",999,1000))")));
    EXPECT_EQ(r.count(u'('), r.count(u')'));
}

TEST(MontaFiltroChaveComposta, RefusesWhatIsNotANumber)
{
    EXPECT_THROW(MontaFiltroChaveComposta(QStringLiteral("1.2 or 1=1"), QStringLiteral("A;B"), QStringLiteral("."),
                                          QStringLiteral(","), QStringLiteral("N;N")),
                 EConvertError);
    EXPECT_THROW(MontaFiltroChaveComposta(QStringLiteral("1.x"), QStringLiteral("A;B")), EConvertError);
    // quoted values are accepted: their apostrophes are reduced to the two ends
    EXPECT_EQ(MontaFiltroChaveComposta(QStringLiteral("1.'x'y'"), QStringLiteral("A;B;C")),
              QStringLiteral("(A = 1 and B = 'xy' and C = -1)"));
}

TEST(MontaFiltroEmpresaRevenda, Kinds)
{
    struct Caso {
        QString lista;
        int tipo;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {QString(), 0, QStringLiteral("(EMPRESA = 0 and REVENDA = 0)")},
        {QStringLiteral("  "), 2, QStringLiteral("(EMPRESA = 0 and REVENDA = 0)")},
        {QStringLiteral("1.10,2.30"), 0, QStringLiteral("(EMPRESA = 1 and REVENDA = 10) or (EMPRESA = 2 and REVENDA = 30)")},
        {QStringLiteral("1.10,2.30"), 1, QStringLiteral("EMPRESA in (1,2)")},
        {QStringLiteral("1.10"), 2, QStringLiteral("(EMPRESA = 1 and REVENDA = 10)")},
        {QStringLiteral("1.10,1.20,2.30"), 2,
         QStringLiteral("((EMPRESA = 1 and REVENDA in (10,20)) or (EMPRESA = 2 and REVENDA in (30)))")},
        {QStringLiteral(".5,3."), 0, QStringLiteral("(EMPRESA = -1 and REVENDA = 5) or (EMPRESA = 3 and REVENDA = -1)")},
        {QStringLiteral("1.A'B"), 0, QStringLiteral("(EMPRESA = 1 and REVENDA = 'AB')")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista.toStdString());
        EXPECT_EQ(MontaFiltroEmpresaRevenda(c.lista, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), c.tipo),
                  c.esperado);
    }
    EXPECT_THROW(MontaFiltroEmpresaRevenda(QStringLiteral("1.10 or 1=1"), QStringLiteral("E"), QStringLiteral("R"), 0),
                 EConvertError);
    EXPECT_THROW(MontaFiltroEmpresaRevenda(QStringLiteral("x.10"), QStringLiteral("E"), QStringLiteral("R"), 1),
                 EConvertError);
}

TEST(MontaFiltroEmpresaRevenda, NewGroupEvery900Pairs)
{
    QStringList pares;
    for (int i = 1; i <= 1801; ++i) pares << QStringLiteral("1.%1").arg(i);
    const QString r = MontaFiltroEmpresaRevenda(pares.join(u','), QStringLiteral("E"), QStringLiteral("R"), 2);
    EXPECT_EQ(r.count(QStringLiteral("(E = 1 and R in (")), 3);
    EXPECT_TRUE(r.contains(QStringLiteral(",899,900)) or (E = 1 and R in (901,902,")));
    EXPECT_TRUE(r.endsWith(QStringLiteral(",1800)) or (E = 1 and R in (1801)))")));
}

TEST(MontaValorSQL, ValuesByType)
{
    FormatSettingsGuard guarda;
    struct Caso {
        QString valor, tipo, banco, esperado;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("1.234,56"), QStringLiteral("F"), QStringLiteral("ORACLE"), QStringLiteral("1234.56,")},
        {QStringLiteral("O'Brien"), QStringLiteral("A"), QStringLiteral("ORACLE"), QStringLiteral("'OBrien',")},
        {QStringLiteral("42"), QStringLiteral("N"), QStringLiteral("ORACLE"), QStringLiteral("42,")},
        {QString(), QStringLiteral("N"), QStringLiteral("ORACLE"), QStringLiteral("NULL,")},
        {QStringLiteral("x"), QStringLiteral("Z"), QStringLiteral("ORACLE"), QString()},
        {QStringLiteral("31/12/2026"), QStringLiteral("D"), QStringLiteral("ORACLE"),
         QStringLiteral("to_date('31/12/2026','dd/mm/yyyy'),")},
        {QStringLiteral("31/12/2026"), QStringLiteral("Data"), QStringLiteral("SQLSERVER"),
         QStringLiteral("convert(datetime,'2026-12-31',120),")},
        {QStringLiteral("31/12/2026"), QStringLiteral("D"), QStringLiteral("INTERBASE"), QStringLiteral("'2026-12-31',")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.valor + u' ' + c.tipo).toStdString());
        EXPECT_EQ(MontaValorSQL(c.valor, c.tipo, c.banco), c.esperado);
    }
    EXPECT_THROW(MontaValorSQL(QStringLiteral("31/02/2026"), QStringLiteral("D"), QStringLiteral("ORACLE")), EConvertError);
    EXPECT_THROW(MontaValorSQL(QStringLiteral("1); delete from T; --"), QStringLiteral("N"), QStringLiteral("ORACLE")),
                 EConvertError);
    EXPECT_THROW(MontaValorSQL(QStringLiteral("12abc"), QStringLiteral("F"), QStringLiteral("ORACLE")), EConvertError);
}
