/*
 * Seeds the master data of a parts commission scenario, writes invoices and rule rows on demand,
 * runs the engine and reads back what it computed. SetUp inserts the fixed rows through the shared
 * connection; a test then adds documents with nota and a rule row with regra, sets the period in
 * the engine's inputs and calls calcula. That run comes before every read, because the reading
 * helpers look straight into the engine's datasets: rule rows, summary and detail. The column
 * helpers at the end build the name and value pairs that regra merges over its defaults.
 */
#pragma once
// The parts calculator over company 7: scheme 935 of 900001 and 900002 with
// its parts rule 9035, the transaction types (sales P71 and P74, internal
// sale P72, return P73), the salespeople of dealerships 7/7 (71 and 72) and
// 7/8 (81, 900001), parts departments 3 and 4 of 7/7 and 3 of 7/8, two parts
// (1001 of group FILTROS and category ORIGINAL, 1002 of FREIOS and
// PARALELA) and a customer. The tests write the invoices and the rule rows.
#include "tests/client/commissions/CalculoFixture.h"

#include "client/commissions/CalculoPecas.h"

namespace pecasteste {

using namespace calculo;

// The order of these fields must match the order of the key values that linha passes.
inline const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
inline const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");

// Amounts belong to the whole line, not to one unit: 2 units at 525.00 have a total of 1050. Tests
// fill the struct by position, so reordering the fields would silently shift their figures.
struct Item {
    int item;
    double quantidade, total, frete, desconto, custo, icms, pis, cofins, ipi;
};

// Stands in for the screen and keeps the last visibility set for each column, under the key
// "view.field". A column the engine never touched has no entry.
struct VistasPecas : Vistas {
    QHash<QString, bool> colunas;
    void setColumnVisible(const QString& view, const QString& field, bool visible) override
    {
        colunas[view + u'.' + field] = visible;
    }
};

class CalculoPecasBase : public Calculo {
protected:
    // The engine receives the address of this object in SetUp, so it has to outlive the engine's
    // use of it. Inside regra the parameter of the same name hides it.
    VistasPecas colunas;

