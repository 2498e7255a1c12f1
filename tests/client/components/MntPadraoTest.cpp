// The list-and-record base screen: its list built from the classic columns,
// the list's filter row and sorting on the dataset, keys, close and print-out.
#include <QFileInfo>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include "platform/os/Desktop.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/components/TelasBaseFixture.h"

using namespace componentstest;

namespace {

// Opens a real list-and-record screen over a client dataset and checks that what is done on the
// screen ends up in the dataset. The dataset, read by SQL in periodos() or built in memory, goes
// to abre(), which shows the form and keeps it in tela. The test then acts through the grid's
// model, keys or buttons and reads back the dataset's index, filter, state and current record.
// Answers to dialogs have to be queued on dialogos before the step that raises them. Closed forms
// are destroyed late, so liberaFechadas() comes before a look at tela.
class MntPadrao : public TelaBase {
protected:
    // The fixed size gives the width checks known ground: three columns of 40 fall short of the
    // grid, three of 300 exceed it. The pointer in tela is only overwritten, so a test that opens
    // a second screen deletes the first one itself.
    TfrmMntListaTeste* abre(TClientDataSet* ds, const QList<TColumn>& colunas)
    {
        auto* form = ui::createForm<TfrmMntListaTeste>(ds, colunas);
        tela = form;
        form->resize(722, 586);
        form->show();
        return form;
    }
    // The order goes as written into the SQL, so it must be a valid order-by list. An order other
    // than COD_PERIODO lets a test see that the screen has ordered the records itself.
    std::unique_ptr<TClientDataSet> periodos(const QString& ordem = QStringLiteral("COD_PERIODO"))
    {
        return tabela(QStringLiteral("select COD_PERIODO, DTA_INICIO, DTA_FIM from MCC_PERIODO order by ") + ordem,
                      QStringLiteral("MCC_PERIODO"), QStringLiteral("COD_PERIODO"));
    }
    static QList<TColumn> colunasPeriodo(int largura)
    {
        return {{QStringLiteral("COD_PERIODO"), QStringLiteral("Período"), largura, true},
                {QStringLiteral("DTA_INICIO"), QStringLiteral("Início"), largura, true},
                {QStringLiteral("DTA_FIM"), QStringLiteral("Fim"), largura, true}};
    }
    // A deleteLater() waits for an event loop the test body does not return to, so the pending
    // deletions are sent by hand; the null receiver means those of every object.
    static void liberaFechadas() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void TearDown() override
    {
        // Deletions still pending run first and null tela where they destroy the form; deleting
        // the null pointer then does nothing. The form goes before the base class's own teardown.
        liberaFechadas();
        delete tela.data();
        TelaBase::TearDown();
    }

    // Turns null when the form is destroyed, whoever does it. That is how the tests tell a closed
    // screen from one that stayed open, and why deleting tela.data() a second time does no harm.
    QPointer<TfrmMntListaTeste> tela;
};

int periodoAtual(TClientDataSet& ds) { return ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(); }

// Scheme types in memory, with a calculated column beside the data ones.
void preencheTipos(TClientDataSet& ds)
{
    ds.FieldDefs.Add("CODIGO", ftInteger);
    ds.FieldDefs.Add("DESCRICAO", ftString, 30);
    ds.CreateDataSet();
    ds.Close();
    // The fields are declared while the dataset is closed; created again below, it has the
    // calculated one beside the two stored.
    ds.AddField("CODIGO", ftInteger);
    ds.AddField("DESCRICAO", ftString, 30);
    ds.AddField("DOBRO", ftInteger, 0, fkCalculated);
    // DOBRO is worked out from CODIGO and never appended: code 2 shows 4, the value the filter
    // test types.
    ds.OnCalcFields = [](TClientDataSet& d) {
        d.FieldByName("DOBRO").SetAsInteger(d.FieldByName("CODIGO").AsInteger() * 2);
    };
    ds.CreateDataSet();
    // The codes come out of order (3, 1, 2), so that an ordering by CODIGO can be told from the
    // order of entry.
    for (auto [codigo, descricao] : {std::pair{3, "VENDAS"}, std::pair{1, "POS-VENDA"}, std::pair{2, "D'AGUA"}})
        ds.AppendRecord({codigo, QString::fromLatin1(descricao)});
    ds.First();
}

const QList<TColumn> kColunasTipo = {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 50, true},
                                     {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 80, true},
                                     {QStringLiteral("DOBRO"), QStringLiteral("Dobro"), 50, true}};

