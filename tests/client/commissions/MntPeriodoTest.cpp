// The periods screen on the demo periods (every month of 2025, back to back), with each of the two day-list statements:
// the checks of a new period and of a changed one, and what is stored; the code of a stored period, and the delete
// of a period that paid commissions or extra movements name.
#include "client/commissions/MntPeriodo.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <set>

#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/support/CabecalhoGrade.h"
#include "tests/support/Mouse.h"

namespace {

using comissao::Cadastro;

const char* const kInicioRequerido = "Campo requerido não informado. [Início Período]";
const char* const kFimRequerido = "Campo requerido não informado. [Fim Período]";
const char* const kInvertido = "Data Final não pode ser menor que a Data do Inicial do Período";
const char* const kInicioOcupado = "Data Inicial já faz parte de um período cadastrado";
const char* const kFimOcupado = "Data Final já faz parte de um período cadastrado";
const char* const kContem = "Período informado contém um período já cadastrado";

TDateTime dia(int d, int m, int a) { return EncodeDate(a, m, d); }

class MntPeriodo : public Cadastro, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        cliente.apl.SetBancoDados(QString::fromLatin1(GetParam()));
        form = ui::createForm<TfrmMntPeriodo>(nullptr, &dm);
        form->show();
    }
    void TearDown() override
    {
        delete form.data();
        Cadastro::TearDown();
    }

    // Posts the current row with these dates (0 leaves a date empty) through
    // the navigator; the refusal expected, or none.
    void posta(TDateTime inicio, TDateTime fim, const char* recusa)
    {
        TClientDataSet& ds = dm.cdsPeriodo;
        for (auto [campo, valor] : {std::pair{"DTA_INICIO", inicio}, std::pair{"DTA_FIM", fim}}) {
            if (valor == 0)
                ds.FieldByName(QString::fromLatin1(campo)).Clear();
            else
                ds.FieldByName(QString::fromLatin1(campo)).SetAsDateTime(valor);
        }
        const TDataSetState antes = ds.State();
        if (recusa)
            dialogos.expectMessage(QString::fromUtf8(recusa), mrOk);
        form->navCadastro->BtnClick(nbPost);
        if (recusa) {
            EXPECT_EQ(ds.State(), antes);
            ASSERT_FALSE(dialogos.asked().isEmpty());
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            ds.Cancel();
        } else {
            EXPECT_EQ(ds.State(), dsBrowse);
        }
    }
    // Stored periods with exactly these days.
    int gravados(TDateTime inicio, TDateTime fim)
    {
        return Conta(QStringLiteral("select count(*) from MCC_PERIODO where DTA_INICIO = %1 and DTA_FIM = %2")
                         .arg(inicio)
                         .arg(fim));
    }

    QPointer<TfrmMntPeriodo> form;
};

TEST_P(MntPeriodo, NewPeriodsKeepClearOfEveryStoredDay)
{
    struct Caso {
        const char* nome;
        TDateTime inicio, fim;
        const char* recusa;
    };
    const Caso casos[] = {
        {"no first day", 0, dia(31, 1, 2026), kInicioRequerido},
        {"no last day", dia(1, 1, 2026), 0, kFimRequerido},
        {"inverted", dia(31, 1, 2026), dia(1, 1, 2026), kInvertido},
        {"starts inside", dia(15, 12, 2025), dia(15, 1, 2026), kInicioOcupado},
        {"starts on a stored last day", dia(31, 12, 2025), dia(10, 1, 2026), kInicioOcupado},
        {"ends inside", dia(20, 12, 2024), dia(5, 1, 2025), kFimOcupado},
        {"encloses the stored ones", dia(1, 12, 2024), dia(31, 1, 2026), kContem},
        {"the day after", dia(1, 1, 2026), dia(31, 1, 2026), nullptr},
        {"a free single day", dia(15, 6, 2026), dia(15, 6, 2026), nullptr},
        // The one just stored counts like any other.
        {"inside the new one", dia(10, 1, 2026), dia(12, 1, 2026), kInicioOcupado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        form->navCadastro->BtnClick(nbInsert);
        ASSERT_EQ(dm.cdsPeriodo.State(), dsInsert);
        EXPECT_GT(dm.cdsPeriodo.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), 202512);
        posta(c.inicio, c.fim, c.recusa);
        if (c.inicio && c.fim) {
            EXPECT_EQ(gravados(c.inicio, c.fim), c.recusa ? 0 : 1);
        }
    }
}

