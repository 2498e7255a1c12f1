// Every way of saving a record on the periods, vacations and schemes screens,
// opened in the main window's document area as the user gets them and driven
// through their widgets: ✔, F2 in the field last typed, "Sim" to the close
// question (the Fechar button and the window's ✕) and a click on another row
// of the list all run the screen's checks; a refused record stays on screen in
// editing with nothing stored. A date typed into the last field and never
// left is the one saved; a date that does not exist is named as such.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/TelaCadastroComissao.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

const QString kSalvar = QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?");
const QString kInicioRequerido = QStringLiteral("Campo requerido não informado. [Início Período]");
const QString kInvertido = QStringLiteral("Data Final não pode ser menor que a Data do Inicial do Período");
const QString kInicioOcupado = QStringLiteral("Data Inicial já faz parte de um período cadastrado");

// How the user asks for the save.
enum class Modo { Confirma, F2, Fechar, Xis };

const char* nomeDo(Modo m)
{
    switch (m) {
    case Modo::Confirma: return "✔";
    case Modo::F2: return "F2";
    case Modo::Fechar: return "Fechar, Sim";
    case Modo::Xis: return "✕, Sim";
    }
    return "";
}

// A new record's two days as typed (empty: left blank) and the refusal of
// its save.
struct CasoDatas {
    const char* nome;
    const char* inicio;
    const char* fim;
    QString recusa;
};

// A screen of kind Tela opened from the toolbar, saved the user's ways.
template <class Tela>
class NaJanela : public comissao::NaJanela<Tela> {
protected:
    using comissao::NaJanela<Tela>::tela;
    using comissao::NaJanela<Tela>::dialogos;
    // The save asked for the user's way, the focus left where the typing
    // ended; a refusal with `recusa` expected (after "Sim" for the close).
    void salva(Modo modo, utils::TDBNavigator* navegador, QPushButton* fechar, const QString& recusa)
    {
        if (modo == Modo::Fechar || modo == Modo::Xis)
            dialogos.expectMessage(kSalvar, mrYes);
        if (!recusa.isEmpty())
            dialogos.expectMessage(recusa, mrOk);
        switch (modo) {
        case Modo::Confirma: QTest::mouseClick(navegador->Button(nbPost), Qt::LeftButton); break;
        case Modo::F2: QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); break;
        case Modo::Fechar: QTest::mouseClick(fechar, Qt::LeftButton); break;
        case Modo::Xis: tela->subWindow()->close(); break;
        }
        EXPECT_EQ(dialogos.pending(), 0);
        this->liberaFechadas();
    }
};

// ---------------------------------------------------------------------------
// Periods

class GravaPeriodo : public NaJanela<TfrmMntPeriodo> {
protected:
    void SetUp() override
    {
        NaJanela::SetUp();
        abre(nullptr, &dm);
    }
    // "+", then the two days typed (empty: left blank), the focus left in "Fim".
    void novo(const QString& inicio, const QString& fim)
    {
        QTest::mouseClick(tela->navCadastro->Button(nbInsert), Qt::LeftButton);
        ASSERT_EQ(dm.cdsPeriodo.State(), dsInsert);
        digitaData(tela->edtInicio, inicio);
        digitaData(tela->edtFim, fim);
    }
    int periodos() { return Conta(QStringLiteral("select count(*) from MCC_PERIODO")); }
    int gravados(TDateTime inicio, TDateTime fim)
    {
        return Conta(QStringLiteral("select count(*) from MCC_PERIODO where DTA_INICIO = %1 and DTA_FIM = %2").arg(inicio).arg(fim));
    }
};

// The demo periods are every month of 2025, back to back. A period ending
// before it starts, one without its first day and one starting inside
// December 2025 are refused by each way of saving; the window stays open on
// the new row, in insert, and no period is stored.
TEST_F(GravaPeriodo, EveryWayOfSavingRunsTheChecks)
{
    const CasoDatas casos[] = {
        {"ends before it starts", "01012026", "31122025", kInvertido},
        {"no first day", "", "31012026", kInicioRequerido},
        {"starts inside December", "15122025", "15012026", kInicioOcupado},
    };
    const int antes = periodos();
    for (Modo modo : {Modo::Confirma, Modo::F2, Modo::Fechar, Modo::Xis}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(nomeDo(modo)) + ": " + c.nome);
            novo(QString::fromLatin1(c.inicio), QString::fromLatin1(c.fim));
            salva(modo, tela->navCadastro, tela->btnFechar, c.recusa);
            ASSERT_FALSE(tela.isNull());
            EXPECT_TRUE(tela->subWindow()->isVisible());
            EXPECT_EQ(dm.cdsPeriodo.State(), dsInsert);
            EXPECT_EQ(tela->barMsg->currentMessage(), QStringLiteral("INSERINDO"));
            EXPECT_EQ(periodos(), antes);
            QTest::mouseClick(tela->navCadastro->Button(nbCancel), Qt::LeftButton);
        }
    }
}

