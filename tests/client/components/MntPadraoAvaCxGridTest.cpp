// The base screen with filter, result grid and record tab, through a
// descendant on the demo database's periods.
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "tests/client/components/TelasBaseFixture.h"

using namespace componentstest;

namespace {

// Opens a screen over a dataset and drives it by keys, clicks, focus changes and closing, then
// reads back the dataset state, the database, the focus and the calls recorded in chamadas.
// Closing only asks for the form's deletion; liberaFechadas carries it out, and tela, which turns
// null with the form, tells whether the screen is gone. A question the screen is expected to ask
// is announced to dialogos before the action that raises it.
const char kSqlPeriodos[] = "select COD_PERIODO, DTA_INICIO, DTA_FIM from MCC_PERIODO order by COD_PERIODO";

// Fixture that opens the screen, keeps a guarded pointer to it and frees whatever is left of it
// before the base fixture is torn down.
class MntPadraoAvaCxGrid : public TelaBase {
protected:
    // A screen on the periods, shown, on 202502.
    TfrmMntPeriodoTeste* abre(TClientDataSet* ds, const QString& chave = QStringLiteral("COD_PERIODO"),
                              const QString& outro = QString())
    {
        auto* form = ui::createForm<TfrmMntPeriodoTeste>(ds, chave, outro);
        // Remembered so that a test can see a closed screen vanish and TearDown can delete one
        // left open.
        tela = form;
        form->show();
        return form;
    }
    std::unique_ptr<TClientDataSet> periodos()
    {
        auto ds = tabela(QString::fromLatin1(kSqlPeriodos), QStringLiteral("MCC_PERIODO"), QStringLiteral("COD_PERIODO"));
        // Starts on 202502, which has 202501 before it and 202503 after it, so both Up and Down
        // have somewhere to go.
        ds->Locate(QStringLiteral("COD_PERIODO"), 202502);
        return ds;
    }
    // Runs the deletions a close asked for.
    static void liberaFechadas() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void TearDown() override
    {
        // A screen already closed is destroyed here, which makes tela null and the delete below
        // harmless; a screen still open is destroyed by that delete.
        liberaFechadas();
        delete tela.data();
        TelaBase::TearDown();
    }