// A period's code is its year and month: the "+" after the demo's December
// 2025 proposes January 2026, and the one after it February, shown in the key
// edit and stored with the row.
TEST_P(MntPeriodo, TheNewPeriodsCodeIsTheNextYearAndMonth)
{
    const struct {
        TDateTime inicio, fim;
        const char* codigo;
    } casos[] = {{dia(1, 1, 2026), dia(31, 1, 2026), "202601"}, {dia(1, 2, 2026), dia(28, 2, 2026), "202602"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        testsupport::clicaMouse(form->navCadastro->Button(nbInsert));
        ASSERT_EQ(dm.cdsPeriodo.State(), dsInsert);
        EXPECT_EQ(form->edtChave->text(), QString::fromLatin1(c.codigo));
        posta(c.inicio, c.fim, nullptr);
        EXPECT_EQ(Conta(QStringLiteral("select COD_PERIODO from MCC_PERIODO where DTA_INICIO = %1").arg(c.inicio)),
                  QString::fromLatin1(c.codigo).toInt());
    }
}

TEST_P(MntPeriodo, AChangedPeriodIsCheckedAgainstTheOthersOnly)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    struct Caso {
        const char* nome;
        TDateTime inicio, fim;
        const char* recusa;
    };
    const Caso casos[] = {
        {"into the month before", dia(25, 11, 2025), dia(31, 12, 2025), kInicioOcupado},
        {"over the month after", dia(1, 12, 2025), dia(5, 1, 2026), nullptr},
        {"inverted", dia(31, 12, 2025), dia(1, 12, 2025), kInvertido},
        // Its own stored days are no conflict.
        {"shortened", dia(2, 12, 2025), dia(30, 12, 2025), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(ds.Locate(QStringLiteral("COD_PERIODO"), 202512));
        ds.Edit();
        posta(c.inicio, c.fim, c.recusa);
        EXPECT_EQ(gravados(c.inicio, c.fim), c.recusa ? 0 : 1);
    }
}

TEST_P(MntPeriodo, WithNoStoredPeriodAnyOrderedPeriodIsTaken)
{
    Banco(QStringLiteral("delete from MCC_PERIODO"));
    EXPECT_TRUE(commissions::diasDaLista(conexao, commissions::listaDiasPeriodos(cliente.apl.BancoDados())).empty());
    form->navCadastro->BtnClick(nbInsert);
    posta(dia(1, 1, 2025), dia(31, 12, 2026), nullptr);
    EXPECT_EQ(gravados(dia(1, 1, 2025), dia(31, 12, 2026)), 1);
}

TEST_P(MntPeriodo, TheDayListHoldsEveryStoredDayOnce)
{
    const std::vector<int> dias =
        commissions::diasDaLista(conexao, commissions::listaDiasPeriodos(cliente.apl.BancoDados()));
    EXPECT_EQ(dias.size(), size_t(365));  // 2025
    EXPECT_EQ(std::set<int>(dias.begin(), dias.end()).size(), dias.size());
}

// "+" over a shown period: the date pickers show the new row's empty dates,
// and the dates typed into them are the ones stored.
TEST_P(MntPeriodo, ANewPeriodShowsAndStoresWhatIsTyped)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    ASSERT_TRUE(ds.Locate(QStringLiteral("COD_PERIODO"), 202512));
    ASSERT_FALSE(TDBDatePicker::IsEmptyText(form->edtInicio->Edit()->text()));
    QTest::mouseClick(form->navCadastro->Button(nbInsert), Qt::LeftButton);
    ASSERT_EQ(ds.State(), dsInsert);
    EXPECT_TRUE(TDBDatePicker::IsEmptyText(form->edtInicio->Edit()->text())) << form->edtInicio->Edit()->text().toStdString();
    EXPECT_TRUE(TDBDatePicker::IsEmptyText(form->edtFim->Edit()->text())) << form->edtFim->Edit()->text().toStdString();
    // Typed as the user does: into the focused picker, the date taken on leaving it.
    form->activateWindow();
    QApplication::setActiveWindow(form);
    for (auto [picker, texto] : {std::pair{form->edtInicio, "01012026"}, std::pair{form->edtFim, "31012026"}}) {
        picker->SetFocus();
        picker->Edit()->setCursorPosition(0);
        QTest::keyClicks(picker->Edit(), QString::fromLatin1(texto));
    }
    form->edtInicio->SetFocus();
    QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(gravados(dia(1, 1, 2026), dia(31, 1, 2026)), 1);
}

