// The lookup result form: its inactive-record filter against the stand-in in
// both modes, and the check column, "&Todos" and "&Nenhum" on a filled form.
#include "client/components/FindRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/VKRUtils.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Grid.h"
#include "tests/client/components/GradeFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace componentstest;

namespace {

constexpr int kMenuManutencao = 10;  // GER_MENU.TIPO_TELA "M" in the demo
constexpr int kMenuConsulta = 20;    // "C"
// A menu number that must count as no maintenance screen, so the filter stays off for it just as
// it does for kMenuConsulta.
constexpr int kMenuInexistente = 99;

// Runs the form's inactive-record filter once per Modo, starting from a maintenance menu so that
// the filter is on unless a test turns it off. The form is declared after the environment whose
// connections it points to, so it is destroyed first; swapping the two members would leave it
// holding dangling pointers during destruction.
class FiltroInativo : public ::testing::TestWithParam<Modo> {
protected:
    Ambiente amb{GetParam()};
    TfrmFindRegistro form;

    void SetUp() override
    {
        // In DataSnap mode the form itself is told the technology, database kind and remote
        // server. In the other mode those properties stay as constructed and the Oracle driver
        // name on the direct connection is what identifies the database.
        if (GetParam() == Modo::DataSnap) {
            form.Tecnologia = QStringLiteral("DATASNAP");
            form.BancoDados = QStringLiteral("ORACLE");
            form.RemoteServer = &amb.conexao.DSProviderdmConexao;
        } else {
            amb.sqlDireta.DriverName = QStringLiteral("DevartOracle");
        }
        form.sdsBuscaInativo->SetSQLConnection(amb.conexaoDaGrade());
        MenuGlobal = kMenuManutencao;
    }
    // MenuGlobal is shared by the whole test process, so it goes back to 0 to keep later tests
    // from running as a maintenance screen.
    void TearDown() override { MenuGlobal = 0; }
};

TEST_P(FiltroInativo, CondicoesPorTabelaComAColuna)
{
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // The comparison is exact, double and trailing blanks included. Conditions are qualified by
    // the table's alias (C, D, T) or, when it has none, by the table name itself.
    const Caso casos[] = {
        // WHERE and ORDER, two tables holding the column.
        {"select c.x from fat_tipo_transacao c, fat_condicao_pagamento d where c.y = d.y order by 1",
         "SELECT C.X FROM FAT_TIPO_TRANSACAO C, FAT_CONDICAO_PAGAMENTO D WHERE C.Y = D.Y   AND ( "
         "coalesce(C.INATIVO_CONSULTAS,'N') <> 'S')  AND (coalesce(D.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1"},
        // ORDER only: a new WHERE before it.
        {"select tipo_transacao from fat_tipo_transacao order by 1",
         "SELECT TIPO_TRANSACAO FROM FAT_TIPO_TRANSACAO  WHERE (coalesce(FAT_TIPO_TRANSACAO.INATIVO_CONSULTAS,'N') <> "
         "'S') ORDER BY 1"},
        // Neither: at the end.
        {"select tipo_transacao from fat_tipo_transacao t",
         "SELECT TIPO_TRANSACAO FROM FAT_TIPO_TRANSACAO T WHERE (coalesce(T.INATIVO_CONSULTAS,'N') <> 'S') "},
        // A table without the column: upper case, no condition.
        {"select menu from ger_menu m", "SELECT MENU FROM GER_MENU M"},
        // Quoted text keeps its case.
        {"select x from fat_tipo_transacao where des_tipo_transacao = 'venda pecas'",
         "SELECT X FROM FAT_TIPO_TRANSACAO WHERE DES_TIPO_TRANSACAO = 'venda pecas'  AND ( "
         "coalesce(FAT_TIPO_TRANSACAO.INATIVO_CONSULTAS,'N') <> 'S') "},
        // A table name that is not a plain identifier never reaches the catalogue
        // (pasted into it, this one would find a row of any table).
        {"select x from ger_menu'or'1'='1 t", "SELECT X FROM GER_MENU'or'1'='1 T"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(form.VerificaColunaInativo(QLatin1String(c.entrada)), QLatin1String(c.saida));
    }
}

// A filter that does not apply hands the statement back untouched, still in lower case. That
// differs from a filter that ran and found no column, which returns it in upper case, so comparing
// with the original text tells the two apart.
TEST_P(FiltroInativo, SoTelasDeManutencao)
{
    const QString texto = QStringLiteral("select tipo_transacao from fat_tipo_transacao");
    EXPECT_TRUE(form.VerificaTipoTelaManutencao());
    for (int menu : {kMenuConsulta, kMenuInexistente}) {
        SCOPED_TRACE(menu);
        MenuGlobal = menu;
        EXPECT_FALSE(form.VerificaTipoTelaManutencao());
        EXPECT_EQ(form.VerificaColunaInativo(texto), texto);
    }
    // The maintenance menu is restored first, so the refusal that follows can come from the
    // technology alone.
    MenuGlobal = kMenuManutencao;
    form.Tecnologia = QStringLiteral("MOBILE");
    EXPECT_FALSE(form.VerificaTipoTelaManutencao());
    EXPECT_EQ(form.VerificaColunaInativo(texto), texto);
}

// This table does get a condition under the Oracle setup. Here the upper-cased result shows that
// the statement went through the filter and merely gained no condition.
TEST_P(FiltroInativo, BancoSemConsultaDeCatalogoNaoFiltra)
{
    form.BancoDados = QStringLiteral("INTERBASE");
    EXPECT_EQ(form.VerificaColunaInativo(QStringLiteral("select x from fat_tipo_transacao")),
              QStringLiteral("SELECT X FROM FAT_TIPO_TRANSACAO"));
}

INSTANTIATE_TEST_SUITE_P(Modos, FiltroInativo, ::testing::Values(Modo::ClienteServidor, Modo::DataSnap), nomeModo);

// ---- The form --------------------------------------------------------------------------

// A multiple-choice form over nine transaction types, shown off-screen.
struct FormPreenchido {
    TfrmFindRegistro form;

    // The fields have to be defined before CriaDataSet and the rows appended after it. Sel is not
    // defined here: the form supplies it as the first field, which is why the appended records
    // start with false.
    FormPreenchido()
    {
        form.SelecaoMultipla = true;
        form.CriaCamposGrid(QStringLiteral("Código"), 0);
        form.CriaCamposGrid(QStringLiteral("Descrição"), 1);
        form.CriaCampos(QStringLiteral("Codigo"), ftString, 3);
        form.CriaCampos(QStringLiteral("Descricao"), ftString, 30);
        form.CriaDataSet();
        const char* linhas[][2] = {{"C01", "COMPRA VEICULO USADO"},   {"D01", "DEVOLUCAO VENDA VEICULO"},
                                   {"D02", "DEVOLUCAO VENDA PECAS"},  {"O01", "NOTA FISCAL OFICINA"},
                                   {"P01", "VENDA PECAS"},            {"P02", "VENDA PECAS INTERNA"},
                                   {"V01", "VENDA VEICULO NOVO"},     {"V02", "VENDA VEICULO USADO"},
                                   {"V03", "VENDA VEICULO INTERNA"}};
        for (const auto& l : linhas)
            form.cdsConsRegistro->AppendRecord({false, QLatin1String(l[0]), QLatin1String(l[1])});
        // Ordering by Codigo fixes the sequence in which marcadas() lists codes and the row
        // numbers of the table model.
        form.cdsConsRegistro->SetIndexFieldNames(QStringLiteral("Codigo"));
        form.show();
    }
    ~FormPreenchido() { form.FinalizaSelecao(); }

    // Returns the ticked codes in index order, including rows that the grid's find is hiding. It
    // leaves the cursor at the end of the dataset, so anything about the current record must be
    // checked before calling it.
    QStringList marcadas()
    {
        QStringList out;
        TClientDataSet& ds = *form.cdsConsRegistro;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Sel")).AsBoolean())
                out << ds.FieldByName(QStringLiteral("Codigo")).AsString();
        return out;
    }
    void busca(const QString& texto)
    {
        form.cxgrdbtblvwConsulta->gridWidget()->findEdit()->setText(texto);
        // The find waits for a delay after the text changes; applying it at once makes the visible
        // rows match the new text before the next step.
        form.cxgrdbtblvwConsulta->gridWidget()->applyPendingFind();
    }
};

// Both buttons act on the rows the find shows. "pecas" shows D02, P01 and P02, which get ticked;
// "interna" shows P02 and V03, so clearing there unticks P02 and leaves D02 and P01. With the find
// empty, all nine rows are affected.
TEST(FormFindRegistro, TodosENenhumNasLinhasDaBusca)
{
    FormPreenchido f;
    EXPECT_TRUE(f.form.btnMarcaTodos->isVisible());
    f.busca(QStringLiteral("pecas"));
    EXPECT_EQ(f.form.registrosVisiveis().size(), 3);
    f.form.btnMarcaTodos->click();
    EXPECT_EQ(f.marcadas(), (QStringList{QStringLiteral("D02"), QStringLiteral("P01"), QStringLiteral("P02")}));
    f.busca(QString());
    f.busca(QStringLiteral("interna"));
    f.form.btnNenhum->click();
    EXPECT_EQ(f.marcadas(), (QStringList{QStringLiteral("D02"), QStringLiteral("P01")}));
    f.busca(QString());
    f.form.btnMarcaTodos->click();
    EXPECT_EQ(f.marcadas().size(), 9);
    f.form.btnNenhum->click();
    EXPECT_TRUE(f.marcadas().isEmpty());
}

TEST(FormFindRegistro, MarcaDaColunaGravaNaHora)
{
    FormPreenchido f;
    TDataSetTableModel& modelo = *f.form.dtsConsRegistro;
    const int colunaSel = int(modelo.Columns().indexOf(QStringLiteral("Sel")));
    ASSERT_GE(colunaSel, 0);
    // Row 4, counted from zero in Codigo order, is P01. The dataset being back in browse state
    // afterwards shows that the tick was posted without a separate Post.
    ASSERT_TRUE(modelo.setData(modelo.index(4, colunaSel), true, Qt::EditRole));
    EXPECT_EQ(f.form.cdsConsRegistro->State(), dsBrowse);
    EXPECT_EQ(f.marcadas(), QStringList{QStringLiteral("P01")});
}

// A multiple choice with two rows ticked: Return in "Localizar" ticks the
// row the find leaves and confirms with it; a single choice takes that row
// as it is, without ticking anything.
TEST(FormFindRegistro, ReturnInTheFindTicksTheRowFoundBeforeTheChoiceIsTaken)
{
    for (const bool multipla : {true, false}) {
        SCOPED_TRACE(multipla ? "multiple choice" : "single choice");
        FormPreenchido f;
        // The form was built as multiple choice, so Sel exists in both passes and the single
        // choice can be checked for leaving the ticks alone.
        f.form.SelecaoMultipla = multipla;
        TClientDataSet& ds = *f.form.cdsConsRegistro;
        for (const char* codigo : {"C01", "V03"}) {
            ASSERT_TRUE(ds.Locate(QStringLiteral("Codigo"), QLatin1String(codigo)));
            ds.Edit();
            ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
            ds.Post();
        }
        QLineEdit* localizar = f.form.cxgrdbtblvwConsulta->gridWidget()->findEdit();
        QTest::keyClicks(localizar, QStringLiteral("oficina"));
        // Return follows the typing directly, with no call to apply the pending find. "oficina"
        // matches just O01, so that row must be current when the form closes with mrOk.
        QTest::keyClick(localizar, Qt::Key_Return);
        EXPECT_EQ(f.form.modalResult(), mrOk);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Codigo")).AsString(), QStringLiteral("O01"));
        EXPECT_EQ(f.marcadas(), multipla ? QStringList({QStringLiteral("C01"), QStringLiteral("O01"), QStringLiteral("V03")})
                                         : QStringList({QStringLiteral("C01"), QStringLiteral("V03")}));
    }
}

TEST(FormFindRegistro, SelecionaRegistrosPorChave)
{
    FormPreenchido f;
    f.form.CriaIndice(QStringLiteral("Codigo"));
    f.form.ListaCamposChave->append(QStringLiteral("Codigo"));
    // Keys may come quoted or bare, and the outer commas are dropped: ",P01,'V02'," ticks P01 and
    // V02, while SelecaoString keeps the quotes as given. The index and the key field list are set
    // up beforehand.
    f.form.SelecionaRegistros(QStringLiteral(",P01,'V02',"));
    EXPECT_EQ(f.marcadas(), (QStringList{QStringLiteral("P01"), QStringLiteral("V02")}));
    EXPECT_EQ(f.form.SelecaoString, QStringLiteral("P01,'V02'"));
}

}  // namespace