    // Turns null by itself when the form is destroyed, by whatever route. The raw form pointer a
    // test holds does not, and must not be used after that.
    QPointer<TfrmMntPeriodoTeste> tela;
};

int periodoAtual(TClientDataSet& ds) { return ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(); }

// Each row opens a new screen, sends one key and checks the outcome. The database is carried over
// from row to row, so their order counts: the deletion comes next to last, and the row after it
// expects 11 periods instead of 12.
TEST_F(MntPadraoAvaCxGrid, DataEntryKeysActByState)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Caso {
        const char* nome;
        bool editando;
        int key;
        Qt::KeyboardModifiers mods;
        TModalResult resposta;  // mrNone: no question expected
        TDataSetState estado;
        // 0 leaves the current period unchecked, as for a record just inserted or a screen that
        // closed.
        int periodo;
        int periodosNoBanco;
        bool fechada;
    };
    // The rows with Ctrl+Shift and with Home alone hold the modifiers to an exact match. Deleting
    // 202502 must land on the next record, 202503.
    const Caso casos[] = {
        {"Down moves on", false, Qt::Key_Down, {}, mrNone, dsBrowse, 202503, 12, false},
        {"Up moves back", false, Qt::Key_Up, {}, mrNone, dsBrowse, 202501, 12, false},
        {"Ctrl+Home goes first", false, Qt::Key_Home, ctrl, mrNone, dsBrowse, 202501, 12, false},
        {"Ctrl+End goes last", false, Qt::Key_End, ctrl, mrNone, dsBrowse, 202512, 12, false},
        {"Ctrl+Shift+End does nothing", false, Qt::Key_End, ctrlShift, mrNone, dsBrowse, 202502, 12, false},
        {"Home alone does nothing", false, Qt::Key_Home, {}, mrNone, dsBrowse, 202502, 12, false},
        {"F3 inserts", false, Qt::Key_F3, {}, mrNone, dsInsert, 0, 12, false},
        {"F2 while browsing does nothing", false, Qt::Key_F2, {}, mrNone, dsBrowse, 202502, 12, false},
        {"Esc while editing cancels", true, Qt::Key_Escape, {}, mrNone, dsBrowse, 202502, 12, false},
        {"F9 while editing cancels", true, Qt::Key_F9, {}, mrNone, dsBrowse, 202502, 12, false},
        {"F2 while editing posts", true, Qt::Key_F2, {}, mrNone, dsBrowse, 202502, 12, false},
        {"Down while editing does nothing", true, Qt::Key_Down, {}, mrNone, dsEdit, 202502, 12, false},
        {"Ctrl+Delete answered No keeps the record", false, Qt::Key_Delete, ctrl, mrNo, dsBrowse, 202502, 12, false},
        {"Ctrl+Shift+Delete does nothing", false, Qt::Key_Delete, ctrlShift, mrNone, dsBrowse, 202502, 12, false},
        {"Ctrl+Delete while editing does nothing", true, Qt::Key_Delete, ctrl, mrNone, dsEdit, 202502, 12, false},
        {"Ctrl+Delete answered Yes deletes", false, Qt::Key_Delete, ctrl, mrYes, dsBrowse, 202503, 11, false},
        {"Esc while browsing closes", false, Qt::Key_Escape, {}, mrNone, dsBrowse, 0, 11, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto ds = periodos();
        TfrmMntPeriodoTeste* form = abre(ds.get());
        if (c.editando) {
            ds->Edit();
            // Changes a field so that posting and cancelling have something to work on.
            ds->FieldByName(QStringLiteral("DTA_FIM")).SetAsDateTime(EncodeDate(2025, 2, 27));
        }
        if (c.resposta != mrNone)
            dialogos.expectMessage(QStringLiteral("Excluir este registro?"), c.resposta);
        // The key is sent to a child control, not to the form, so the screen has to pick it up
        // from there.
        tecla(form->chkMarca, c.key, c.mods);
        // Without this a screen closed by Esc would still exist at the next check, its deletion
        // only queued.
        liberaFechadas();
        EXPECT_EQ(tela.isNull(), c.fechada);
        if (tela) {
            EXPECT_EQ(ds->State(), c.estado);
        }
        if (c.periodo) {
            EXPECT_EQ(periodoAtual(*ds), c.periodo);
        }
        // No change may be left waiting in the dataset: F2 and the confirmed deletion must already
        // have been applied, and an edit still open has not been logged yet.
        EXPECT_EQ(ds->ChangeCount(), 0);
        EXPECT_EQ(conta(QStringLiteral("select count(*) from MCC_PERIODO")), c.periodosNoBanco);
        // Rows that end in edit or insert are cancelled, so the screen is not deleted with a
        // record half entered.
        if (ds->State() != dsBrowse)
            ds->Cancel();
        // Deletes the screen while its dataset still exists, since ds ends with this pass. After
        // the closing row tela is null and nothing happens.
        delete tela.data();
    }
}

// A control that handles its own keys receives them all, in order, and the screen does not act on
// them. F8 then leads back to the result, or to the filter when the dataset is empty.
TEST_F(MntPadraoAvaCxGrid, KeysSkipControlsWithOwnHandlerAndF8ShowsResult)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get());
    for (int key : {Qt::Key_F3, Qt::Key_F2, Qt::Key_F9})
        tecla(form->edtProprio, key);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(form->teclasProprias, (QList<int>{Qt::Key_F3, Qt::Key_F2, Qt::Key_F9}));

    // Starting from the record tab makes F8 change both levels of tabs, the outer one to the query
    // and the inner one to the result.
    form->pgePrincipal->setCurrentWidget(form->tabManutencao);
    tecla(form->edtChavePeriodo, Qt::Key_F8);
    EXPECT_EQ(form->pgePrincipal->currentWidget(), form->tabConsulta);
    EXPECT_EQ(form->pgeConsulta->currentWidget(), form->tabResultado);

    // With no records F8 goes to the filter.
    auto vazio = tabela(QStringLiteral("select COD_PERIODO, DTA_INICIO, DTA_FIM from MCC_PERIODO where COD_PERIODO = 0"),
                        QStringLiteral("MCC_PERIODO"), QStringLiteral("COD_PERIODO"));
    // tela follows a single form, so the first screen goes before the second is opened.
    delete tela.data();
    form = abre(vazio.get());
    form->pgePrincipal->setCurrentWidget(form->tabManutencao);
    tecla(form->edtChavePeriodo, Qt::Key_F8);
    EXPECT_EQ(form->pgeConsulta->currentWidget(), form->tabFiltro);
}