    void SetUp() override
    {
        // The base set-up goes first, since the statements below already use motor and conexao.
        Calculo::SetUp();
        motor->setViews(&colunas);
        const QStringList sql = {
            "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9035, 'PECAS BALCAO', 'P', "
            "'S', 'PC35')",
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 935, 'FORMULA PECAS', '900001,900002', 'N', 'N', 'N', 1)",
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 935, 9035)",
            "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('P71', 'S', 'N'), "
            "('P72', 'S', 'I'), ('P73', 'E', 'D'), ('P74', 'S', 'N')",
            "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 71, 900001, 'N'), "
            "(7, 7, 72, 900002, 'N'), (7, 8, 81, 900001, 'N')",
            "INSERT INTO GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) VALUES (7, 7, 3, 'PECAS'), "
            "(7, 7, 4, 'PECAS ATACADO'), (7, 8, 3, 'PECAS')",
            "INSERT INTO PEC_GRUPO (MARCA, GRUPO, DES_GRUPO) VALUES ('ZT7', 1, 'FILTROS'), ('ZT7', 2, 'FREIOS')",
            "INSERT INTO PEC_CATEGORIA (EMPRESA, CATEGORIA, DES_CATEGORIA) VALUES (7, 1, 'ORIGINAL'), (7, 2, 'PARALELA')",
            "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_EDICAO, MARCA, GRUPO, CATEGORIA) VALUES "
            "(7, 1001, 'A-1001', 'ZT7', 1, 1), (7, 1002, 'A-1002', 'ZT7', 2, 2)",
            "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (970035, 'CLIENTE PECAS')",
        };
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }


    // An invoice of dealership 7/`revenda` with its items and, when
    // `vendedor` is not 0, its salesperson.
    void nota(int revenda, int numero, const char* tt, int data, int operacao, int vendedor, const QList<Item>& itens,
              int original = 0, const char* cupom = "N")
    {
        // Qt replaces every occurrence of a marker, so %2 fills both the invoice number and
        // CONTATO, and %5 both FATOPERACAO and OPERACAO. The date is a whole day, the status 'F'
        // and the department 3; a test that needs a time of day, another department or a cancelled
        // invoice updates the row afterwards. An original of 0 is written as NULL.
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, DEPARTAMENTO, "
                           "FATOPERACAO, FATOPERACAO_ORIGINAL, OPERACAO, NOTA_REFERENTE_CUPOM) VALUES (7, %1, %2, 'U', "
                           "'%3', 1, 970035, %2, %4, 'F', 3, %5, %6, %5, '%7')")
                .arg(revenda)
                .arg(numero)
                .arg(QString::fromLatin1(tt))
                .arg(data)
                .arg(operacao)
                .arg(original ? QString::number(original) : QStringLiteral("NULL"))
                .arg(QString::fromLatin1(cupom))));
        // Incremented before use, so the lines of an invoice are numbered from 1 in list order.
        int ordem = 0;
        for (const Item& i : itens)
            ASSERT_TRUE(conexao.ExecutaDML(
                QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
                               "VAL_TOTAL_REAL_ITEM, VAL_FRETE, VAL_DESCONTO, VAL_CUSTO_MEDIO, VAL_ICMS, VAL_PIS, "
                               "VAL_COFINS, VAL_IPI) VALUES (7, %1, %2, 'U', '%3', 1, %4, %5, %6, %7, %8, %9, %10, %11, "
                               "%12, %13, %14)")
                    .arg(revenda)
                    .arg(numero)
                    .arg(QString::fromLatin1(tt))
                    .arg(++ordem)
                    .arg(i.item)
                    .arg(i.quantidade)
                    .arg(i.total)
                    .arg(i.frete)
                    .arg(i.desconto)
                    .arg(i.custo)
                    .arg(i.icms)
                    .arg(i.pis)
                    .arg(i.cofins)
                    .arg(i.ipi)));
        // This is the FAT_VENDEDOR number, not the user: 71 leads to user 900001 through the rows
        // of SetUp. Returns pass 0 and get no row here.
        if (vendedor) {
            ASSERT_TRUE(conexao.ExecutaDML(
                QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                               "TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (7, %1, %2, 'U', '%3', 1, %4, "
                               "'N')")
                    .arg(revenda)
                    .arg(numero)
                    .arg(QString::fromLatin1(tt))
                    .arg(vendedor)));
        }
    }

    // The parts row of rule `codRegra`: the defaults below with the columns
    // given over them.
    void regra(const QList<QPair<QString, QString>>& colunas, int codRegra = 9035)
    {
        // Values are pasted into the INSERT as SQL literals, so text carries its own quotes. A
        // value of '''P71''' therefore stores P71 with one quote on each side.
        QList<QPair<QString, QString>> valores = {
            {"EMPRESA_REVENDA", "'7.7'"},  {"INCIDENCIA", "'I'"},       {"TIPO_CALCULO", "'T'"},
            {"IMPOSTOS_PECAS", "'00000'"}, {"IMPOSTOS_PECAS_RENTABILIDADE", "'00000'"},
            {"IGNORAR_VENDAS_INTERNAS", "'N'"}, {"APLICAR_SOBRE", "'V'"}, {"TRATAR_TIPO_CALCULO_QTD", "'N'"},
        };
        // A given column replaces its default or is appended, which keeps each name once in the
        // INSERT. TIPO_CALCULO 'I' overwrites 'T', while PER_COMISSAO is added; if a column is
        // given twice, the last value wins.
        for (const auto& [campo, valor] : colunas) {
            auto it = std::find_if(valores.begin(), valores.end(), [&](const auto& p) { return p.first == campo; });
            if (it != valores.end())
                it->second = valor;
            else
                valores.append({campo, valor});
        }
        QStringList nomes{QStringLiteral("COD_REGRA")}, dados{QString::number(codRegra)};
        for (const auto& [campo, valor] : valores) {
            nomes << campo;
            dados << valor;
        }
        // Removing the old row lets a test call this repeatedly for the same rule, with no column
        // left over from the previous variant.
        ASSERT_TRUE(
            conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_PECA WHERE COD_REGRA = %1").arg(codRegra)));
        // The two-string form of arg substitutes both lists in one pass, so a percent marker
        // inside a value is not expanded.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_REGRA_PECA (%1) VALUES (%2)")
                                           .arg(nomes.join(QStringLiteral(", ")), dados.join(QStringLiteral(", ")))));
    }

    // Uses the dates already in motor->inputs, so a test covering several months sets them before
    // each call and reads the datasets before the next one.
    void calcula()
    {
        Marca({935});
        const commissions::RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }

    // Fixed to dealership 7/7 and rule 9035; results of a second rule, such as 9036, have to be
    // read from the dataset directly.
    QVariant linha(int vendedor, const char* campo)
    {
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, 935, vendedor, 9035}, QString::fromLatin1(campo));
    }
    double total(int vendedor, const char* campo) { return linha(vendedor, campo).toDouble(); }
    double resumo(int vendedor, const char* campo)
    {
        return Valor(motor->cdsResumo, kResumo, {7, 7, 935, vendedor}, QString::fromLatin1(campo)).toDouble();
    }

    // The rule commission of each salesperson, and the summary's parts,
    // commission and pay columns carrying it (no rest, no extras). The run
    // shows a summary value of exactly -1 as 0, so no case ends there.
    void confere(double c900001, double c900002, const std::string& caso)
    {
        // EXPECT rather than ASSERT lets all ten checks report, five for each salesperson, so a
        // failure shows whether the rule row, the summary or both differ.
        const std::pair<int, double> esperados[] = {{900001, c900001}, {900002, c900002}};
        for (const auto& [v, c] : esperados) {
            EXPECT_NEAR(total(v, "TOTAL_COMISSAO"), c, 1e-9) << caso << " " << v;
            EXPECT_NEAR(total(v, "TOTAL_SALARIO"), c, 1e-9) << caso << " " << v;
            EXPECT_NEAR(resumo(v, "TOTAL_PECAS"), c, 1e-9) << caso << " " << v;
            EXPECT_NEAR(resumo(v, "TOTAL_COMISSAO"), c, 1e-9) << caso << " " << v;
            EXPECT_NEAR(resumo(v, "TOTAL_SALARIO"), c, 1e-9) << caso << " " << v;
        }
    }

    // The detail rows of a salesperson, filtered meanwhile.
    TClientDataSet& detalhe(const QString& filtro)
    {
        // Returns the engine's own dataset, not a copy, and the filter stays on after the call.
        // Code that needs every row switches it off with SetFiltered(false) first.
        TClientDataSet& d = motor->cdsAnaliticoPecas;
        d.SetFilter(filtro);
        d.SetFiltered(true);
        d.First();
        return d;
    }
    // Reads the row under the cursor, so the caller positions the dataset first, through detalhe
    // or a First and Next loop.
    double campo(const char* nome) { return motor->cdsAnaliticoPecas.FieldByName(QString::fromLatin1(nome)).AsFloat(); }
};

inline QPair<QString, QString> col(const char* c, const QString& v)
{
    return {QString::fromLatin1(c), v};
}

using Colunas = QList<QPair<QString, QString>>;

// One band over every value by the gross value: 1 % plain, 3 % under the
// cash condition 7.1, 2 % under the term condition 7.2.
inline Colunas faixaAVistaAPrazo()
{
    // On a commission base of 1,000.00 this gives 30.00 for cash, 20.00 for term and 10.00 for
    // neither. The single band ends at 100,000, so test values should stay below that.
    return {col("TIPO_FAIXA", "'V'"),        col("FAIXA1_INI", "0"),        col("FAIXA1_FIM", "100000"),
            col("PER_FAIXA1", "1"),          col("PER_FAIXA1_AVISTA", "3"), col("PER_FAIXA1_APRAZO", "2"),
            col("CONDICAO_AVISTA", "'7.1'"), col("CONDICAO_APRAZO", "'7.2'")};
}

}  // namespace pecasteste
