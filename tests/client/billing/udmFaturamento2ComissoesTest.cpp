// The legacy commission tables of the second billing module on the demo
// rows: cross-reference defaults reach the database and the logged key,
// masters reload their detail on every scroll, and a new detail row belongs
// to its master's company and dealership, not the session's.
#include <gtest/gtest.h>

#include "platform/data/Formats.h"
#include "tests/client/billing/Faturamento2RegrasFixture.h"

namespace {

class Comissoes : public teste::Faturamento2Regras {
protected:
    static void poe(TClientDataSet& ds, const QList<QPair<const char*, QVariant>>& valores)
    {
        for (const auto& [campo, valor] : valores)
            ds.FieldByName(QLatin1String(campo)).SetAsVariant(valor);
    }
};

// A cross-reference posted without the optional parts is stored with the
// defaults, and its logged key holds them; what was typed stays. The
// maintenance datasets (no parameters) share the rule.
TEST_F(Comissoes, CrossReferencesFillTheirDefaultsBeforeTheKeyIsLogged)
{
    TdmFaturamento2& m = *modulo;
    struct Caso {
        TClientDataSet* ds;
        bool manutencao;
        QList<QPair<const char*, QVariant>> digitado;
        QString consulta;  // the stored row
        QString esperado;
        QString log;
    };
    const Caso casos[] = {
        {&m.cdsRefCruzVendas, false,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"DEPARTAMENTO", 2}, {"MODALIDADE", "V"}, {"TIPO_ITEM", "P"}, {"TIPO_TRANSACAO", "P21"},
          {"CATEGORIA", "1"}, {"CODFISCAL_OPERACAO", "5102"}, {"VENDEDOR", 7}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO, PADRAO, GRUPO_DESCONTO from FAT_COMISSAO_VENDAS where VENDEDOR = 7",
         "0|0|T|N|**", "I FAT_COMISSAO_VENDAS 1-1-2-0-V-P-0-T-P21-1-5102-**-7"},
        // An empty text counts as no choice; a given section, category, flag and group stay.
        {&m.cdsMntRefCruzVendas, true,
         {{"EMPRESA", 1}, {"REVENDA", 2}, {"DEPARTAMENTO", 3}, {"SECAO", "4"}, {"MODALIDADE", "A"}, {"TIPO_ITEM", "P"},
          {"CATEGORIA_ITEM", "12"}, {"VEI_NOVO_USADO", ""}, {"TIPO_TRANSACAO", "P21"}, {"CATEGORIA", "2"},
          {"CODFISCAL_OPERACAO", "5405"}, {"GRUPO_DESCONTO", "G1"}, {"VENDEDOR", 8}, {"PADRAO", "S"}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO, PADRAO, GRUPO_DESCONTO from FAT_COMISSAO_VENDAS where VENDEDOR = 8",
         "4|12|T|S|G1", "I FAT_COMISSAO_VENDAS 1-2-3-4-A-P-12-T-P21-2-5405-G1-8"},
        {&m.cdsRefCruzChefia, false,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"TIPO_FUNCIONARIO", "S"}, {"DEPARTAMENTO", 4}, {"TIPO_ITEM", "S"}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO from FAT_COMISSAO_CHEFIA where TIPO_FUNCIONARIO = 'S'", "0|0|T",
         "I FAT_COMISSAO_CHEFIA 1-1-S-4-0-S-0-T"},
        {&m.cdsMntRefCruzChefia, true,
         {{"EMPRESA", 2}, {"REVENDA", 1}, {"TIPO_FUNCIONARIO", "M"}, {"DEPARTAMENTO", 1}, {"SECAO", "2"}, {"TIPO_ITEM", "V"},
          {"VEI_NOVO_USADO", "U"}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO from FAT_COMISSAO_CHEFIA where TIPO_FUNCIONARIO = 'M'", "2|0|U",
         "I FAT_COMISSAO_CHEFIA 2-1-M-1-2-V-0-U"},
        {&m.cdsMntRefCruzMecanico, true,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"TIPO_OS", "G"}, {"CATEGORIA_OS", "2"}, {"CATEGORIA_SERVICO", "3"}, {"MECANICO", 44}},
         "select PADRAO from FAT_COMISSAO_MECANICO where MECANICO = 44", "N", "I FAT_COMISSAO_MECANICO 1-1-G-2-3-44"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ds->Name.toStdString());
        logs.clear();
        if (caso.manutencao) {
            caso.ds->Close();
            caso.ds->Open();
        } else {
            abre(*caso.ds, 1, 1);
        }
        caso.ds->Append();
        poe(*caso.ds, caso.digitado);
        caso.ds->Post();
        EXPECT_EQ(caso.ds->ChangeCount(), 0);
        EXPECT_EQ(linhas(caso.consulta), QStringList{caso.esperado});
        EXPECT_EQ(logs, QStringList{caso.log});
    }
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// Each scroll of a master reopens its detail for the current row, also when
// the same row is scrolled to again (rows added meanwhile show up).
TEST_F(Comissoes, MastersReloadTheirDetailOnEveryScroll)
{
    TdmFaturamento2& m = *modulo;
    const auto sequencias = [](TClientDataSet& ds) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << QStringLiteral("%1-%2").arg(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger()).arg(ds.FieldByName(QStringLiteral("SEQUENCIA")).AsInteger());
        return out;
    };

    abre(m.cdsFormulaComissao, 2, 1);
    m.cdsFormulaComissao.First();
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), (QStringList{"2-1", "2-2", "2-3"}));
    abre(m.cdsFormulaComissao, 1, 1);
    m.cdsFormulaComissao.First();
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), (QStringList{"1-1", "1-2"}));
    m.cdsFormulaComissao.Next();
    EXPECT_EQ(m.cdsFormulaComissao.FieldByName(QStringLiteral("FORMULA")).AsInteger(), 2);
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), QStringList{"1-1"});
    sql(QStringLiteral("insert into FAT_LINHA_FORMULA_COMIS (EMPRESA, REVENDA, FORMULA, SEQUENCIA) values (1, 1, 2, 2)"));
    m.cdsFormulaComissao.SetRecNo(m.cdsFormulaComissao.RecNo());
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), (QStringList{"1-1", "1-2"}));

    abre(m.cdsComissaoVariavel, 1, 1);
    m.cdsComissaoVariavel.First();
    QStringList faixas;
    TClientDataSet& seq = m.cdsComissaoSequencia;
    for (seq.First(); !seq.Eof(); seq.Next())
        faixas << QStringLiteral("%1: %2 a %3, %4%").arg(seq.FieldByName(QStringLiteral("SEQUENCIA")).AsInteger())
                      .arg(FormatFloat(QStringLiteral("0.00"), seq.FieldByName(QStringLiteral("VAL_INICIAL")).AsFloat()),
                           FormatFloat(QStringLiteral("0.00"), seq.FieldByName(QStringLiteral("VAL_FINAL")).AsFloat()),
                           FormatFloat(QStringLiteral("0.00"), seq.FieldByName(QStringLiteral("PER_COMISSAO")).AsFloat()));
    EXPECT_EQ(faixas, (QStringList{"1: 0,00 a 10000,00, 1,50%", "2: 10000,01 a 50000,00, 2,00%",
                                   "3: 50000,01 a 999999999,99, 2,50%"}));
}

