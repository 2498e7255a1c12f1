// The main window: the toolbar and its screens, the start-up road, the
// environment switch, the SQL monitor, the background picture, and the saved
// screen defaults composed from a container's controls and applied back.
#include "client/billing/udmFaturamento.h"
#include "client/billing/udmFaturamento2.h"
#include "client/billing/udmVeiculoCompartilhado.h"
#include "client/commissions/CalculoComissao.h"
#include "client/commissions/MntLayoutArquivo.h"
#include "client/commissions/MntRegra.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntPeriodo.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "client/components/MntPadrao.h"
#include "client/components/FindRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/components/ServicosTelaBase.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDatePicker.h"
#include "client/shell/Programa.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMenu.h"
#include "client/shell/TfrmMntAmbiente.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Skins.h"
#include "platform/ui/StdControls.h"
#include "tests/client/shell/DefaultsFixture.h"
#include "tests/client/shell/MenuFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Mouse.h"
#include "tests/support/Pixels.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace, where QString is declared; inside the unnamed namespace below the lookup would miss
// it and a failed comparison would not print as readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace shelltest;

// The tests on this fixture need no database: they pass true to GravaDefault and RestauraDefault,
// or call DefaultToObjeto directly, so the entries live in menu.Config alone. The dialog script is
// declared first, so it is there before the window is built and until after it is destroyed.
class Defaults : public ::testing::Test {
protected:
    testsupport::DialogScript dialogs;
    TfrmMenu menu;
    Tela tela;
};

TEST_F(Defaults, ComposesTheEntriesOfAGroupBoxInOwnerOrder)
{
    QGroupBox grupo(&tela.form);
    grupo.setObjectName(QStringLiteral("grbExemplo"));
    cria<QLineEdit>(&grupo, "edtA")->setText(QStringLiteral("x"));
    cria<QCheckBox>(&grupo, "chkB")->setChecked(true);
    auto* clbC = cria<TCheckListBox>(&grupo, "clbC");
    clbC->setItems({QStringLiteral("um"), QStringLiteral("dois")});
    clbC->setChecked(0, true);

    // Leftover text in the buffer: the exact comparison below fails if GravaDefault appends to
    // Config instead of replacing it.
    menu.Config = QStringLiteral("resto;;");
    menu.GravaDefault(&tela.form, &grupo, true);
    // An entry is the control's name, "||", the value and ";;". A check list writes one entry per
    // item with the item's index in the name, so two items with the first ticked give
    // clbC[0]||True;; and clbC[1]||False;;.
    EXPECT_EQ(menu.Config, QStringLiteral("edtA||x;;chkB||True;;clbC[0]||True;;clbC[1]||False;;"));
}