// Each row fills one filter control and expects Limpar to empty it again. A control that Limpar
// missed would keep btnProcurar enabled and make the next row fail at its first check too.
TEST_F(MntPadraoAvaCxGrid, AnyFilterValueEnablesProcurarAndLimparClearsAll)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* f = abre(ds.get());
    using Preenche = std::function<void()>;
    // Index 0 of the list combo counts as a value, so choosing the first item is enough to allow a
    // search.
    const std::pair<const char*, Preenche> casos[] = {
        {"edit", [f] { f->edtCodigo->setText(QStringLiteral("202501")); }},
        {"month/year edit", [f] { f->edtMesAno->setEditText(QStringLiteral("01/2025")); }},
        {"memo", [f] { f->memObs->setPlainText(QStringLiteral("x")); }},
        {"radio group", [f] { f->rdgSituacao->setItemIndex(1); }},
        {"list combo", [f] { f->cmbLista->setCurrentIndex(0); }},
        {"typed combo", [f] { f->cmbDigitado->setEditText(QStringLiteral("VEN")); }},
        {"check box", [f] { f->chkPagos->setChecked(true); }},
        {"one check-list item", [f] { f->clbTipos->item(1)->setCheckState(Qt::Checked); }},
        // A date set from code tells nobody: the screen asks again.
        {"date picker", [f] { f->dtpInicio->SetDate(EncodeDate(2025, 1, 1)); f->EdtConsultaChange(); }},
        {"spin edit", [f] { f->speAno->setValue(2025); }},
    };
    for (const auto& [nome, preenche] : casos) {
        SCOPED_TRACE(nome);
        EXPECT_FALSE(f->btnProcurar->isEnabled());
        preenche();
        EXPECT_TRUE(f->btnProcurar->isEnabled());
        f->btnLimpar->click();
        EXPECT_FALSE(f->btnProcurar->isEnabled());
        // Asked apart from the button, because a date picker changed from code notifies nobody: a
        // disabled button alone would not prove that the values are gone.
        EXPECT_FALSE(components::filtroTemValor(f, f->tabFiltro));
    }
    // Limpar leaves the focus on the first filter field.
    EXPECT_EQ(f->focusWidget(), f->edtCodigo);
}

// Return on a filter field runs the search only when there is something to search for, and moves
// the focus to the search button.
TEST_F(MntPadraoAvaCxGrid, EnterOnFilterRunsProcurarUnlessOnLimpar)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* f = abre(ds.get());
    f->edtCodigo->setFocus();
    tecla(f->edtCodigo, Qt::Key_Return);
    EXPECT_EQ(f->procuras, 0);  // nothing typed: "&Procurar" is disabled

    f->edtCodigo->setText(QStringLiteral("202501"));
    tecla(f->edtCodigo, Qt::Key_Return);
    EXPECT_EQ(f->procuras, 1);
    EXPECT_EQ(f->focusWidget(), f->btnProcurar);

    f->btnLimpar->setFocus();
    f->edtCodigo->setText(QStringLiteral("202501"));
    f->btnLimpar->setFocus();
    // The filter holds a value at this point, yet the count must stay at 1: Return on Limpar is
    // not taken as a search.
    tecla(f->btnLimpar, Qt::Key_Return);
    EXPECT_EQ(f->procuras, 1);
}

