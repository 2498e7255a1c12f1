// The counter calculator's statement: the rule's columns as flags, filters
// and category columns, the kinds in their order, each select's conditions
// and grouping, the packing-list type filter, the invoice-number column by
// database kind, and the signed values of a source row.
#include <gtest/gtest.h>

#include "client/commissions/CalculoBoqueta.h"
#include "client/session/uAplicacao.h"
#include "tests/client/commissions/RegraFixture.h"

using commissions::CalculationEngine;
using commissions::CalculoBoqueta;
using commissions::DocumentoBoqueta;

namespace {

const char* const kColunas[] = {"EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_OS",
                                "CATEGORIA_PECA", "TIPO_OS", "NAO_SUBTRAIR_FRANQUIA", "CONSIDERA_DESCONTO",
                                "INCIDENCIA"};

// The views a rule shows or hides columns of.
struct Vistas : commissions::CalculationViews {
    QHash<QString, bool> colunas;
    void setColumnVisible(const QString& view, const QString& field, bool visible) override
    {
        colunas.insert(view + u'.' + field, visible);
    }
};

// The counter calculator on the statement tests' frame.
struct Montagem : teste::MotorRegra {
    CalculoBoqueta calc{motor};
    Vistas vistas;

    explicit Montagem(const QString& banco = QStringLiteral("ORACLE"))
        : MotorRegra(kColunas,
                     {{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("1.1")},
                      {QStringLiteral("INCIDENCIA"), QStringLiteral("I")}},
                     banco)
    {
        motor.setViews(&vistas);
    }
    // Sets the columns given, reads the rule and builds the counter text.
    const QString& le(const QList<QPair<QString, QString>>& colunas)
    {
        define(colunas);
        calc.LeRegra(regra());
        commissions::MontaSQLBoqueta(motor);
        return motor.ctx.po.sPvSql_VendaPecasBOQ;
    }
};

const QString kIni = QStringLiteral("to_date('01/03/2025','dd/mm/yyyy')");
const QString kFim = QStringLiteral("to_date('31/03/2025','dd/mm/yyyy')");

// The service-type letters of the selects of a counter text, in order.
QString letras(const QString& sql)
{
    QString out;
    const QString marca = QStringLiteral("TS.TIPO_SERVICO_OS = '");
    for (qsizetype p = sql.indexOf(marca); p >= 0; p = sql.indexOf(marca, p + 1))
        out += sql.at(p + marca.size());
    return out;
}

// Asserts that the fragments appear in `sql` in the order given.
void emOrdem(const QString& sql, const QStringList& fragmentos)
{
    qsizetype pos = 0;
    for (const QString& f : fragmentos) {
        const qsizetype achou = sql.indexOf(f, pos);
        ASSERT_GE(achou, 0) << "missing after position " << pos << ": " << f.toStdString();
        pos = achou + f.size();
    }
}

}  // namespace

TEST(CalculoBoqueta, KindsInTheOrderInternalWarrantyRevisionExternal)
{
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
        Montagem m;
        const QString& sql = m.le({{QStringLiteral("TIPO_OS"), QString::fromLatin1(c.tipoOS)}});
        EXPECT_EQ(letras(sql), QString::fromLatin1(c.letras)) << c.tipoOS;
        const int selects = int(qstrlen(c.letras));
        EXPECT_EQ(sql.count(QStringLiteral(" Union all ")), selects > 1 ? selects - 1 : 0) << c.tipoOS;
        EXPECT_EQ(sql.startsWith(QStringLiteral(" select USU.USUARIO VENDEDOR,")), selects > 0) << c.tipoOS;
    }
    // No kind: an empty text (the calculator then sends nothing).
    Montagem nenhum;
    EXPECT_TRUE(nenhum.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0000")}}).isEmpty());
}