// A new formula line or tier takes company, dealership and code from its
// master's current row while the session works in another company: it is
// stored and logged under its master (the session's company would leave it
// without one).
TEST_F(Comissoes, NewDetailRowsBelongToTheirMastersCompany)
{
    TdmFaturamento2& m = *modulo;
    struct Caso {
        TClientDataSet *mestre, *detalhe;
        const char* codigo;  // the master's code field in the detail
        QString gravado;
        QString log;
    };
    const Caso casos[] = {
        {&m.cdsFormulaComissao, &m.cdsLinhaFormula, "FORMULA",
         "select EMPRESA, REVENDA, FORMULA from FAT_LINHA_FORMULA_COMIS where SEQUENCIA = 9", "I FAT_LINHA_FORMULA_COMIS 2-1-1-9"},
        {&m.cdsComissaoVariavel, &m.cdsComissaoSequencia, "COD_COMISSAO",
         "select EMPRESA, REVENDA, COD_COMISSAO from FAT_COMISSAO_VARIAVEL where SEQUENCIA = 9", "I FAT_COMISSAO_VARIAVEL 2-1-10-9"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.detalhe->Name.toStdString());
        logs.clear();
        abre(*caso.mestre, 2, 1);
        caso.mestre->First();
        caso.detalhe->Append();
        EXPECT_EQ(caso.detalhe->FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 2);
        EXPECT_EQ(caso.detalhe->FieldByName(QStringLiteral("REVENDA")).AsInteger(), 1);
        EXPECT_EQ(caso.detalhe->FieldByName(QLatin1String(caso.codigo)).AsInteger(),
                  caso.mestre->FieldByName(QLatin1String(caso.codigo)).AsInteger());
        caso.detalhe->FieldByName(QStringLiteral("SEQUENCIA")).SetAsInteger(9);
        caso.detalhe->Post();
        const QString codigo = caso.mestre->FieldByName(QLatin1String(caso.codigo)).AsString();
        EXPECT_EQ(linhas(caso.gravado), QStringList{QStringLiteral("2|1|") + codigo});
        EXPECT_EQ(logs, QStringList{caso.log});
    }
}

}  // namespace