// Clicking into the dates of a stored period and out again, with keys that
// change nothing and the focus moved by Tab (whose release reaches the field
// the focus moved to), leaves the period unchanged: no editing, and closing
// the screen asks nothing (the scripted dialogs fail on a question).
TEST_P(MntPeriodo, ClickingThroughTheDatesLeavesThePeriodUnchanged)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    ASSERT_EQ(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), 202501);
    QApplication::setActiveWindow(form);
    for (TDBDatePicker* picker : {form->edtFim, form->edtInicio}) {
        SCOPED_TRACE(picker->objectName().toStdString());
        QTest::mouseClick(picker->Edit(), Qt::LeftButton);
        ASSERT_TRUE(picker->Edit()->hasFocus());
        for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Control, Qt::Key_Shift})
            QTest::keyClick(picker->Edit(), k);
        QTest::keyPress(picker->Edit(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(form->barMsg->currentMessage(), QString());
    }
    QTest::mouseClick(form->edtFim->Edit(), Qt::LeftButton);
    QTest::mouseClick(form->btnFechar, Qt::LeftButton);
    liberaFechadas();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(gravados(dia(1, 1, 2025), dia(31, 1, 2025)), 1);
}

// "+", the dates typed, the post: the screen stays on the period just saved,
// in the edits and in the list.
TEST_P(MntPeriodo, TheSavedNewPeriodStaysCurrent)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    QApplication::setActiveWindow(form);
    QTest::mouseClick(form->navCadastro->Button(nbInsert), Qt::LeftButton);
    ASSERT_EQ(ds.State(), dsInsert);
    for (auto [picker, texto] : {std::pair{form->edtInicio, "01012026"}, std::pair{form->edtFim, "31012026"}}) {
        QTest::mouseClick(picker->Edit(), Qt::LeftButton, {}, QPoint(2, picker->Edit()->height() / 2));
        QTest::keyClicks(picker->Edit(), QString::fromLatin1(texto));
        QTest::keyClick(picker->Edit(), Qt::Key_Tab);
    }
    QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
    ASSERT_EQ(ds.State(), dsBrowse);
    ASSERT_EQ(gravados(dia(1, 1, 2026), dia(31, 1, 2026)), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsString(), QStringLiteral("202601"));
    EXPECT_EQ(form->edtChave->text(), QStringLiteral("202601"));
    EXPECT_EQ(form->edtInicio->Edit()->Text(), QStringLiteral("01/01/2026"));
    const QModelIndex atual = form->cxGrdMntPadrao->view()->currentIndex();
    EXPECT_EQ(atual.siblingAtColumn(0).data().toString(), QStringLiteral("202601"));
}

// A click on the "Fim" caption orders the list by the date, so January's 31st
// comes before February's 28th (as text, 28/02/2025 would come first and
// 31/01/2025 after 30/11/2025). A second click asks for descending, which this
// list refuses: the sort mark goes and the rows keep the order by the date.
TEST_P(MntPeriodo, TheEndColumnSortsByDate)
{
    const QStringList porData = {"31/01/2025", "28/02/2025", "31/03/2025", "30/04/2025", "31/05/2025", "30/06/2025",
                                 "31/07/2025", "31/08/2025", "30/09/2025", "31/10/2025", "30/11/2025", "31/12/2025"};
    ui::GridWidget* grade = form->cxGrdMntPadrao;
    const auto fins = [grade] {
        QStringList textos;
        const int coluna = grade->model()->columnOfField(QStringLiteral("DTA_FIM"));
        for (int i = 0; i < grade->model()->displayRowCount(); ++i)
            textos << grade->model()->index(i, coluna).data().toString();
        return textos;
    };
    testsupport::clicaCabecalho(grade, QStringLiteral("DTA_FIM"));
    ASSERT_EQ(form->grdCadastroTV->sort.size(), 1);
    EXPECT_EQ(fins(), porData);
    testsupport::clicaCabecalho(grade, QStringLiteral("DTA_FIM"));
    EXPECT_TRUE(form->grdCadastroTV->sort.isEmpty());
    EXPECT_EQ(fins(), porData);
}

// "+" proposes the month after the highest stored period, however often the
// insert is cancelled with the navigator's cancel button; a saved period moves
// the proposal on by one month, and a client started afresh proposes the same.
TEST_P(MntPeriodo, CancelledInsertsLeaveNoGapInTheCodes)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    const auto propoe = [](TfrmMntPeriodo& tela, const char* codigo) {
        testsupport::clicaMouse(tela.navCadastro->Button(nbInsert));
        ASSERT_EQ(tela.dtsCadastro->State(), dsInsert);
        EXPECT_EQ(tela.edtChave->text(), QString::fromLatin1(codigo));
    };
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        propoe(*form, "202601");
        testsupport::clicaMouse(form->navCadastro->Button(nbCancel));
        ASSERT_EQ(ds.State(), dsBrowse);
    }
    propoe(*form, "202601");
    posta(dia(1, 1, 2026), dia(31, 1, 2026), nullptr);
    EXPECT_EQ(Conta(QStringLiteral("select COD_PERIODO from MCC_PERIODO where DTA_INICIO = %1").arg(dia(1, 1, 2026))), 202601);
    propoe(*form, "202602");
    testsupport::clicaMouse(form->navCadastro->Button(nbCancel));

    // The program started again: a new session, a new screen.
    delete form.data();
    comissao::Cliente reiniciado{servidor->port()};
    QPointer<TfrmMntPeriodo> outra = ui::createForm<TfrmMntPeriodo>(nullptr, reiniciado.dm.get());
    outra->show();
    propoe(*outra, "202602");
    testsupport::clicaMouse(outra->navCadastro->Button(nbCancel));
    delete outra.data();
}

