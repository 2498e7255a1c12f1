// What the parts calculator credits over three consecutive months (February,
// March and April 2026), each computed on its own through the engine: every
// document counts in the one period its date falls in (whatever its time of
// day), its units and its value are credited once, net, and a return takes
// back, by the rule that credited its sale only, no more than that rule
// credited: a sale returned whole nets to nothing. Two rules of scheme 935
// select different sales (by transaction, by department, by promotion); the
// bases are the invoice or the item, the net value or the profit, a fixed
// percentage or a band with cash and term percentages.
//
// The documents of dealership 7/7 (part 1001 in promotion from 01/02 to
// 31/05 in departments 3 and 4), with PIS and COFINS off the value and ICMS
// as cost (value = items - discount; net = value - PIS - COFINS; profit =
// value - cost - ICMS):
//   S1  301 P71 dep 3, 900001, 01/02 00:00:00, operation 6001 (cash, opened
//       30/01): 1001 x2, 1,050.00 - 50.00, cost 600.00, ICMS 180.00, PIS
//       16.50, COFINS 76.00: net 907.50, profit 220.00.
//   R1  401 returns S1 whole on 28/02 23:59:59: -907.50, -220.00.
//   S2  302 P71 dep 3, 900002, 28/02 23:59:59, operation 6002 (term): 1002
//       x3, 600.00, cost 300.00, ICMS 108.00, PIS 9.90, COFINS 45.60: net
//       544.50, profit 192.00.
//   R2  402 returns one unit of S2 on 01/03 00:00:00: 200.00, cost 100.00,
//       ICMS 36.00, PIS 3.30, COFINS 15.20: net -181.50, profit -64.00.
//   S3  303 P74 dep 4, 900001, 16/03 12:00, operation 6003 (cash): 1001 x1,
//       500.00, cost 300.00, ICMS 90.00, PIS 8.25, COFINS 38.00 (net 453.75,
//       profit 110.00); 1002 x1, 300.00, cost 150.00, ICMS 54.00, PIS 4.95,
//       COFINS 22.80 (net 272.25, profit 96.00): net 726.00, profit 206.00.
//   R3  403 (dep 3, at the counter) returns S3 whole on 01/04 00:00:00:
//       -726.00, -206.00.
//   S4  304 P71 dep 3, 900002, 31/03 23:59:59, operation 6004 (no
//       condition): 1002 x1, 250.00, cost 120.00, ICMS 45.00, PIS 4.13,
//       COFINS 19.00: net 226.87, profit 85.00.
//   S5  305 P71 dep 3, 900001, 20/03, operation 6005 (term): cancelled and
//       issued again as 306 on 02/04 09:00 under the same operation: 1001
//       x1, 400.00, cost 240.00, ICMS 72.00, PIS 6.60, COFINS 30.40: net
//       363.00, profit 88.00.
//   R5  405 returns 306 whole on 30/04 23:59:59: -363.00, -88.00.
//   S6  307 P74 dep 4, 900002, 01/04 00:00:00, operation 6006 (cash): 1002
//       x2, 480.00, cost 200.00, ICMS 86.40, PIS 7.92, COFINS 36.48: net
//       435.60, profit 193.60.
//   R6  406 (dep 4) returns one unit of S6 on 30/04 23:59:59: 240.00, cost
//       100.00, ICMS 43.20, PIS 3.96, COFINS 18.24: net -217.80, profit
//       -96.80.
// Over the three months: net 544.50 - 181.50 + 226.87 + 435.60 - 217.80 =
// 807.67, profit 192.00 - 64.00 + 85.00 + 193.60 - 96.80 = 309.80, units
// 3 - 1 + 1 + 2 - 1 = 4.
#include "tests/client/commissions/CalculoPecasFixture.h"

using namespace pecasteste;

