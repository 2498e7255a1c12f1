// The vacations screen on the demo absences: the search and its filters, the
// statement on the clipboard, the user shown by name, the checks before a
// post with each of the two day-list statements, the day list of a
// salesperson with two absences, and the user picker's OK on no row shown.
#include "client/commissions/MntFerias.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <set>

#include "client/commissions/MntPeriodo.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/FindRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/support/DatasRecusadas.h"

namespace {

using comissao::Cadastro;

TDateTime dia(int d, int m, int a) { return EncodeDate(a, m, d); }

class MntFerias : public Cadastro {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        vendedor = VendedorComDuasAusencias();
        form = ui::createForm<TfrmMntFerias>(nullptr, &dm);
        form->show();
    }
    void TearDown() override
    {
        delete form.data();
        Cadastro::TearDown();
    }

    // A search with these filters; the rows it found.
    int procura(const QString& usuarios, TDateTime inicio, TDateTime fim, bool todos = false)
    {
        form->pgePrincipal->setCurrentWidget(form->tabConsulta);
        form->btnLimparClick();
        form->edtVendedorCon->setText(usuarios);
        form->edtDataIniCon->SetDate(inicio);
        form->edtDataFimCon->SetDate(fim);
        form->ckbTodos->setChecked(todos);
        form->btnProcurarClick();
        return dm.cdsFerias.Active() ? dm.cdsFerias.RecordCount() : 0;
    }

    int vendedor = 0;
    QPointer<TfrmMntFerias> form;
};

TEST_F(MntFerias, TheSearchFiltersByUserAndByTheDaysAnAbsenceContains)
{
    ASSERT_GT(vendedor, 0);
    const QString lista = QString::number(vendedor);
    const int todas = Conta(QStringLiteral("select count(*) from MCC_FERIAS"));
    struct Caso {
        const char* nome;
        QString usuarios;
        TDateTime inicio, fim;
        bool todos;
        int linhas;
    };
    const Caso casos[] = {
        {"the user's list", lista, 0, 0, false, 2},
        {"first day in one, last day in the other", lista, dia(10, 3, 2026), dia(30, 4, 2026), false, 2},
        {"the first day alone counts", lista, dia(20, 3, 2026), dia(1, 6, 2026), false, 1},
        {"one date alone adds nothing", lista, dia(21, 3, 2026), 0, false, 2},
        {"Todos lists every absence", QStringLiteral("1"), dia(21, 3, 2026), dia(22, 3, 2026), true, todas},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(procura(c.usuarios, c.inicio, c.fim, c.todos), c.linhas);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), dm.cdsFerias.CommandText);
        EXPECT_EQ(form->pgeConsulta->currentWidget(), form->tabResultado);
        EXPECT_EQ(form->pgePrincipal->currentWidget(), c.linhas == 1 ? form->tabManutencao : form->tabConsulta);
    }
    EXPECT_EQ(form->pgeManutencao->currentWidget(), form->tstVendedor);
}

// A filter date that is no date, put in by any way (typed then Return or
// Tab, pasted, the middle button): one warning names it as given, the date
// shown goes back to the one held, and the Return that ran the check
// searches nothing; Return then searches with the dates shown.
TEST_F(MntFerias, AFilterDateThatIsNoDateIsRefusedAloudAndReturnSearchesNothing)
{
    form->pgePrincipal->setCurrentWidget(form->tabConsulta);
    form->edtVendedorCon->setText(QString::number(vendedor));
    form->edtDataIniCon->SetDate(dia(10, 3, 2026));
    form->edtDataFimCon->SetDate(dia(30, 4, 2026));
    QApplication::setActiveWindow(form);
    for (TDatePicker* data : {form->edtDataIniCon, form->edtDataFimCon}) {
        SCOPED_TRACE(data->objectName().toStdString());
        testsupport::recusaCadaData(dialogos, data, [&] { EXPECT_FALSE(dm.cdsFerias.Active()); });
    }
    form->edtDataFimCon->Edit()->setFocus();
    QTest::keyClick(form->edtDataFimCon->Edit(), Qt::Key_Return);
    EXPECT_EQ(dm.cdsFerias.Active() ? dm.cdsFerias.RecordCount() : 0, 2);
}