int somaLarguras(const ui::GridLevel& nivel)
{
    int soma = 0;
    for (const ui::GridColumn& c : nivel.columns)
        soma += c.width;
    return soma;
}

TEST_F(MntPadrao, NarrowColumnsGrowToTheGridLessItsMarginAndTheListOpensOrdered)
{
    // Read backwards, the set starts at its last period; landing on 202501 below proves that the
    // screen ordered it again.
    auto ds = periodos(QStringLiteral("COD_PERIODO desc"));
    TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(40));
    EXPECT_EQ(form->LstNomeCol, (QStringList{QStringLiteral("Período"), QStringLiteral("Início"), QStringLiteral("Fim")}));
    EXPECT_FALSE(form->grdCadastro->isVisible());
    EXPECT_FALSE(form->pnlProcura->isVisible());
    ASSERT_EQ(form->grdCadastroTV->columns.size(), 3);
    EXPECT_EQ(form->grdCadastroTV->columns[0].caption, QStringLiteral("Período"));
    EXPECT_EQ(form->grdCadastroTV->columns[0].width, 40);
    // The first column keeps its 40, so the width missing from 3 x 40 = 120 is made up by the
    // other two.
    EXPECT_EQ(somaLarguras(*form->grdCadastroTV), form->cxGrdMntPadrao->width() - 31);
    // Ordered by the first column, on the first record, without a sort mark.
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("COD_PERIODO"));
    EXPECT_EQ(periodoAtual(*ds), 202501);
    EXPECT_TRUE(form->grdCadastroTV->sort.isEmpty());
    // The next form uses the same dataset, and abre() would lose the only pointer to this one.
    delete tela.data();

    // Columns wider than the grid keep their widths.
    form = abre(ds.get(), colunasPeriodo(300));
    // 3 x 300 = 900, wider than the form's 722.
    EXPECT_EQ(somaLarguras(*form->grdCadastroTV), 900);
}

TEST_F(MntPadrao, SortingKeepsOnlyAscendingDataColumnsAndFindsTheRecordAgain)
{
    auto ds = periodos(QStringLiteral("DTA_FIM desc"));
    TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
    ui::GridModel* grade = form->cxGrdMntPadrao->model();
    // A record in the middle, so that finding it again differs from falling back to the first.
    ds->Locate(QStringLiteral("COD_PERIODO"), 202507);

    grade->clickSort(form->grdCadastroTV, QStringLiteral("DTA_INICIO"), false);  // ascending
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("DTA_INICIO"));
    EXPECT_EQ(periodoAtual(*ds), 202507);
    EXPECT_EQ(form->grdCadastroTV->sort.size(), 1);

    // The second click asks for descending order: the mark goes, while the index stays ascending
    // on the same column and the record is kept.
    grade->clickSort(form->grdCadastroTV, QStringLiteral("DTA_INICIO"), false);  // descending
    EXPECT_TRUE(form->grdCadastroTV->sort.isEmpty());
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("DTA_INICIO"));
    EXPECT_EQ(periodoAtual(*ds), 202507);

    TClientDataSet tipos;
    preencheTipos(tipos);
    delete tela.data();
    form = abre(&tipos, kColunasTipo);
    form->cxGrdMntPadrao->model()->clickSort(form->grdCadastroTV, QStringLiteral("DOBRO"), false);
    EXPECT_TRUE(form->grdCadastroTV->sort.isEmpty());  // a calculated column does not sort
    // The refused click leaves the index the screen set on opening, its first column.
    EXPECT_EQ(tipos.IndexFieldNames(), QStringLiteral("CODIGO"));
}