namespace {

constexpr int kRegraA = 9035, kRegraB = 9036;

double instante(int mes, int d, int segundos = 0)
{
    return EncodeDate(2026, mes, d) + segundos / 86400.0;
}

constexpr int kUltimoSegundo = 86400 - 1;

struct Documento {
    int numero;
    const char* tt;
    int vendedor;  // FAT_VENDEDOR of a sale; 0 for a return
    int departamento;
    double data;
    int operacao;
    int venda;  // a return's sale (its invoice number); 0 for a sale
    int mes;    // the period it counts in; 0: none (cancelled)
    QList<Item> itens;
    double liquido, lucro, unidades;
    bool inteira;  // a return of its whole sale
};

// Item: part, units, total, freight, discount, cost, ICMS, PIS, COFINS, IPI.
const Item kS1{1001, 2, 1050, 0, 50, 600, 180, 16.5, 76, 0};
const Item kS3a{1001, 1, 500, 0, 0, 300, 90, 8.25, 38, 0};
const Item kS3b{1002, 1, 300, 0, 0, 150, 54, 4.95, 22.8, 0};
const Item kS5{1001, 1, 400, 0, 0, 240, 72, 6.6, 30.4, 0};

const QList<Documento>& documentos()
{
    static const QList<Documento> d = {
        {301, "P71", 71, 3, instante(2, 1), 6001, 0, 2, {kS1}, 907.50, 220, 2, false},
        {401, "P73", 0, 3, instante(2, 28, kUltimoSegundo), 7001, 301, 2, {kS1}, -907.50, -220, -2, true},
        {302, "P71", 72, 3, instante(2, 28, kUltimoSegundo), 6002, 0, 2, {{1002, 3, 600, 0, 0, 300, 108, 9.9, 45.6, 0}},
         544.50, 192, 3, false},
        {402, "P73", 0, 3, instante(3, 1), 7002, 302, 3, {{1002, 1, 200, 0, 0, 100, 36, 3.3, 15.2, 0}}, -181.50, -64, -1,
         false},
        {303, "P74", 71, 4, instante(3, 16, 12 * 3600), 6003, 0, 3, {kS3a, kS3b}, 726, 206, 2, false},
        {403, "P73", 0, 3, instante(4, 1), 7003, 303, 4, {kS3a, kS3b}, -726, -206, -2, true},
        {304, "P71", 72, 3, instante(3, 31, kUltimoSegundo), 6004, 0, 3, {{1002, 1, 250, 0, 0, 120, 45, 4.13, 19, 0}},
         226.87, 85, 1, false},
        {305, "P71", 71, 3, instante(3, 20, 10 * 3600), 6005, 0, 0, {kS5}, 0, 0, 0, false},
        {306, "P71", 71, 3, instante(4, 2, 9 * 3600), 6005, 0, 4, {kS5}, 363, 88, 1, false},
        {405, "P73", 0, 3, instante(4, 30, kUltimoSegundo), 7005, 306, 4, {kS5}, -363, -88, -1, true},
        {307, "P74", 72, 4, instante(4, 1), 6006, 0, 4, {{1002, 2, 480, 0, 0, 200, 86.4, 7.92, 36.48, 0}}, 435.60,
         193.60, 2, false},
        {406, "P73", 0, 4, instante(4, 30, kUltimoSegundo), 7006, 307, 4, {{1002, 1, 240, 0, 0, 100, 43.2, 3.96, 18.24, 0}},
         -217.80, -96.80, -1, false},
    };
    return d;
}

// One detail row of a period.
struct Linha {
    int mes, regra;
    QString nota;
    double venda, lucro, quantidade, comissao;
};

class CalculoPecasConservacao : public CalculoPecasBase {
protected:
    void SetUp() override
    {
        CalculoPecasBase::SetUp();
        const QStringList sql = {
            QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
                           "(9036, 'PECAS ATACADO', 'P', 'S', 'PC36')"),
            QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                           "(7, 7, 935, 9036)"),
            QStringLiteral("INSERT INTO PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, "
                           "DEPARTAMENTOS_VALIDADE) VALUES (7, 7, 2, %1, %2, '3,4')")
                .arg(int(EncodeDate(2026, 2, 1)))
                .arg(int(EncodeDate(2026, 5, 31))),
            QStringLiteral("INSERT INTO PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE) VALUES "
                           "(7, 7, 2, 1001)"),
            QStringLiteral("INSERT INTO FAT_OPERACAO (EMPRESA, REVENDA, OPERACAO, DTA_OPERACAO) VALUES "
                           "(7, 7, 6001, %1), (7, 7, 6002, %2), (7, 7, 6003, %3), (7, 7, 6005, %4), (7, 7, 6006, %5)")
                .arg(instante(1, 30, 15 * 3600), 0, 'f', 10)
                .arg(instante(2, 28, kUltimoSegundo), 0, 'f', 10)
                .arg(instante(3, 16, 12 * 3600), 0, 'f', 10)
                .arg(instante(3, 20, 10 * 3600), 0, 'f', 10)
                .arg(instante(4, 1), 0, 'f', 10),
            QStringLiteral("INSERT INTO FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO) VALUES "
                           "(7, 7, 6001, 1), (7, 7, 6002, 2), (7, 7, 6003, 1), (7, 7, 6005, 2), (7, 7, 6006, 1)"),
        };
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
        QHash<int, int> operacaoDaVenda;
        for (const Documento& d : documentos()) {
            if (!d.venda)
                operacaoDaVenda[d.numero] = d.operacao;
            nota(7, d.numero, d.tt, int(d.data), d.operacao, d.vendedor, d.itens,
                 d.venda ? operacaoDaVenda.value(d.venda) : 0);
            ASSERT_TRUE(conexao.ExecutaDML(
                QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1, DEPARTAMENTO = %2, STATUS = '%3' "
                               "WHERE EMPRESA = 7 AND REVENDA = 7 AND NUMERO_NOTA_FISCAL = %4")
                    .arg(d.data, 0, 'f', 10)
                    .arg(d.departamento)
                    .arg(d.mes ? QStringLiteral("F") : QStringLiteral("C"))
                    .arg(d.numero)));
        }
    }

    // Computes February, March and April in turn; the detail rows of both
    // rules, and the sums of their rule rows over the three periods.
    QList<Linha> calculaTrimestre(double& vendas, double& lucro, double& qtde)
    {
        QList<Linha> linhas;
        vendas = lucro = qtde = 0;
        for (int mes : {2, 3, 4}) {
            motor->inputs.dataIni = EncodeDate(2026, mes, 1);
            motor->inputs.dataFim = EncodeDate(2026, mes + 1, 1) - 1;
            calcula();
            TClientDataSet& d = motor->cdsAnaliticoPecas;
            d.SetFiltered(false);
            for (d.First(); !d.Eof(); d.Next())
                linhas.append({mes, d.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(),
                               d.FieldByName(QStringLiteral("NOTA")).AsString(), campo("VAL_VENDA"), campo("VAL_LUCRO"),
                               campo("QUANTIDADE"), campo("VAL_COMISSAO")});
            TClientDataSet& r = motor->cdsRegraComissao;
            for (r.First(); !r.Eof(); r.Next()) {
                if (r.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger() != 935)
                    continue;
                vendas += r.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat();
                lucro += r.FieldByName(QStringLiteral("TOTAL_LUCRO")).AsFloat();
                qtde += r.FieldByName(QStringLiteral("TOTAL_QTDE")).AsFloat();
            }
        }
        return linhas;
    }
};