TEST_F(Defaults, EveryKindComesBackAsItWas)
{
    tela.edtNome->setText(QStringLiteral("Ana || Bia"));
    tela.mmoObs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
    tela.rdgTipo->setItemIndex(2);
    tela.cbxRevenda->SetKeyValue(2);
    tela.cbxOrdem->setCurrentIndex(1);
    tela.chkInativos->setChecked(true);
    tela.speDias->setValue(-15);
    tela.clbMarcas->setChecked(1, true);
    tela.dtpInicio->SetDate(EncodeDate(2026, 3, 5));
    tela.lstContas->addItems({QStringLiteral("1.1"), QStringLiteral("2.1")});
    // This control gets a value but has no entry in the expected text, because the container saved
    // is tabFiltro; the same control on the second screen must therefore still be empty at the
    // end.
    tela.edtFora->setText(QStringLiteral("fora"));

    menu.GravaDefault(&tela.form, tela.tabFiltro, true);
    // The stored form of each kind: line breaks in a memo become CR LF, a list box ends every item
    // with one, the last included, dates are day/month/year, and choices are stored by index. The
    // "||" inside "Ana || Bia" does no harm, since the value starts after the first "||" that
    // follows the name.
    EXPECT_EQ(menu.Config, QStringLiteral("edtNome||Ana || Bia;;mmoObs||linha 1\r\nlinha 2;;rdgTipo||2;;cbxRevenda||2;;"
                                          "cbxOrdem||1;;chkInativos||True;;speDias||-15;;"
                                          "clbMarcas[0]||False;;clbMarcas[1]||True;;dtpInicio||05/03/2026;;"
                                          "lstContas||1.1\r\n2.1\r\n;;"));

    // Restoring into a fresh screen keeps the check honest: on the first one every control would
    // already hold the expected value, even if nothing were applied.
    Tela outra;
    menu.RestauraDefault(&outra.form, outra.tabFiltro, true);
    EXPECT_EQ(outra.edtNome->text(), QStringLiteral("Ana || Bia"));
    EXPECT_EQ(outra.mmoObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(outra.rdgTipo->itemIndex(), 2);
    EXPECT_EQ(outra.cbxRevenda->DisplayText(), QStringLiteral("Revenda 2"));
    EXPECT_EQ(outra.cbxOrdem->currentIndex(), 1);
    EXPECT_TRUE(outra.chkInativos->isChecked());
    EXPECT_EQ(outra.speDias->value(), -15);
    EXPECT_FALSE(outra.clbMarcas->checked(0));
    EXPECT_TRUE(outra.clbMarcas->checked(1));
    EXPECT_EQ(outra.dtpInicio->Date(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(outra.lstContas->count(), 2);
    EXPECT_EQ(outra.lstContas->item(1)->text(), QStringLiteral("2.1"));
    EXPECT_TRUE(outra.edtFora->text().isEmpty());
}

TEST_F(Defaults, MissingEntriesLeaveControlsAsTheyAre)
{
    tela.edtNome->setText(QStringLiteral("antes"));
    tela.speDias->setValue(4);
    tela.clbMarcas->setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    tela.clbMarcas->setChecked(2, true);
    // Saved when the list had two items; the third keeps its mark.
    menu.Config = QStringLiteral("clbMarcas[0]||True;;clbMarcas[1]||False;;chkInativos||True;;");
    menu.DefaultToObjeto(&tela.form, tela.tabFiltro);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("antes"));
    EXPECT_EQ(tela.speDias->value(), 4);
    // One digit per item: the first is ticked by its entry, the second is unticked by its entry,
    // and the third, without an entry, keeps the tick given above. Hence "101" and not "100".
    EXPECT_EQ(tela.clbMarcas->states(), QStringLiteral("101"));
    EXPECT_TRUE(tela.chkInativos->isChecked());
}

TEST_F(Defaults, AnEntryIsFoundOnlyByItsWholeKey)
{
    // Each row is a Config text, the key looked up and the value expected. "DataFim||" also occurs
    // inside "edtDataFim||", so a plain text search would return 01/01/2026 in the first row,
    // where 31/01/2026 is right. A value ends at the first ";;", and an entry with an empty value
    // is told apart from no entry.
    const struct {
        const char* config;
        const char* chave;
        const char* valor;  // nullptr: no entry
    } casos[] = {
        {"edtDataFim||01/01/2026;;DataFim||31/01/2026;;", "DataFim||", "31/01/2026"},
        {"edtDataFim||01/01/2026;;", "DataFim||", nullptr},
        {"DataFim||31/01/2026;;edtDataFim||01/01/2026;;", "DataFim||", "31/01/2026"},
        {"clbC[10]||True;;clbC[1]||False;;", "clbC[1]||", "False"},
        {"mmoObs||a;;b;;edtA||x;;", "mmoObs||", "a"},
        {"edtA||;;", "edtA||", ""},
        {"", "edtA||", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.config);
        const std::optional<QString> v = shell::valorDefault(QString::fromLatin1(c.config), QString::fromLatin1(c.chave));
        // Has to be an ASSERT: the next check dereferences the optional, which is valid just when
        // a value is there.
        ASSERT_EQ(v.has_value(), c.valor != nullptr);
        if (c.valor) {
            EXPECT_EQ(*v, QString::fromLatin1(c.valor));
        }
    }

    // The same rule seen through a control: the buffer names edtDataFim alone, so a control called
    // DataFim must keep "hoje".
    auto* dataFim = cria<QLineEdit>(tela.tabFiltro, "DataFim");
    dataFim->setText(QStringLiteral("hoje"));
    menu.Config = QStringLiteral("edtDataFim||01/01/2026;;");
    menu.DefaultToObjeto(&tela.form, tela.tabFiltro);
    EXPECT_EQ(dataFim->text(), QStringLiteral("hoje"));
}

TEST_F(Defaults, AMemoHoldingTheSeparatorComesBackCut)
{
    // Nothing in the stored form marks a ";;" that belongs to the text. The entry becomes
    // mmoObs||pago;;pendente;; and reading stops at the first ";;", which leaves "pago".
    tela.mmoObs->setPlainText(QStringLiteral("pago;;pendente"));
    menu.GravaDefault(&tela.form, tela.tabFiltro, true);
    tela.mmoObs->clear();
    menu.RestauraDefault(&tela.form, tela.tabFiltro, true);
    EXPECT_EQ(tela.mmoObs->toPlainText(), QStringLiteral("pago"));
}

TEST_F(Defaults, AnEmptyKeyPutsTheLookupBackToNull)
{
    menu.GravaDefault(&tela.form, tela.tabFiltro, true);
    EXPECT_TRUE(menu.Config.contains(QStringLiteral(";;cbxRevenda||;;")));
    // A key other than the saved one, so that the null afterwards can be credited to the entry. An
    // empty value is applied, unlike a missing entry, which would have left 3 in place.
    tela.cbxRevenda->SetKeyValue(3);
    menu.RestauraDefault(&tela.form, tela.tabFiltro, true);
    EXPECT_TRUE(tela.cbxRevenda->KeyValue().isNull());
    EXPECT_EQ(tela.cbxRevenda->currentIndex(), -1);
}

TEST_F(Defaults, IndexesOutOfRangeAndBadNumbers)
{
    // Both indexes are past the end, and the two kinds answer differently: the radio group settles
    // on its last item, index 2, while the combo box ends with none selected.
    menu.Config = QStringLiteral("rdgTipo||7;;cbxOrdem||5;;");
    // Starts the combo box on a real item, so that -1 afterwards shows a change made by the entry
    // and not the state it began in.
    tela.cbxOrdem->setCurrentIndex(0);
    menu.DefaultToObjeto(&tela.form, tela.tabFiltro);
    EXPECT_EQ(tela.rdgTipo->itemIndex(), 2);    // the last item
    EXPECT_EQ(tela.cbxOrdem->currentIndex(), -1);  // no item

    // These entries exist but cannot be converted: a word for a number, an empty text for an
    // index, and a day that February does not have. Conversion fails with EConvertError instead of
    // leaving the control unchanged, as a missing entry does.
    for (const char* config : {"speDias||dez;;", "rdgTipo||;;", "dtpInicio||31/02/2026;;"}) {
        SCOPED_TRACE(config);
        menu.Config = QString::fromLatin1(config);
        EXPECT_THROW(menu.DefaultToObjeto(&tela.form, tela.tabFiltro), EConvertError);
    }
}

// The window fills the global frmMenu and the gravaDefault slot when it is constructed, and
// empties both when it is destroyed. The inner block ends its life before the last two checks, so
// a pointer or callback left behind would be seen.
TEST(FrmMenu, FillsTheBaseScreensSlotWhileItLives)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmBase"));
    auto* tab = cria<QWidget>(&form, "tabFiltro");
    cria<QLineEdit>(tab, "edtA")->setText(QStringLiteral("x"));
    {
        TfrmMenu menu;
        EXPECT_EQ(frmMenu, &menu);
        EXPECT_EQ(menu.windowTitle(), QStringLiteral("Zelt DMS Comissões"));
        ASSERT_TRUE(components::servicosTela().gravaDefault);
        // Calls through the slot, as a base screen that does not know TfrmMenu would, and finds
        // the result in this window's Config.
        components::servicosTela().gravaDefault(&form, tab, true);
        EXPECT_EQ(menu.Config, QStringLiteral("edtA||x;;"));
        EXPECT_EQ(menu.RestauraCamposFormula(QStringLiteral("a"), QStringLiteral("b")), QString());
    }
    EXPECT_EQ(frmMenu, nullptr);
    EXPECT_FALSE(components::servicosTela().gravaDefault);
}

// ---------------------------------------------------------------------------
// The main window on the stand-in

const QString kSemPermissao = QStringLiteral("Usuário não possui permissão para executar a função.");

// A stand-in for the calculation screen in its factory slot for a test.
class FabricaCalculo {
public:
    // The lambda keeps this object's address, so the object has to outlive its time in the slot;
    // the destructor takes the lambda out again. Each call counts itself, which lets a test tell a
    // new screen from one brought forward.
    FabricaCalculo()
    {
        shell::fabricaCalculoComissao() = [this] {
            ++criadas;
            auto* f = new ui::Form;
            f->setObjectName(QStringLiteral("frmCalculoComissao"));
            return f;
        };
    }
    ~FabricaCalculo() { shell::fabricaCalculoComissao() = anterior; }
    // A default member initialiser runs before the constructor body, so this copies the slot's
    // earlier factory before the body overwrites it. Moving the copy behind that assignment would
    // save the lambda instead.
    shell::FabricaTela anterior = shell::fabricaCalculoComissao();
    int criadas = 0;
};

using Menu = shelltest::MenuBanco;

// Closes a screen of the document area as its window's close box does.
void fecha(QWidget* tela)
{
    // A screen in the document area has its QMdiSubWindow as parent. Callers run liberaFechadas()
    // after this before they expect the screen to be gone, because closing alone does not destroy
    // it at once.
    qobject_cast<QMdiSubWindow*>(tela->parentWidget())->close();
}

// Checks that the button is on the toolbar, then calls the handler from its table row instead of
// clicking the widget. That way the handlers of hidden and disabled buttons, such as btnLog and
// btnExtras, can be run too. The ASSERT leaves this helper and not the calling test.
void clica(TfrmMenu& m, const char* botao)
{
    QToolButton* b = m.pnlBarraBotoes->findChild<QToolButton*>(QString::fromLatin1(botao));
    ASSERT_NE(b, nullptr) << botao;
    // The names are compared as text through string_view, since comparing two char pointers would
    // compare addresses.
    for (const shell::BotaoMenu& linha : shell::botoesMenu())
        if (std::string_view(linha.botao) == botao)
            (m.*linha.clique)();
}

TEST_F(Menu, TheToolbarIsItsTableLeftToRightWithTheHiddenButtonsLast)
{
    // Without a factory in the slot the calculation button is disabled although its row is
    // visible, and the comparison of isEnabled() with visivel below would fail for it.
    FabricaCalculo calculo;
    TfrmMenu& m = janela();
    QStringList visiveis, ocultos;
    for (const shell::BotaoMenu& b : shell::botoesMenu()) {
        QToolButton* btn = m.pnlBarraBotoes->findChild<QToolButton*>(QString::fromLatin1(b.botao));
        ASSERT_NE(btn, nullptr);
        EXPECT_EQ(btn->text(), b.legenda);
        EXPECT_EQ(btn->isEnabled(), b.visivel) << b.botao;
        (b.visivel ? visiveis : ocultos) << btn->text();
    }
    // The captions are compared to the letter, including the space at the end of "Layout Txt " and
    // "Log ". Both lists keep the table's order, so moving a row fails here too.
    EXPECT_EQ(visiveis, QStringList({QStringLiteral("Períodos"), QStringLiteral("Regras"), QStringLiteral("Fórmulas"),
                                      QStringLiteral("Layout Txt "), QStringLiteral("Cálculo"), QStringLiteral("Férias"),
                                      QStringLiteral("Sair")}));
    EXPECT_EQ(ocultos, QStringList({QStringLiteral("Log "), QStringLiteral("Extras"), QStringLiteral("Permissões")}));
    EXPECT_FALSE(m.LabVersao->isVisible());
    EXPECT_EQ(m.barAmbiente->panelCount(), 5);
    // Both timers are set up but not running on a new window: 1000 ms for the monitor's blinking
    // and 10000 ms for the message interval. The monitor's timer starts when the menu item is
    // switched on.
    EXPECT_FALSE(m.tmrMonitorando.isActive());
    EXPECT_EQ(m.tmrMonitorando.interval(), 1000);
    EXPECT_FALSE(m.tmrIntervaloMsg.isActive());
    EXPECT_EQ(m.tmrIntervaloMsg.interval(), 10000);
}

TEST_F(Menu, CalculationStaysDisabledWithoutItsScreen)
{
    // The slot has to be empty before janela() is called, as the window looks at it when it sets
    // the button's state.
    const shell::FabricaTela tela = std::exchange(shell::fabricaCalculoComissao(), nullptr);
    // Puts the factory back on every way out of the test, a failed check included; the slot is
    // shared by the whole process.
    const auto devolve = qScopeGuard([&] { shell::fabricaCalculoComissao() = tela; });
    TfrmMenu& m = janela();
    EXPECT_FALSE(m.btnCalculo->isEnabled());
    EXPECT_TRUE(m.btnFerias->isEnabled());
}

TEST_F(Menu, ASecondClickBringsTheSameScreenAndAfterClosingANewOneOpens)
{
    TfrmMenu& m = janela();
    m.btnFeriasClick();
    // QPointer becomes null when the screen is destroyed, which is how the test later knows that
    // closing really ended it; a plain pointer would keep the old address.
    QPointer<QWidget> primeira = m.tela("btnFerias");
    ASSERT_TRUE(primeira);
    EXPECT_TRUE(m.JaExiste(primeira));
    EXPECT_EQ(primeira->windowTitle(), QStringLiteral("Manutenção Férias/Ausências dos Vendedores"));

    // Puts another screen in front, so the second click on btnFerias has something to do. It must
    // bring the first screen back: the same pointer, active again, and still two screens open
    // instead of three.
    m.btnPeriodoClick();
    m.btnFeriasClick();
    EXPECT_EQ(m.tela("btnFerias"), primeira.data());
    EXPECT_EQ(m.childForms().size(), 2);
    EXPECT_EQ(m.mdiArea()->activeSubWindow()->widget(), primeira.data());

    fecha(primeira);
    liberaFechadas();
    EXPECT_FALSE(primeira);
    // After the close the window no longer counts the screen as open, so the next click goes down
    // the creating path. The count of two below is Períodos, still open, plus the new screen.
    EXPECT_FALSE(m.JaExiste(m.tela("btnFerias")));
    m.btnFeriasClick();
    ASSERT_NE(m.tela("btnFerias"), nullptr);
    EXPECT_TRUE(m.JaExiste(m.tela("btnFerias")));
    EXPECT_EQ(m.childForms().size(), 2);

    // A form that is not one of the open screens is not there.
    ui::Form solta;
    EXPECT_FALSE(m.JaExiste(&solta));
    EXPECT_FALSE(m.JaExiste(nullptr));
}

TEST_F(Menu, WithoutFunction197OnlyCalculationAndVacationsOpen)
{
    FabricaCalculo calculo;
    apl.SetUsuario(10);
    TfrmMenu& m = janela();
    for (const char* botao : {"btnPeriodo", "btnRegras", "btnFormulas", "btnLayoutArquivo", "btnLog", "btnPermissoes"}) {
        SCOPED_TRACE(botao);
        // The answer has to be queued before the click, because the message is asked for while the
        // handler runs. With the permission missing no screen may be registered for the button.
        dialogos.expectMessage(kSemPermissao, mrOk);
        clica(m, botao);
        EXPECT_EQ(m.tela(botao), nullptr);
    }
    clica(m, "btnExtras");  // silent
    EXPECT_EQ(m.tela("btnExtras"), nullptr);
    EXPECT_EQ(m.childForms().size(), 0);

    clica(m, "btnCalculo");
    clica(m, "btnFerias");
    EXPECT_EQ(calculo.criadas, 1);
    EXPECT_EQ(m.childForms().size(), 2);
    EXPECT_EQ(m.tela("btnCalculo")->windowTitle(), QStringLiteral("Cálculo de Comissões"));
    // Six messages for the six buttons in the loop. btnExtras refuses without a word, and
    // calculation and vacations open, so none of these three adds to the count.
    EXPECT_EQ(dialogos.asked().size(), 6);
}

TEST_F(Menu, UserZeroAndHoldersOf197PassTheGate)
{
    for (int usuario : {0, 1}) {
        SCOPED_TRACE(usuario);
        apl.SetUsuario(usuario);
        TfrmMenu& m = janela();
        m.btnPeriodoClick();
        m.btnExtrasClick();
        EXPECT_TRUE(m.JaExiste(m.tela("btnPeriodo")));
        EXPECT_TRUE(m.JaExiste(m.tela("btnExtras")));
        // Ends this round's window, so that the next round's janela() gives one opened under the
        // other user and no screen of the first user is counted as open.
        menu.reset();
        liberaFechadas();
    }
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

TEST_F(Menu, CalculationCreatesTheBillingAndVehicleModulesOnce)
{
    FabricaCalculo calculo;
    TfrmMenu& m = janela();
    EXPECT_FALSE(m.dmCalcVeiculoCriado);
    EXPECT_FALSE(m.DMFaturamentoCriado);
    m.spbCalculoComissaoClick();
    EXPECT_TRUE(m.dmCalcVeiculoCriado);
    EXPECT_TRUE(m.DMFaturamentoCriado);
    ASSERT_NE(dmVeiculoCompartilhado, nullptr);
    ASSERT_NE(dmFaturamento, nullptr);
    ASSERT_NE(dmFaturamento2, nullptr);
    const QStringList primeiras{QStringLiteral("TdmVeiculoCompartilhadoServer.CriadmServer()"),
                                QStringLiteral("TdmVeiculoCompartilhadoServer.AtribuiConexao(null)"),
                                QStringLiteral("TdmFaturamentoServer.CriadmServer()"),
                                QStringLiteral("TdmFaturamento2Server.CriadmServer()")};
    EXPECT_EQ(ChamadasModulos(), primeiras);
    // Kept to show that later clicks go on using the same billing module; a replaced one would
    // have another address or appear as a second child of the window.
    TdmFaturamento* faturamento = dmFaturamento;

    // Brought forward, then opened anew after a close: no module call again.
    m.spbCalculoComissaoClick();
    EXPECT_EQ(calculo.criadas, 1);
    fecha(m.tela("btnCalculo"));
    liberaFechadas();
    m.spbCalculoComissaoClick();
    EXPECT_EQ(calculo.criadas, 2);
    EXPECT_EQ(ChamadasModulos(), primeiras);
    EXPECT_EQ(dmFaturamento, faturamento);
    // The modules are children of the main window, which is why exactly one of each is expected
    // here and why destroying the window below also clears the three globals.
    EXPECT_EQ(m.findChildren<TdmVeiculoCompartilhado*>().size(), 1);
    EXPECT_EQ(m.findChildren<TdmFaturamento*>().size(), 1);
    EXPECT_EQ(m.findChildren<TdmFaturamento2*>().size(), 1);
    EXPECT_TRUE(dialogos.asked().isEmpty());

    menu.reset();
    EXPECT_EQ(dmVeiculoCompartilhado, nullptr);
    EXPECT_EQ(dmFaturamento, nullptr);
    EXPECT_EQ(dmFaturamento2, nullptr);
}

TEST_F(Menu, AVehicleModuleThatCannotConnectIsNotKept)
{
    FabricaCalculo calculo;
    Sql(QStringLiteral("insert into ZELT_MODULO_RECUSA (CLASSE, METODO, MENSAGEM) "
                       "values ('TdmVeiculoCompartilhadoServer', 'AtribuiConexao', 'Veículos indisponível.')"));
    TfrmMenu& m = janela();
    try {
        m.spbCalculoComissaoClick();
        // Reached when the click returns normally: the failure must come out to the caller,
        // carrying the module's own message, and must not be swallowed.
        FAIL() << "the refusal did not reach the click";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Veículos indisponível."))) << e.Message.toStdString();
    }
    EXPECT_FALSE(m.dmCalcVeiculoCriado);
    // The vehicle module comes first, so its failure also stops the billing modules from being
    // made and the screen from opening.
    EXPECT_FALSE(m.DMFaturamentoCriado);
    EXPECT_EQ(dmVeiculoCompartilhado, nullptr);
    EXPECT_EQ(m.findChildren<TdmVeiculoCompartilhado*>().size(), 0);
    EXPECT_EQ(calculo.criadas, 0);

    // The next click tries again and leaves exactly one module.
    Sql(QStringLiteral("delete from ZELT_MODULO_RECUSA"));
    m.spbCalculoComissaoClick();
    EXPECT_TRUE(m.dmCalcVeiculoCriado);
    EXPECT_EQ(m.findChildren<TdmVeiculoCompartilhado*>().size(), 1);
    EXPECT_EQ(calculo.criadas, 1);
}

TEST_F(Menu, ASwitchTheDealershipLookUpRefusesPutsEverythingBack)
{
    // User 10 sells at 1.2 (salesperson 150, department 3, cash register 7)
    // but may not move the processing date away from the server's.
    Sql(QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, ATIVO, CAIXA) values (10, 1, 2, 'S', 7);"
                       "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME, DEPARTAMENTO) "
                       "values (1, 2, 150, 10, 'VENDEDOR 150', 3);"));
    // The values set here differ from those of branch 1.2: salesperson 100 against 150, department
    // 1 against 3, cash register -1 against 7. If the refused switch left any of them half
    // changed, the checks at the end would show which one.
    apl.SetUsuario(10);
    apl.SetLoginUsuario(QStringLiteral("U10"));
    apl.SetGrupoUsu(1);
    apl.SetVendedorUsuario(100);
    apl.SetDepartamentoUsuario(1);
    apl.SetCaixaUsuarioRevenda(-1);
    // Creates the session row and then sets it to 1.1, the place the switch starts from, so that
    // the move to 1.2 and the way back can both be read in the database.
    conexao.IncluiSessaoUsuario(10);
    Sql(QStringLiteral("update GER_SESSAO_USUARIO set EMPRESA = 1, REVENDA = 1 where USUARIO = 10"));
    const QString linha = QStringLiteral("select EMPRESA || '.' || REVENDA from GER_SESSAO_USUARIO where USUARIO = 10");
    const QString razao = apl.RazaoSocial();

    TfrmMenu& m = janela();
    // Recognisable text in all five panels; any panel touched by the refused switch would no
    // longer read as it does here.
    for (int i = 0; i < 5; ++i)
        m.barAmbiente->setPanelText(i, QStringLiteral("painel %1").arg(i));
    m.btnFeriasClick();
    ASSERT_EQ(m.childForms().size(), 1);

    QString linhaNoDialogo;
    // Plays the user in the dialog: another date, the item beginning with "[1.2]", then OK. The
    // session row is read right after that click, before the dialog returns, because by the end it
    // has been put back and the move could no longer be seen.
    dialogos.expectForm(QStringLiteral("frmMntAmbiente"), [&](QDialog* host) {
        host->show();
        auto* dlg = host->findChild<TfrmMntAmbiente*>();
        dlg->dtpData->SetDate(EncodeDate(2026, 4, 20));
        for (int i = 0; i < dlg->cbxRevenda->count(); ++i)
            if (dlg->cbxRevenda->itemText(i).startsWith(QStringLiteral("[1.2]")))
                dlg->cbxRevenda->setCurrentIndex(i);
        dlg->btnOk->click();
        linhaNoDialogo = Texto(linha);
        return mrOk;
    });
    // The refusal arrives after the dialog has been accepted, so this message is expected second.
    dialogos.expectMessage(QStringLiteral("[Erro 2454]"), mrOk);
    m.TrocaAmbiente();
    liberaFechadas();

    EXPECT_EQ(linhaNoDialogo, QStringLiteral("1.2"));  // the dialog had moved it
    // The open screen is gone even though the switch failed: it is closed on the way and does not
    // come back with the other values.
    EXPECT_EQ(m.childForms().size(), 0);
    EXPECT_EQ(apl.DataProcessamento(), EncodeDate(2026, 4, 15));
    EXPECT_EQ(apl.Empresa(), 1);
    EXPECT_EQ(apl.Revenda(), 1);
    EXPECT_EQ(apl.RazaoSocial(), razao);
    EXPECT_EQ(apl.VendedorUsuario(), 100);
    EXPECT_EQ(apl.DepartamentoUsuario(), 1);
    EXPECT_EQ(apl.CaixaUsuarioRevenda(), -1);
    EXPECT_EQ(Texto(linha), QStringLiteral("1.1"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.barAmbiente->panelText(i), QStringLiteral("painel %1").arg(i));
}

TEST_F(Menu, AnAcceptedSwitchFillsTheStatusBarAndACancelChangesNothing)
{
    TfrmMenu& m = janela();
    for (int i = 0; i < 5; ++i)
        m.barAmbiente->setPanelText(i, QStringLiteral("painel %1").arg(i));

    // A cancelled dialog must leave both the application object and the panels alone, which is
    // checked before the accepted switch changes them.
    dialogos.expectForm(QStringLiteral("frmMntAmbiente"), [](QDialog*) { return mrCancel; });
    m.TrocaAmbiente();
    EXPECT_EQ(apl.Revenda(), 1);
    EXPECT_EQ(m.barAmbiente->panelText(4), QStringLiteral("painel 4"));

    // The expected name is read from the table, and must not be empty: with an empty one the
    // comparison of the last panel would no longer test the name.
    const QString razao2 = Texto(QStringLiteral("select RAZAO_SOCIAL from GER_REVENDA where EMPRESA = 1 and REVENDA = 2"));
    ASSERT_FALSE(razao2.isEmpty());
    // Fills the dialog's result fields directly and returns mrOk, so this covers what
    // TrocaAmbiente does with an accepted answer and not the dialog's own checks behind its OK
    // button.
    dialogos.expectForm(QStringLiteral("frmMntAmbiente"), [](QDialog* host) {
        auto* dlg = host->findChild<TfrmMntAmbiente*>();
        dlg->NovaData = ToQDateTime(EncodeDate(2026, 4, 14));
        dlg->NovaEmpresa = 1;
        dlg->NovaRevenda = 2;
        return mrOk;
    });
    m.TrocaAmbiente();
    EXPECT_EQ(apl.Revenda(), 2);
    // An accepted switch writes the date into panel 0 and the branch into panel 4, empties panel 2
    // and leaves panel 1 as it was.
    EXPECT_EQ(m.barAmbiente->panelText(0), QStringLiteral("14/04/2026"));
    EXPECT_EQ(m.barAmbiente->panelText(1), QStringLiteral("painel 1"));
    EXPECT_EQ(m.barAmbiente->panelText(2), QString());
    EXPECT_EQ(m.barAmbiente->panelText(4), QStringLiteral("Empresa/Revenda [1.2] - ") + razao2);
}

TEST_F(Menu, TheMonitorBlinksInTheFirstPanelWhileOn)
{
    TfrmMenu& m = janela();
    m.barAmbiente->setPanelText(0, QStringLiteral("15/04/2026"));
    m.MonitordeSQLmonitortxt1->trigger();
    EXPECT_TRUE(m.MonitordeSQLmonitortxt1->isChecked());
    EXPECT_TRUE(conexao.SQLMonitor1.Active);
    EXPECT_TRUE(m.tmrMonitorando.isActive());

    QStringList visto;
    // The timer's handler is called by hand, so four ticks take no time. The first keeps the
    // panel's text aside and shows "Monitor", the second puts the text back, and the next two
    // repeat that.
    for (int i = 0; i < 4; ++i) {
        m.tmrMonitorandoTimer();
        visto << m.barAmbiente->panelText(0);
    }
    EXPECT_EQ(visto, QStringList({QStringLiteral("Monitor"), QStringLiteral("15/04/2026"), QStringLiteral("Monitor"),
                                  QStringLiteral("15/04/2026")}));

    // A fifth tick leaves "Monitor" in the panel. Switching off at this moment has to bring the
    // date back by itself, since no further tick will do it.
    m.tmrMonitorandoTimer();
    // A traced statement, put there so that switching off can be seen to empty the list.
    conexao.SQLMonitor1.TraceList << QStringLiteral("select 1 from dual");
    m.MonitordeSQLmonitortxt1->trigger();
    EXPECT_FALSE(m.MonitordeSQLmonitortxt1->isChecked());
    EXPECT_FALSE(conexao.SQLMonitor1.Active);
    EXPECT_TRUE(conexao.SQLMonitor1.TraceList.isEmpty());
    EXPECT_FALSE(m.tmrMonitorando.isActive());
    EXPECT_EQ(m.barAmbiente->panelText(0), QStringLiteral("15/04/2026"));
}

TEST(FrmMenu, TheBackgroundFollowsTheScreenWidth)
{
    // Each limit is tested on both sides: widths up to 800 take the first picture, 801 to 1024 the
    // second, and from 1025 on the third.
    const struct {
        int largura;
        const char* arquivo;
    } casos[] = {{640, "Fundo800.bmp"}, {800, "Fundo800.bmp"}, {801, "Fundo1024.bmp"}, {1024, "Fundo1024.bmp"},
                 {1025, "Fundo1280.bmp"}, {1920, "Fundo1280.bmp"}};
    testsupport::TempDir dir;
    // The folder ends in a slash because arquivoFundo puts the file name straight behind it.
    const QString pasta = dir.path() + QLatin1Char('/');
    QImage figura(8, 8, QImage::Format_RGB32);
    figura.fill(Qt::darkCyan);
    // Of the three pictures just this one is written. For 801 and 1024 it is found and painted;
    // for the other widths the chosen file does not exist and fundo() stays empty.
    ASSERT_TRUE(figura.save(pasta + QStringLiteral("Fundo1024.bmp"), "BMP"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.largura);
        EXPECT_EQ(shell::arquivoFundo(pasta, c.largura), pasta + QString::fromLatin1(c.arquivo));
        TfrmMenu m;
        m.PastaExecutavel = pasta;
        // Stands in for the width of the real screen, so the outcome does not depend on the
        // machine. It holds a reference to the current case, and the window ends in the same turn
        // of the loop.
        m.larguraTela = [&] { return c.largura; };
        m.FormPaint();
        // Only the picture that exists is painted.
        const QString esperado = QString::fromLatin1(c.arquivo) == u"Fundo1024.bmp" ? pasta + QString::fromLatin1(c.arquivo) : QString();
        EXPECT_EQ(m.fundo(), esperado);
    }
}

TEST_F(Menu, ThePeriodLabelStretchesToTheWindow)
{
    TfrmMenu& m = janela();
    m.resize(900, 600);
    // The full text of a period, of the kind the label has to hold; with word wrap on it may break
    // into lines instead of running past the window.
    m.lblPeriodo->setText(QStringLiteral("Período Cálculo Comissão : 01/04/2026 a 30/04/2026"));
    m.FormResize();
    EXPECT_TRUE(m.lblPeriodo->wordWrap());
    EXPECT_GT(m.lblPeriodo->x(), m.btnFechar->geometry().right());
    // The label takes what is left to the right of its own start: in a window 900 wide, a label
    // beginning at 500 would be 400 wide.
    EXPECT_EQ(m.lblPeriodo->width(), m.width() - m.lblPeriodo->x());
}

// ---------------------------------------------------------------------------
// The start-up road on the stand-in

using shelltest::Road;

TEST_F(Road, CreatesThePublishedModulesAndMaximises)
{
    TfrmMenu& m = janela();
    EXPECT_TRUE(m.FormCreate());
    EXPECT_FALSE(m.encerrar());
    ASSERT_NE(Aplicacao, nullptr);
    // The start-up creates an application object of its own and makes it the global one, so checks
    // after FormCreate() look at Aplicacao and not at the fixture's apl.
    EXPECT_NE(Aplicacao, &apl);
    EXPECT_NE(dmConexao, nullptr);
    EXPECT_NE(dmGeral, nullptr);
    EXPECT_NE(frmLogin, nullptr);
    EXPECT_NE(dmFuncoesGerais, nullptr);
    EXPECT_NE(dmGeralBD, nullptr);
    EXPECT_EQ(Aplicacao->BancoDados(), QStringLiteral("ORACLE"));
    EXPECT_EQ(FormatSettings().ShortTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_TRUE(m.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(dialogos.asked().isEmpty());
    // Destroying the window must clear the globals it filled, or later code could reach objects
    // that are gone.
    menu.reset();
    EXPECT_EQ(Aplicacao, nullptr);
    EXPECT_EQ(dmConexao, nullptr);
    EXPECT_EQ(dmGeral, nullptr);
}

TEST_F(Road, AFailedConnectionCheckShowsOnlyItsMessage)
{
    // The check's whole read of the version table fails (a column of it
    // cannot be computed), and so would the field preparation after it.
    Sql(QStringLiteral("alter table GER_DBVERSAO rename to GER_DBVERSAO_T; "
                       "create view GER_DBVERSAO as select *, json_extract('x', '$') QUEBRA from GER_DBVERSAO_T; "
                       "drop table PEC_ITEM_ALTERNATIVO;"));
    dialogos.expectMessage(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."), mrOk);
    TfrmMenu& m = janela();
    EXPECT_FALSE(m.FormCreate());
    EXPECT_TRUE(m.encerrar());
    // Two faults are laid out, but one message is expected: start-up stops at the failed check and
    // does not go on to the second fault.
    EXPECT_EQ(dialogos.asked().size(), 1);
}

TEST_F(Road, AMissingConnectionFileEndsBeforeConnecting)
{
    // With the connection file gone, start-up ends before the general module is made, which is why
    // dmGeral is still null below.
    QFile::remove(conf.file(QStringLiteral("ConexaoCliente.dat")));
    dialogos.expectMessage(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo"), mrOk);
    TfrmMenu& m = janela();
    EXPECT_FALSE(m.FormCreate());
    EXPECT_TRUE(m.encerrar());
    EXPECT_EQ(dmGeral, nullptr);
    EXPECT_EQ(dialogos.asked().size(), 1);
}

TEST_F(Road, ShutdownFreesTheStationOnlyAfterALogin)
{
    // Another session's hold of this station under user 0 stays before a login.
    Sql(QStringLiteral("update GER_USUARIO set IP = '10.9.9.9' where USUARIO in (0, 1)"));
    {
        TfrmMenu& m = janela();
        ASSERT_TRUE(m.FormCreate());
        // The closing code looks for the station by this address, so it is set to the one stored
        // in the rows above; otherwise nothing would match and the check would pass without
        // proving anything.
        Aplicacao->SetIP(QStringLiteral("10.9.9.9"));
        m.close();
        menu.reset();
    }
    // Compares with the number of rows that were given the address and not with a fixed 2, so it
    // holds however many of the two users the database has.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from GER_USUARIO where IP = '10.9.9.9'")),
              Texto(QStringLiteral("select count(*) from GER_USUARIO where USUARIO in (0, 1)")));
    {
        TfrmMenu& m = janela();
        ASSERT_TRUE(m.FormCreate());
        Aplicacao->SetIP(QStringLiteral("10.9.9.9"));
        Aplicacao->SetUsuario(1);
        // The one flag that separates this round from the first: with a login behind it, closing
        // clears the address on the user's own row.
        Aplicacao->JaLogou = true;
        m.close();
        menu.reset();
    }
    EXPECT_EQ(Texto(QStringLiteral("select IP from GER_USUARIO where USUARIO = 1")), QString());
}

// The main window logged in on the stand-in and shown, as the user gets it.
class Janelas : public shelltest::RoadLogada {
protected:
    // The document window around a screen, or null when the widget's parent is not one.
    static QMdiSubWindow* janelaDe(QWidget* tela) { return qobject_cast<QMdiSubWindow*>(tela->parentWidget()); }
};

// A screen opens centred on the main window and whole inside the document
// area; one opened beside a maximized screen leaves it maximized. A screen
// whose content is larger than the area starts at the area's corner, its
// title bar in reach, and the area scrolls to the rest.
TEST_F(Janelas, InnerWindowsOpenCentredAndWholeAndAMaximizedOneStaysSo)
{
    TfrmMenu& m = abre();
    QMdiArea* area = m.mdiArea();
    // A document window's geometry is given in the coordinates of the area's viewport, so the two
    // rectangles can be compared without mapping.
    const auto dentro = [area](QMdiSubWindow* sw) { return area->viewport()->rect().contains(sw->geometry()); };
    // The main window's centre is mapped into the viewport, since the area does not begin at the
    // window's corner. One pixel of difference is allowed, because QRect::center() rounds and an
    // odd and an even size cannot share an exact centre.
    const auto centrada = [&m, area](QMdiSubWindow* sw) {
        const QPoint meio = area->viewport()->mapFrom(&m, m.rect().center());
        const QPoint delta = sw->geometry().center() - meio;
        return std::abs(delta.x()) <= 1 && std::abs(delta.y()) <= 1;
    };

    m.btnFeriasClick();
    QMdiSubWindow* ferias = janelaDe(m.tela("btnFerias"));
    EXPECT_TRUE(dentro(ferias)) << ferias->geometry().x() << "," << ferias->geometry().y();
    EXPECT_TRUE(centrada(ferias));

    // QMdiArea by default carries the maximized state over to the next window that becomes active,
    // so opening Períodos here checks that neither window's state changes.
    ferias->showMaximized();
    m.btnPeriodoClick();
    QMdiSubWindow* periodos = janelaDe(m.tela("btnPeriodo"));
    EXPECT_TRUE(ferias->isMaximized());
    EXPECT_FALSE(periodos->isMaximized());
    EXPECT_EQ(area->activeSubWindow(), periodos);
    EXPECT_TRUE(dentro(periodos)) << periodos->geometry().x() << "," << periodos->geometry().y();
    EXPECT_TRUE(centrada(periodos));

    // The rules screen's record is wider than this area: the screen still
    // lies whole inside it, its record scrolling inside the screen.
    m.btnRegrasClick();
    QMdiSubWindow* regras = janelaDe(m.tela("btnRegras"));
    EXPECT_TRUE(dentro(regras)) << regras->geometry().x() << "," << regras->geometry().width();
    EXPECT_TRUE(ferias->isMaximized());
    // Scroll bars are settled when pending layout events run, so these are handled before the bar
    // is looked at.
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
}

// At 1024 x 768 the rules screen, opened from the toolbar, lies whole in the
// main window: its close box, "Procurar", "Limpar" and "Fechar" of the
// search, and "Duplicar" and "Fechar" of the record are in sight, none cut at
// the right; the record's kind pages scroll inside the screen.
TEST_F(Janelas, TheRulesScreenFitsA1024By768Window)
{
    TfrmMenu& m = abre();
    // Start-up maximises the main window, so it is returned to its normal state before the size
    // under test is set.
    m.showNormal();
    m.resize(1024, 768);
    QApplication::processEvents();
    m.btnRegrasClick();
    auto* tela = qobject_cast<TfrmMntRegra*>(m.tela("btnRegras"));
    ASSERT_NE(tela, nullptr);
    QMdiSubWindow* janela = janelaDe(tela);
    QMdiArea* area = m.mdiArea();
    QApplication::processEvents();
    EXPECT_TRUE(area->viewport()->rect().contains(janela->geometry()))
        << janela->geometry().x() << "+" << janela->geometry().width() << " in " << area->viewport()->width();
    // Three conditions are needed: shown, whole inside the area, and with nothing of it covered or
    // clipped. The last one catches a button that lies inside the area but is cut by a scrolling
    // part of the screen itself; the rectangle test alone would accept it.
    const auto emVista = [area](QWidget* w) {
        const QRect r(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        return w->isVisible() && area->viewport()->rect().contains(r) && w->visibleRegion().boundingRect() == w->rect();
    };
    for (QPushButton* b : {tela->btnProcurar, tela->btnLimpar, tela->btnFecharCon})
        EXPECT_TRUE(emVista(b)) << b->objectName().toStdString();
    // Widgets on a page that is not current count as hidden, so the record's buttons can be judged
    // after their page has been brought forward and laid out.
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    QApplication::processEvents();
    for (QPushButton* b : {tela->btnDuplicar, tela->btnFechar})
        EXPECT_TRUE(emVista(b)) << b->objectName().toStdString();
}

// Inner windows and message boxes show the program's icon, and a message box's
// title is its own caption: nothing of the application's name is added to it.
TEST_F(Janelas, WindowsCarryTheProgramsIconAndTheirOwnTitles)
{
    const QString nome = QCoreApplication::applicationName();
    // The name and icon belong to the whole application, so they are put back for the tests that
    // follow.
    const auto restaura = qScopeGuard([&nome] {
        QCoreApplication::setApplicationName(nome);
        QGuiApplication::setWindowIcon(QIcon());
    });
    // Sets the application's name and icon. Qt falls back to the application name when no display
    // name was ever given, so the empty display name checked below has to be set explicitly.
    shell::IniciaAplicacao();
    // Icons cannot be compared with each other, so both sides are drawn at 32 pixels and compared
    // as images.
    const QImage programa = shell::IconePrograma().pixmap(32).toImage();
    ASSERT_FALSE(programa.isNull());
    TfrmMenu& m = abre();
    m.btnPeriodoClick();
    QMdiSubWindow* periodos = janelaDe(m.tela("btnPeriodo"));
    EXPECT_EQ(periodos->windowIcon().pixmap(32).toImage(), programa);
    EXPECT_EQ(periodos->windowTitle(), QStringLiteral("Manutenção de Períodos"));

    // The platform adds a display name that is not empty to every title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QString());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Zelt DMS Dededariz Ivovurirarid"));

    // A message box of the real dialog service, looked at while it waits.
    ui::QtDialogService qt;
    // The scripted service would answer without showing a window, so the real one takes its place
    // here. The guard below puts the script back before qt, which was declared earlier, is
    // destroyed.
    ui::setDialogService(&qt);
    const auto volta = qScopeGuard([this] { ui::setDialogService(&dialogos); });
    QString titulo;
    QImage icone;
    // messageDialog does not return until the box is closed, so the look at it is queued
    // beforehand and runs in the box's own event loop. Closing the box at the end is what lets the
    // call below return, and the locals captured by reference are still alive then.
    QTimer::singleShot(0, [&] {
        QWidget* caixa = QApplication::activeModalWidget();
        ASSERT_NE(caixa, nullptr);
        titulo = caixa->windowTitle();
        icone = caixa->windowIcon().pixmap(32).toImage();
        caixa->close();
    });
    ui::messageDialog(QStringLiteral("Falhou."), mtError, {mbOK});
    EXPECT_EQ(titulo, QStringLiteral("Erro"));
    EXPECT_EQ(icone, programa);
}

// The application server gone with the calculation screen open: every way of
// closing closes, with no question and no exception escaping: the screen's
// "Fechar" and its close box leave the main window open; "Sair" and the main
// window's close box end it, the screen with it.
enum class Fecho { FecharDaTela, FechoDaTela, Sair, FechoDaJanela };

// The parameter is the way of closing; the same checks run once for each of the four values.
class SemServidor : public Janelas, public ::testing::WithParamInterface<Fecho> {};

TEST_P(SemServidor, EveryCloseEndsWhatItCloses)
{
    TfrmMenu& m = abre();
    testsupport::clicaMouse(m.btnCalculo);
    QPointer<QWidget> calculo = m.tela("btnCalculo");
    ASSERT_TRUE(calculo);
    // Stopped after the screen has opened, so the opening works normally and just the closing
    // meets the missing server.
    servidor->stop();

    // Counted at this point, so that messages from logging in and opening do not matter and any
    // new one raises the number.
    const int perguntas = int(dialogos.asked().size());
    // liberaFechadas() is inside as well, because screens are destroyed there and an exception
    // from that step must not escape either.
    EXPECT_NO_THROW({
        switch (GetParam()) {
        case Fecho::FecharDaTela:
            testsupport::clicaMouse(calculo->findChild<QPushButton*>(QStringLiteral("btnFechar")));
            break;
        case Fecho::FechoDaTela:
            janelaDe(calculo)->close();
            break;
        case Fecho::Sair:
            testsupport::clicaMouse(m.btnFechar);
            break;
        case Fecho::FechoDaJanela:
            m.close();
            break;
        }
        liberaFechadas();
    });
    EXPECT_FALSE(calculo);
    // True for the two ways that close the screen and false for the two that end the main window;
    // the calculation screen is gone in all four.
    EXPECT_EQ(m.isVisible(), GetParam() == Fecho::FecharDaTela || GetParam() == Fecho::FechoDaTela);
    EXPECT_EQ(int(dialogos.asked().size()), perguntas);
}

INSTANTIATE_TEST_SUITE_P(Janelas, SemServidor,
                         ::testing::Values(Fecho::FecharDaTela, Fecho::FechoDaTela, Fecho::Sair, Fecho::FechoDaJanela));

// "Cálculo" clicked first with the application server gone: the one message
// says the connection failed; nothing follows it about the modules that could
// not be made, and no screen opens.
TEST_F(Janelas, CalculationWithTheServerGoneSaysOnlyThatTheConnectionFailed)
{
    TfrmMenu& m = abre();
    servidor->stop();
    const int antes = int(dialogos.asked().size());
    // Matched by a part of the text. Any second message is caught by the count below, which has to
    // go up by exactly one.
    dialogos.expectMessage(QStringLiteral("conexão"), mrOk);
    testsupport::clicaMouse(m.btnCalculo);
    liberaFechadas();
    // An ASSERT, because last() on the next line needs a list that is not empty.
    ASSERT_EQ(int(dialogos.asked().size()), antes + 1);
    EXPECT_FALSE(dialogos.asked().last().text.contains(QStringLiteral("não foi criado")))
        << dialogos.asked().last().text.toStdString();
    // Neither module is marked as created, so a later click would try again instead of going on
    // without them.
    EXPECT_FALSE(m.dmCalcVeiculoCriado);
    EXPECT_FALSE(m.DMFaturamentoCriado);
    EXPECT_EQ(m.tela("btnCalculo"), nullptr);
}

// "Sair" with a record being edited on a screen and the server gone,
// answered "Não": the change is dropped, the program ends and nothing more is
// said; the table keeps what it had.
struct EdicaoAoSair {
    // Becomes the end of the test's name, so it may hold letters, digits and underscores but no
    // spaces or accents.
    const char* nome;
    // The click handler that opens the screen, called on the main window through the member
    // pointer.
    void (TfrmMenu::*abre)();
    // The name under which the main window's tela() gives back the screen just opened.
    const char* botao;
    const char* tabela;  // what the table held before, to hold after
    // Leaves the screen with a change that has not been saved, which is what makes closing ask its
    // question.
    void (*edita)(QWidget* tela);
};

// Types with key events, so the control sees the change as a user's edit; focus is given first, as
// a user would have it there.
void digita(QWidget* edit, const QString& texto)
{
    edit->setFocus();
    QTest::keyClicks(edit, texto);
}

// group_concat joins the descriptions of all rows into one text, so a changed description shows
// whichever row it is on. The period case inserts a row instead of editing one, so there the
// number of rows is enough.
const EdicaoAoSair kEdicoesAoSair[] = {
    {"Regras", &TfrmMenu::btnRegrasClick, "btnRegras", "select group_concat(DES_REGRA) from MCC_REGRA",
     [](QWidget* tela) {
         auto* regras = dynamic_cast<TfrmMntRegra*>(tela);
         // Searches for rule 1 first, so there is a record for the navigator's edit button to work
         // on.
         regras->edtRegra->setText(QStringLiteral("1"));
         regras->btnProcurarClick();
         regras->navManutencao->BtnClick(nbEdit);
         digita(regras->edtDescricao, QStringLiteral(" NAO GRAVADA"));
     }},
    {"Formulas", &TfrmMenu::spbManutencaoFormulaClick, "btnFormulas", "select group_concat(DES_COMISSAO) from MCC_COMISSAO",
     [](QWidget* tela) {
         auto* formulas = dynamic_cast<TfrmMntFormulaComissao*>(tela);
         // Clears the search fields before the code goes in, so no other condition can keep
         // formula 1.1.1 from being found.
         formulas->btnLimparClick();
         formulas->edtFormulaCon->setText(QStringLiteral("1.1.1"));
         formulas->btnProcurarClick();
         formulas->navManutencao->BtnClick(nbEdit);
         digita(formulas->edtDescricao, QStringLiteral(" NAO GRAVADA"));
     }},
    {"Periodos", &TfrmMenu::btnPeriodoClick, "btnPeriodo", "select count(*) from MCC_PERIODO",
     [](QWidget* tela) { dynamic_cast<TfrmMntPeriodo*>(tela)->navCadastro->BtnClick(nbInsert); }},
};

class SairSemGravar : public Janelas, public ::testing::WithParamInterface<EdicaoAoSair> {};

TEST_P(SairSemGravar, WithTheServerGoneSaysNothingMore)
{
    const EdicaoAoSair& c = GetParam();
    TfrmMenu& m = abre();
    // Taken before the edit, while the server still runs, to be compared with the table at the
    // end.
    const QString antes = Texto(QString::fromLatin1(c.tabela));
    (m.*c.abre)();
    QWidget* tela = m.tela(c.botao);
    ASSERT_NE(tela, nullptr);
    c.edita(tela);
    servidor->stop();

    const int perguntas = int(dialogos.asked().size());
    dialogos.expectMessage(QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?"), mrNo);
    EXPECT_NO_THROW({
        testsupport::clicaMouse(m.btnFechar);
        liberaFechadas();
    });
    EXPECT_FALSE(m.isVisible());
    // The question about saving is the one message allowed: dropping the change must not report
    // the missing server.
    EXPECT_EQ(int(dialogos.asked().size()), perguntas + 1);
    // A connection of the test's own, opened on the database after the server was stopped, shows
    // what the table really holds.
    server::SqlConnection banco2;
    banco2.open(banco);
    EXPECT_EQ(banco2.query(QString::fromLatin1(c.tabela)).rows.value(0).value(0).toString(), antes);
}

INSTANTIATE_TEST_SUITE_P(Janelas, SairSemGravar, ::testing::ValuesIn(kEdicoesAoSair),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace

namespace {

// The columns of a list that the screen's document window cuts off or hides:
// each must lie whole inside the list's visible part, and that part whole
// inside the document window.
QStringList colunasCortadas(QMdiSubWindow* janela, TcxGridDBTableView* vista)
{
    QStringList cortadas;
    QTableView* lista = vista->gridWidget()->view();
    // The visible part of the list in the document window's coordinates, so that both limits, the
    // list's own edge and the window's, can be checked together.
    const QRect area(lista->viewport()->mapTo(janela, QPoint(0, 0)), lista->viewport()->size());
    for (int c : vista->Level()->visibleColumns()) {
        // Counted from the left edge of the visible part, so a column scrolled out to the left has
        // a negative value.
        const int esquerda = lista->horizontalHeader()->sectionViewportPosition(c);
        const int direita = esquerda + lista->horizontalHeader()->sectionSize(c);
        // QRect::right() is the last pixel inside, while the column's right edge is one past its
        // last pixel, hence the + 1. With contents from 0 to 599, an edge at 600 still fits and
        // one at 601 is cut.
        if (esquerda < 0 || direita > area.width() || area.x() + direita > janela->contentsRect().right() + 1)
            cortadas << vista->Level()->columns[c].caption;
    }
    return cortadas;
}

}  // namespace

// Layout Txt, opened from the toolbar, shows every column of both lists and
// its whole title.
TEST_F(Janelas, LayoutTxtOpensWithEveryColumnOfBothListsAndItsWholeTitle)
{
    TfrmMenu& m = abre();
    m.btnLayoutArquivoClick();
    auto* tela = qobject_cast<TfrmMntLayoutArquivo*>(m.tela("btnLayoutArquivo"));
    ASSERT_NE(tela, nullptr);
    QMdiSubWindow* janela = janelaDe(tela);
    QApplication::processEvents();
    // The window has to be at least as wide as its caption needs, or the title would be shortened
    // although the columns fit.
    EXPECT_GE(janela->width(), ui::captionWidth(janela->windowTitle())) << janela->width();
    EXPECT_EQ(colunasCortadas(janela, tela->vwDisponiveis), QStringList());
    EXPECT_EQ(colunasCortadas(janela, tela->vwSelecionados), QStringList());
}

namespace {

// The brightest pixel of a part of a widget as drawn.
double maisClaro(QWidget* w, const QRect& parte)
{
    // The loops run over the image's own size and not over the rectangle's, as the two differ on a
    // display with scaling.
    const QImage img = w->grab(parte).toImage();
    // Stays 0 when the part is empty, which would read as fully dark.
    double claro = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            claro = std::max(claro, testsupport::luz(img.pixelColor(x, y)));
    return claro;
}

}  // namespace

// On the dark skin what cannot be used looks so, and nothing is drawn dark on
// dark: a disabled navigator button and the Consulta tab while editing are
// dimmed beside enabled ones, an unticked box shows, the period of the
// calculation reads on the toolbar, and a date in the periods list is whole.
TEST_F(Janelas, OnTheDarkSkinStatesAndTextsStayReadable)
{
    // Stored before the window is opened, so that the login finds the skin on the user's row and
    // applies it.
    Sql(QStringLiteral("update GER_USUARIO set SKIN = 'Grafite' where USUARIO = 1"));
    // The style sheet belongs to the whole application, so it is cleared afterwards or later tests
    // would run on the dark skin.
    const auto semSkin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    TfrmMenu& m = abre();
    ASSERT_TRUE(qApp->styleSheet().contains(QStringLiteral("ZELTSKIN Grafite")) ||
                qApp->styleSheet().contains(QStringLiteral("#2b2f33")));

    // Períodos opens on its first period: "first" and "prior" are disabled.
    m.btnPeriodoClick();
    auto* periodos = qobject_cast<TfrmMntPadrao*>(m.tela("btnPeriodo"));
    ASSERT_NE(periodos, nullptr);
    QApplication::processEvents();
    auto* navPeriodos = periodos->findChild<QWidget*>(QStringLiteral("navCadastro"));
    ASSERT_NE(navPeriodos, nullptr);
    auto* primeiro = navPeriodos->findChild<QToolButton*>(QStringLiteral("qt_nav_btnFirst"));
    auto* proximo = navPeriodos->findChild<QToolButton*>(QStringLiteral("qt_nav_btnNext"));
    ASSERT_TRUE(primeiro && proximo);
    ASSERT_FALSE(primeiro->isEnabled());
    ASSERT_TRUE(proximo->isEnabled());
    // The disabled button must be darker by a clear margin of 60 and not just by a shade: with the
    // enabled one at 200, the disabled one has to stay below 140.
    EXPECT_LT(maisClaro(primeiro, primeiro->rect()), maisClaro(proximo, proximo->rect()) - 60);

    QTableView* lista = periodos->cxGrdMntPadrao->view();
    const int inicio = periodos->cxGrdMntPadrao->model()->columnOfField(QStringLiteral("DTA_INICIO"));
    ASSERT_GE(inicio, 0);
    // QTableView declares sizeHintForColumn as protected while its base class has it public, so
    // the call goes through the base; being virtual, it still runs the table's version.
    EXPECT_GE(lista->columnWidth(inicio), static_cast<QAbstractItemView*>(lista)->sizeHintForColumn(inicio));

    // Férias: the unticked "Todos" box, and its Consulta tab while a record is edited.
    m.btnFeriasClick();
    QWidget* ferias = m.tela("btnFerias");
    ASSERT_NE(ferias, nullptr);
    QApplication::processEvents();
    auto* todos = ferias->findChild<QCheckBox*>(QStringLiteral("ckbTodos"));
    ASSERT_NE(todos, nullptr);
    ASSERT_FALSE(todos->isChecked());
    QStyleOptionButton opcao;
    opcao.initFrom(todos);
    // The rectangle of the box alone, without its caption. It is widened by a pixel on each side
    // below, so that the box's border is measured together with the background around it.
    const QRect caixa = todos->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opcao, todos);
    EXPECT_GT(testsupport::contraste(todos, caixa.adjusted(-1, -1, 1, 1)), 80);

    auto* paginas = ferias->findChild<QTabWidget*>(QStringLiteral("pgePrincipal"));
    ASSERT_NE(paginas, nullptr);
    auto* navFerias = ferias->findChild<QWidget*>(QStringLiteral("navManutencao"));
    ASSERT_NE(navFerias, nullptr);
    const int consulta = 0, manutencao = 1;
    // Ticks the box after it has been measured and searches, which fills the screen before a
    // record is inserted. The insert is what puts the screen into editing and disables the
    // Consulta tab.
    todos->setChecked(true);
    ferias->findChild<QPushButton*>(QStringLiteral("btnProcurar"))->click();
    paginas->setCurrentIndex(manutencao);
    QApplication::processEvents();
    navFerias->findChild<QToolButton*>(QStringLiteral("qt_nav_btnInsert"))->click();
    QApplication::processEvents();
    QTabBar* abas = paginas->tabBar();
    ASSERT_FALSE(abas->isTabEnabled(consulta));
    ASSERT_TRUE(abas->isTabEnabled(manutencao));
    EXPECT_LT(maisClaro(abas, abas->tabRect(consulta)), maisClaro(abas, abas->tabRect(manutencao)) - 60);
    // Leaves editing again, so that closing the window at the end does not bring up the question
    // about an unsaved record.
    navFerias->findChild<QToolButton*>(QStringLiteral("qt_nav_btnCancel"))->click();

    // The period the calculation runs on, as the calculation screen shows it.
    commissions::janelaPrincipalCalculo().periodoCalculo(QStringLiteral("Período: 202501"));
    QApplication::processEvents();
    auto* periodo = m.findChild<QLabel*>(QStringLiteral("lblPeriodo"));
    ASSERT_NE(periodo, nullptr);
    EXPECT_GT(testsupport::contraste(periodo, periodo->rect()), 100);
}

// "Períodos" from the toolbar lists each period's days whole ("31/01/2025",
// never "31/01/20…"): each date column is as wide as its dates need and
// lies whole inside the list, nothing of it behind the list's edge.
TEST_F(Janelas, ThePeriodListShowsWholeDates)
{
    TfrmMenu& m = abre();
    testsupport::clicaMouse(m.btnPeriodo);
    auto* tela = qobject_cast<TfrmMntPeriodo*>(m.tela("btnPeriodo"));
    ASSERT_NE(tela, nullptr);
    QApplication::processEvents();
    QTableView* lista = tela->cxGrdMntPadrao->view();
    ui::GridModel* modelo = tela->cxGrdMntPadrao->model();
    ASSERT_GT(modelo->rowCount(), 0);
    for (const char* campo : {"DTA_INICIO", "DTA_FIM"}) {
        SCOPED_TRACE(campo);
        const int coluna = modelo->columnOfField(QString::fromLatin1(campo));
        ASSERT_GE(coluna, 0);
        // Ten characters are a whole date such as 31/01/2025. This is the text before drawing; it
        // would pass even if the column cut it short, so the widths are checked separately below.
        EXPECT_EQ(modelo->index(0, coluna).data().toString().size(), 10);
        EXPECT_GE(lista->columnWidth(coluna), static_cast<QAbstractItemView*>(lista)->sizeHintForColumn(coluna));
        // The column's right edge in the visible part of the list must not go past that part's
        // width.
        EXPECT_LE(lista->columnViewportPosition(coluna) + lista->columnWidth(coluna), lista->viewport()->width());
    }
}

// The refusal, with a look at the screen taken while it is up.
class RecusaVista : public testsupport::DialogScript {
public:
    // Runs just before the scripted answer is given, that is, while the refusal is still open;
    // left empty, nothing extra happens.
    std::function<void()> aoMostrar;
    TReconcileAction reconcileError(ui::ReconcileRequest& pedido) override
    {
        if (aoMostrar)
            aoMostrar();
        return DialogScript::reconcileError(pedido);
    }
};

// "Períodos" from the toolbar, a period's last day typed one day earlier and
// saved while the database refuses every change of a period: while the
// refusal is up the list shows the last day stored, never the one typed as
// if saved; the period stays in editing with the typed day, and the table
// keeps its row.
TEST_F(Janelas, WhileASaveIsRefusedThePeriodListShowsWhatIsStored)
{
    TfrmMenu& m = abre();
    testsupport::clicaMouse(m.btnPeriodo);
    auto* tela = qobject_cast<TfrmMntPeriodo*>(m.tela("btnPeriodo"));
    ASSERT_NE(tela, nullptr);
    QApplication::processEvents();
    // Created once the screen is open. It aborts updates alone, so reading the periods still works
    // and the refusal comes when the change is saved.
    Sql(QStringLiteral("create trigger RECUSA_PERIODO before update on MCC_PERIODO "
                       "begin select raise(abort, 'período fechado'); end;"));
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    const QString codigo = ds.FieldByName(QStringLiteral("COD_PERIODO")).AsString();
    const QDate fim = ToQDate(ds.FieldByName(QStringLiteral("DTA_FIM")).AsDateTime());
    const QString gravado = fim.toString(QStringLiteral("dd/MM/yyyy"));
    // The day before the stored one, so the typed and the stored date can never be mistaken for
    // each other.
    const QDate digitado = fim.addDays(-1);
    ui::GridModel* modelo = tela->cxGrdMntPadrao->model();
    const int colCodigo = modelo->columnOfField(QStringLiteral("COD_PERIODO"));
    const int colFim = modelo->columnOfField(QStringLiteral("DTA_FIM"));
    ASSERT_GE(colCodigo, 0);
    ASSERT_GE(colFim, 0);
    // The last day the list shows on the period's row.
    const auto fimNaLista = [&] {
        for (int r = 0; r < modelo->rowCount(); ++r)
            if (modelo->index(r, colCodigo).data().toString() == codigo)
                return modelo->index(r, colFim).data().toString();
        return QStringLiteral("(not listed)");
    };
    ASSERT_EQ(fimNaLista(), gravado);

    RecusaVista recusa;
    QString fimDuranteRecusa;
    recusa.aoMostrar = [&] { fimDuranteRecusa = fimNaLista(); };
    // The answer to the refusal skips the record: the change is neither saved nor thrown away,
    // which is why the screen is still in editing with the typed day below.
    recusa.expectReconcile(raSkip);
    // Clicks near the left edge, so the typing starts at the first digit of the date.
    QTest::mouseClick(tela->edtFim->Edit(), Qt::LeftButton, {}, QPoint(2, tela->edtFim->Edit()->height() / 2));
    // Digits alone, without the slashes: a stored 31/01/2025 is typed over as 30012025. The Tab
    // that follows leaves the field before the post button is clicked.
    QTest::keyClicks(tela->edtFim->Edit(), digitado.toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(tela->edtFim->Edit(), Qt::Key_Tab);
    QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
    // Nothing is left in the script, so the refusal really came up and fimDuranteRecusa was
    // filled.
    EXPECT_EQ(recusa.pending(), 0);
    EXPECT_EQ(fimDuranteRecusa, gravado);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ToQDate(ds.FieldByName(QStringLiteral("DTA_FIM")).AsDateTime()), digitado);
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = %1 and DTA_FIM = %2")
                        .arg(codigo)
                        .arg(EncodeDate(fim.year(), fim.month(), fim.day()))),
              QStringLiteral("1"));
    QTest::mouseClick(tela->navCadastro->Button(nbCancel), Qt::LeftButton);
    EXPECT_EQ(fimNaLista(), gravado);
}

// The main window's period label names the period of the calculation
// screen: it goes with the screen, so the screen opened again, with no
// period chosen, leaves no period on the main window.
TEST_F(Janelas, ThePeriodLabelGoesWithTheCalculationScreen)
{
    TfrmMenu& m = abre();
    testsupport::clicaMouse(m.btnCalculo);
    QPointer<TfrmCalculoComissao> calculo = qobject_cast<TfrmCalculoComissao*>(m.tela("btnCalculo"));
    ASSERT_TRUE(calculo);
    // Plays the user in the search dialog: moves its dataset to period 202503 and accepts, so the
    // screen takes the record the dialog stands on.
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [](QDialog* d) {
        d->show();
        d->findChild<TfrmFindRegistro*>()->cdsConsRegistro->Locate(QStringLiteral("Cod."), QStringLiteral("202503"));
        return mrOk;
    });
    testsupport::clicaMouse(calculo->btnSelPeriodo);
    ASSERT_EQ(calculo->edtPeriodo->text(), QStringLiteral("202503"));
    // The label shows the period's first and last day, not its code: 202503 becomes 01/03/2025 a
    // 31/03/2025.
    EXPECT_EQ(m.lblPeriodo->text(), QStringLiteral("Período Cálculo Comissão : 01/03/2025 a 31/03/2025"));

    fecha(calculo);
    liberaFechadas();
    // The old screen has to be destroyed before the button is clicked again; otherwise the click
    // would bring it forward with its period still chosen.
    ASSERT_FALSE(calculo);
    testsupport::clicaMouse(m.btnCalculo);
    auto* outra = qobject_cast<TfrmCalculoComissao*>(m.tela("btnCalculo"));
    ASSERT_NE(outra, nullptr);
    EXPECT_EQ(outra->edtPeriodo->text(), QString());
    EXPECT_EQ(m.lblPeriodo->text(), QString());
    EXPECT_EQ(m.lblPeriodoMeta->text(), QString());
}

// A list's print preview, from a screen opened from the toolbar, opens large
// enough to read its page: most of the screen, the page fitted at a zoom a
// person reads (a page of about 800 pixels' width at 96 dpi is ~100 %).
TEST_F(Janelas, APrintPreviewOpensLargeEnoughToReadItsPage)
{
    TfrmMenu& m = abre();
    m.btnPeriodoClick();
    QWidget* periodos = m.tela("btnPeriodo");
    ASSERT_NE(periodos, nullptr);
    QApplication::processEvents();
    QSize tamanho;
    qreal zoom = 0;
    // The preview is shown and its events are handled before measuring, because its size and the
    // fitted zoom are settled at that point.
    dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog* previa) {
        previa->show();
        QApplication::processEvents();
        tamanho = previa->size();
        // If the page widget is not found, zoom keeps its 0 and the last check fails, instead of
        // passing without a page.
        if (auto* pagina = previa->findChild<QPrintPreviewWidget*>())
            zoom = pagina->zoomFactor();
        previa->hide();
        return mrCancel;
    });
    periodos->findChild<QToolButton*>(QStringLiteral("btnImpressoraNovoMntPadrao"))->click();
    // Measured against the screen's free area, so the same test holds on small and large displays:
    // at least half of it in each direction.
    const QSize tela = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_GE(tamanho.width(), tela.width() / 2) << tamanho.width() << "x" << tamanho.height();
    EXPECT_GE(tamanho.height(), tela.height() / 2);
    EXPECT_GE(zoom, 0.25);
}