// Two users press "+" before either saves and are proposed the same code. The
// first save stores it; the second is told so in Portuguese, keeps its row and
// dates under the next code, and its next save stores them: no duplicate code,
// no row lost.
TEST_P(MntPeriodo, TwoUsersInsertingAtOnceNeitherDuplicateNorLoseAPeriod)
{
    comissao::Cliente segundo{servidor->port()};
    segundo.apl.SetBancoDados(QString::fromLatin1(GetParam()));
    QPointer<TfrmMntPeriodo> outra = ui::createForm<TfrmMntPeriodo>(nullptr, segundo.dm.get());
    outra->show();
    TClientDataSet& dele = segundo.dm->cdsPeriodo;

    testsupport::clicaMouse(form->navCadastro->Button(nbInsert));
    testsupport::clicaMouse(outra->navCadastro->Button(nbInsert));
    EXPECT_EQ(form->edtChave->text(), QStringLiteral("202601"));
    EXPECT_EQ(outra->edtChave->text(), QStringLiteral("202601"));

    posta(dia(1, 1, 2026), dia(31, 1, 2026), nullptr);
    dele.FieldByName(QStringLiteral("DTA_INICIO")).SetAsDateTime(dia(1, 2, 2026));
    dele.FieldByName(QStringLiteral("DTA_FIM")).SetAsDateTime(dia(28, 2, 2026));
    dialogos.expectMessage(QStringLiteral("O período 202601 foi cadastrado por outro usuário. O novo período recebeu o código "
                                          "202602; grave-o novamente."),
                           mrOk);
    testsupport::clicaMouse(outra->navCadastro->Button(nbPost));
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dele.State(), dsEdit);
    EXPECT_EQ(outra->edtChave->text(), QStringLiteral("202602"));
    EXPECT_EQ(dele.FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime(), dia(1, 2, 2026));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where DTA_INICIO = %1").arg(dia(1, 2, 2026))), 0);

    testsupport::clicaMouse(outra->navCadastro->Button(nbPost));
    EXPECT_EQ(dele.State(), dsBrowse);
    EXPECT_EQ(gravados(dia(1, 1, 2026), dia(31, 1, 2026)), 1);
    EXPECT_EQ(gravados(dia(1, 2, 2026), dia(28, 2, 2026)), 1);
    EXPECT_EQ(Conta(QStringLiteral("select COD_PERIODO from MCC_PERIODO where DTA_INICIO = %1").arg(dia(1, 2, 2026))), 202602);
    delete outra.data();
}

INSTANTIATE_TEST_SUITE_P(Bancos, MntPeriodo, ::testing::Values("ORACLE", "SQLSERVER"));

}  // namespace

namespace {

using comissao::Cadastro;

// The screen shown and active on the demo periods.
class TelaPeriodo : public Cadastro {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        form = ui::createForm<TfrmMntPeriodo>(nullptr, &dm);
        form->show();
        QApplication::setActiveWindow(form);
    }
    void TearDown() override
    {
        delete form.data();
        Cadastro::TearDown();
    }
    // "+", then `texto` typed over the proposed code, and what the keys left
    // for the event loop (a refusal is told once the key edit is done with
    // the key).
    void digitaCodigo(const QString& texto)
    {
        QTest::mouseClick(form->navCadastro->Button(nbInsert), Qt::LeftButton);
        ASSERT_EQ(dm.cdsPeriodo.State(), dsInsert);
        form->edtChave->setFocus();
        form->edtChave->selectAll();
        QTest::keyClicks(form->edtChave, texto);
        QCoreApplication::processEvents();
    }

    QPointer<TfrmMntPeriodo> form;
};

// The key edit of a new period: a number of at most 9 digits, anything else
// refused as it is typed, and the new row given up by ✖ or F9 without
// another message.
using MntPeriodoChave = TelaPeriodo;