// January 2026 typed into both fields, the focus still in "Fim": each way of
// saving stores the dates the fields show (one way at a time, the period
// deleted in between); the close ways also close the window.
TEST_F(GravaPeriodo, TheDateTypedIntoTheLastFieldIsTheOneSaved)
{
    const TDateTime inicio = EncodeDate(2026, 1, 1), fim = EncodeDate(2026, 1, 31);
    for (Modo modo : {Modo::Confirma, Modo::F2, Modo::Fechar, Modo::Xis}) {
        SCOPED_TRACE(nomeDo(modo));
        if (tela.isNull())
            abre(nullptr, &dm);
        novo(QStringLiteral("01012026"), QStringLiteral("31012026"));
        ASSERT_TRUE(tela->edtFim->Edit()->hasFocus());
        salva(modo, tela->navCadastro, tela->btnFechar, QString());
        EXPECT_EQ(gravados(inicio, fim), 1);
        EXPECT_EQ(tela.isNull(), modo == Modo::Fechar || modo == Modo::Xis);
        Banco(QStringLiteral("delete from MCC_PERIODO where DTA_INICIO = %1").arg(inicio));
        if (!tela.isNull())
            QTest::mouseClick(tela->navCadastro->Button(nbRefresh), Qt::LeftButton);
    }
}

// 31/02/2026 does not exist: typed into "Fim" and saved at once, it is named
// as a wrong date of that field, not as a missing one, and the field keeps
// what was typed.
TEST_F(GravaPeriodo, ADayThatDoesNotExistIsNamedAsWrong)
{
    const int antes = periodos();
    for (Modo modo : {Modo::Confirma, Modo::F2}) {
        SCOPED_TRACE(nomeDo(modo));
        novo(QStringLiteral("01022026"), QStringLiteral("31022026"));
        salva(modo, tela->navCadastro, tela->btnFechar, QStringLiteral("'31/02/2026' não é uma data válida. [Fim]"));
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_EQ(dialogos.asked().last().text, QStringLiteral("'31/02/2026' não é uma data válida. [Fim]"));
        EXPECT_EQ(dm.cdsPeriodo.State(), dsInsert);
        EXPECT_EQ(tela->edtFim->Edit()->Text(), QStringLiteral("31/02/2026"));
        EXPECT_EQ(periodos(), antes);
        QTest::mouseClick(tela->navCadastro->Button(nbCancel), Qt::LeftButton);
    }
}

// A click on another period of the list leaves the new one: a period
// starting inside December 2025 is refused there too, and stays in insert.
TEST_F(GravaPeriodo, AClickOnAnotherRowOfTheListRunsTheChecks)
{
    const int antes = periodos();
    novo(QStringLiteral("15122025"), QStringLiteral("15012026"));
    dialogos.expectMessage(kInicioOcupado, mrOk);
    QTableView* lista = tela->cxGrdMntPadrao->view();
    const QRect linha = lista->visualRect(lista->model()->index(2, 0));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, linha.center());
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dm.cdsPeriodo.State(), dsInsert);
    EXPECT_EQ(periodos(), antes);
}

// ---------------------------------------------------------------------------
// Vacations

class GravaFerias : public NaJanela<TfrmMntFerias> {
protected:
    void SetUp() override
    {
        NaJanela::SetUp();
        vendedor = VendedorComDuasAusencias();
        abre(nullptr, &dm);
        tela->edtVendedorCon->setText(QString::number(vendedor));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        tela->grdResultadoDblClick();
        ASSERT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    }
    int ausencias() { return Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1").arg(vendedor)); }

    int vendedor = 0;
};

// The salesperson is away 9 to 20 March 2026. A new absence starting on 15
// March (inside it) and one ending before it starts are refused by ✔, F2 and
// the ✕'s "Sim" (Fechar is off while a record is open); the screen stays on
// the new row in insert, and the salesperson keeps two absences.
TEST_F(GravaFerias, EveryWayOfSavingRunsTheChecks)
{
    const CasoDatas casos[] = {
        {"starts inside 9-20 March", "15032026", "25032026", kInicioOcupado},
        {"ends before it starts", "15032026", "05032026", kInvertido},
    };
    ASSERT_EQ(ausencias(), 2);
    for (Modo modo : {Modo::Confirma, Modo::F2, Modo::Xis}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(nomeDo(modo)) + ": " + c.nome);
            QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
            ASSERT_EQ(dm.cdsFerias.State(), dsInsert);
            QTest::mouseClick(tela->edtVendedor->edit(), Qt::LeftButton);
            QTest::keyClicks(tela->edtVendedor->edit(), QString::number(vendedor));
            digitaData(tela->edtInicio, QString::fromLatin1(c.inicio));
            digitaData(tela->edtFim, QString::fromLatin1(c.fim));
            salva(modo, tela->navManutencao, nullptr, c.recusa);
            ASSERT_FALSE(tela.isNull());
            EXPECT_TRUE(tela->subWindow()->isVisible());
            EXPECT_EQ(dm.cdsFerias.State(), dsInsert);
            EXPECT_EQ(ausencias(), 2);
            QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);
        }
    }
}

