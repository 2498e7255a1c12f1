// Record selection in the pick-list window over a statement run on the
// stand-in, the confirm-only mode and its one-call lifetime, and the modal
// choice of one text from a list.
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "tests/client/functions/LinhaDeFiltroFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "client/components/BuscaUmRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Grid.h"

namespace {

// Each test first queues what the user does in the pick-list window, then calls
// SelecionaRegistros, which opens it and rewrites the caller's list. The list goes in as the keys
// to pre-choose and comes out as the keys chosen, so a test checks both what the window showed and
// what the list became.
class Selecao : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // The rows go in as 2/1, 1/2, 1/1, the exact reverse of key order, so a result in key
        // order cannot come from the order of insertion.
        Sql(QStringLiteral("CREATE TABLE T_SELECAO (EMP INTEGER, REV INTEGER, NOME VARCHAR(30));"
                           "INSERT INTO T_SELECAO VALUES (2, 1, 'Beta');"
                           "INSERT INTO T_SELECAO VALUES (1, 2, 'Alfa dois');"
                           "INSERT INTO T_SELECAO VALUES (1, 1, 'Alfa');"));
    }

    // Answers the pick-list window: `age` sees it, then the answer is given.
    void responde(TModalResult resposta, std::function<void(TfrmBuscaUmRegistro&)> age = {})
    {
        // The lambda captures by copy because it runs after responde() has returned, when
        // references to resposta and age would dangle.
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [=](QDialog* d) {
            auto* frm = d->findChild<TfrmBuscaUmRegistro*>();
            EXPECT_NE(frm, nullptr);
            // EXPECT_NE records a failure but does not stop, so the pointer is tested again before
            // use. An empty age means the window is answered without being looked at.
            if (frm && age)
                age(*frm);
            return resposta;
        });
    }

    // Walks the whole dataset and answers `campo` of each ticked row, in the dataset's order. It
    // needs the Sel column, so it does not suit a NOTMULT window, and it leaves the dataset at its
    // end: a test that then edits a row must position it again.
    static QStringList marcados(TClientDataSet& ds, const QString& campo)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Sel")).AsBoolean())
                out << ds.FieldByName(campo).AsString();
        return out;
    }

    // There is no ORDER BY, so the key order the tests expect has to come from the selection
    // itself.
    const QString sql = QStringLiteral("select EMP, REV, NOME from T_SELECAO");
};

TEST_F(Selecao, CompositeKeysArePreChosenOnlyOnAnExactMatchAndComeBackInKeyOrder)
{
    // Only the first entry is a real key. "1|1" lacks the <|> separator and "1<|>2 " has a
    // trailing blank, so neither ticks its row although rows 1/1 and 1/2 exist.
    QStringList lista{QStringLiteral("2<|>1"), QStringLiteral("1|1"), QStringLiteral("1<|>2 ")};
    responde(mrOk, [](TfrmBuscaUmRegistro& f) {
        EXPECT_EQ(f.windowTitle(), u"Revendas");
        EXPECT_TRUE(f.SelecaoMultipla);
        TClientDataSet& ds = f.cdsConsRegistro;
        // The tick column stands before the statement's own columns, which moves each of them up
        // by one: EMP is field 1, not 0.
        EXPECT_EQ(ds.Fields(0).FieldName, u"Sel");
        EXPECT_EQ(ds.Fields(1).FieldName, u"EMP");
        EXPECT_EQ(ds.Fields(2).FieldName, u"REV");
        // The title list renames the column: the statement says NOME, the entry "Nome|40" gives
        // the field name Nome and a display width of 40.
        EXPECT_EQ(ds.Fields(3).FieldName, u"Nome");
        EXPECT_EQ(ds.Fields(3).DisplayWidth(), 40);
        EXPECT_EQ(marcados(ds, QStringLiteral("Nome")), QStringList{QStringLiteral("Beta")});
        // Rows stand in key order; the user ticks the first as well.
        ds.First();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Nome")).AsString(), u"Alfa");
        // The tick is an ordinary field of the current row, so it must be set between Edit and
        // Post to reach the dataset.
        ds.Edit();
        ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
        ds.Post();
    });
    EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"),
                                            QStringLiteral("EMP;REV|3;Nome|40"), lista));
    // Beta was ticked before Alfa, yet 1<|>1 comes first: the order is that of the keys, not of
    // the ticking. The two entries that matched no row are gone, as the list is replaced and not
    // added to.
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1<|>1"), QStringLiteral("2<|>1")}));
}