// The sums of a document's rows, over the rules or under one of them.
struct Soma {
    double venda = 0, lucro = 0, quantidade = 0, comissao = 0;
    QSet<int> meses;
    int linhas = 0;
};

Soma soma(const QList<Linha>& linhas, int numero, int regra = 0)
{
    Soma s;
    const QString nota = QStringLiteral("%1-U").arg(numero);
    for (const Linha& l : linhas) {
        if (l.nota != nota || (regra && l.regra != regra))
            continue;
        s.venda += l.venda;
        s.lucro += l.lucro;
        s.quantidade += l.quantidade;
        s.comissao += l.comissao;
        s.meses.insert(l.mes);
        ++s.linhas;
    }
    return s;
}

}  // namespace

TEST_F(CalculoPecasConservacao, EachDocumentCountsOnceAndAReturnOnlyWhereItsSaleDid)
{
    // Two rules that split the sales: A (9035) and B (9036).
    struct Par {
        const char* nome;
        Colunas a, b;
    } pares[] = {
        {"transacao", {col("TRANSACAO_VENDA", "'''P71'''")}, {col("TRANSACAO_VENDA", "'''P74'''")}},
        {"departamento", {col("DEPARTAMENTO", "'7.7.3'")}, {col("DEPARTAMENTO", "'7.7.4'")}},
        {"promocao", {col("TIPO_VENDA", "'P'")}, {col("TIPO_VENDA", "'N'")}},
    };
    const Colunas fixo = {col("PER_COMISSAO", "2")};
    const Colunas faixa = faixaAVistaAPrazo();
    struct Base {
        const char* calculo;
        const char* aplicar;
        const Colunas* comissao;
    } bases[] = {
        {"T", "V", &fixo},
        {"I", "L", &fixo},
        {"T", "L", &faixa},
        {"I", "V", &faixa},
    };
    for (const Par& p : pares) {
        for (const Base& b : bases) {
            SCOPED_TRACE(std::string(p.nome) + " " + b.calculo + b.aplicar + (b.comissao == &fixo ? " fixo" : " faixa"));
            for (const auto& [cod, filtro] : {std::pair{kRegraA, &p.a}, std::pair{kRegraB, &p.b}}) {
                Colunas c = {col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QString::fromLatin1(b.calculo))),
                             col("APLICAR_SOBRE", QStringLiteral("'%1'").arg(QString::fromLatin1(b.aplicar))),
                             col("IMPOSTOS_PECAS", "'11000'"), col("IMPOSTOS_PECAS_RENTABILIDADE", "'00100'")};
                c += *b.comissao;
                c += *filtro;
                regra(c, cod);
            }
            double vendas = 0, lucro = 0, qtde = 0;
            const QList<Linha> linhas = calculaTrimestre(vendas, lucro, qtde);
            EXPECT_NEAR(vendas, 807.67, 1e-6);
            EXPECT_NEAR(lucro, 309.80, 1e-6);
            EXPECT_NEAR(qtde, 4, 1e-9);
            for (const Documento& d : documentos()) {
                SCOPED_TRACE(d.numero);
                // In its own period only (or in none), credited once, net.
                const Soma s = soma(linhas, d.numero);
                EXPECT_EQ(s.meses, d.mes ? QSet<int>{d.mes} : QSet<int>{});
                EXPECT_NEAR(s.venda, d.liquido, 1e-6);
                EXPECT_NEAR(s.lucro, d.lucro, 1e-6);
                EXPECT_NEAR(s.quantidade, d.unidades, 1e-9);
                if (!d.venda)
                    continue;
                // Taken back by the rules that credited its sale, by no more
                // than each credited; a whole return to nothing, commission
                // and all.
                for (int regra : {kRegraA, kRegraB}) {
                    SCOPED_TRACE(regra);
                    const Soma devolucao = soma(linhas, d.numero, regra);
                    const Soma venda = soma(linhas, d.venda, regra);
                    if (devolucao.linhas) {
                        EXPECT_GT(venda.linhas, 0);
                    }
                    EXPECT_GE(venda.venda + devolucao.venda, -1e-6);
                    EXPECT_GE(venda.quantidade + devolucao.quantidade, 0);
                    if (d.inteira) {
                        EXPECT_NEAR(venda.venda + devolucao.venda, 0, 1e-6);
                        EXPECT_NEAR(venda.lucro + devolucao.lucro, 0, 1e-6);
                        EXPECT_NEAR(venda.quantidade + devolucao.quantidade, 0, 1e-9);
                        EXPECT_NEAR(venda.comissao + devolucao.comissao, 0, 1e-6);
                    }
                }
            }
        }
    }
}
