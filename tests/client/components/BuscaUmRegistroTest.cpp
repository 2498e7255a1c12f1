// The pick-list form: the search statement and the typed text, the search
// against the stand-in on the demo database, the chosen-records list,
// "Seleciona Todos" and its question, pre-ticking and the detail rows.
#include "client/components/BuscaUmRegistro.h"

#include "tests/client/components/ColunasGrade.h"
#include "tests/client/components/ComponentsFixture.h"
#include "tests/client/components/PainelFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Runs the form's tests against a test connection: dmConexao points at conexao for the length of
// each test, so the searches the form makes reach that database. Tests that need a search set
// LinhaSELECT and click or show the form. The others fill cdsConsRegistro by hand through linha
// and read the ticks back with marcados. A message or modal form that a test expects is scripted
// on dialogos before the step that raises it.
class BuscaUmRegistroTeste : public gradetest::Grade {
protected:
    void SetUp() override
    {
        Grade::SetUp();
        // Set only once the base set-up has run, and cleared in TearDown before the base tear-down
        // starts, so the global pointer does not stay on conexao after the test.
        dmConexao = &conexao;
    }
    void TearDown() override
    {
        dmConexao = nullptr;
        Grade::TearDown();
    }

    // A form over customers: CLIENTE and NOME filled from the columns of the
    // same names.
    std::unique_ptr<TfrmBuscaUmRegistro> formClientes(bool escolha = false, bool multipla = false)
    {
        auto frm = std::make_unique<TfrmBuscaUmRegistro>();
        // Both modes are set before the first CriaCampos, so the fields are declared on a form
        // that already has them. The search text and the index are left to each test.
        frm->EscolhaSelecao = escolha;
        frm->SelecaoMultipla = multipla;
        frm->CriaCampos(QStringLiteral("CLIENTE"), ftInteger, 0, QStringLiteral("CLIENTE"));
        frm->CriaCampos(QStringLiteral("NOME"), ftString, 100, QStringLiteral("NOME"));
        return frm;
    }

    // The dataset must be open already; the tests here call CriaIndice or CriaDataSet first. The
    // new row stays the current one after Post, so a test that wants the top row has to call First
    // itself.
    static void linha(TClientDataSet& ds, int cliente, const QString& nome)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("CLIENTE")).SetAsInteger(cliente);
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        ds.Post();
    }

    // Returns the CLIENTE of the rows whose Sel is true, in dataset order, which is the order the
    // expected lists must use. Sel is not among the fields formClientes declares; the form
    // supplies it. The walk leaves the dataset at its end, so the current row is lost.
    static QList<int> marcados(TClientDataSet& ds)
    {
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Sel")).AsBoolean())
                out << ds.FieldByName(QStringLiteral("CLIENTE")).AsInteger();
        return out;
    }
};

const QString kSelect = QStringLiteral("select CLIENTE, NOME from FAT_CLIENTE");

TEST_F(BuscaUmRegistroTeste, ComposesTheSearchWithTheTypedTextAsAnSqlString)
{
    // The expected text is compared character by character, spaces included. With an empty join
    // the condition opens with WHERE; with a join that already has a where, it is added with AND.
    struct Caso {
        const char* select;
        const char* join;
        const char* digitado;
        const char* esperado;
    } casos[] = {
        {"select NOME from FAT_CLIENTE", "", "abc",
         "select NOME from FAT_CLIENTE WHERE NOME LIKE 'abc%' order by NOME"},
        {"select NOME from FAT_CLIENTE", " where CLIENTE > 0", "abc",
         "select NOME from FAT_CLIENTE where CLIENTE > 0   AND NOME LIKE 'abc%' order by NOME"},
        // Quotes doubled; typed wildcards stay wildcards.
        {"select NOME from FAT_CLIENTE", "", "O'B%N_", "select NOME from FAT_CLIENTE WHERE NOME LIKE 'O''B%N_%' order by NOME"},
        {"select NOME from FAT_CLIENTE", "", "x' or '1'='1",
         "select NOME from FAT_CLIENTE WHERE NOME LIKE 'x'' or ''1''=''1%' order by NOME"},
        // A "%s" of the caller's own text is not the search's place.
        {"select NOME, '%s' TIPO from FAT_CLIENTE", "", "abc",
         "select NOME, '%s' TIPO from FAT_CLIENTE WHERE NOME LIKE 'abc%' order by NOME"},
    };
    for (const Caso& c : casos) {
        // A new form for each case, so no select, join or index carries over from the one before.
        TfrmBuscaUmRegistro frm;
        frm.LinhaSELECT = QString::fromUtf8(c.select);
        frm.LinhaJOIN = QString::fromUtf8(c.join);
        frm.CampoBUSCA = QStringLiteral("NOME");
        frm.LinhaORDEM = QStringLiteral(" order by NOME");
        frm.CriaCampos(QStringLiteral("NOME"), ftString, 100, QStringLiteral("NOME"));
        frm.CriaIndice(QStringLiteral("NOME"));
        // Only the text is composed here; no search runs. For example O'B%N_ becomes 'O''B%N_%':
        // the quote is doubled, the typed % and _ stay, and one % is added at the end.
        EXPECT_EQ(frm.ComandoBusca(QString::fromUtf8(c.digitado)), QString::fromUtf8(c.esperado)) << c.digitado;
    }
}