// A code takes at most 9 digits. After a stored 1000000000 the "+" proposes
// 1000000001, shown whole (never cut to nine), and the save refuses it by ✔,
// with the row still new and nothing more stored.
TEST_F(MntPeriodoChave, AProposedCodeLongerThanNineDigitsIsRefusedNotCut)
{
    const int periodos = Conta(QStringLiteral("select count(*) from MCC_PERIODO"));
    const QString longo = QStringLiteral("O Código do período tem no máximo 9 dígitos: %1.");
    Banco(QStringLiteral("insert into MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) values (1000000000, %1, %2)")
              .arg(EncodeDate(2030, 1, 1))
              .arg(EncodeDate(2030, 1, 31)));
    QTest::mouseClick(form->navCadastro->Button(nbRefresh), Qt::LeftButton);
    QTest::mouseClick(form->navCadastro->Button(nbInsert), Qt::LeftButton);
    EXPECT_EQ(form->edtChave->text(), QStringLiteral("1000000001"));
    dialogos.expectMessage(longo.arg(QStringLiteral("1000000001")), mrOk);
    QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dm.cdsPeriodo.State(), dsInsert);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO")), periodos + 1);
}

// The code refuses as the rule screen's numbers do: the key that makes it no
// code of nine digits at most ("-" after a digit, a letter, a tenth digit),
// or a paste of such a text, is told once, naming the character or the
// limit. Only the refused key is taken back: the digits typed before it stay
// and are the code; a refused paste brings the proposed code back. ✔ and F2
// then find only the missing first day to refuse: no conversion error,
// nothing stored. (The keys typed while a message is open go to it, so the
// typing stops at the key refused.)
TEST_F(MntPeriodoChave, ARefusedKeyIsToldOnceAndOnlyItIsTakenBack)
{
    const struct {
        const char* nome;
        const char* texto;
        bool cola;  // pasted instead of typed
        const char* recusa;  // after "Valor não aceito: <texto>. "
        const char* fica;  // the code afterwards
    } casos[] = {
        {"minus after a digit", "20-", false, "O sinal \"-\" só é aceito no início do número.", "20"},
        {"exponent", "1E", false, "O caractere \"E\" não é aceito: o campo aceita só números.", "1"},
        {"a letter after a year", "2027x", false, "O caractere \"x\" não é aceito: o campo aceita só números.",
         "2027"},
        {"ten digits", "2026019999", false, "O campo aceita números até 999999999.", "202601999"},
        {"fourteen digits pasted", "20260199999999", true, "O campo aceita números até 999999999.", "202601"},
    };
    const int periodos = Conta(QStringLiteral("select count(*) from MCC_PERIODO"));
    for (bool f2 : {false, true})
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(f2 ? "F2 " : "✔ ") + c.nome);
            QTest::mouseClick(form->navCadastro->Button(nbInsert), Qt::LeftButton);
            ASSERT_EQ(form->edtChave->text(), QStringLiteral("202601"));
            const qsizetype antes = dialogos.asked().size();
            const QString recusa = QStringLiteral("Valor não aceito: %1. ").arg(QString::fromLatin1(c.texto)) +
                                   QString::fromUtf8(c.recusa);
            dialogos.expectMessage(recusa, mrOk);
            form->edtChave->setFocus();
            form->edtChave->selectAll();
            if (c.cola) {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(c.texto));
                QTest::keyClick(form->edtChave, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(form->edtChave, QString::fromLatin1(c.texto));
            }
            // Told once the key edit is done with the key or the paste.
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(form->edtChave->text(), QString::fromLatin1(c.fica));
            EXPECT_EQ(dm.cdsPeriodo.FieldByName(QStringLiteral("COD_PERIODO")).AsString(), QString::fromLatin1(c.fica));
            dialogos.expectMessage(QString::fromUtf8(kInicioRequerido), mrOk);
            if (f2)
                QTest::keyClick(form->edtChave, Qt::Key_F2);
            else
                QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), antes + 2);
            EXPECT_EQ(dm.cdsPeriodo.State(), dsInsert);
            QTest::mouseClick(form->navCadastro->Button(nbCancel), Qt::LeftButton);
        }
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO")), periodos);
}