// The filter row's texts filter the dataset with the list's own test (the
// field's text as shown holds the typed text, case aside), so the form and
// the navigator hold the records the list shows. A quote, "%" or "_" is a
// character of the text, never part of an expression.
TEST_F(MntPadrao, FilterRowFiltersTheDatasetAsTheListShows)
{
    TClientDataSet tipos;
    preencheTipos(tipos);
    TfrmMntListaTeste* form = abre(&tipos, kColunasTipo);
    ui::GridModel* grade = form->cxGrdMntPadrao->model();
    struct Caso {
        const char* campo;
        const char* texto;
        bool filtrado;
        int registros;
    };
    // The cases run in order on one form, each starting from the filters the one before left.
    // "ven" finds VENDAS and POS-VENDA; the empty text brings back all three before the CODIGO
    // cases begin; "'2' or 1=1" finds nothing because no code holds that text. With CODIGO at "2",
    // the "4" in DOBRO leaves the dataset at one record.
    const Caso casos[] = {
        {"DESCRICAO", "ven", true, 2},
        {"DESCRICAO", "d'a", true, 1},
        {"DESCRICAO", "%", true, 0},
        {"DESCRICAO", "_", true, 0},
        {"DESCRICAO", "", false, 3},
        {"CODIGO", "2", true, 1},
        {"CODIGO", "'2' or 1=1", true, 0},
        // A value in a calculated column leaves the dataset's filter as it was.
        {"CODIGO", "2", true, 1},
        {"DOBRO", "4", true, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        grade->setColumnFilter(form->grdCadastroTV, QString::fromLatin1(c.campo), QString::fromUtf8(c.texto));
        EXPECT_EQ(tipos.Filtered(), c.filtrado);
        EXPECT_EQ(tipos.RecordCount(), c.registros);
        if (qstrcmp(c.campo, "DOBRO") != 0) {
            EXPECT_EQ(grade->filteredRowCount(), c.registros);
        }
    }
}

TEST_F(MntPadrao, DataEntryKeysActByState)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    struct Caso {
        const char* nome;
        bool editando;
        int key;
        Qt::KeyboardModifiers mods;
        TDataSetState estado;
        // 0 means the record is not checked: after F3 it is a new one with no period yet, and
        // after Esc the form is gone.
        int periodo;
        bool fechada;
    };
    const Caso casos[] = {
        {"Down moves on", false, Qt::Key_Down, {}, dsBrowse, 202502, false},
        {"Ctrl+End goes last", false, Qt::Key_End, ctrl, dsBrowse, 202512, false},
        {"Ctrl+Shift+Delete does nothing", false, Qt::Key_Delete, ctrl | Qt::ShiftModifier, dsBrowse, 202501, false},
        {"Ctrl+Delete while editing does nothing", true, Qt::Key_Delete, ctrl, dsEdit, 202501, false},
        {"F3 inserts", false, Qt::Key_F3, {}, dsInsert, 0, false},
        {"F9 while editing cancels", true, Qt::Key_F9, {}, dsBrowse, 202501, false},
        {"Esc while browsing closes", false, Qt::Key_Escape, {}, dsBrowse, 0, true},
    };
    // Each case has its own dataset and form, since a key may move the cursor, change the state or
    // destroy the form.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto ds = periodos();
        TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
        if (c.editando)
            ds->Edit();
        // The key is sent to a control, not to the form: it reaches the dataset because the screen
        // hooks its controls' keys.
        tecla(form->chkMarca, c.key, c.mods);
        // Esc closes the form by a deferred deletion; without this step tela would still be set.
        liberaFechadas();
        EXPECT_EQ(tela.isNull(), c.fechada);
        EXPECT_EQ(ds->State(), c.estado);
        if (c.periodo) {
            EXPECT_EQ(periodoAtual(*ds), c.periodo);
        }
        // The F3 case ends inserting and the Ctrl+Delete case editing; the record is given up
        // before the form goes.
        if (ds->State() != dsBrowse)
            ds->Cancel();
        delete tela.data();
    }

    // A control with its own handler is not hooked; F8 re-sorts by the first
    // column while the status bar says so.
    auto ds = periodos(QStringLiteral("DTA_FIM desc"));
    TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
    // edtProprio keeps its own handler: F3 is recorded in teclasProprias and inserts nothing.
    tecla(form->edtProprio, Qt::Key_F3);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(form->teclasProprias, QList<int>{Qt::Key_F3});
    // Opening already put the index on COD_PERIODO, so it is moved away first; otherwise F8 would
    // seem to work without doing anything.
    ds->SetIndexFieldNames(QStringLiteral("DTA_FIM"));
    QStringList mensagens;
    // Collects the changes in order. The empty text at the end is the message being cleared once
    // the sort is done.
    QObject::connect(form->barMsg, &QStatusBar::messageChanged, [&](const QString& m) { mensagens << m; });
    tecla(form->edtChave, Qt::Key_F8);
    EXPECT_EQ(mensagens, (QStringList{QStringLiteral("Ordenando tabela. Aguarde ..."), QString()}));
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("COD_PERIODO"));
}