// Runs the same close twice, once for each answer, with a different date each time so that the
// database can tell afterwards which of them was saved.
TEST_F(MntPadraoAvaCxGrid, CloseAsksWhileEditingYesPostsNoCancels)
{
    for (TModalResult resposta : {mrYes, mrNo}) {
        SCOPED_TRACE(resposta == mrYes ? "Yes" : "No");
        auto ds = periodos();
        TfrmMntPeriodoTeste* form = abre(ds.get());
        ds->Edit();
        ds->FieldByName(QStringLiteral("DTA_FIM")).SetAsDateTime(resposta == mrYes ? EncodeDate(2025, 2, 20)
                                                                                    : EncodeDate(2025, 2, 21));
        dialogos.expectMessage(QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?"), resposta);
        form->close();
        liberaFechadas();
        EXPECT_TRUE(tela.isNull());
        EXPECT_EQ(ds->State(), dsBrowse);
        // Holds for both answers: Yes has applied the change and No has thrown it away.
        EXPECT_EQ(ds->ChangeCount(), 0);
    }
    // The passes share one database and Yes runs first. It wrote the 20th; had No saved as well,
    // the 21st would be found here.
    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select TO_CHAR(DTA_FIM, 'DD/MM/YYYY') from MCC_PERIODO where "
                                                 "COD_PERIODO = 202502")),
              QStringLiteral("20/02/2025"));
    // One entry for each close: the filter is stored whichever way the question was answered.
    EXPECT_EQ(chamadas.gravaDefault,
              (QStringList{QStringLiteral("frmMntPeriodoTeste/tabFiltro/true"), QStringLiteral("frmMntPeriodoTeste/tabFiltro/true")}));
}

// Closing the screen closes every open dataset that reads through the
// connection module's SQL connection, and only those.
TEST_F(MntPadraoAvaCxGrid, CloseClosesTheOpenDatasetsOfTheSqlConnection)
{
    TClientDataSet daConexao, outro;
    for (TClientDataSet* d : {&daConexao, &outro}) {
        d->FieldDefs.Add("CODIGO", ftInteger);
        d->CreateDataSet();
    }
    // Registration is the only difference between the two datasets, so it alone decides which one
    // gets closed.
    dm.SQLConnection.registerDataSet(&daConexao);
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get());
    form->close();
    liberaFechadas();
    EXPECT_FALSE(daConexao.Active());
    EXPECT_TRUE(outro.Active());
    // Undoes the registration made by hand above, because daConexao is a local variable and the
    // connection outlives it.
    dm.SQLConnection.unregisterDataSet(&daConexao);
}

// Answering Yes tries to store a period that already exists. The refusal has to call off the
// close, so that the user can correct the record instead of losing it.
TEST_F(MntPadraoAvaCxGrid, YesWhoseApplyIsRefusedKeepsTheScreenOpenOnTheFirstField)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get());
    ds->Insert();
    ds->FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(202501);  // already there
    dialogos.expectMessage(QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?"), mrYes);
    // Expected after the question: first the user is asked, then told that the record could not be
    // written.
    dialogos.expectMessage(QStringLiteral("Não foi possível gravar o registro."), mrOk);
    form->close();
    liberaFechadas();
    // Stops the test if the screen is gone, since the lines below go through the form pointer.
    ASSERT_FALSE(tela.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->edtChavePeriodo);
    // The filter is stored only by a close that goes through; the successful one below adds the
    // single entry.
    EXPECT_TRUE(chamadas.gravaDefault.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("select count(*) from MCC_PERIODO")), 12);

    // Closing while browsing asks nothing and keeps the filter as defaults.
    ds->Cancel();
    // Cancel ends an insert still open and this empties the change log, so the second close finds
    // nothing pending.
    ds->CancelUpdates();
    form->close();
    liberaFechadas();
    EXPECT_TRUE(tela.isNull());
    EXPECT_EQ(chamadas.gravaDefault, QStringList{QStringLiteral("frmMntPeriodoTeste/tabFiltro/true")});
}