TEST_F(MntPeriodoChave, ALetterInTheCodeIsRefusedAndCancelDropsTheRow)
{
    const auto botao = [](TfrmMntPeriodo& f) { QTest::mouseClick(f.navCadastro->Button(nbCancel), Qt::LeftButton); };
    const auto f9 = [](TfrmMntPeriodo& f) { QTest::keyClick(f.edtChave, Qt::Key_F9); };
    const struct {
        const char* nome;
        bool saiAntes;  // the edit left first
        std::function<void(TfrmMntPeriodo&)> cancela;
    } casos[] = {
        {"cancel button after leaving", true, botao},
        {"F9 after leaving", true, f9},
        {"cancel button at once", false, botao},
        {"F9 at once", false, f9},
    };
    const int periodos = Conta(QStringLiteral("select count(*) from MCC_PERIODO"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.expectMessage(
            QStringLiteral("Valor não aceito: 2026A. O caractere \"A\" não é aceito: o campo aceita só números."), mrOk);
        digitaCodigo(QStringLiteral("2026A"));
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(form->edtChave->text(), QStringLiteral("2026"));  // only the letter taken back
        if (c.saiAntes) {
            QTest::keyClick(form->edtChave, Qt::Key_Tab);
            form->edtChave->setFocus();
        }
        // No second message: the scripted dialogs fail on one.
        c.cancela(*form);
        EXPECT_EQ(dm.cdsPeriodo.State(), dsBrowse);
        EXPECT_EQ(form->edtChave->text(), dm.cdsPeriodo.FieldByName(QStringLiteral("COD_PERIODO")).AsString());
        EXPECT_FALSE(form->edtChave->DataLink().GetModified());
        form->edtInicio->SetFocus();  // leaving the key edit asks nothing either
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO")), periodos);
    }
}

// 202512, which is stored, typed over the proposed code of a new period with
// free days: ✔ and F2 refuse it as taken, the code box keeps 202512 (never
// replaced by a code nobody asked for) and the period stays new; 202601 typed
// then stores it. The stored 202512 keeps its days.
TEST_F(MntPeriodoChave, ATypedCodeThatIsTakenIsRefusedAndKept)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    const QString taken = QStringLiteral("Já existe um registro com este valor em \"Código\".");
    const QString janeiro = QStringLiteral(" from MCC_PERIODO where DTA_INICIO = %1").arg(dia(1, 1, 2026));
    for (bool f2 : {false, true}) {
        SCOPED_TRACE(f2 ? "F2" : "✔");
        digitaCodigo(QStringLiteral("202512"));
        for (auto [picker, texto] : {std::pair{form->edtInicio, "01012026"}, std::pair{form->edtFim, "31012026"}}) {
            QTest::mouseClick(picker->Edit(), Qt::LeftButton, {}, QPoint(2, picker->Edit()->height() / 2));
            QTest::keyClicks(picker->Edit(), QString::fromLatin1(texto));
            QTest::keyClick(picker->Edit(), Qt::Key_Tab);
        }
        dialogos.expectMessage(taken, mrOk);
        if (f2)
            QTest::keyClick(form->edtChave, Qt::Key_F2);
        else
            QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_EQ(form->edtChave->text(), QStringLiteral("202512"));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), 202512);
        EXPECT_FALSE(form->edtChave->isReadOnly());
        EXPECT_EQ(Conta(QStringLiteral("select count(*)") + janeiro), 0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202512 and DTA_INICIO = %1")
                            .arg(dia(1, 12, 2025))),
                  1);
        if (!f2)
            QTest::mouseClick(form->navCadastro->Button(nbCancel), Qt::LeftButton);
    }
    form->edtChave->setFocus();
    form->edtChave->selectAll();
    QTest::keyClicks(form->edtChave, QStringLiteral("202601"));
    QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select COD_PERIODO") + janeiro), 202601);
}

// A stored period's code is what the paid results and the extra movements
// name, so it is typed only while the period is new: 202503 clicked and
// 202599 typed over its code leaves the period browsed and stored as it was.
TEST_F(MntPeriodoChave, AStoredPeriodsCodeTakesNoTyping)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    ASSERT_TRUE(ds.Locate(QStringLiteral("COD_PERIODO"), 202503));
    QTest::mouseClick(form->edtChave, Qt::LeftButton);
    QTest::keyClick(form->edtChave, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->edtChave, QStringLiteral("202599"));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(form->edtChave->text(), QStringLiteral("202503"));
    QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202503")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202599")), 0);
    // Editing its days leaves the code closed; "+" opens it.
    QTest::mouseClick(form->navCadastro->Button(nbEdit), Qt::LeftButton);
    ASSERT_EQ(ds.State(), dsEdit);
    EXPECT_TRUE(form->edtChave->isReadOnly());
    QTest::mouseClick(form->navCadastro->Button(nbCancel), Qt::LeftButton);
    QTest::mouseClick(form->navCadastro->Button(nbInsert), Qt::LeftButton);
    ASSERT_EQ(ds.State(), dsInsert);
    EXPECT_FALSE(form->edtChave->isReadOnly());
    QTest::mouseClick(form->navCadastro->Button(nbCancel), Qt::LeftButton);
}