TEST_F(MntPadrao, InsertFillsCompanyAndDealershipFromTheDatasetParameters)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("EMPRESA", ftInteger);
    ds.FieldDefs.Add("REVENDA", ftInteger);
    ds.FieldDefs.Add("USUARIO", ftInteger);
    ds.CreateDataSet();
    // The parameters are created without a value; opening the screen fills in 1 and 2, which F3
    // then carries into the new record.
    ds.Params.CreateParam(ftFloat, QStringLiteral("EMPRESA"));
    ds.Params.CreateParam(ftFloat, QStringLiteral("REVENDA"));
    // EMPRESA and REVENDA are not among the list's columns, yet the insert fills them.
    TfrmMntListaTeste* form = abre(&ds, {{QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 60, true}});
    EXPECT_EQ(ds.Params.ParamByName(QStringLiteral("EMPRESA")).Value, QVariant(1.0));
    EXPECT_EQ(ds.Params.ParamByName(QStringLiteral("REVENDA")).Value, QVariant(2.0));
    tecla(form->edtChave, Qt::Key_F3);
    ASSERT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("REVENDA")).AsInteger(), 2);
    EXPECT_EQ(form->barMsg->currentMessage(), QStringLiteral("INSERINDO"));
    EXPECT_EQ(form->focusWidget(), form->edtChave);
    EXPECT_EQ(chamadas.ajustaCampoIndeterminado, 1);
    // Back to browsing, so that the next F3 starts an insert of its own rather than finding one
    // open.
    ds.Cancel();

    // A screen whose edits lie on tabs keeps the focus where it is.
    form->VCom_Tabs = true;
    form->edtProprio->setFocus();
    // The key goes to chkMarca while edtProprio has the focus, so a jump to edtChave, as above,
    // would show.
    tecla(form->chkMarca, Qt::Key_F3);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(form->focusWidget(), form->edtProprio);
    ds.Cancel();
}