// "+", the salesperson's code pasted into "Usuário" with blanks around it
// (" 12 " as copied from a list), the days typed, ✔: the edit holds the code,
// its name shows beside it, and the absence is stored for that salesperson.
TEST_F(GravaFerias, APastedUserCodeWithBlanksIsTakenAndSaved)
{
    const QString nome = conexao.ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = %1").arg(vendedor));
    ASSERT_FALSE(nome.isEmpty());
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    ASSERT_EQ(dm.cdsFerias.State(), dsInsert);
    QLineEdit* usuario = tela->edtVendedor->edit();
    QTest::mouseClick(usuario, Qt::LeftButton);
    QGuiApplication::clipboard()->setText(QStringLiteral(" %1 ").arg(vendedor));
    QTest::keySequence(usuario, QKeySequence::Paste);
    EXPECT_EQ(usuario->text(), QString::number(vendedor));
    EXPECT_EQ(tela->edtVendedor->rotulo()->text(), nome);
    digitaData(tela->edtInicio, QStringLiteral("01022027"));
    digitaData(tela->edtFim, QStringLiteral("05022027"));
    salva(Modo::Confirma, tela->navManutencao, nullptr, QString());
    EXPECT_EQ(dm.cdsFerias.State(), dsBrowse);
    EXPECT_EQ(ausencias(), 3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2")
                        .arg(vendedor)
                        .arg(EncodeDate(2027, 2, 1))),
              1);
}

// ---------------------------------------------------------------------------
// Schemes

class GravaFormula : public NaJanela<TfrmMntFormulaComissao> {
protected:
    void SetUp() override
    {
        NaJanela::SetUp();
        abre(&dm);
        tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    }
};

// "+", only the description typed: ✔, F2 and the ✕'s "Sim" each list the
// fields still missing (the company and dealership, emptied for the user to
// choose, and the salespeople) instead of sending the scheme to the server;
// the scheme stays new ("INSERINDO") and none is stored.
TEST_F(GravaFormula, EveryWayOfSavingListsTheMissingFields)
{
    const QString faltam = commissions::kObrigatorio + QStringLiteral("Empresa, Revenda, Vendedor");
    const int antes = Conta(QStringLiteral("select count(*) from MCC_COMISSAO"));
    for (Modo modo : {Modo::Confirma, Modo::F2, Modo::Xis}) {
        SCOPED_TRACE(nomeDo(modo));
        QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
        ASSERT_EQ(dm.cdsComissao.State(), dsInsert);
        QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
        QTest::keyClicks(tela->edtDescricao, QStringLiteral("so descricao"));
        salva(modo, tela->navManutencao, nullptr, faltam);
        ASSERT_FALSE(tela.isNull());
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_EQ(dialogos.asked().last().text, faltam);
        EXPECT_EQ(dm.cdsComissao.State(), dsInsert);
        EXPECT_EQ(tela->barMsg->currentMessage(), QStringLiteral("INSERINDO"));
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO")), antes);
        QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);
    }
}

// "+", a company code pasted into "Empresa" with blanks around it (" 1 ",
// " 2"): the edit and the scheme take the code and its name shows beside it.
TEST_F(GravaFormula, APastedCompanyCodeWithBlanksIsTaken)
{
    for (const char* colado : {" 1 ", " 2"}) {
        SCOPED_TRACE(colado);
        const QString codigo = QString::fromLatin1(colado).trimmed();
        const QString nome = conexao.ExecutaSQLString(
            QStringLiteral("select RAZAO_SOCIAL from GER_REVENDA where REVENDA = 1 and EMPRESA = %1").arg(codigo));
        ASSERT_FALSE(nome.isEmpty());
        QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
        ASSERT_EQ(dm.cdsComissao.State(), dsInsert);
        QLineEdit* empresa = tela->edtEmpresa->edit();
        ASSERT_TRUE(empresa->isEnabled());
        QTest::mouseClick(empresa, Qt::LeftButton);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(colado));
        QTest::keySequence(empresa, QKeySequence::Paste);
        EXPECT_EQ(empresa->text(), codigo);
        EXPECT_EQ(tela->edtEmpresa->rotulo()->text(), nome);
        QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(empresa->text(), codigo);
        EXPECT_EQ(dm.cdsComissao.FieldByName(QStringLiteral("EMPRESA")).AsString(), codigo);
        QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);
    }
}

}  // namespace