// "−" on a period: one whose commissions were paid, or that holds extra
// movements, stays with every row that names it, and the warning names the
// schemes; a period nothing names goes; "Não" deletes nothing. Ctrl+Delete in
// the code takes the same road.
using MntPeriodoExclusao = TelaPeriodo;

TEST_F(MntPeriodoExclusao, APeriodInUseIsNotDeleted)
{
    // The demo pays one scheme of 1.2 in 202502 and has extra movements in
    // 202501 to 202503. 202505 gets the summary row of a payment that
    // stopped before its marker, for the scheme of 1.1 on "VENDEDORES DE PECAS".
    const int paga = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO_PERIODO where COD_PERIODO = 202502"));
    const int interrompida = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 "
                                                  "and DES_COMISSAO = 'VENDEDORES DE PECAS'"));
    Banco(QStringLiteral("insert into MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR) "
                         "values (202505, 1, 1, %1, 10)")
              .arg(interrompida));
    const QStringList tabelas = {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO", "MCC_VEICULOS_PERIODO",
                                 "MCC_PECAS_PERIODO", "MCC_OFICINA_PERIODO", "MCC_BOQUETA_PERIODO", "MCC_MOVIMENTO_EXTRA"};
    const auto linhas = [&](int periodo) {
        int n = 0;
        for (const QString& t : tabelas)
            n += Conta(QStringLiteral("select count(*) from %1 where COD_PERIODO = %2").arg(t).arg(periodo));
        return n;
    };
    const auto periodos = [&](int periodo) {
        return Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = %1").arg(periodo));
    };
    ASSERT_GT(paga, 0);
    ASSERT_GT(linhas(202502), 1);
    ASSERT_EQ(linhas(202504), 0);
    const QString naoExcluido = QStringLiteral("O período %1 não pode ser excluído: possui ");
    struct Caso {
        const char* nome;
        int periodo;
        bool tecla;  // Ctrl+Delete in the code instead of "−"
        TModalResult resposta;
        QString recusa;  // the warning after "Sim", when refused
    };
    const Caso casos[] = {
        {"não", 202504, false, mrNo, QString()},
        {"paga e com movimentos", 202502, false, mrYes,
         naoExcluido.arg(202502) + QStringLiteral("comissão paga na(s) fórmula(s) 1.2.%1 e movimento(s) extra(s).").arg(paga)},
        {"paga, pela tecla", 202502, true, mrYes,
         naoExcluido.arg(202502) + QStringLiteral("comissão paga na(s) fórmula(s) 1.2.%1 e movimento(s) extra(s).").arg(paga)},
        {"só movimentos", 202503, false, mrYes, naoExcluido.arg(202503) + QStringLiteral("movimento(s) extra(s).")},
        {"pagamento interrompido", 202505, false, mrYes,
         naoExcluido.arg(202505) + QStringLiteral("comissão paga na(s) fórmula(s) 1.1.%1.").arg(interrompida)},
        {"livre", 202504, false, mrYes, QString()},
    };
    TClientDataSet& ds = dm.cdsPeriodo;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = linhas(c.periodo);
        const int registros = ds.RecordCount();
        ASSERT_TRUE(ds.Locate(QStringLiteral("COD_PERIODO"), c.periodo));
        dialogos.expectMessage(QStringLiteral("Excluir este registro?"), c.resposta);
        if (!c.recusa.isEmpty())
            dialogos.expectMessage(c.recusa, mrOk);
        if (c.tecla) {
            form->edtChave->setFocus();
            QTest::keyClick(form->edtChave, Qt::Key_Delete, Qt::ControlModifier);
        } else {
            QTest::mouseClick(form->navCadastro->Button(nbDelete), Qt::LeftButton);
        }
        EXPECT_EQ(dialogos.pending(), 0);
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        }
        const bool excluido = c.resposta == mrYes && c.recusa.isEmpty();
        EXPECT_EQ(periodos(c.periodo), excluido ? 0 : 1);
        EXPECT_EQ(linhas(c.periodo), antes);
        EXPECT_EQ(ds.RecordCount(), excluido ? registros - 1 : registros);
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_FALSE(conexao.EmTransacao());
    }
}

// ✔ on a new period whose check cannot read the stored days (the table
// changed behind the screen): the user reads that the database refused the
// query, never the engine's text; the period stays on the screen, still new,
// and nothing is stored.
using MntPeriodoRecusa = TelaPeriodo;