TEST_F(MntFerias, AnAbsenceLyingBetweenTheFilterDaysIsNotFound)
{
    dialogos.expectMessage(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."), mrOk);
    EXPECT_EQ(procura(QString::number(vendedor), dia(21, 3, 2026), dia(19, 4, 2026)), 0);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(form->pgeConsulta->currentWidget(), form->tabFiltro);
}

TEST_F(MntFerias, TypedUserCodesReachTheStatementOnlyAsNumbers)
{
    form->edtVendedorCon->setText(QStringLiteral("1) or (1=1"));
    EXPECT_THROW(form->btnProcurarClick(), EConvertError);
    EXPECT_FALSE(dm.cdsFerias.Active());
    EXPECT_FALSE(dm.cdsFerias.CommandText.contains(QStringLiteral("1=1")));
}

TEST_F(MntFerias, TheUserColumnShowsTheSalespersonsName)
{
    const QString nome =
        conexao.ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = %1").arg(vendedor));
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_EQ(form->vwResultadoUSUARIOGetDisplayText(vendedor), nome);
    // A user who is no salesperson of the dealership shows no name.
    EXPECT_EQ(form->vwResultadoUSUARIOGetDisplayText(999999), QString());
}

// A new absence: "+" leaves the user empty (the row's user 0 is no user), so
// the user's picker opens at once; the salesperson chosen there, the days
// typed and ✔ put the absence in the result grid under the user's name,
// although the search that filled the grid did not show that user.
TEST_F(MntFerias, ANewAbsenceStartsWithoutAUserAndIsListedByTheUsersName)
{
    const int outro = Conta(QStringLiteral("select min(USUARIO) from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1 "
                                           "and USUARIO <> %1")
                                .arg(vendedor));
    const QString nome =
        conexao.ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = %1").arg(outro));
    ASSERT_GT(outro, 0);
    ASSERT_FALSE(nome.isEmpty());
    ASSERT_EQ(procura(QString::number(vendedor), 0, 0), 2);
    form->grdResultadoDblClick();
    QApplication::setActiveWindow(form);
    QTest::mouseClick(form->navManutencao->Button(nbInsert), Qt::LeftButton);
    TClientDataSet& ds = dm.cdsFerias;
    ASSERT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(form->edtVendedor->edit()->text(), QString());

    // The picker is the first and only dialog.
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        TClientDataSet& linhas = *d->findChild<TfrmFindRegistro*>()->cdsConsRegistro;
        EXPECT_TRUE(linhas.Locate(QStringLiteral("Usuario"), outro));
        return mrOk;
    });
    QTest::mouseClick(form->edtVendedor->botao(), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(form->edtVendedor->edit()->text(), QString::number(outro));

    for (auto [data, texto] : {std::pair{form->edtInicio, "01062026"}, std::pair{form->edtFim, "05062026"}}) {
        TMaskEdit* edit = data->Edit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QTest::keyClicks(edit, QString::fromLatin1(texto));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QTest::mouseClick(form->navManutencao->Button(nbPost), Qt::LeftButton);
    ASSERT_EQ(ds.State(), dsBrowse);
    ASSERT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2")
                        .arg(outro)
                        .arg(dia(1, 6, 2026))),
              1);

    // The grid's rows as shown: the new one by its user's name.
    ui::GridModel* grade = form->vwResultado->gridWidget()->model();
    const int coluna = grade->columnOfField(QStringLiteral("USUARIO"));
    QStringList usuarios;
    for (int r = 0; r < grade->rowCount(); ++r)
        usuarios << grade->data(grade->index(r, coluna), Qt::DisplayRole).toString();
    EXPECT_TRUE(usuarios.contains(nome)) << usuarios.join(u'|').toStdString();
    EXPECT_FALSE(usuarios.contains(QString::number(outro))) << usuarios.join(u'|').toStdString();
}