TEST_F(Selecao, TheTitleListWidthsSizeTheGridColumns)
{
    QStringList lista;
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) {
        f.window()->show();  // the columns are made as the window opens
        const int w = QFontMetrics(f.font()).averageCharWidth();
        // Widths are looked up by field name, so the order of the columns does not matter. A
        // missing column reads as 0, which fails the check on REV.
        QMap<QString, int> larguras;
        for (const ui::GridColumn& c : f.cxgrdtvConsulta->Level()->columns)
            larguras[c.fieldName] = c.width;
        // A width in characters is the least a column gets: "REV" 3 wide is
        // widened to its caption, "Nome" 40 wide is wider than its names.
        EXPECT_GE(larguras.value(QStringLiteral("REV")), 3 * w + 8);
        // With an average character of 6 pixels this is 40 x 6 + 8 = 248; with 8 pixels it would
        // be 328, which the limit cuts to 300.
        EXPECT_EQ(larguras.value(QStringLiteral("Nome")), qMin(300, 40 * w + 8));
        // Without a width a column keeps the grid's own.
        EXPECT_EQ(larguras.value(QStringLiteral("EMP")), ui::GridColumn().width);
        f.window()->hide();
    });
    modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"),
                                QStringLiteral("EMP;REV|3;Nome|40"), lista);
}

TEST_F(Selecao, TheWindowTitleChoosesSingleOrMultipleChoice)
{
    // The NOTMULT prefix asks for single choice and is taken off the caption, so the bare prefix
    // leaves an empty title. It is matched by case: "notmultClientes" stays whole and gives
    // multiple choice.
    struct Caso {
        const char* titulo;
        bool multipla;
        const char* legenda;
    } casos[] = {
        {"NOTMULTClientes", false, "Clientes"},
        {"NOTMULT", false, ""},
        {"notmultClientes", true, "notmultClientes"},
        {"Clientes", true, "Clientes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        QStringList lista;
        // Capturing c by reference relies on the window opening inside the call below, while this
        // pass of the loop is still running.
        responde(mrOk, [&](TfrmBuscaUmRegistro& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.legenda));
            EXPECT_EQ(f.SelecaoMultipla, c.multipla);
            EXPECT_EQ(f.cdsConsRegistro.Fields(0).FieldName == u"Sel", c.multipla);
        });
        EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP"), QString::fromUtf8(c.titulo), QString(), lista));
        // Single choice hands back the current row, the first in key order;
        // multiple choice with nothing ticked hands back nothing.
        EXPECT_EQ(lista, c.multipla ? QStringList{} : QStringList{QStringLiteral("1")});
    }
}

TEST_F(Selecao, ASingleKeyIsReadAtSeleIndexToPreChoose)
{
    QStringList lista{QStringLiteral("Alfa dois")};
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) {
        EXPECT_EQ(marcados(f.cdsConsRegistro, QStringLiteral("NOME")), QStringList{QStringLiteral("Alfa dois")});
    });
    // The 2 is the position of NOME in the statement, counted from zero (EMP 0, REV 1, NOME 2);
    // the tick column added in front is not counted.
    EXPECT_FALSE(modulo().SelecionaRegistros(sql, QStringLiteral("NOME"), QStringLiteral("Nomes"), QString(), 2, lista));
    EXPECT_EQ(lista, QStringList{QStringLiteral("Alfa dois")});
}