// The first dataset has EMPRESA and REVENDA, which F3 must fill with 1 and 2. The second has
// neither, and F3 must still insert there and leave the key empty.
TEST_F(MntPadraoAvaCxGrid, InsertFillsCompanyAndDealershipWhenTheDatasetHasThem)
{
    auto movimentos = tabela(QStringLiteral("select NRO_OPERACAO, EMPRESA, REVENDA, COD_PERIODO, DESCRICAO from "
                                            "MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = 0"),
                             QStringLiteral("MCC_MOVIMENTO_EXTRA"), QStringLiteral("NRO_OPERACAO"));
    TfrmMntPeriodoTeste* form = abre(movimentos.get());
    form->pgePrincipal->setCurrentWidget(form->tabManutencao);
    tecla(form->edtChavePeriodo, Qt::Key_F3);
    ASSERT_EQ(movimentos->State(), dsInsert);
    EXPECT_EQ(movimentos->FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(movimentos->FieldByName(QStringLiteral("REVENDA")).AsInteger(), 2);
    EXPECT_EQ(form->barMsg->currentMessage(), QStringLiteral("INSERINDO"));
    // While a record is being entered, the close button and the first tab are shut off. The checks
    // after Esc make sure that both come back.
    EXPECT_FALSE(form->btnFechar->isEnabled());
    EXPECT_FALSE(form->pgePrincipal->isTabEnabled(0));
    EXPECT_EQ(form->focusWidget(), form->edtChavePeriodo);
    EXPECT_EQ(chamadas.ajustaCampoIndeterminado, 1);
    // During an insert Esc only cancels the record. The screen stays open, and the same form is
    // checked right after.
    tecla(form->edtChavePeriodo, Qt::Key_Escape);
    EXPECT_EQ(form->barMsg->currentMessage(), QString());
    EXPECT_TRUE(form->btnFechar->isEnabled());
    EXPECT_TRUE(form->pgePrincipal->isTabEnabled(0));
    delete tela.data();

    auto tipos = tabela(QStringLiteral("select TIPO_FORMULA, DESCRICAO from MCC_TIPO order by TIPO_FORMULA"),
                        QStringLiteral("MCC_TIPO"), QStringLiteral("TIPO_FORMULA"));
    form = abre(tipos.get(), QStringLiteral("TIPO_FORMULA"));
    tecla(form->edtChavePeriodo, Qt::Key_F3);
    EXPECT_EQ(tipos->State(), dsInsert);
    EXPECT_TRUE(tipos->FieldByName(QStringLiteral("TIPO_FORMULA")).IsNull());
    tecla(form->edtChavePeriodo, Qt::Key_Escape);
    // Edit is called from code, with no key pressed, so the text in the status bar has to follow
    // the dataset's state and not the keyboard.
    tipos->Edit();
    EXPECT_EQ(form->barMsg->currentMessage(), QStringLiteral("ALTERANDO"));
    tipos->Cancel();
}

TEST_F(MntPadraoAvaCxGrid, EnteringTheRecordPanelFocusesTheKeyEditFirst)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get(), QStringLiteral("COD_PERIODO"), QStringLiteral("DTA_FIM"));
    // Called directly, so the choice of edit is tested without needing an active window or a real
    // change of focus.
    form->pnlCentralEnter();
    EXPECT_EQ(form->focusWidget(), form->edtChavePeriodo);
    // Without a usable "CHAVE" edit, the first edit of any name.
    form->edtChavePeriodo->setEnabled(false);
    form->pnlCentralEnter();
    EXPECT_EQ(form->focusWidget(), form->edtOutro);
}

TEST_F(MntPadraoAvaCxGrid, GridPrintOutGoesThroughTheReportLayoutAndThePreview)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get());
    form->sPbTituloRelatorio = QStringLiteral("Períodos de comissão");
    // The preview is answered by the script; otherwise nobody would be there to close it.
    dialogos.expectForm(QStringLiteral("dxPrintPreview"), [](QDialog*) { return mrOk; });
    form->ResultadodaGrade1->trigger();
    // The recorded entry joins its values with bars. The title set on the screen comes first, and
    // the last five values are empty.
    EXPECT_EQ(chamadas.padraoRelatorio,
              QStringList{QStringLiteral("Períodos de comissão|MARIA GERENTE|ZELT MOTORS|ZELT MOTORS CENTRO LTDA|||||")});
}

}  // namespace

namespace {

TEST_F(MntPadraoAvaCxGrid, ResultGridOpensTheRecordOnEnterAndClosesOnEsc)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get());
    // Keys go to the grid's inner view, not to the table view object, which is not the widget that
    // receives them.
    QWidget* grade = form->vwResultado->gridWidget()->view();
    form->pgeConsulta->setCurrentWidget(form->tabResultado);
    // Put there by hand, with no edit going on, so that leaving the result tab has a text to
    // clear.
    form->barMsg->showMessage(QStringLiteral("ALTERANDO"));
    tecla(grade, Qt::Key_Return);
    EXPECT_EQ(form->pgePrincipal->currentWidget(), form->tabManutencao);
    form->pgePrincipal->setCurrentWidget(form->tabConsulta);
    form->pgeConsulta->setCurrentWidget(form->tabFiltro);
    EXPECT_EQ(form->barMsg->currentMessage(), QString());  // leaving the result clears the state bar
    // Esc sent to the grid closes the whole screen, as it does from other controls while browsing.
    tecla(grade, Qt::Key_Escape);
    liberaFechadas();
    EXPECT_TRUE(tela.isNull());
}