// A user code of the filter that is not a number is refused in the screen's
// words: the field is named as the filter shows it.
TEST_F(MntFerias, AFilterUserThatIsNoNumberIsRefusedNamingTheField)
{
    form->pgePrincipal->setCurrentWidget(form->tabConsulta);
    form->edtVendedorCon->setText(QStringLiteral("%1,abc").arg(vendedor));
    dialogos.expectMessage(QStringLiteral("Filtro de Usuário: o valor 'abc' não é um número."), mrOk);
    QTest::mouseClick(form->btnProcurar, Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_FALSE(dm.cdsFerias.Active());
}

// With "Todos" ticked the filters are not read at all: a user filter that
// is no list of codes raises nothing, and every absence is listed.
TEST_F(MntFerias, TodosIgnoresAUserFilterThatIsNoNumber)
{
    const int todas = Conta(QStringLiteral("select count(*) from MCC_FERIAS"));
    ASSERT_GT(todas, 1);
    form->pgePrincipal->setCurrentWidget(form->tabConsulta);
    form->edtVendedorCon->setText(QStringLiteral("10' OR '1'='1"));
    QTest::mouseClick(form->ckbTodos, Qt::LeftButton);
    ASSERT_TRUE(form->ckbTodos->isChecked());
    QTest::mouseClick(form->btnProcurar, Qt::LeftButton);
    EXPECT_TRUE(dialogos.asked().isEmpty());
    ASSERT_TRUE(dm.cdsFerias.Active());
    EXPECT_EQ(dm.cdsFerias.RecordCount(), todas);
}

// A day that does not exist, typed into the absence's first day, is refused
// when the field is left, in the date editor's own words in Portuguese (the
// session put the kit's texts in Portuguese when it was built), once the
// focus has moved: never by a box inside the field's own focus-out. Back in
// the field and saved with ✔, the save names the wrong date and its field,
// and the field's own refusal is not told a second time; the stored absence
// keeps its first day.
TEST_F(MntFerias, AWrongDateTypedIsRefusedInPortuguese)
{
    procura(QString::number(vendedor), 0, 0);
    form->grdResultadoDblClick();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    const QString primeirosDias = QStringLiteral("select sum(DTA_FERIAS_INI) from MCC_FERIAS where USUARIO = %1").arg(vendedor);
    const QString antes = conexao.ExecutaSQLString(primeirosDias);
    form->edtInicio->SetFocus();
    TMaskEdit* edit = form->edtInicio->Edit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("31022025"));

    testsupport::DialogScriptAfterHandler respostas;
    respostas.expectMessage(QStringLiteral("'31/02/2025' não é uma data válida"), mrOk);
    {
        testsupport::DialogScriptAfterHandler::Sending saida;
        form->edtFim->SetFocus();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(respostas.pending(), 0);
    EXPECT_EQ(respostas.askedWhileSending, QList<bool>{false});
    ASSERT_FALSE(respostas.asked().isEmpty());
    EXPECT_EQ(respostas.asked().last().text, QStringLiteral("'31/02/2025' não é uma data válida"));
    EXPECT_EQ(respostas.asked().last().type, mtWarning);

    form->edtInicio->SetFocus();
    respostas.expectMessage(QStringLiteral("'31/02/2025' não é uma data válida. [Início]"), mrOk);
    {
        testsupport::DialogScriptAfterHandler::Sending salva;
        form->edtFim->SetFocus();
        QTest::mouseClick(form->navManutencao->Button(nbPost), Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(respostas.pending(), 0);
    EXPECT_EQ(respostas.askedWhileSending, (QList<bool>{false, true}));
    EXPECT_EQ(form->edtInicio->Edit()->Text(), QStringLiteral("31/02/2025"));
    EXPECT_EQ(conexao.ExecutaSQLString(primeirosDias), antes);
}

TEST_F(MntFerias, TwoAbsencesOfOneSalespersonListEachDayOnce)
{
    for (const char* banco : {"ORACLE", "SQLSERVER"}) {
        SCOPED_TRACE(banco);
        const std::vector<int> dias = commissions::diasDaLista(conexao, commissions::listaDiasFerias(QString::fromLatin1(banco), vendedor));
        EXPECT_EQ(dias.size(), size_t(12 + 19));
        EXPECT_EQ(std::set<int>(dias.begin(), dias.end()).size(), dias.size());
    }
}

class ChecagemFerias : public MntFerias, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        MntFerias::SetUp();
        cliente.apl.SetBancoDados(QString::fromLatin1(GetParam()));
        procura(QString::number(vendedor), 0, 0);
        form->grdResultadoDblClick();
    }
    // Posts the current row with this user text and these days (0 leaves a
    // day empty); the refusal expected, or none.
    void posta(const QString& usuario, TDateTime inicio, TDateTime fim, const char* recusa)
    {
        TClientDataSet& ds = dm.cdsFerias;
        form->edtVendedor->edit()->setText(usuario);
        for (auto [campo, valor] : {std::pair{"DTA_FERIAS_INI", inicio}, std::pair{"DTA_FERIAS_FIM", fim}})
            ds.FieldByName(QString::fromLatin1(campo)).SetAsDateTime(valor);
        if (recusa)
            dialogos.expectMessage(QString::fromUtf8(recusa), mrOk);
        form->navManutencao->BtnClick(nbPost);
        if (recusa) {
            EXPECT_NE(ds.State(), dsBrowse);
            ds.Cancel();
        } else {
            EXPECT_EQ(ds.State(), dsBrowse);
        }
    }
    int gravadas(int usuario, TDateTime inicio, TDateTime fim)
    {
        return Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2 "
                                    "and DTA_FERIAS_FIM = %3")
                         .arg(usuario)
                         .arg(inicio)
                         .arg(fim));
    }
};