TEST(CalculoBoqueta, EachSelectReadsItsKindsStatusAndEndDate)
{
    Montagem m;
    const QString& sql = m.le({{QStringLiteral("TIPO_OS"), QStringLiteral("1111")}});
    const QStringList selects = sql.split(QStringLiteral(" Union all "));
    ASSERT_EQ(selects.size(), 4);
    const char* const sufixos[] = {"INTERNO", "GARANTIA", "REVISAO", "EXTERNO"};
    for (int i = 0; i < 4; ++i) {
        const QString s = QString::fromLatin1(sufixos[i]);
        const QString& q = selects[i];
        EXPECT_TRUE(q.contains(QStringLiteral("OS.DTA_FIM_") + s + QStringLiteral(" DTA_VENDA,"))) << sufixos[i];
        EXPECT_TRUE(q.contains(QStringLiteral("OS.SERVICO_") + s + QStringLiteral(" = 9 "))) << sufixos[i];
        EXPECT_TRUE(q.contains(QStringLiteral("OS.DTA_FIM_") + s + QStringLiteral(" between ") + kIni))
            << sufixos[i];
        EXPECT_TRUE(q.trimmed().endsWith(QStringLiteral("OS.NRO_OS, OS.DTA_FIM_") + s +
                                         QStringLiteral(", ATE.CONTATO, TS.TIPO_SERVICO_OS, ROM.TIPO, CCO.CLIENTE")))
            << sufixos[i];
        // No select reads another kind's columns.
        for (const char* outro : sufixos)
            if (outro != sufixos[i]) {
                EXPECT_FALSE(q.contains(QStringLiteral("_") + QString::fromLatin1(outro))) << sufixos[i] << outro;
            }
    }
}

TEST(CalculoBoqueta, ConditionsFiltersAndPackingListTypesInTheirPlaces)
{
    Montagem m;
    m.motor.ctx.po.sPvFiltro_FormaPagamento = QStringLiteral(" and exists (select 1 from ofi_forma_pagamento_os) ");
    const QString& sql = m.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0100")},
                               {QStringLiteral("DEPARTAMENTO"), QStringLiteral("1.1.4")},
                               {QStringLiteral("CATEGORIA_OS"), QStringLiteral("1.1.2")},
                               {QStringLiteral("CATEGORIA_PECA"), QStringLiteral("1.5")}});
    const auto& ctx = m.motor.ctx;
    // The packing-list filter as written: returns only under a sale list of
    // the same requester, work order and part.
    EXPECT_EQ(ctx.po.sPvSql_DevPecasBOQ,
              QStringLiteral(" and ((ROM.TIPO = 'V')    or  ((ROM.TIPO = 'D')  and   (exists (select 1                  "
                             "from  PEC_ROMANEIO ROMD                 where ROM.EMPRESA = ROMD.EMPRESA                   "
                             "and ROM.REVENDA = ROMD.REVENDA                   and ROM.NRO_OS  = ROMD.NRO_OS              "
                             "      and ROM.ITEM_ESTOQUE = ROMD.ITEM_ESTOQUE                   and ROM.SOLICITANTE  = "
                             "ROMD.SOLICITANTE                    and ROMD.TIPO = 'V')))) "));
    emOrdem(sql, {
        QStringLiteral("'OS: ' || OS.NRO_OS NRO_DOCUMENTO"),
        QStringLiteral("count(sos.quantidade) QUANTIDADE"),
        QStringLiteral("sum(sos.val_desconto) VALOR_DESCONTO"),
        QStringLiteral("sum(sos.val_desconto_franquia) VALOR_FRANQUIA"),
        QStringLiteral("sum(sos.val_unitario * sos.quantidade) VALOR_VENDA"),
        QStringLiteral(" NOTA "),
        QStringLiteral("from OFI_TIPO_SERVICO TS,"),
        // One row per requester and list type of the line's part, however
        // many lists of that type carry it.
        QStringLiteral("inner join (select distinct EMPRESA, REVENDA, NRO_OS, ITEM_ESTOQUE, SOLICITANTE, TIPO"),
        QStringLiteral("from PEC_ROMANEIO) ROM     on (ROM.EMPRESA = SOS.EMPRESA"),
        QStringLiteral("SOS.QTD_DEVOLVIDA = 0    and SOS.QUANTIDADE > 0)"),
        QStringLiteral("where SOS.SITUACAO = 'N'"),
        QStringLiteral("TS.TIPO_SERVICO_OS = 'I'"),
        QStringLiteral("ROM.SOLICITANTE       = USU.USUARIO"),
        QStringLiteral("OS.SITUACAO_OS       <> 7"),
        QStringLiteral("OS.SERVICO_INTERNO = 9"),
        QStringLiteral("OS.DTA_FIM_INTERNO between ") + kIni,
        kFim,
        QStringLiteral("ATE.CONTATO = OS.CONTATO"),
        ctx.po.sPvFiltro_FormaPagamento,
        QStringLiteral("USU.USUARIO in ('11', '12')"),
        QStringLiteral("from OFI_CATEGORIA_OS"),
        QStringLiteral("ATE.DEPARTAMENTO = 4"),
        QStringLiteral("from PEC_CATEGORIA             where EMPRESA   = PIE.EMPRESA"),
        ctx.po.sPvSql_DevPecasBOQ,
        QStringLiteral("   and ( (OS.EMPRESA = 1 and OS.REVENDA = 1))"),
        QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, OS.NRO_OS, OS.DTA_FIM_INTERNO"),
    });
    // The category columns are set for the view and stay out of the text.
    EXPECT_EQ(ctx.po.sPvCategoriaPeca, QStringLiteral(" PIE.CATEGORIA,  "));
    EXPECT_EQ(ctx.po.sPvCategoriaOS, QStringLiteral(" OS.CATEGORIA_OS,  "));
    EXPECT_FALSE(sql.contains(QStringLiteral("PIE.CATEGORIA,")));
    EXPECT_FALSE(sql.contains(QStringLiteral("OS.CATEGORIA_OS,")));
    EXPECT_TRUE(ctx.sPvFiltro_Categoria.endsWith(QStringLiteral("and  (EMPRESA = 1 and CATEGORIA = 5))")))
        << ctx.sPvFiltro_Categoria.toStdString();
    EXPECT_TRUE(ctx.sPvFiltro_CatOS.endsWith(
        QStringLiteral("and  (EMPRESA = 1 and REVENDA = 1 and CATEGORIA_OS = 2))")))
        << ctx.sPvFiltro_CatOS.toStdString();
}

