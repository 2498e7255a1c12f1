// The period of the vehicle calculator is whole days: a sale, a release or a
// return at any time of the period's first or last day is in the period, and
// one just past midnight is in the next. Every value worked out by hand from
// the fixture of CalculoVeiculosFixture.h (900002: V5 used sold on 7 March for
// 10,000.00, with no release date) and the documents below, at a fixed 1 %
// over the totals.
#include "tests/client/commissions/CalculoVeiculosFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

// `s` seconds into day `d`.
double segundos(int d, int s)
{
    return d + s / 86400.0;
}

}  // namespace

TEST_F(CalculoVeiculosRun, EveryInstantOfThePeriodsDaysIsInThePeriod)
{
    // 900002's documents:
    //   V6 new, 20,000.00, invoiced 31/03 at 18:00, released 31/03 23:59:30;
    //   V7 new, 30,000.00, invoiced 28/02, released 01/03 00:00:30;
    //   V8 used, 12,000.00, invoiced 27/02, released 28/02 23:59:30, and
    //      returned on 31/03 at 17:00;
    //   V9 new, 15,000.00, invoiced 01/04 at 00:00:30, released then too.
    const int fev27 = int(EncodeDate(2026, 2, 27)), fev28 = int(EncodeDate(2026, 2, 28));
    const int abr1 = int(EncodeDate(2026, 4, 1));
    struct Documento {
        int nota;
        const char* veiculo;
        const char* novoUsado;
        double valor, data, liberacao;
    };
    const Documento documentos[] = {
        {6, "V6", "N", 20000, segundos(dia(31), 18 * 3600), segundos(dia(31), 86400 - 30)},
        {7, "V7", "N", 30000, double(fev28), segundos(dia(1), 30)},
        {8, "V8", "U", 12000, double(fev27), segundos(fev28, 86400 - 30)},
        {9, "V9", "N", 15000, segundos(abr1, 30), segundos(abr1, 30)},
    };
    for (const Documento& d : documentos) {
        veiculo(QString::fromLatin1(d.veiculo), QString::fromLatin1(d.novoUsado));
        venda(d.nota, QString::fromLatin1(d.veiculo), 72, int(d.data), d.valor, 0, 1000 + d.nota);
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1, "
                                                      "DTA_LIBERACAO_PORTARIA = %2 WHERE EMPRESA = 7 AND "
                                                      "NUMERO_NOTA_FISCAL = %3")
                                           .arg(d.data, 0, 'f', 10)
                                           .arg(d.liberacao, 0, 'f', 10)
                                           .arg(d.nota)));
    }
    devolucao(18, QStringLiteral("V8"), dia(31), 12000, 1018, 1008);
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1 WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 18")
            .arg(segundos(dia(31), 17 * 3600), 0, 'f', 10)));

    struct Caso {
        const char* nome;
        const char* data;  // TIPO_DATA_SELECAO
        int ini, fim;
        double vendas;
        int qtde;
        double comissao;
    } casos[] = {
        // March by invoice date: V5 10,000.00 and V6 20,000.00, less V8's
        // return 12,000.00: 18,000.00, one car. 1 %: new 20,000.00 -> 200.00,
        // used 10,000.00 - 12,000.00 -> -20.00: 180.00.
        {"marco, nota", "V", dia(1), dia(31), 18000, 1, 180},
        // March by release: V6 and V7 (V5 has no release, V9 is April's),
        // less V8's return (its sale was released in February): 38,000.00,
        // one car. 1 %: new 50,000.00 -> 500.00, used -12,000.00 -> -120.00.
        {"marco, entrega", "E", dia(1), dia(31), 38000, 1, 380},
        // February by release: V8, released in its last minute; its return
        // comes in March. 1 % of 12,000.00 = 120.00.
        {"fevereiro, entrega", "E", int(EncodeDate(2026, 2, 1)), fev28, 12000, 1, 120},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, PER_COMISSAO"),
              QStringLiteral("'T', 'V', 'B', 'P', 1"));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET TIPO_DATA_SELECAO = '%1' WHERE "
                                                      "COD_REGRA = 9001")
                                           .arg(QString::fromLatin1(c.data))));
        motor->inputs.dataIni = c.ini;
        motor->inputs.dataFim = c.fim;
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), c.vendas);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), c.qtde);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.comissao);
    }
}