// The caller's list is sorted in place even when the answer is false: {2, 1} comes back as {1, 2}.
// A caller may rely on its contents after a cancel, but not on its order.
TEST_F(Selecao, CancellingLeavesTheListSortedAndUnchosen)
{
    QStringList lista{QStringLiteral("2"), QStringLiteral("1")};
    responde(mrCancel);
    EXPECT_FALSE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP"), QStringLiteral("X"), QString(), lista));
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(Selecao, AnEmptyResultConfirmedInSingleChoiceGivesAnEmptyKey)
{
    QStringList lista{QStringLiteral("9")};
    responde(mrOk, [](TfrmBuscaUmRegistro& f) { EXPECT_TRUE(f.cdsConsRegistro.IsEmpty()); });
    EXPECT_TRUE(modulo().SelecionaRegistros(sql + QStringLiteral(" where EMP = 99"), QStringLiteral("EMP"),
                                            QStringLiteral("NOTMULTNada"), QString(), lista));
    // The list holds one empty text and is not itself empty, so a caller has to look at the key
    // and not just at the size. The earlier "9" is replaced.
    EXPECT_EQ(lista, QStringList{QString()});
}

// The user confirms a row from the grid: with the arrows and Enter, or with a
// double-click (in multiple choice the row is ticked as it is confirmed). The
// row handed back is the one chosen on the screen, not the dataset's first.
TEST_F(Selecao, EnterOrADoubleClickConfirmsTheRowChosenInTheGrid)
{
    enum class Gesto { SetasEEnter, DuploClique };
    struct Caso {
        const char* titulo;
        Gesto gesto;
        int linha;  // in key order: 1/1 Alfa, 1/2 Alfa dois, 2/1 Beta
        QStringList esperado;
    } casos[] = {
        {"NOTMULTRevendas", Gesto::SetasEEnter, 2, {QStringLiteral("2<|>1")}},
        {"NOTMULTRevendas", Gesto::DuploClique, 1, {QStringLiteral("1<|>2")}},
        {"Revendas", Gesto::DuploClique, 2, {QStringLiteral("2<|>1")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo + QString::number(c.linha).toStdString());
        QStringList lista;
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [&](QDialog* d) {
            auto* f = d->findChild<TfrmBuscaUmRegistro*>();
            if (!f)
                return mrNone;
            // The window has to be laid out for the row's rectangle to exist and for keys and
            // clicks to reach the grid; this attribute allows that without it appearing on the
            // screen.
            d->setAttribute(Qt::WA_DontShowOnScreen);
            d->resize(700, 400);
            d->show();
            QTableView* visao = f->cxgrdtvConsulta->gridWidget()->view();
            visao->setFocus();
            if (c.gesto == Gesto::SetasEEnter) {
                // The grid starts on row 0, so the number of presses equals the row's index: two
                // presses reach 2/1 Beta.
                for (int i = 0; i < c.linha; ++i)
                    QTest::keyClick(visao, Qt::Key_Down);
                QTest::keyClick(visao, Qt::Key_Return);
            } else {
                // visualRect() answers in viewport coordinates, which is why the clicks below go
                // to viewport() and not to the view itself.
                const QPoint ponto = visao->visualRect(visao->model()->index(c.linha, 1)).center();
                QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, ponto);
                QTest::mouseDClick(visao->viewport(), Qt::LeftButton, {}, ponto);
            }
            // The result is read from the form instead of being fixed at mrOk, so the test passes
            // only if the gesture itself confirmed the window.
            return f->modalResult();
        });
        EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QString::fromUtf8(c.titulo),
                                                QString(), lista));
        EXPECT_EQ(lista, c.esperado);
    }
}

// OK takes the row the find leaves shown, also before the find's delay ran
// out; a find that shows no row chooses nothing, as an empty list does.
TEST_F(Selecao, OkTakesTheRowTheFindShows)
{
    // The finds show that case is ignored ("beta" finds Beta) and that a match may lie inside the
    // text ("dois" finds Alfa dois). "gama" hides every row, and confirming then gives one empty
    // key.
    struct Caso {
        const char* busca;
        bool aplicada;  // the find's delay ran out before OK
        QStringList esperado;
    } casos[] = {
        {"beta", false, {QStringLiteral("Beta")}},
        {"dois", true, {QStringLiteral("Alfa dois")}},
        {"gama", false, {QString()}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.busca);
        QStringList lista;
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [&](QDialog* d) {
            auto* f = d->findChild<TfrmBuscaUmRegistro*>();
            if (!f)
                return mrNone;
            d->setAttribute(Qt::WA_DontShowOnScreen);
            d->show();
            ui::GridWidget* grade = f->cxgrdtvConsulta->gridWidget();
            QTest::keyClicks(grade->findEdit(), QString::fromLatin1(c.busca));
            // Runs the waiting find at once instead of letting the delay pass. In the other cases
            // OK is clicked while the find is still pending, so OK has to apply it before taking
            // the row.
            if (c.aplicada)
                grade->applyPendingFind();
            QTest::mouseClick(f->btnOk, Qt::LeftButton);
            return f->modalResult();
        });
        EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("NOME"), QStringLiteral("NOTMULTNomes"), QString(), lista));
        EXPECT_EQ(lista, c.esperado);
    }
}