TEST_F(MntPeriodoRecusa, AnUnreadableDayListIsSaidInTheUsersWords)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    digitaCodigo(QStringLiteral("202601"));
    ds.FieldByName(QStringLiteral("DTA_INICIO")).SetAsDateTime(dia(1, 1, 2026));
    ds.FieldByName(QStringLiteral("DTA_FIM")).SetAsDateTime(dia(31, 1, 2026));
    Banco(QStringLiteral("ALTER TABLE MCC_PERIODO RENAME COLUMN DTA_FIM TO DTA_FIM_ANTES"));
    dialogos.expectMessage(QStringLiteral("O banco de dados recusou a consulta."), mrOk);
    QTest::mouseClick(form->navCadastro->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_FALSE(data::isEngineText(dialogos.asked().last().text)) << dialogos.asked().last().text.toStdString();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), 202601);
    Banco(QStringLiteral("ALTER TABLE MCC_PERIODO RENAME COLUMN DTA_FIM_ANTES TO DTA_FIM"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202601")), 0);
}

// Opened in the main window, as the user opens it: a letter typed into the
// code, refused, then a click on ✖ of the navigator (a button that takes no
// focus, in a document window that would): the new row is dropped at the
// first click, without another message, and the key edit keeps the focus.
TEST_F(MntPeriodoChave, InTheMainWindowTheCancelButtonDropsALetteredCodeAtOnce)
{
    delete form.data();
    ui::MdiMainWindow principal;
    principal.setAttribute(Qt::WA_DontShowOnScreen);
    principal.resize(1024, 768);
    principal.show();
    QApplication::setActiveWindow(&principal);
    form = principal.OpenOnce<TfrmMntPeriodo>();
    const int periodos = Conta(QStringLiteral("select count(*) from MCC_PERIODO"));
    dialogos.expectMessage(
        QStringLiteral("Valor não aceito: 2026A. O caractere \"A\" não é aceito: o campo aceita só números."), mrOk);
    digitaCodigo(QStringLiteral("2026A"));
    EXPECT_EQ(dialogos.pending(), 0);
    ASSERT_TRUE(form->edtChave->hasFocus());
    // No second message: the scripted dialogs fail on any.
    QTest::mouseClick(form->navCadastro->Button(nbCancel), Qt::LeftButton);
    EXPECT_EQ(dm.cdsPeriodo.State(), dsBrowse);
    EXPECT_EQ(form->barMsg->currentMessage(), QString());
    EXPECT_TRUE(form->edtChave->hasFocus());
    EXPECT_EQ(form->edtChave->text(), dm.cdsPeriodo.FieldByName(QStringLiteral("COD_PERIODO")).AsString());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO")), periodos);
    delete form.data();
}

// March 2025 edited to end inside April, which the checks refuse: each key
// that moves the list (Page Down, Page Up, Down, Ctrl+End) asks for the save,
// is refused with the check's message, and leaves the list's highlight, its
// row marker and the form on March, still in editing.
using MntPeriodoGrade = TelaPeriodo;

TEST_F(MntPeriodoGrade, AMoveTheChecksRefuseLeavesTheHighlightOnTheEditedPeriod)
{
    TClientDataSet& ds = dm.cdsPeriodo;
    ui::GridWidget& grade = *form->cxGrdMntPadrao;
    ASSERT_TRUE(ds.Locate(QStringLiteral("COD_PERIODO"), 202503));
    comissao::confereDestaque(grade, 202503);
    TMaskEdit* fim = form->edtFim->Edit();
    QTest::mouseClick(fim, Qt::LeftButton);
    fim->selectAll();
    QTest::keyClick(fim, Qt::Key_Delete);
    fim->setCursorPosition(0);
    QTest::keyClicks(fim, QStringLiteral("15042025"));
    ASSERT_EQ(ds.State(), dsEdit);
    const struct {
        const char* nome;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
    } teclas[] = {{"Page Down", Qt::Key_PageDown, {}},
                  {"Page Up", Qt::Key_PageUp, {}},
                  {"Down", Qt::Key_Down, {}},
                  {"Ctrl+End", Qt::Key_End, Qt::ControlModifier}};
    for (const auto& t : teclas) {
        SCOPED_TRACE(t.nome);
        grade.view()->setFocus();
        dialogos.expectMessage(QString::fromUtf8(kFimOcupado), mrOk);
        QTest::keyClick(grade.view(), t.tecla, t.modificadores);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(ds.State(), dsEdit);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), 202503);
        comissao::confereDestaque(grade, 202503);
    }
    QTest::mouseClick(form->navCadastro->Button(nbCancel), Qt::LeftButton);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = 202503 and DTA_FIM = %1")
                        .arg(dia(31, 3, 2025))),
              1);
}

}  // namespace