TEST_F(MntPadrao, CloseAnswersAndTheEndOfTheApplication)
{
    {
        SCOPED_TRACE("Yes, the change refused by the server");
        auto ds = periodos();
        TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
        ds->Insert();
        ds->FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(202503);
        // Two dialogs in a row: Yes to saving, then the notice that the save failed. Both are
        // queued first because close() runs through them before it returns.
        dialogos.expectMessage(QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?"), mrYes);
        dialogos.expectMessage(QStringLiteral("Não foi possível gravar o registro."), mrOk);
        form->close();
        liberaFechadas();
        // A failed save must keep the form open. This is an ASSERT because the next line uses the
        // form.
        ASSERT_FALSE(tela.isNull());
        EXPECT_EQ(form->focusWidget(), form->edtChave);
        ds->Cancel();
        // Cancel() ends the edit in progress; CancelUpdates() drops changes held in the client
        // dataset but not applied to the server.
        ds->CancelUpdates();
        delete tela.data();
    }
    {
        SCOPED_TRACE("No cancels; the list filter goes");
        auto ds = periodos();
        TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
        // The filter is set so that the close has one to remove: the dataset outlives the form and
        // must not go on hiding records.
        form->cxGrdMntPadrao->model()->setColumnFilter(form->grdCadastroTV, QStringLiteral("COD_PERIODO"),
                                                        QStringLiteral("202501"));
        ds->Edit();
        dialogos.expectMessage(QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?"), mrNo);
        form->close();
        liberaFechadas();
        EXPECT_TRUE(tela.isNull());
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_FALSE(ds->Filtered());
        EXPECT_EQ(ds->Filter(), QString());
        // An ordinary close does not end the application; the next block, with the flag set,
        // expects 1.
        EXPECT_EQ(encerrou, 0);
    }
    {
        SCOPED_TRACE("FecharAposExecucao");
        auto ds = periodos();
        apl.SetFecharAposExecucao(true);
        TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
        // No record is being edited, so this close has no question to ask.
        form->close();
        liberaFechadas();
        EXPECT_EQ(encerrou, 1);
    }
}

TEST_F(MntPadrao, PrintTitleComesFromTheCaption)
{
    // The word "Manutenção" goes, and with it a following "de", "das" or "dos". Without one of
    // these (Layout Txt) only the first word is dropped, and a caption that does not start with it
    // stays whole.
    const std::pair<const char*, const char*> casos[] = {
        {"Manutenção de Períodos", "Períodos"},
        {"Manutenção das Regras", "Regras"},
        {"Manutenção dos Vendedores", "Vendedores"},
        {"Manutenção Layout Txt", "Layout Txt"},
        {"Férias", "Férias"},
    };
    for (const auto& [legenda, titulo] : casos)
        EXPECT_EQ(components::tituloPelaLegenda(QString::fromUtf8(legenda)), QString::fromUtf8(titulo)) << legenda;

    auto ds = periodos();
    TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
    // The click opens the preview, so its answer is queued first. The title checked afterwards
    // comes from the form's own caption.
    dialogos.expectForm(QStringLiteral("dxPrintPreview"), [](QDialog*) { return mrOk; });
    form->btnImpressoraNovoMntPadrao->click();
    EXPECT_EQ(form->sLcTituloRelatorio, QStringLiteral("Períodos"));
}

TEST_F(MntPadrao, SpreadsheetExportWritesTheListAndOpensIt)
{
    QStringList abertos;
    // Stands in for the desktop: it notes the path instead of starting a program, and true reports
    // the file as opened. It holds a reference to abertos, so it must be removed before the test
    // returns.
    os::setDesktopOpener([&](const QUrl& u) {
        abertos << u.toLocalFile();
        return true;
    });
    auto ds = periodos();
    TfrmMntListaTeste* form = abre(ds.get(), colunasPeriodo(60));
    const QString arquivo = dir.file(QStringLiteral("periodos.xls"));
    dialogos.expectSaveFile(arquivo);
    form->btnExcelNovoMntPadrao->click();
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    EXPECT_EQ(abertos, QStringList{arquivo});

    // A file that cannot be written: the error in a dialog.
    dialogos.expectSaveFile(dir.file(QStringLiteral("sem/pasta/periodos.xls")));
    dialogos.expectMessage(QString(), mrOk);
    form->btnExcelNovoMntPadrao->click();
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    // Reached even after a failed check, since EXPECT goes on where ASSERT would return.
    os::setDesktopOpener(nullptr);
}

}  // namespace