TEST_P(ChecagemFerias, NewAbsencesKeepClearOfTheSameUsersDays)
{
    const QString eu = QString::number(vendedor);
    const int outro = Conta(QStringLiteral("select min(USUARIO) from MCC_FERIAS where USUARIO <> %1").arg(vendedor));
    struct Caso {
        const char* nome;
        QString usuario;
        TDateTime inicio, fim;
        const char* recusa;
    };
    const Caso casos[] = {
        {"no user", QString(), dia(1, 6, 2026), dia(5, 6, 2026), "Campo requerido não informado. [Usuário]"},
        {"no first day", eu, 0, dia(5, 6, 2026), "Campo requerido não informado. [Início Período]"},
        {"no last day", eu, dia(1, 6, 2026), 0, "Campo requerido não informado. [Fim Período]"},
        {"inverted", eu, dia(5, 6, 2026), dia(1, 6, 2026),
         "Data Final não pode ser menor que a Data do Inicial do Período"},
        {"starts inside", eu, dia(20, 3, 2026), dia(25, 3, 2026), "Data Inicial já faz parte de um período cadastrado"},
        {"ends inside", eu, dia(10, 4, 2026), dia(20, 4, 2026), "Data Final já faz parte de um período cadastrado"},
        {"encloses one", eu, dia(8, 3, 2026), dia(21, 3, 2026), "Período informado contém um período já cadastrado"},
        {"the day after", eu, dia(21, 3, 2026), dia(26, 3, 2026), nullptr},
        // Another user's absence is no conflict.
        {"on another user's days", QString::number(outro), dia(10, 3, 2026), dia(11, 3, 2026), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        form->navManutencao->BtnClick(nbInsert);
        ASSERT_EQ(dm.cdsFerias.State(), dsInsert);
        posta(c.usuario, c.inicio, c.fim, c.recusa);
        if (!c.usuario.isEmpty() && c.inicio && c.fim) {
            EXPECT_EQ(gravadas(c.usuario.toInt(), c.inicio, c.fim), c.recusa ? 0 : 1);
        }
    }
}

TEST_P(ChecagemFerias, AChangedAbsenceIsCheckedAgainstTheUsersOtherAbsences)
{
    TClientDataSet& ds = dm.cdsFerias;
    const QString eu = QString::number(vendedor);
    ASSERT_TRUE(ds.Locate(QStringLiteral("DTA_FERIAS_INI"), dia(9, 3, 2026)));
    ds.Edit();
    posta(eu, dia(9, 3, 2026), dia(25, 4, 2026), "Data Final já faz parte de um período cadastrado");
    ASSERT_TRUE(ds.Locate(QStringLiteral("DTA_FERIAS_INI"), dia(9, 3, 2026)));
    ds.Edit();
    // Its own stored days are no conflict.
    posta(eu, dia(9, 3, 2026), dia(15, 3, 2026), nullptr);
    EXPECT_EQ(gravadas(vendedor, dia(9, 3, 2026), dia(15, 3, 2026)), 1);
}

TEST_P(ChecagemFerias, AUserTextThatIsNoNumberIsRefused)
{
    form->navManutencao->BtnClick(nbInsert);
    form->edtVendedor->SetText(QStringLiteral("7 or 1=1"));
    TClientDataSet& ds = dm.cdsFerias;
    ds.FieldByName(QStringLiteral("DTA_FERIAS_INI")).SetAsDateTime(dia(1, 6, 2026));
    ds.FieldByName(QStringLiteral("DTA_FERIAS_FIM")).SetAsDateTime(dia(2, 6, 2026));
    // Refused in the words the user box refuses it in, never looked up.
    dialogos.expectMessage(
        QStringLiteral("Valor não aceito: 7 or 1=1. O caractere \" \" não é aceito: o campo aceita só números."), mrOk);
    form->navManutencao->BtnClick(nbPost);
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Cancel();
}

// A date changed and then saved or cancelled with the cursor still in the
// date field: the clicks that follow (into the other fields and out) leave the
// record unchanged, and "−" deletes it.
TEST_F(MntFerias, AfterSavingOrCancellingInADateFieldTheRecordCanBeDeleted)
{
    struct Caso {
        const char* nome;
        TNavigateBtn botao;
        TDateTime fim;  // the last day afterwards
    };
    const Caso casos[] = {{"saved", nbPost, dia(19, 3, 2026)}, {"cancelled", nbCancel, dia(20, 3, 2026)}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Banco(QStringLiteral("delete from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2;"
                             "insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (%1, %2, %3)")
                  .arg(vendedor)
                  .arg(dia(9, 3, 2026))
                  .arg(dia(20, 3, 2026)));
        ASSERT_EQ(procura(QString::number(vendedor), 0, 0), 2);
        TClientDataSet& ds = dm.cdsFerias;
        ASSERT_TRUE(ds.Locate(QStringLiteral("DTA_FERIAS_INI"), dia(9, 3, 2026)));
        form->grdResultadoDblClick();
        QApplication::setActiveWindow(form);
        TMaskEdit* fim = form->edtFim->Edit();
        QTest::mouseClick(fim, Qt::LeftButton, {}, QPoint(2, fim->height() / 2));
        QTest::keyClicks(fim, QStringLiteral("19032026"));
        ASSERT_EQ(ds.State(), dsEdit);
        QTest::mouseClick(form->navManutencao->Button(c.botao), Qt::LeftButton);
        ASSERT_EQ(ds.State(), dsBrowse);
        ASSERT_TRUE(fim->hasFocus());
        for (QWidget* alvo : {static_cast<QWidget*>(form->edtInicio->Edit()), static_cast<QWidget*>(fim),
                              static_cast<QWidget*>(form->edtVendedor->edit()), static_cast<QWidget*>(fim)})
            QTest::mouseClick(alvo, Qt::LeftButton);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(form->barMsg->currentMessage(), QString());
        EXPECT_EQ(ds.FieldByName(QStringLiteral("DTA_FERIAS_FIM")).AsDateTime(), c.fim);
        QToolButton* exclui = form->navManutencao->Button(nbDelete);
        ASSERT_TRUE(exclui->isEnabled());
        dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
        QTest::mouseClick(exclui, Qt::LeftButton);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2")
                            .arg(vendedor)
                            .arg(dia(9, 3, 2026))),
                  0);
    }
}