TEST(CalculoBoqueta, RuleFlagsAndTheCategoryColumnsOfTheView)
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
    EXPECT_TRUE(com.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_SERVICO")));
    EXPECT_FALSE(com.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_OS"), true));

    Montagem sem;
    sem.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0101")}, {QStringLiteral("CATEGORIA_OS"), QStringLiteral("1.1.2")}});
    EXPECT_FALSE(sem.motor.ctx.bPvNaoSubtrairFranquia);
    EXPECT_FALSE(sem.motor.ctx.bPvConsideraDesconto);
    EXPECT_TRUE(sem.motor.ctx.po.sPvCategoriaPeca.isEmpty());
    EXPECT_TRUE(sem.motor.ctx.sPvFiltro_Categoria.isEmpty());
    EXPECT_FALSE(sem.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_SERVICO"), true));
    EXPECT_TRUE(sem.vistas.colunas.value(QStringLiteral("vwAnaliticoBoqueta.DES_CATEGORIA_OS")));
}

TEST(CalculoBoqueta, SalespeopleByIncidenceAndEmptyCompanyList)
{
    Montagem equipe;
    const QString& sql = equipe.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0100")},
                                    {QStringLiteral("INCIDENCIA"), QStringLiteral("D")},
                                    {QStringLiteral("EQUIPE_VENDEDORES"), QStringLiteral("21,22")}});
    EXPECT_TRUE(sql.contains(QStringLiteral("USU.USUARIO in ('21', '22')")));
    EXPECT_FALSE(sql.contains(QStringLiteral("'11'")));

    Montagem todos;
    todos.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0100")}, {QStringLiteral("INCIDENCIA"), QStringLiteral("D")}});
    EXPECT_TRUE(todos.motor.ctx.sPvFiltro_vendedores.isEmpty());

    // An empty company list selects company 0, dealership 0: nothing.
    Montagem vazia;
    const QString& nada = vazia.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0100")},
                                    {QStringLiteral("EMPRESA_REVENDA"), QString()}});
    EXPECT_TRUE(nada.contains(QStringLiteral("   and ( (OS.EMPRESA = 0 and OS.REVENDA = 0))")))
        << nada.right(300).toStdString();
}

TEST(CalculoBoqueta, InvoiceNumberOnlyOnOracle)
{
    Montagem oracle;
    const QString& o = oracle.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0100")}});
    EXPECT_TRUE(o.contains(QStringLiteral("OFI_FICHA_MOVIMENTO OFM")));
    EXPECT_TRUE(o.contains(QStringLiteral("FMC.TIPO_OS   = TS.TIPO_SERVICO_OS) NOTA ")));

    Montagem sqlServer(QStringLiteral("SQLSERVER"));
    const QString& s = sqlServer.le({{QStringLiteral("TIPO_OS"), QStringLiteral("0100")}});
    EXPECT_TRUE(s.contains(QStringLiteral("VALOR_VENDA,  0 NOTA ")));
    EXPECT_FALSE(s.contains(QStringLiteral("OFI_FICHA_MOVIMENTO")));
    EXPECT_TRUE(s.contains(QStringLiteral("convert(datetime,'2025-03-01',120)")));
}

TEST(CalculoBoqueta, SignedValuesOfASourceRow)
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