// "Todos" and "Nenhum" act on the rows the filter row leaves on screen, as
// they do on those the find panel leaves: the rows it hides reach the caller
// as they were.
TEST_F(Selecao, TodosAndNenhumActOnTheRowsTheFilterRowShows)
{
    Sql(QStringLiteral("CREATE TABLE T_NOMES (NOME VARCHAR(20));"
                       "INSERT INTO T_NOMES VALUES ('SILVA');  INSERT INTO T_NOMES VALUES ('SOUZA');"
                       "INSERT INTO T_NOMES VALUES ('SILVEIRA'); INSERT INTO T_NOMES VALUES ('COSTA');"
                       "INSERT INTO T_NOMES VALUES ('SILVANO');"));
    const QStringList todos{QStringLiteral("COSTA"), QStringLiteral("SILVA"), QStringLiteral("SILVANO"),
                            QStringLiteral("SILVEIRA"), QStringLiteral("SOUZA")};
    struct Caso {
        const char* descricao;
        // A pointer to member lets each case name the button to press before any window exists.
        QPushButton* TfrmBuscaUmRegistro::*botao;
        const char* busca;  // find panel text, besides "SILV" in the filter row
        QStringList antes, esperado;
    } casos[] = {
        {"Todos", &TfrmBuscaUmRegistro::btnMarcaTodos, "",
         {},
         {QStringLiteral("SILVA"), QStringLiteral("SILVANO"), QStringLiteral("SILVEIRA")}},
        {"Nenhum", &TfrmBuscaUmRegistro::btnNenhum, "", todos, {QStringLiteral("COSTA"), QStringLiteral("SOUZA")}},
        {"Todos with a find text too", &TfrmBuscaUmRegistro::btnMarcaTodos, "ano", {QStringLiteral("COSTA")},
         {QStringLiteral("COSTA"), QStringLiteral("SILVANO")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Works on a copy, since the call rewrites the list it is given. In the "Nenhum" case all
        // five names go in ticked, the three shown are cleared, and the hidden COSTA and SOUZA
        // come back.
        QStringList lista = c.antes;
        teste::marcaPelaLinhaDeFiltro(dialogos, QStringLiteral("NOME"), QStringLiteral("SILV"), 3, c.botao, QString::fromLatin1(c.busca));
        EXPECT_TRUE(modulo().SelecionaRegistros(QStringLiteral("select NOME from T_NOMES"), QStringLiteral("NOME"),
                                                QStringLiteral("Nomes"), QString(), lista));
        EXPECT_EQ(lista, c.esperado);
    }
}

TEST_F(Selecao, ConfirmOnlyShowsEveryRowChosenForOneCallOnly)
{
    QStringList lista;
    // An empty text selects the default caption, which replaces the title passed to
    // SelecionaRegistros.
    modulo().ApenasConfirmaMultiSelecaoRegistros(QString());
    responde(mrOk, [](TfrmBuscaUmRegistro& f) {
        EXPECT_EQ(f.windowTitle(), u"Confirme os dados");
        // Confirm-only still has the Sel column, with every row ticked, although the form is not
        // in multiple choice; SelecaoMultipla alone does not tell whether that column is there.
        EXPECT_FALSE(f.SelecaoMultipla);
        EXPECT_EQ(marcados(f.cdsConsRegistro, QStringLiteral("NOME")).size(), 3);
    });
    EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"), QString(), lista));
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1<|>1"), QStringLiteral("1<|>2"), QStringLiteral("2<|>1")}));
    // The call clears the switch itself, so it must be set again before each call that is to be
    // confirm-only.
    EXPECT_FALSE(modulo().FApenasConfirmaMultiSelecaoRegistros);

    modulo().ApenasConfirmaMultiSelecaoRegistros(QStringLiteral("Confirma as revendas"));
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) { EXPECT_EQ(f.windowTitle(), u"Confirma as revendas"); });
    EXPECT_FALSE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"), QString(), lista));
}

