// The statements the commission calculators, the screens of periods and vacations and
// the session start-up send, as their builders write them (Oracle dialect, date
// literals of the Oracle kind, filter fragments of the list builders), run through the
// SQL layer on a database filled by the demo generator. Each statement's rows are
// checked against a plain SQLite query over the same data, written independently.
#include "db/DemoData.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// The calculation period: March 2025, dealership 1.1.
const QString kIni = QStringLiteral("to_date('01/03/2025','dd/mm/yyyy')");
const QString kFim = QStringLiteral("to_date('31/03/2025','dd/mm/yyyy')");
const int kIniDia = 45717;  // 01/03/2025
const int kFimDia = 45747;  // 31/03/2025

class Corpus : public ::testing::Test {
protected:
    static inline std::unique_ptr<testsupport::TempDir> dir;
    static inline std::unique_ptr<SqlConnection> db;
    static inline sqlite3* raw = nullptr;
    static inline QString vendedores;  // the scheme's salespeople: "'10','11',..." as the list builder quotes them

    static void SetUpTestSuite()
    {
        dir = std::make_unique<testsupport::TempDir>();
        const QString path = dir->file(QStringLiteral("corpus.db"));
        zeltdb::DemoOptions o;
        o.seed = 3;
        o.documents = 3000;
        zeltdb::CreateDemoDatabase(path, o, testsupport::SourceDir() + QStringLiteral("/db/schema"));
        db = std::make_unique<SqlConnection>();
        db->open(path);
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        QStringList ids;
        for (const QVariantList& r : Raw("select USUARIO from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1 order by VENDEDOR"))
            ids << QStringLiteral("'%1'").arg(r[0].toLongLong());
        vendedores = ids.join(QStringLiteral(", "));
    }
    static void TearDownTestSuite()
    {
        sqlite3_close(raw);
        raw = nullptr;
        db.reset();
        dir.reset();
    }