// A stored absence on screen: the Usuário picker, "ZZZ" typed into its
// Localizar box and OK with no row shown chooses nothing. The absence is not
// put into editing, its user stays in the edit and in the table, and closing
// the screen asks nothing (the scripted dialogs fail on a question).
TEST_F(MntFerias, AnOkOnNoUserShownLeavesTheAbsenceAsItWas)
{
    ASSERT_EQ(procura(QString::number(vendedor), 0, 0), 2);
    TClientDataSet& ds = dm.cdsFerias;
    ASSERT_TRUE(ds.Locate(QStringLiteral("DTA_FERIAS_INI"), dia(9, 3, 2026)));
    form->grdResultadoDblClick();
    QApplication::setActiveWindow(form);
    ASSERT_EQ(form->edtVendedor->edit()->text(), QString::number(vendedor));
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), comissao::okSemLinhaVisivel(QStringLiteral("ZZZ")));
    QTest::mouseClick(form->edtVendedor->botao(), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(form->barMsg->currentMessage(), QString());
    EXPECT_EQ(form->edtVendedor->edit()->text(), QString::number(vendedor));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("USUARIO")).AsInteger(), vendedor);
    QTest::mouseClick(form->btnFechar, Qt::LeftButton);
    liberaFechadas();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2")
                        .arg(vendedor)
                        .arg(dia(9, 3, 2026))),
              1);
}