TEST_F(Selecao, AFailedCallStillClearsTheConfirmOnlySwitch)
{
    QStringList lista;
    // The two cases fail at different points: the first statement names a table that does not
    // exist, the second has a column width that is not a number. No window answer is queued for
    // either.
    struct Caso {
        const char* sql;
        const char* titulos;
    } casos[] = {
        {"select NADA from TABELA_QUE_NAO_EXISTE", ""},
        {"select EMP, REV, NOME from T_SELECAO", "EMP|x"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        modulo().ApenasConfirmaMultiSelecaoRegistros(QStringLiteral("Confirma"));
        EXPECT_ANY_THROW(modulo().SelecionaRegistros(QString::fromUtf8(c.sql), QStringLiteral("EMP"), QStringLiteral("Revendas"),
                                                     QString::fromUtf8(c.titulos), lista));
        EXPECT_FALSE(modulo().FApenasConfirmaMultiSelecaoRegistros);
    }
    // The next call is an ordinary multiple choice again.
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) {
        // The ordinary title and the absence of ticks together show that neither the caption nor
        // the choose-all of the failed calls was carried over.
        EXPECT_EQ(f.windowTitle(), u"Revendas");
        EXPECT_TRUE(marcados(f.cdsConsRegistro, QStringLiteral("NOME")).isEmpty());
    });
    modulo().SelecionaRegistros(sql, QStringLiteral("EMP"), QStringLiteral("Revendas"), QString(), lista);
}

TEST_F(Selecao, InputComboBoxChoosesOneTextOfTheList)
{
    const QStringList cores{QStringLiteral("Azul"), QStringLiteral("Verde"), QStringLiteral("Preto")};
    // A starting text that is not in the list shows no entry (index -1), and OK then answers true
    // with an empty text. A true result therefore does not promise an entry of the list.
    struct Caso {
        const char* inicial;
        int indiceMostrado;
        TModalResult resposta;
        bool resultado;
        const char* final_;
    } casos[] = {
        {"Verde", 1, mrOk, true, "Verde"},
        {"Roxo", -1, mrOk, true, ""},
        {"Verde", 1, mrCancel, false, "Verde"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicial);
        dialogos.expectForm(QStringLiteral("frmInputComboBox"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u"Cor");
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("Combo"));
            EXPECT_EQ(combo->currentIndex(), c.indiceMostrado);
            EXPECT_EQ(combo->count(), 3);
            QString letras;
            for (char l = 'A'; l <= 'Z'; ++l)
                letras += QLatin1Char(l);
            for (char l = 'a'; l <= 'z'; ++l)
                letras += QLatin1Char(l);
            // The mean width of the 52 letters is the unit the dialog is scaled by: at 7 pixels
            // the expected width is (180 x 7 + 2) / 4 = 315 in whole numbers.
            const int w = QFontMetrics(d->font()).horizontalAdvance(letras) / 52;
            EXPECT_EQ(d->width(), (180 * w + 2) / 4);
            auto* cancela = d->findChild<QPushButton*>(QStringLiteral("btnCancelar"));
            // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the
            // edge before the 13 pixels below the button. A button at 80 with height 25 has bottom
            // 104, giving a dialog 118 high.
            EXPECT_EQ(d->height(), cancela->geometry().bottom() + 1 + 13);
            EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("btnOK"))->isDefault());
            return c.resposta;
        });
        QString escolha = QString::fromUtf8(c.inicial);
        EXPECT_EQ(modulo().InputComboBox(QStringLiteral("Cor"), QStringLiteral("Escolha a cor"), cores, escolha), c.resultado);
        EXPECT_EQ(escolha, QString::fromUtf8(c.final_));
    }
}

}  // namespace