    // A plain SQLite query, without the layer.
    static QList<QVariantList> Raw(const char* sql)
    {
        QList<QVariantList> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(raw) << "\n" << sql;
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, i)); break;
                case SQLITE_NULL: row << QVariant(); break;
                default: row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                }
            }
            out << row;
        }
        sqlite3_finalize(st);
        return out;
    }
    static qint64 RawCount(const char* sql) { return Raw(sql).value(0).value(0).toLongLong(); }
    static double RawSum(const char* sql) { return Raw(sql).value(0).value(0).toDouble(); }

    static QueryResult Run(const QString& sql)
    {
        try {
            return db->query(sql);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.Message.toStdString() << "\n" << sql.toStdString();
            return {};
        }
    }
    static double Sum(const QueryResult& r, const char* column)
    {
        const int c = r.columnIndex(QString::fromLatin1(column));
        EXPECT_GE(c, 0) << column;
        double s = 0;
        for (const QVariantList& row : r.rows)
            s += row.value(c).toDouble();
        return s;
    }
    static SqlType TypeOf(const QueryResult& r, const char* column)
    {
        const int c = r.columnIndex(QString::fromLatin1(column));
        return c < 0 ? SqlType::Unknown : r.columns[c].type;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Session look-ups at start-up and login.

TEST_F(Corpus, SessionLookUps)
{
    const QueryResult links = Run(QStringLiteral("select EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO  from GER_USUARIO_REVENDA  where USUARIO = 10"));
    EXPECT_GT(links.rows.size(), 0);
    EXPECT_EQ(links.rows.size(), RawCount("select count(*) from GER_USUARIO_REVENDA where USUARIO = 10"));

    // The e-mail is upper-cased by the client and compared with upper(EMAIL).
    const QueryResult fed = Run(QStringLiteral("select USUARIO, LOGIN, SENHA  from GER_USUARIO  where upper(EMAIL) = 'U10@ZELT.EXAMPLE'"));
    ASSERT_EQ(fed.rows.size(), 1);
    EXPECT_EQ(fed.rows[0][0].toLongLong(), 10);
    EXPECT_EQ(fed.rows[0][1].toString(), Raw("select LOGIN from GER_USUARIO where USUARIO = 10")[0][0].toString());

    EXPECT_EQ(Run(QStringLiteral("select * from GER_EMPRESA order by EMPRESA")).rows.size(), RawCount("select count(*) from GER_EMPRESA"));
    const QueryResult revendas = Run(QStringLiteral(
        "select REVENDA, RAZAO_SOCIAL, CNPJ, CLIENTE,        REVENDA_MONTADORA, NOME_FANTASIA,        USA_NOME_FANTASIA_RODAPE, "
        "QDT_HORAS_DIF_SERVIDOR,        MARCA, TIPO_MARCA, DIR_ARQUIVOS, DIR_ARQUIVOS_WEB,        DIR_ARQUIVOS_EXPORTACAO, "
        "EXTENSAO_RELATORIO,        UF, ESTPECAS_ST, IPI_VENDA, USA_PAF_ECF,        HOMOLOGACAO, ID_NO_ICARROS, USA_NFCE,        "
        "NFCE_ENDERECO, SISTEMA_SAT, URL_ZELT_DMS,        DOWNLOAD_DOC_CNPJ_REVENDA  from GER_REVENDA  where EMPRESA = 1 order by REVENDA"));
    ASSERT_EQ(revendas.rows.size(), 2);
    EXPECT_EQ(revendas.rows[0][0].toInt(), 1);
    EXPECT_EQ(revendas.rows[1][0].toInt(), 2);
    EXPECT_EQ(TypeOf(revendas, "RAZAO_SOCIAL"), SqlType::Text);

    // ADMIN may process on another date (function 247); an ordinary user may not.
    EXPECT_EQ(Run(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = 1 and    FUNCAO =  247")).rows.size(), 1);
    EXPECT_EQ(Run(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = 10 and    FUNCAO =  247")).rows.size(), 0);
}

// ---------------------------------------------------------------------------
// Calculator frame: salesperson data, paid weekly rest days.

TEST_F(Corpus, CalculatorFrameLookUps)
{
    const QueryResult usu = Run(QStringLiteral(" select NOME,CODIGO_FUNCIONAL, CPF  from GER_USUARIO  where USUARIO = 10"));
    ASSERT_EQ(usu.rows.size(), 1);
    EXPECT_EQ(usu.rows[0][0].toString(), Raw("select NOME from GER_USUARIO where USUARIO = 10")[0][0].toString());

    const QueryResult meio = Run(QStringLiteral("SELECT VALOR_MEIO_TURNO FROM PEC_PARAMETRO   WHERE EMPRESA = 1    AND REVENDA = 1"));
    ASSERT_EQ(meio.rows.size(), 1);
    EXPECT_DOUBLE_EQ(meio.rows[0][0].toDouble(), RawSum("select VALOR_MEIO_TURNO from PEC_PARAMETRO where EMPRESA = 1 and REVENDA = 1"));

    const QueryResult cal = Run(QStringLiteral(" select dta_calendario,         tipo_da_data    from   ger_calendario  where  empresa = 1 and    revenda = 1 and    dta_calendario between ") +
                                kIni + QStringLiteral(" and ") + kFim);
    ASSERT_EQ(cal.rows.size(), 31);  // every day of March, both ends included
    EXPECT_EQ(TypeOf(cal, "DTA_CALENDARIO"), SqlType::Date);
    int uteis = 0, folgas = 0;
    for (const QVariantList& r : cal.rows) {
        uteis += r[1].toString() == QLatin1String("N");
        folgas += r[1].toString() == QLatin1String("F");
    }
    EXPECT_EQ(uteis, RawCount("select count(*) from GER_CALENDARIO where EMPRESA = 1 and REVENDA = 1 and DTA_CALENDARIO between 45717 and 45747 and TIPO_DA_DATA = 'N'"));
    EXPECT_EQ(folgas, 5);  // the Sundays of March 2025
}

// ---------------------------------------------------------------------------
// Vehicle calculator.

namespace {

const QString kCabeca = QStringLiteral(" select USU.USUARIO VENDEDOR,           USU.NOME NOME_VENDEDOR,         coalesce(VEN.EXTERNO,'N') EXTERNO, ");

const QString kFerias = QStringLiteral(
    " and not exists (select 1   from MCC_FERIAS  where USU.USUARIO = MCC_FERIAS.USUARIO    and FMC.DTA_ENTRADA_SAIDA >= "
    "MCC_FERIAS.DTA_FERIAS_INI    and FMC.DTA_ENTRADA_SAIDA <= MCC_FERIAS.DTA_FERIAS_FIM)");

const QString kPagoVazio = QStringLiteral(
    ", cast(0 as integer) as TITULO,   cast('' as varchar(3)) as DUPLICATA,   cast('' as date) as DTA_PAGAMENTO,   cast(0 as "
    "numeric(7,2)) as VAL_PAGAMENTO ");

QString PagoColunas()
{
    return QStringLiteral(", ft.TITULO,   ft.DUPLICATA,   ftp.DTA_PAGAMENTO,   (ftp.VAL_PAGAMENTO - coalesce(ftp.VAL_DESCONTO, 0)) as VAL_PAGAMENTO ");
}
QString PagoTabelas() { return QStringLiteral(", FIN_TITULO ft , FIN_TITULO_PAGAMENTO ftp "); }
QString PagoFiltro()
{
    return QStringLiteral(" and ft.EMPRESA = fmc.EMPRESA  and ft.REVENDA = fmc.REVENDA  and ft.OPERACAO = fmc.OPERACAO  and ftp.EMPRESA = "
                          "ft.EMPRESA  and ftp.REVENDA = ft.REVENDA  and ftp.TITULO = ft.TITULO  and ftp.DUPLICATA = ft.DUPLICATA  and "
                          "ftp.CLIENTE = ft.CLIENTE  and ftp.TIPO = ft.TIPO  and ftp.DTA_PAGAMENTO between ") +
           kIni + QStringLiteral(" and ") + kFim;
}

const QString kPagamentoComissao = QStringLiteral(
    "  and exists (select 1           from VEI_PAGAMENTO VP,                FAT_CONDICAO_PAGAMENTO FCP          where VP.EMPRESA = VPR.EMPRESA "
    "           and VP.REVENDA = VPR.REVENDA            and VP.PROPOSTA = VPR.PROPOSTA            and VP.EMPRESA = FCP.EMPRESA            "
    "and VP.CONDICAO = FCP.CONDICAO            and FCP.CONSIDERAR_NA_COMISSAO = 'S')");

// Normal sales (with the paid-value parts of the rule's APLICAR_SOBRE).
QString VendaVeiculos(const QString& vendedores, bool pago)
{
    return kCabeca + QStringLiteral(
        "        (select NOME           from FAT_CLIENTE          where CLIENTE = FMC.CLIENTE )NOME_CLIENTE,        FMC.CLIENTE,        "
        "FMC.CONTATO,        VPR.PROPOSTA,        (FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO,        "
        "FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        (select sum(vp.val_pagamento)           from VEI_PAGAMENTO VP,                "
        "FAT_CONDICAO_PAGAMENTO FCP          where VP.EMPRESA = VPR.EMPRESA            and VP.REVENDA = VPR.REVENDA            and "
        "VP.PROPOSTA = VPR.PROPOSTA            and VP.EMPRESA = FCP.EMPRESA            and VP.CONDICAO = FCP.CONDICAO            and "
        "FCP.CONSIDERAR_NA_COMISSAO = 'S') VALOR_VENDA,        FMV.VAL_DESCONTO,        FMV.VAL_CUSTO CUSTO_CONTABIL,        "
        "VEI.PRECO_MINIMO_COMERCIALIZACAO VAL_TABELA,        FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,        "
        "VEI.VEICULO,        VEI.CATEGORIA_VEICULO,        FMC.DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        "
        "VEI.VAL_PRESENTE_VENDA VALOR_VENDA_PRES,        VEI.PRECO_CONCESSIONARIA,        VEI.EMPRESA EMPRESA_VEICULO,        "
        "VEI.REVENDA_ORIGEM REVENDA_VEICULO,        VEI.MODELO COD_MODELO,        (SELECT max(DES_MODELO)           FROM VEI_MODELO "
        "         WHERE EMPRESA = VEI.EMPRESA            AND MODELO = VEI.MODELO) DES_MODELO,        "
        "trunc(coalesce(VEI.DTA_VENDA, SYSDATE)) - trunc(decode(PAR.DTA_CALCULO_ESTOQUE, '1', VEI.DTA_INICIO_CORRECAO, '2', "
        "VEI.DTA_FAT_FABRICA, VEI.DTA_ENTRADA)) DIAS_ESTOQUE,        VFA.MARCA,        FMC.EMPRESA,        FMC.REVENDA,        "
        "FMC.NUMERO_NOTA_FISCAL,        FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR,        "
        "FMC.FATOPERACAO,        FMC.FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        OFS.ANO_MODELO,        "
        "FMC.TOT_NOTA_FISCAL,        VEI.VAL_COMISSAO_VENDEDOR ") +
           (pago ? PagoColunas() : kPagoVazio) +
           QStringLiteral(
               "   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_VEICULO FMV,        FAT_NOTAS_VENDEDOR FNV,        VEI_VEICULO VEI,  "
               "      FAT_VENDEDOR VEN,        GER_USUARIO USU,        GER_DEPARTAMENTO DEP,        VEI_MODELO VMO,        VEI_FAMILIA VFA, "
               "       VEI_PROPOSTA VPR,        VEI_NEGOCIACAO VNE,        VEI_PARAMETRO PAR,        FAT_TIPO_TRANSACAO TT,        "
               "OFI_FICHA_SEGUIMENTO OFS ") +
           (pago ? PagoTabelas() : QString()) +
           QStringLiteral(
               "  where FMC.EMPRESA = FMV.EMPRESA    and FMC.REVENDA = FMV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL    "
               "and FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and FMC.CONTADOR = "
               "FMV.CONTADOR    and FMC.EMPRESA = FNV.EMPRESA    and FMC.REVENDA = FNV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = "
               "FNV.NUMERO_NOTA_FISCAL    and FMC.SERIE_NOTA_FISCAL = FNV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = "
               "FNV.TIPO_TRANSACAO    and FMC.CONTADOR = FNV.CONTADOR    and FMC.EMPRESA = PAR.EMPRESA    and FMC.REVENDA = "
               "PAR.REVENDA    and FMC.EMPRESA = DEP.EMPRESA    and FMC.REVENDA = DEP.REVENDA    and FMC.DEPARTAMENTO = "
               "DEP.DEPARTAMENTO    and FNV.EMPRESA = VEN.EMPRESA    and FNV.REVENDA = VEN.REVENDA    and FNV.VENDEDOR = "
               "VEN.VENDEDOR    and VEN.USUARIO = USU.USUARIO    and FMV.EMPRESA = VEI.EMPRESA    and FMV.VEICULO = VEI.VEICULO    "
               "and VEI.EMPRESA = VMO.EMPRESA    and VEI.MODELO = VMO.MODELO    and VMO.EMPRESA = VFA.EMPRESA    and VMO.FAMILIA = "
               "VFA.FAMILIA    and FMC.EMPRESA = VPR.EMPRESA    and FMC.REVENDA = VPR.REVENDA    and FMC.CONTATO = VPR.CONTATO    "
               "and VPR.EMPRESA = VNE.EMPRESA    and VPR.REVENDA = VNE.REVENDA    and VPR.PROPOSTA = VNE.PROPOSTA    and "
               "VPR.NEGOCIACAO_FINAL = VNE.NEGOCIACAO    and FMC.TIPO_TRANSACAO   = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F'    "
               "and OFS.CHASSI = VEI.CHASSI   and ( (FMC.EMPRESA = 1 and FMC.REVENDA = 1))   and FMC.DTA_ENTRADA_SAIDA between ") +
           kIni + QStringLiteral(" and ") + kFim +
           QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N','I')) "
                          "   and not exists (select 1                      from FAT_MOVIMENTO_CAPA FMC1                     where "
                          "FMC.EMPRESA = FMC1.EMPRESA                       and FMC.REVENDA = FMC1.REVENDA                       and "
                          "FMC.FATOPERACAO = FMC1.FATOPERACAO_ORIGINAL                       and FMC.STATUS = 'F'                    "
                          "   and FMC1.DTA_ENTRADA_SAIDA between ") +
           kIni + QStringLiteral(" and ") + kFim + QStringLiteral(")") + kFerias + kPagamentoComissao + (pago ? PagoFiltro() : QString()) +
           QStringLiteral(" and (  (USU.USUARIO in (") + vendedores + QStringLiteral("))  )");
}

// Plain SQLite: the invoices of the sales above, one row per invoice salesperson.
const char* const kVendasPlanas = R"SQL(
select count(*), coalesce(sum(vv.v), 0), coalesce(sum(c.TOT_NOTA_FISCAL), 0) %PAGO%
  from FAT_MOVIMENTO_CAPA c
  join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO and t.TIPO = 'S' and t.SUBTIPO_TRANSACAO in ('N', 'I')
  join FAT_MOVIMENTO_VEICULO m using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
  join FAT_NOTAS_VENDEDOR n using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
  join FAT_VENDEDOR f on f.EMPRESA = n.EMPRESA and f.REVENDA = n.REVENDA and f.VENDEDOR = n.VENDEDOR
  join VEI_PROPOSTA p on p.EMPRESA = c.EMPRESA and p.REVENDA = c.REVENDA and p.CONTATO = c.CONTATO
  join (select vp.EMPRESA, vp.REVENDA, vp.PROPOSTA, sum(vp.VAL_PAGAMENTO) v
          from VEI_PAGAMENTO vp join FAT_CONDICAO_PAGAMENTO cp on cp.EMPRESA = vp.EMPRESA and cp.CONDICAO = vp.CONDICAO
         where cp.CONSIDERAR_NA_COMISSAO = 'S' group by 1, 2, 3) vv
    on vv.EMPRESA = p.EMPRESA and vv.REVENDA = p.REVENDA and vv.PROPOSTA = p.PROPOSTA
 where c.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and c.DTA_ENTRADA_SAIDA between 45717 and 45747
   and not exists (select 1 from FAT_MOVIMENTO_CAPA r where r.EMPRESA = c.EMPRESA and r.REVENDA = c.REVENDA
                   and r.FATOPERACAO_ORIGINAL = c.FATOPERACAO and r.DTA_ENTRADA_SAIDA between 45717 and 45747)
   and not exists (select 1 from MCC_FERIAS v where v.USUARIO = f.USUARIO
                   and c.DTA_ENTRADA_SAIDA between v.DTA_FERIAS_INI and v.DTA_FERIAS_FIM)
)SQL";

const char* const kPagamentosPlanos = R"SQL(
  join FIN_TITULO ti on ti.EMPRESA = c.EMPRESA and ti.REVENDA = c.REVENDA and ti.OPERACAO = c.OPERACAO
  join FIN_TITULO_PAGAMENTO tp on tp.EMPRESA = ti.EMPRESA and tp.REVENDA = ti.REVENDA and tp.TITULO = ti.TITULO
       and tp.DUPLICATA = ti.DUPLICATA and tp.CLIENTE = ti.CLIENTE and tp.TIPO = ti.TIPO
       and tp.DTA_PAGAMENTO between 45717 and 45747
 where)SQL";

QByteArray VendasPlanas(bool pago)
{
    QByteArray sql(kVendasPlanas);
    sql.replace("%PAGO%", pago ? ", sum(tp.VAL_PAGAMENTO - coalesce(tp.VAL_DESCONTO, 0))" : "");
    if (pago)
        sql.replace("\n where", kPagamentosPlanos);
    return sql;
}

}  // namespace

TEST_F(Corpus, VehicleRuleAndNormalSales)
{
    const QueryResult regra = Run(QStringLiteral(
        " select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE,       MCC_REGRA_VEICULO MRV  where MRE.COD_REGRA = 1"
        "   and MRE.COD_REGRA = MRV.COD_REGRA "));
    ASSERT_EQ(regra.rows.size(), 1);
    EXPECT_EQ(regra.rows[0][regra.columnIndex(QStringLiteral("EMPRESA_REVENDA"))].toString(), QStringLiteral("1.1"));
    EXPECT_TRUE(regra.rows[0][regra.columnIndex(QStringLiteral("IMPOSTOS_PECAS"))].isNull());  // '' is NULL

    const QueryResult vendas = Run(VendaVeiculos(vendedores, false));
    const QList<QVariantList> plano = Raw(VendasPlanas(false).constData());
    ASSERT_GT(vendas.rows.size(), 0);
    EXPECT_EQ(vendas.rows.size(), plano[0][0].toLongLong());
    EXPECT_NEAR(Sum(vendas, "VALOR_VENDA"), plano[0][1].toDouble(), 0.005);
    EXPECT_NEAR(Sum(vendas, "TOT_NOTA_FISCAL"), plano[0][2].toDouble(), 0.005);
    EXPECT_EQ(TypeOf(vendas, "DTA_VENDA"), SqlType::Date);
    EXPECT_EQ(TypeOf(vendas, "DTA_PAGAMENTO"), SqlType::Date);
    EXPECT_EQ(TypeOf(vendas, "VAL_PAGAMENTO"), SqlType::Float);
    EXPECT_EQ(TypeOf(vendas, "DIAS_ESTOQUE"), SqlType::Float);
    EXPECT_EQ(TypeOf(vendas, "NRO_DOCUMENTO"), SqlType::Text);
    const int doc = vendas.columnIndex(QStringLiteral("NRO_DOCUMENTO"));
    const int nota = vendas.columnIndex(QStringLiteral("NUMERO_NOTA_FISCAL"));
    const int serie = vendas.columnIndex(QStringLiteral("SERIE_NOTA_FISCAL"));
    const int dta = vendas.columnIndex(QStringLiteral("DTA_VENDA"));
    const int dias = vendas.columnIndex(QStringLiteral("DIAS_ESTOQUE"));
    for (const QVariantList& r : vendas.rows) {
        EXPECT_EQ(r[doc].toString(), r[nota].toString() + u'-' + r[serie].toString());
        EXPECT_GE(r[dta].toDouble(), kIniDia);
        EXPECT_LE(r[dta].toDouble(), kFimDia);
        EXPECT_FALSE(r[dias].isNull());
    }
    // No salesperson on vacation on the invoice's date is credited.
    EXPECT_EQ(RawCount("select count(*) from MCC_FERIAS"), RawCount("select count(*) from MCC_FERIAS where DTA_FERIAS_FIM >= DTA_FERIAS_INI"));

    // Only the salespeople of the list: one of them alone gives a part of the rows.
    const QString um = vendas.rows[0][0].toString();
    const QueryResult dele = Run(VendaVeiculos(QStringLiteral("'") + um + QStringLiteral("'"), false));
    EXPECT_GT(dele.rows.size(), 0);
    for (const QVariantList& r : dele.rows)
        EXPECT_EQ(r[0].toString(), um);
}

TEST_F(Corpus, VehicleSalesByPaidValue)
{
    // One row per payment of the invoice's receivables made in the period.
    const QueryResult pagos = Run(VendaVeiculos(vendedores, true));
    const QList<QVariantList> plano = Raw(VendasPlanas(true).constData());
    ASSERT_GT(pagos.rows.size(), 0);
    EXPECT_EQ(pagos.rows.size(), plano[0][0].toLongLong());
    EXPECT_NEAR(Sum(pagos, "VAL_PAGAMENTO"), plano[0][3].toDouble(), 0.005);
    const int dp = pagos.columnIndex(QStringLiteral("DTA_PAGAMENTO"));
    for (const QVariantList& r : pagos.rows) {
        EXPECT_GE(r[dp].toDouble(), kIniDia);
        EXPECT_LE(r[dp].toDouble(), kFimDia);
    }
}