// The record page opened before any search (its tab clicked), the user who
// came to add an absence inserts at once, by ✚ or by F3: the code and the
// days typed and ✔ store it, and the list, empty until then, shows it.
TEST_F(MntFerias, BeforeAnySearchTheRecordPageInsertsAtOnce)
{
    for (bool porF3 : {false, true}) {
        SCOPED_TRACE(porF3 ? "F3" : "the insert button");
        form->pgePrincipal->setCurrentWidget(form->tabConsulta);
        dm.cdsFerias.Close();
        QApplication::setActiveWindow(form);
        QTabBar* abas = form->pgePrincipal->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(form->pgePrincipal->indexOf(form->tabManutencao)).center());
        ASSERT_EQ(form->pgePrincipal->currentWidget(), form->tabManutencao);
        TClientDataSet& ds = dm.cdsFerias;
        ASSERT_TRUE(ds.Active());
        EXPECT_EQ(ds.RecordCount(), 0);
        EXPECT_TRUE(form->navManutencao->Button(nbInsert)->isEnabled());
        if (porF3) {
            TMaskEdit* inicio = form->edtInicio->Edit();
            QTest::mouseClick(inicio, Qt::LeftButton);
            QTest::keyClick(inicio, Qt::Key_F3);
        } else {
            QTest::mouseClick(form->navManutencao->Button(nbInsert), Qt::LeftButton);
        }
        ASSERT_EQ(ds.State(), dsInsert);
        const TDateTime primeiro = porF3 ? dia(1, 7, 2026) : dia(1, 6, 2026);
        QTest::keyClicks(form->edtVendedor->edit(), QString::number(vendedor));
        for (auto [data, texto] : {std::pair{form->edtInicio, porF3 ? "1/7/2026" : "1/6/2026"},
                                   std::pair{form->edtFim, porF3 ? "5/7/2026" : "5/6/2026"}}) {
            TMaskEdit* edit = data->Edit();
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
            QTest::keyClicks(edit, QString::fromLatin1(texto));
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        QTest::mouseClick(form->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        ASSERT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2")
                            .arg(vendedor)
                            .arg(primeiro)),
                  1);
        EXPECT_EQ(form->vwResultado->gridWidget()->model()->rowCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, ChecagemFerias, ::testing::Values("ORACLE", "SQLSERVER"));

}  // namespace