TEST_F(BuscaUmRegistroTeste, SearchForANameWithAQuoteFindsItsRow)
{
    auto frm = formClientes();
    frm->LinhaSELECT = kSelect;
    frm->CampoBUSCA = QStringLiteral("NOME");
    frm->LinhaORDEM = QStringLiteral(" order by NOME");
    frm->CriaIndice(QStringLiteral("CLIENTE"));
    frm->FormShow();
    // The form itself is never shown in this test, so isVisible would be false; isVisibleTo tells
    // whether the panel would show along with the form.
    EXPECT_TRUE(frm->pnlSELECAO->isVisibleTo(frm.get()));
    // With nothing typed the search button is off; setting a text below turns it on.
    EXPECT_FALSE(frm->SpdBuscaCli->isEnabled());

    frm->edtSeleciona->setText(QStringLiteral("O'BRI"));
    EXPECT_TRUE(frm->SpdBuscaCli->isEnabled());
    frm->SpdBuscaCliClick();
    // O'BRI is searched as LIKE 'O''BRI%', which must find one row. The assertion stops the test
    // here, since the next check reads that row.
    ASSERT_EQ(frm->cdsConsRegistro.RecordCount(), 1);
    EXPECT_EQ(frm->cdsConsRegistro.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("O'BRIEN"));
    EXPECT_TRUE(frm->btnSelecionar->isEnabled());

    // A typed "%" is a wildcard; a text that finds nothing says so and leaves the list empty.
    frm->edtSeleciona->setText(QStringLiteral("O%IEN"));
    frm->SpdBuscaCliClick();
    EXPECT_EQ(frm->cdsConsRegistro.RecordCount(), 1);
    dialogos.expectMessage(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."), mrOk);
    // The quote at the end shows that a search without results is still a valid statement. The
    // list held one row from the search before, so a count of 0 also proves that the old rows were
    // dropped.
    frm->edtSeleciona->setText(QStringLiteral("ZZZ'"));
    frm->SpdBuscaCliClick();
    EXPECT_EQ(frm->cdsConsRegistro.RecordCount(), 0);
}

// Shown as its callers show it, the form opens at its own size, and the rows
// of a search typed into its box come in columns that show them whole.
TEST_F(BuscaUmRegistroTeste, OpensAtItsSizeAndShowsTheRowsOfASearchWhole)
{
    auto frm = formClientes();
    frm->LinhaSELECT = kSelect;
    frm->CampoBUSCA = QStringLiteral("NOME");
    frm->LinhaORDEM = QStringLiteral(" order by NOME");
    frm->CriaIndice(QStringLiteral("CLIENTE"));
    QSize tamanho;
    QList<gradeteste::ColunaVista> vistas;
    QStringList cortadas;
    // Registered before ShowModal, because the callback plays the user while the form is open. It
    // copies what it sees into the three locals, which are checked after the form has closed, and
    // mrCancel is the result it closes with.
    dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [&](QDialog* d) {
        d->show();
        tamanho = d->size();
        // A lone % gives LIKE '%%', which matches any name that is not null, so the search brings
        // the whole table.
        QTest::keyClicks(frm->edtSeleciona, QStringLiteral("%"));
        QTest::keyClick(frm->edtSeleciona, Qt::Key_Return);
        vistas = gradeteste::ColunasVistas(*frm->cxgrdtvConsulta);
        cortadas = gradeteste::ColunasCortadas(*frm->cxgrdtvConsulta);
        return mrCancel;
    });
    frm->ShowModal();
    EXPECT_EQ(tamanho, QSize(631, 623));
    // Stops the test before vistas[1] is read if the grid does not show exactly two columns,
    // CLIENTE and NOME.
    ASSERT_EQ(vistas.size(), 2);
    // There is one text per grid row, so the size is the row count. It is compared with the
    // table's own count, so the test does not depend on how many customers there are.
    EXPECT_EQ(vistas[1].textos.size(), conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from FAT_CLIENTE")));
    // Joined into one string so that a failure prints each cut column with the width it needs and
    // the width it has.
    EXPECT_EQ(cortadas.join(u'|').toStdString(), "");
}

TEST_F(BuscaUmRegistroTeste, SelecionaAppendsARowOnce)
{
    auto frm = formClientes(true);
    frm->CriaIndice(QStringLiteral("CLIENTE"));
    linha(frm->cdsConsRegistro, 7, QStringLiteral("ANA"));
    linha(frm->cdsConsRegistro, 9, QStringLiteral("BIA"));
    // The second linha left the cursor on customer 9; this goes back to customer 7.
    frm->cdsConsRegistro.First();

    frm->btnSelecionarClick();
    // The second click finds customer 7 already chosen and must add nothing, so the count stays at
    // 1.
    frm->btnSelecionarClick();
    ASSERT_EQ(frm->cdsSelecionado.RecordCount(), 1);
    EXPECT_EQ(frm->cdsSelecionado.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("ANA"));
    EXPECT_EQ(frm->cdsConsRegistro.FieldByName(QStringLiteral("CLIENTE")).AsInteger(), 7);  // the main row stays

    frm->cdsConsRegistro.Next();
    frm->btnSelecionarClick();
    EXPECT_EQ(frm->cdsSelecionado.RecordCount(), 2);
    // Both customers are chosen by now: the removal takes the list from 2 rows to 1, and
    // BitBtn2Click from 1 to 0.
    frm->btnRemoverClick();
    EXPECT_EQ(frm->cdsSelecionado.RecordCount(), 1);
    frm->BitBtn2Click();
    EXPECT_EQ(frm->cdsSelecionado.RecordCount(), 0);
}

TEST_F(BuscaUmRegistroTeste, SelecionaTodosAsksAbove99Rows)
{
    // The limit lies between 99 and 100 rows. At 99 all are taken without a question, so that
    // case's answer is not used; at 100 the answer decides between all rows and none.
    struct Caso {
        int linhas;
        bool pergunta;
        TModalResult resposta;
        int escolhidos;
    } casos[] = {{99, false, mrNone, 99}, {100, true, mrYes, 100}, {100, true, mrNo, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas);
        auto frm = formClientes(true);
        frm->PermiteSelTodos = true;
        frm->LinhaSELECT = kSelect;
        // The join sets the number of rows: CLIENTE <= 99 must give 99. This needs customer keys
        // running from 1 without gaps, which the row count assertion below checks.
        frm->LinhaJOIN = QStringLiteral(" where CLIENTE <= %1").arg(c.linhas);
        frm->CriaIndice(QStringLiteral("CLIENTE"));
        frm->FormShow();  // without a search field the rows come at once
        ASSERT_EQ(frm->cdsConsRegistro.RecordCount(), c.linhas);
        EXPECT_TRUE(frm->btnSelTodos->isEnabled());
        if (c.pergunta)
            dialogos.expectMessage(QStringLiteral("A Consulta atual tem 100 registros."), c.resposta);
        frm->btnSelTodosClick();
        EXPECT_EQ(frm->cdsSelecionado.RecordCount(), c.escolhidos);
        // Nothing scripted may be left over, which proves that the question was really asked in
        // the 100-row cases.
        EXPECT_EQ(dialogos.pending(), 0);
    }
}

TEST_F(BuscaUmRegistroTeste, SelecionaRegistrosTicksTheListedKeys)
{
    // The key list may have outer commas, a single key, or keys in either kind of quotes with
    // spaces between them: '13', "16" ticks 13 and 16. An empty text ticks nothing.
    struct Caso {
        const char* texto;
        QList<int> esperados;
    } casos[] = {
        {",12,15,", {12, 15}},
        {"12", {12}},
        {"'13', \"16\"", {13, 16}},
        {"", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        auto frm = formClientes(false, true);
        frm->CriaDataSet();
        *frm->ListaCamposChave << QStringLiteral("CLIENTE");
        // Seven rows, 10 to 16, so that each list leaves other rows that must stay without a tick.
        for (int cliente = 10; cliente <= 16; ++cliente)
            linha(frm->cdsConsRegistro, cliente, QStringLiteral("C%1").arg(cliente));
        frm->SelecionaRegistros(QString::fromUtf8(c.texto));
        EXPECT_EQ(marcados(frm->cdsConsRegistro), c.esperados);
    }
    // "-1" repeats the last pre-selection, kept without its outer commas.
    auto frm = formClientes(false, true);
    frm->CriaDataSet();
    *frm->ListaCamposChave << QStringLiteral("CLIENTE");
    for (int cliente = 10; cliente <= 16; ++cliente)
        linha(frm->cdsConsRegistro, cliente, QStringLiteral("C%1").arg(cliente));
    frm->SelecionaRegistros(QStringLiteral(",11,14,"));
    EXPECT_EQ(frm->SelecaoString, QStringLiteral("11,14"));
    // Clears the ticks first; otherwise 11 and 14 would still be ticked and the "-1" check would
    // pass without doing anything.
    frm->btnNenhumClick();
    frm->SelecionaRegistros(QStringLiteral("-1"));
    EXPECT_EQ(marcados(frm->cdsConsRegistro), (QList<int>{11, 14}));
}

TEST_F(BuscaUmRegistroTeste, TodosTicksOnlyTheRowsTheFindTextShows)
{
    auto frm = formClientes(false, true);
    frm->CriaDataSet();
    // The three names with SILV are rows 1, 3 and 5, with others in between, so ticking a plain
    // run of rows would not pass.
    for (const auto& [cliente, nome] : {std::pair{1, "SILVA"}, {2, "SOUZA"}, {3, "SILVEIRA"}, {4, "COSTA"}, {5, "SILVANO"}})
        linha(frm->cdsConsRegistro, cliente, QString::fromUtf8(nome));
    frm->FormShow();
    ui::GridWidget* grade = frm->cxgrdtvConsulta->gridWidget();
    grade->findEdit()->setText(QStringLiteral("SILV"));
    // Applies the find text at once, so the click below does not run while the grid still shows
    // all five rows.
    grade->applyPendingFind();
    frm->btnMarcaTodosClick();
    EXPECT_EQ(marcados(frm->cdsConsRegistro), (QList<int>{1, 3, 5}));

    grade->findEdit()->clear();
    grade->applyPendingFind();
    // Rows 1, 3 and 5 are already ticked and must stay so: the button sets ticks, it does not
    // toggle them.
    frm->btnMarcaTodosClick();
    EXPECT_EQ(marcados(frm->cdsConsRegistro), (QList<int>{1, 2, 3, 4, 5}));
    frm->btnNenhumClick();
    EXPECT_TRUE(marcados(frm->cdsConsRegistro).isEmpty());
}

TEST_F(BuscaUmRegistroTeste, DetailRowsFollowTheMainRowAlsoWithAQuoteInTheKey)
{
    TfrmBuscaUmRegistro frm;
    frm.TemDetalhes = true;
    // Two key fields, separated by a semicolon; both take part in matching the detail rows to the
    // main row.
    frm.CamposChave = QStringLiteral("CLIENTE;NOME");
    frm.CriaCampos(QStringLiteral("CLIENTE"), ftInteger, 0, {});
    frm.CriaCampos(QStringLiteral("NOME"), ftString, 100, {});
    frm.CriaCamposDetalhe(QStringLiteral("CLIENTE"), ftInteger, 0, {});
    frm.CriaCamposDetalhe(QStringLiteral("NOME"), ftString, 100, {});
    frm.CriaCamposDetalhe(QStringLiteral("VEICULO"), ftString, 20, {});
    frm.CriaDataSet();
    const auto detalhe = [&](int cliente, const QString& nome, const QString& veiculo) {
        // The values go in the order the detail fields were declared: CLIENTE, NOME, VEICULO.
        frm.cdsConsDetalhe.AppendRecord({cliente, nome, veiculo});
    };
    detalhe(1, QStringLiteral("O'BRIEN"), QStringLiteral("HATCH"));
    detalhe(1, QStringLiteral("O'BRIEN"), QStringLiteral("SUV"));
    detalhe(2, QStringLiteral("ANA"), QStringLiteral("SEDAN"));
    linha(frm.cdsConsRegistro, 2, QStringLiteral("ANA"));
    linha(frm.cdsConsRegistro, 1, QStringLiteral("O'BRIEN"));

    frm.cdsConsRegistro.First();
    EXPECT_EQ(frm.cdsConsDetalhe.RecordCount(), 1);
    // The integer key is written bare and the text key in quotes, joined by AND. RecordCount
    // counts only the rows that pass this filter, so 1 of the 3 detail rows is left.
    EXPECT_EQ(frm.cdsConsDetalhe.Filter(), QStringLiteral("CLIENTE = 2 AND NOME = 'ANA'"));
    frm.cdsConsRegistro.Next();
    // Customer 1 has a quote in its key, and the filter must still find both of its detail rows.
    EXPECT_EQ(frm.cdsConsDetalhe.RecordCount(), 2);
    EXPECT_EQ(frm.cdsConsDetalhe.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("O'BRIEN"));
}

}  // namespace