TEST_F(MntPadraoAvaCxGrid, FocusComingIntoTheRecordPanelLandsOnTheKeyEdit)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get(), QStringLiteral("COD_PERIODO"), QStringLiteral("DTA_FIM"));
    form->activateWindow();
    // QApplication::focusWidget only reports a widget of the active window, so the form has to be
    // active before the focus can be followed.
    QApplication::setActiveWindow(form);
    ASSERT_EQ(QApplication::activeWindow(), form);
    // Places the focus outside the record panel, so that what follows counts as entering it.
    form->edtCodigo->setFocus();
    form->pgePrincipal->setCurrentWidget(form->tabManutencao);
    // The tab change may carry the focus in by itself; else the user clicks in.
    if (!form->pnlCentral->isAncestorOf(QApplication::focusWidget()))
        form->chkMarca->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), form->edtChavePeriodo);
    // Moving inside the panel is not entering it again.
    form->chkMarca->setFocus();
    // If each focus change inside the panel were treated as an entry, the user could never leave
    // the key edit.
    EXPECT_EQ(QApplication::focusWidget(), form->chkMarca);
}

// A click on an edit of the record panel, coming from outside it, keeps the
// focus on the edit clicked: what is typed goes into that edit's field (the
// record enters editing), not into the key edit. So does the window's own
// return of the focus.
TEST_F(MntPadraoAvaCxGrid, AClickIntoTheRecordPanelKeepsTheEditClicked)
{
    auto ds = periodos();
    TfrmMntPeriodoTeste* form = abre(ds.get(), QStringLiteral("COD_PERIODO"), QStringLiteral("DTA_FIM"));
    form->activateWindow();
    QApplication::setActiveWindow(form);
    form->pgePrincipal->setCurrentWidget(form->tabManutencao);
    // The click has to come from outside the panel, the case in which the key edit might otherwise
    // take the focus.
    form->btnFechar->setFocus();
    ASSERT_EQ(ds->State(), dsBrowse);
    // A real mouse click gives the focus with a mouse reason, whereas setFocus without arguments
    // gives Qt's general one. The screen must respect the edit clicked.
    QTest::mouseClick(form->edtOutro, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form->edtOutro);
    // Selects the old date so that the typed one replaces it and is not mixed into it.
    form->edtOutro->selectAll();
    QTest::keyClicks(form->edtOutro, QStringLiteral("28/02/2026"));
    EXPECT_EQ(ds->State(), dsEdit);
    // The key is unchanged, so none of the typed text ended up in the key edit.
    EXPECT_EQ(periodoAtual(*ds), 202502);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("DTA_FIM")).AsString(), QStringLiteral("28/02/2026"));

    // The window given up and taken back: the focus comes back to the same edit.
    QWidget outra;
    outra.show();
    // Makes another window active and then the form again, so the focus returns because of the
    // window and not because of a click.
    QApplication::setActiveWindow(&outra);
    QApplication::setActiveWindow(form);
    EXPECT_EQ(QApplication::focusWidget(), form->edtOutro);
}

}  // namespace

namespace {

// Covers the screen opened inside a main window, where closing must remove the document window
// together with the form.
TEST_F(MntPadraoAvaCxGrid, AsADocumentWindowEscClosesTheWindowAndFreesTheScreen)
{
    auto ds = periodos();
    ui::MdiMainWindow principal;
    principal.show();
    auto* form = principal.OpenOnce<TfrmMntPeriodoTeste>(ds.get(), QStringLiteral("COD_PERIODO"), QString());
    // OpenOnce creates the form here instead of abre, so tela is set by hand to keep the null
    // check and the cleanup working.
    tela = form;
    ASSERT_EQ(principal.childForms().size(), 1);
    tecla(form->chkMarca, Qt::Key_Escape);
    liberaFechadas();
    EXPECT_TRUE(tela.isNull());
    // An empty frame left behind in the main window would still be counted here.
    EXPECT_TRUE(principal.childForms().isEmpty());
    // Closing by this road also stores the filter, and does so only once.
    EXPECT_EQ(chamadas.gravaDefault, QStringList{QStringLiteral("frmMntPeriodoTeste/tabFiltro/true")});
}

}  // namespace
