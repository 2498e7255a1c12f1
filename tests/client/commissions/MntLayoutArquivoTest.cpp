// The payroll layout screen on the demo layout (fields 1 to 9; 6, 7 and 8
// available, 8 with order 0, 9 sharing order 5 with field 5): moving fields
// between the lists, what "&Gravar" writes, cancelling, an empty table and a
// row the server refuses.
#include "client/commissions/MntLayoutArquivo.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <functional>

#include "client/components/cxDBGridVKR.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/support/DialogScript.h"

namespace {

using comissao::Cadastro;

const QString kLetraRecusada =
    QStringLiteral("Valor não aceito: 1a. O caractere \"a\" não é aceito: o campo aceita só números.");

class MntLayoutArquivo : public Cadastro {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        form = ui::createForm<TfrmMntLayoutArquivo>();
        form->show();
    }
    void TearDown() override
    {
        delete form.data();
        Cadastro::TearDown();
    }

    // The codes a list shows, top to bottom.
    static QList<int> lista(TcxGridDBTableView* vista)
    {
        QList<int> codigos;
        ui::GridModel* grade = vista->gridWidget()->model();
        for (int r = 0; r < grade->rowCount(); ++r) {
            const int linha = grade->sourceRowOfDisplay(r);
            if (linha >= 0)
                codigos << vista->Level()->value(linha, QStringLiteral("COD_CAMPO")).toInt();
        }
        return codigos;
    }
    // Focuses a field in a list and clicks the button.
    void move(TcxGridDBTableView* vista, TClientDataSet& copia, int codigo, void (TfrmMntLayoutArquivo::*clique)())
    {
        ASSERT_TRUE(copia.FindKey({codigo}));
        vista->gridWidget()->setCurrentSourceRow(copia.RecNo() - 1);
        (form->*clique)();
    }
    void edita(int codigo, const char* campo, int valor)
    {
        TClientDataSet& ds = *form->cdsSelecionados;
        ASSERT_TRUE(ds.FindKey({codigo}));
        ds.Edit();
        ds.FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
        ds.Post();
    }
    // The display row of a field in a list (-1 when it is not shown there).
    static int linhaDe(TcxGridDBTableView* vista, int codigo)
    {
        ui::GridModel* grade = vista->gridWidget()->model();
        for (int r = 0; r < grade->rowCount(); ++r) {
            const int linha = grade->sourceRowOfDisplay(r);
            if (linha >= 0 && vista->Level()->value(linha, QStringLiteral("COD_CAMPO")).toInt() == codigo)
                return r;
        }
        return -1;
    }
    // Clicks a field in the upper list, then " Selecionar".
    void seleciona(int codigo)
    {
        QTableView* lista = form->vwDisponiveis->gridWidget()->view();
        const int r = linhaDe(form->vwDisponiveis, codigo);
        ASSERT_GE(r, 0);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(r, 0)).center());
        QTest::mouseClick(form->btnSelecionar, Qt::LeftButton);
    }
    // Clicks a cell of the lower list, opens its editor with F2 and types
    // `texto` over its value; the cell's editor.
    QModelIndex celula(int codigo, const char* campo)
    {
        const int c = form->vwSelecionados->gridWidget()->model()->columnOfField(QString::fromLatin1(campo));
        return form->vwSelecionados->gridWidget()->model()->index(linhaDe(form->vwSelecionados, codigo), c);
    }
    QLineEdit* digita(int codigo, const char* campo, const QString& texto)
    {
        QTableView* lista = form->vwSelecionados->gridWidget()->view();
        const QModelIndex celula = this->celula(codigo, campo);
        if (!celula.isValid())
            return nullptr;
        QApplication::setActiveWindow(form);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(celula).center());
        QTest::keyClick(lista, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(lista->indexWidget(celula));
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, texto);
            // A refusal is told once the editor is done with the key.
            QCoreApplication::processEvents();
        }
        return editor;
    }
    // Enter in a cell's editor, with the commit the grid queues after it.
    static void confirma(QLineEdit* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString descricao(int codigo)
    {
        return conexao.ExecutaSQLString(
            QStringLiteral("select DES_CAMPO from MCC_LAYOUT_ARQUIVO where COD_CAMPO = %1").arg(codigo));
    }
    // The stored row: SELECIONADO|ORDEM|TAMANHO|DECIMAIS.
    QString gravado(int codigo)
    {
        return conexao.ExecutaSQLString(QStringLiteral("select SELECIONADO || '|' || ORDEM || '|' || TAMANHO || '|' || "
                                                       "DECIMAIS from MCC_LAYOUT_ARQUIVO where COD_CAMPO = %1")
                                             .arg(codigo));
    }

    QPointer<TfrmMntLayoutArquivo> form;
};

TEST_F(MntLayoutArquivo, ListsShowTheFieldsByMarkAndTheChosenOnesByStoredOrder)
{
    EXPECT_EQ(lista(form->vwDisponiveis), (QList<int>{6, 7, 8}));
    // Stored orders 1, 2, 3, 4, 5, 5: never renumbered.
    EXPECT_EQ(lista(form->vwSelecionados), (QList<int>{1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(form->cdsDisponiveis->RecordCount(), 9);
    EXPECT_EQ(form->cdsSelecionados->RecordCount(), 9);
}

// The lists' columns and order are the screen's: their header raises no
// menu (no grouping, hiding or dropping the sort). After a move each list
// shows a current row, highlighted: the field moved in the list it went to,
// the field that took its place in the other (the one above, when it was
// the last), so " Selecionar" again moves the row shown.
TEST_F(MntLayoutArquivo, ListsOfferNoColumnMenuAndShowTheirCurrentRowAfterAMove)
{
    for (TcxGridDBTableView* vista : {form->vwDisponiveis, form->vwSelecionados}) {
        QHeaderView* cabecalho = vista->gridWidget()->view()->horizontalHeader();
        const QPoint ponto(cabecalho->sectionSize(0) / 2, cabecalho->height() / 2);
        bool menu = false;
        // A menu would hold the event in its own loop: the queued call, run
        // there, notes and closes it.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                if (QWidget* m = QApplication::activePopupWidget()) {
                    menu = true;
                    m->close();
                }
            },
            Qt::QueuedConnection);
        QContextMenuEvent evento(QContextMenuEvent::Keyboard, ponto, cabecalho->mapToGlobal(ponto));
        QApplication::sendEvent(cabecalho, &evento);
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu) << vista->Name().toStdString();
    }
    const auto atual = [](TcxGridDBTableView* vista) {
        QTableView* t = vista->gridWidget()->view();
        const int linha = vista->gridWidget()->currentSourceRow();
        if (linha < 0 || !t->selectionModel()->isSelected(t->currentIndex()))
            return -1;
        return vista->Level()->value(linha, QStringLiteral("COD_CAMPO")).toInt();
    };
    const struct {
        const char* nome;
        bool seleciona;
        int clicado;  // 0: no click, the button alone
        QList<int> disponiveis;
        int atualDisponiveis, atualSelecionados;
    } passos[] = {
        {"6 chosen", true, 6, {7, 8}, 7, 6},
        {"8, the last, chosen", true, 8, {7}, 7, 8},
        {"Selecionar again", true, 0, {}, -1, 7},
        {"2 removed", false, 2, {2}, 2, 3},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.nome);
        if (p.clicado) {
            TcxGridDBTableView* vista = p.seleciona ? form->vwDisponiveis : form->vwSelecionados;
            QTableView* lista = vista->gridWidget()->view();
            const int r = linhaDe(vista, p.clicado);
            ASSERT_GE(r, 0);
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(r, 0)).center());
        }
        QTest::mouseClick(p.seleciona ? form->btnSelecionar : form->btnRemover, Qt::LeftButton);
        EXPECT_EQ(lista(form->vwDisponiveis), p.disponiveis);
        EXPECT_EQ(atual(form->vwDisponiveis), p.atualDisponiveis);
        EXPECT_EQ(atual(form->vwSelecionados), p.atualSelecionados);
    }
}

TEST_F(MntLayoutArquivo, MovesKeepOrderWidthAndDecimalsAndGravarWritesEveryRow)
{
    move(form->vwDisponiveis, *form->cdsDisponiveis, 8, &TfrmMntLayoutArquivo::btnSelecionarClick);
    // Order 0 puts it first.
    EXPECT_EQ(lista(form->vwSelecionados), (QList<int>{8, 1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(lista(form->vwDisponiveis), (QList<int>{6, 7}));

    // A width edited and then removed is still written; the upper list keeps
    // the width read at show.
    edita(3, "TAMANHO", 45);
    edita(3, "DECIMAIS", 1);
    move(form->vwSelecionados, *form->cdsSelecionados, 3, &TfrmMntLayoutArquivo::btnRemoverClick);
    EXPECT_EQ(lista(form->vwDisponiveis), (QList<int>{3, 6, 7}));
    ASSERT_TRUE(form->cdsDisponiveis->FindKey({3}));
    EXPECT_EQ(form->cdsDisponiveis->FieldByName(QStringLiteral("TAMANHO")).AsInteger(), 40);

    // Chosen and removed again: as it was.
    move(form->vwDisponiveis, *form->cdsDisponiveis, 7, &TfrmMntLayoutArquivo::btnSelecionarClick);
    move(form->vwSelecionados, *form->cdsSelecionados, 7, &TfrmMntLayoutArquivo::btnRemoverClick);
    EXPECT_EQ(gravado(3), QStringLiteral("S|3|40|0"));  // nothing written before "&Gravar"

    form->btnFecharCon->click();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    struct Caso {
        int codigo;
        const char* linha;
    } casos[] = {{8, "S|0|3|0"}, {3, "N|3|45|1"}, {7, "N|7|6|0"}, {9, "S|5|6|0"}, {1, "S|1|10|0"}};
    for (const Caso& c : casos)
        EXPECT_EQ(gravado(c.codigo), QString::fromLatin1(c.linha)) << c.codigo;
}

TEST_F(MntLayoutArquivo, CancelDropsEveryMoveAndEdit)
{
    move(form->vwDisponiveis, *form->cdsDisponiveis, 6, &TfrmMntLayoutArquivo::btnSelecionarClick);
    edita(1, "TAMANHO", 99);
    form->btnCancelar->click();
    EXPECT_EQ(gravado(6), QStringLiteral("N|6|12|2"));
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|10|0"));
}

TEST_F(MntLayoutArquivo, AnEmptyTableShowsTwoEmptyListsAndGravarCloses)
{
    delete form.data();
    Banco(QStringLiteral("delete from MCC_LAYOUT_ARQUIVO"));
    form = ui::createForm<TfrmMntLayoutArquivo>();
    form->show();
    EXPECT_TRUE(lista(form->vwDisponiveis).isEmpty());
    EXPECT_TRUE(lista(form->vwSelecionados).isEmpty());
    form->btnSelecionar->click();  // nothing focused: nothing happens
    form->btnFecharCon->click();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_LAYOUT_ARQUIVO")), 0);
}

TEST_F(MntLayoutArquivo, ARefusedRowUndoesTheOthersShowsWhyAndKeepsTheScreenOpen)
{
    Banco(QStringLiteral("CREATE TRIGGER recusa_layout BEFORE UPDATE ON MCC_LAYOUT_ARQUIVO WHEN NEW.COD_CAMPO = 6 "
                         "BEGIN SELECT RAISE(ABORT, 'campo bloqueado pela folha'); END;"));
    edita(1, "TAMANHO", 11);
    move(form->vwDisponiveis, *form->cdsDisponiveis, 6, &TfrmMntLayoutArquivo::btnSelecionarClick);
    dialogos.expectMessage(QStringLiteral("campo bloqueado pela folha"), mrOk);
    form->btnFecharCon->click();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    // Rows 1 to 5 came before the refused one: none of them stays written.
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|10|0"));
    EXPECT_EQ(gravado(6), QStringLiteral("N|6|12|2"));
    EXPECT_FALSE(conexao.EmTransacao());

    // Once the payroll lets go, the same choice is written.
    Banco(QStringLiteral("DROP TRIGGER recusa_layout"));
    form->btnFecharCon->click();
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|11|0"));
    EXPECT_EQ(gravado(6), QStringLiteral("S|6|12|2"));
}

// "&Gravar" refused by the database (a row's store while another process
// holds the lock, a row that cannot be read back) or without its server: the
// user reads why in the program's words, never the engine's, nothing is
// stored and the screen stays open with the choice.
TEST_F(MntLayoutArquivo, ARefusedOrLostSaveIsSaidInTheUsersWords)
{
    edita(1, "TAMANHO", 11);
    struct Caso {
        const char* nome;
        QString prepara, desfaz, mensagem;
    };
    const Caso casos[] = {
        {"a row's store busy",
         QStringLiteral("CREATE TRIGGER layout_ocupado BEFORE UPDATE ON MCC_LAYOUT_ARQUIVO "
                        "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"),
         QStringLiteral("DROP TRIGGER layout_ocupado"),
         QStringLiteral("O banco de dados está ocupado com outro processo. Tente novamente.")},
        {"the rows unreadable", QStringLiteral("ALTER TABLE MCC_LAYOUT_ARQUIVO RENAME COLUMN COD_CAMPO TO COD_ANTES"),
         QStringLiteral("ALTER TABLE MCC_LAYOUT_ARQUIVO RENAME COLUMN COD_ANTES TO COD_CAMPO"),
         QStringLiteral("Nada foi gravado: as alterações continuam na tela.\nO banco de dados recusou a consulta.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Banco(c.prepara);
        dialogos.expectMessage(c.mensagem, mrOk);
        form->btnFecharCon->click();
        EXPECT_EQ(dialogos.pending(), 0);
        Banco(c.desfaz);
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(gravado(1), QStringLiteral("S|1|10|0"));
        EXPECT_FALSE(conexao.EmTransacao());
    }

    // The server gone before the transaction begins.
    servidor->stop();
    dialogos.expectMessage(QStringLiteral("Nada foi gravado: as alterações continuam na tela.\nA conexão com o "
                                          "servidor de aplicação"),
                           mrOk);
    form->btnFecharCon->click();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_TRUE(dialogos.asked().last().text.endsWith(QStringLiteral("Feche o programa e abra-o novamente para continuar.")));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    for (const auto& pergunta : dialogos.asked())
        EXPECT_FALSE(data::isEngineText(pergunta.text)) << pergunta.text.toStdString();
}

// Opened from the main window, the screen's "Cancelar" and "&Gravar" close its
// document window too: no empty frame stays behind.
TEST_F(MntLayoutArquivo, CancelarAndGravarCloseTheDocumentWindow)
{
    delete form.data();
    ui::MdiMainWindow principal;
    principal.setAttribute(Qt::WA_DontShowOnScreen);
    principal.show();
    for (const char* botao : {"btnCancelar", "btnFecharCon"}) {
        SCOPED_TRACE(botao);
        form = principal.OpenOnce<TfrmMntLayoutArquivo>();
        QPointer<QMdiSubWindow> janela = form->subWindow();
        ASSERT_TRUE(janela && janela->isVisible());
        QTest::mouseClick(form->findChild<QPushButton*>(QString::fromLatin1(botao)), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form);
        EXPECT_FALSE(janela);
        EXPECT_TRUE(principal.mdiArea()->subWindowList().isEmpty());
    }
}

// "1a" typed into a width: the letter is refused in Portuguese at once and
// alone taken back, the cell, still in edit, holding the 1 typed before it,
// and the fields chosen before are still chosen; corrected, "&Gravar"
// stores it all.
TEST_F(MntLayoutArquivo, AWidthThatIsNotANumberIsRefusedAndLosesNothing)
{
    seleciona(8);
    seleciona(6);
    ASSERT_EQ(lista(form->vwSelecionados), (QList<int>{8, 1, 2, 3, 4, 5, 9, 6}));
    dialogos.expectMessage(kLetraRecusada, mrOk);
    QLineEdit* editor = digita(6, "TAMANHO", QStringLiteral("1a"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(dialogos.pending(), 0);
    QTableView* grade = form->vwSelecionados->gridWidget()->view();
    EXPECT_EQ(grade->indexWidget(celula(6, "TAMANHO")), editor);  // still in edit
    EXPECT_EQ(editor->text(), QStringLiteral("1"));
    EXPECT_EQ(lista(form->vwSelecionados), (QList<int>{8, 1, 2, 3, 4, 5, 9, 6}));
    EXPECT_EQ(lista(form->vwDisponiveis), (QList<int>{7}));

    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("15"));
    confirma(editor);
    EXPECT_EQ(grade->indexWidget(celula(6, "TAMANHO")), nullptr);
    QTest::mouseClick(form->btnFecharCon, Qt::LeftButton);
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(gravado(6), QStringLiteral("S|6|15|2"));
    EXPECT_EQ(gravado(8), QStringLiteral("S|0|3|0"));
}

// "1a" in a width, then Enter or Tab, on the real message boxes: the refusal
// is shown once, although the box takes the focus from the cell's editor
// while it is up, and the width is the 1 typed before the letter.
TEST_F(MntLayoutArquivo, ARefusedWidthIsAnsweredOnce)
{
    // The program's own dialogs, each message box answered with its button as
    // soon as it is up, and counted.
    struct DialogosReais {
        ui::QtDialogService qt;
        ui::DialogService& antes = ui::dialogs();
        QStringList vistas;
        QTimer responde;
        DialogosReais()
        {
            ui::setDialogService(&qt);
            responde.setInterval(0);
            QObject::connect(&responde, &QTimer::timeout, [this] {
                if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); caixa && caixa->isVisible()) {
                    vistas << caixa->text();
                    caixa->buttons().first()->click();
                }
            });
            responde.start();
        }
        ~DialogosReais() { ui::setDialogService(&antes); }
    };
    QTableView* grade = form->vwSelecionados->gridWidget()->view();
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(tecla == Qt::Key_Return ? "Enter" : "Tab");
        QStringList vistas;
        {
            DialogosReais reais;
            QPointer<QLineEdit> editor = digita(1, "TAMANHO", QStringLiteral("1a"));
            QCoreApplication::processEvents();
            QTest::keyClick(editor ? static_cast<QWidget*>(editor.data()) : grade, tecla);
            // The queued commits run, and any box they raise is answered.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            vistas = reais.vistas;
        }
        EXPECT_EQ(vistas, QStringList{kLetraRecusada});
        EXPECT_EQ(celula(1, "TAMANHO").data(Qt::EditRole).toString(), QStringLiteral("1"));
        if (auto* editor = qobject_cast<QLineEdit*>(grade->indexWidget(celula(1, "TAMANHO")))) {
            QTest::keyClick(editor, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|10|0"));
}

// What a real message box does while it is up, before the user answers it:
// it takes the focus from the cell's editor, and its own event loop runs
// what that leaves for later (the grid commits and closes the cell, the
// list is rebuilt and the editor freed).
void caixaNaFrente()
{
    QWidget caixa;
    caixa.setAttribute(Qt::WA_DontShowOnScreen);
    QEventLoop laco;
    // Inside the box's loop, as a window's activation comes: the focus goes.
    QMetaObject::invokeMethod(
        &laco,
        [&caixa] {
            caixa.show();
            QApplication::setActiveWindow(&caixa);
            caixa.setFocus();
        },
        Qt::QueuedConnection);
    for (int volta = 0; volta < 3; ++volta)
        QMetaObject::invokeMethod(&laco, [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
                                  Qt::QueuedConnection);
    QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
    laco.exec();
}

// The scripted dialogs with each message answered as a real box is: only
// after it took the focus and its events ran.
class RespostaDepoisDoFoco : public testsupport::DialogScript {
public:
    TModalResult messageDlg(const ui::MessageRequest& pedido) override
    {
        const TModalResult resposta = DialogScript::messageDlg(pedido);
        caixaNaFrente();
        return resposta;
    }
};

// A refused text in any editable cell of the chosen list, the message
// answered only after the focus has left the cell and the events have run:
// the screen goes on (the editor may be gone, nothing runs on it), the cell
// keeps what was typed before the refused key (its value, when nothing
// was), and "&Gravar" stores the row so.
TEST_F(MntLayoutArquivo, ARefusalAnsweredAfterTheFocusMovedLeavesEveryCellAsItWas)
{
    // The row as stored, in the order of `colunas` after the flag; each
    // case stores what it leaves (the decimals first, so that a width
    // left at 1 still holds them).
    const char* const colunas[] = {"DECIMAIS", "ORDEM", "TAMANHO"};
    QStringList linha = {QStringLiteral("S"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("10")};
    const char* const textos[] = {"2-", "x", "1E"};
    for (const char* const& coluna : colunas)
        for (const char* texto : textos) {
            SCOPED_TRACE(std::string(coluna) + " " + texto);
            delete form.data();
            form = ui::createForm<TfrmMntLayoutArquivo>();
            form->show();
            const QString valor = celula(1, coluna).data(Qt::EditRole).toString();
            RespostaDepoisDoFoco respostas;
            respostas.expectMessage(QStringLiteral("Valor não aceito: %1.").arg(QString::fromLatin1(texto)), mrOk);
            digita(1, coluna, QString::fromLatin1(texto));
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(respostas.pending(), 0);
            ASSERT_FALSE(form.isNull());
            const QString antes = QString::fromLatin1(texto).chopped(1);
            const QString fica = antes.isEmpty() ? valor : antes;
            EXPECT_EQ(celula(1, coluna).data(Qt::EditRole).toString(), fica);
            QTest::mouseClick(form->btnFecharCon, Qt::LeftButton);
            linha[1 + int(&coluna - colunas)] = fica;
            EXPECT_EQ(gravado(1), QStringList({linha[0], linha[2], linha[3], linha[1]}).join(u'|'));
        }
}

// "20-" in the width of field 1 (10), then Down: one message, the minus
// alone taken back, the cell shows 20. Then "Cancelar", Esc or the close box close the screen, opened
// from the main window as the toolbar opens it, at once, also with a cell
// still being edited (after a refused "-", or with a 9 typed in it): there
// the first Esc cancels the cell's edit (the cell keeps its value, the
// screen stays) and the second closes the screen. Every edit is dropped:
// the order typed into field 2 too. Nothing is stored.
TEST_F(MntLayoutArquivo, ARefusedWidthLeavesItsValueAndTheScreenClosesByEveryWay)
{
    const auto cancelar = [](TfrmMntLayoutArquivo& f) { QTest::mouseClick(f.btnCancelar, Qt::LeftButton); };
    const auto fechar = [](TfrmMntLayoutArquivo& f) { f.subWindow()->close(); };
    ui::MdiMainWindow principal;
    // The key comes as a user's does: to the main window, through its
    // shortcuts, then to the widget that has the focus.
    const auto esc = [&principal](TfrmMntLayoutArquivo&) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(principal.windowHandle(), Qt::Key_Escape);
    };
    enum class Celula { Fechada, Recusada, ComNove };  // the width's editor: none, after a refused "-", with a 9 typed
    const struct {
        const char* nome;
        Celula celula;
        std::function<void(TfrmMntLayoutArquivo&)> fecha;
        bool escNaCelula = false;  // closed by Esc, the first one the cell's
    } casos[] = {
        {"Cancelar", Celula::Fechada, cancelar},
        {"close box", Celula::Fechada, fechar},
        {"Esc", Celula::Fechada, esc},
        {"Cancelar, cell open", Celula::Recusada, cancelar},
        {"close box, cell open", Celula::Recusada, fechar},
        {"Esc, cell open after a refusal", Celula::Recusada, esc, true},
        {"Esc, cell open with a 9 typed", Celula::ComNove, esc, true},
    };
    const QString menos =
        QStringLiteral("Valor não aceito: 20-. O sinal \"-\" só é aceito no início do número.");
    const QString semSinal =
        QStringLiteral("Valor não aceito: -. O campo não aceita números negativos: o sinal \"-\" não é aceito.");
    delete form.data();
    principal.setAttribute(Qt::WA_DontShowOnScreen);
    principal.resize(1024, 768);
    principal.show();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        form = principal.OpenOnce<TfrmMntLayoutArquivo>();
        QApplication::setActiveWindow(&principal);
        QLineEdit* ordem = digita(2, "ORDEM", QStringLiteral("7"));
        ASSERT_NE(ordem, nullptr);
        confirma(ordem);
        const qsizetype antes = dialogos.asked().size();
        dialogos.expectMessage(menos, mrOk);
        QLineEdit* editor = digita(1, "TAMANHO", QStringLiteral("20-"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(editor->text(), QStringLiteral("20"));
        QTableView* grade = form->vwSelecionados->gridWidget()->view();
        QTest::keyClick(editor, Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_EQ(celula(1, "TAMANHO").data(Qt::DisplayRole).toString(), QStringLiteral("20"));
        EXPECT_EQ(dialogos.asked().size(), antes + 1);
        if (c.celula == Celula::Recusada) {
            // A width is a count: a sign is refused at once, the cell left
            // open on its value.
            dialogos.expectMessage(semSinal, mrOk);
            QLineEdit* aberta = digita(1, "TAMANHO", QStringLiteral("-"));
            ASSERT_NE(aberta, nullptr);
            EXPECT_EQ(aberta->text(), QStringLiteral("20"));
            EXPECT_EQ(QApplication::focusWidget(), aberta);
        } else if (c.celula == Celula::ComNove) {
            QLineEdit* aberta = digita(1, "TAMANHO", QStringLiteral("9"));
            ASSERT_NE(aberta, nullptr);
            EXPECT_EQ(aberta->text(), QStringLiteral("9"));
        } else {
            grade->setFocus();
        }
        if (c.escNaCelula) {
            // The first Esc is the cell's: its edit is cancelled, the screen stays.
            esc(*form);
            QCoreApplication::processEvents();
            ASSERT_FALSE(form.isNull());
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(grade->indexWidget(celula(1, "TAMANHO")), nullptr);
            EXPECT_EQ(celula(1, "TAMANHO").data(Qt::DisplayRole).toString(), QStringLiteral("20"));
        }
        c.fecha(*form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull() || !form->isVisible());
        EXPECT_TRUE(principal.childForms().isEmpty());
        EXPECT_EQ(dialogos.asked().size(), antes + (c.celula == Celula::Recusada ? 2 : 1));
        EXPECT_EQ(gravado(1), QStringLiteral("S|1|10|0"));
        EXPECT_EQ(gravado(2), QStringLiteral("S|2|11|0"));
        if (form)
            delete form->subWindow();
        liberaFechadas();
    }
}

// Opened from the main window, both lists show every column whole: "Ordem",
// "Tamanho" and "Decimal", the columns the user edits, are in sight without
// scrolling sideways.
TEST_F(MntLayoutArquivo, OpensWideEnoughForEveryColumnOfBothLists)
{
    delete form.data();
    ui::MdiMainWindow principal;
    principal.setAttribute(Qt::WA_DontShowOnScreen);
    principal.resize(1024, 768);
    principal.show();
    form = principal.OpenOnce<TfrmMntLayoutArquivo>();
    QApplication::processEvents();
    for (TcxGridDBTableView* vista : {form->vwDisponiveis, form->vwSelecionados}) {
        SCOPED_TRACE(vista->objectName().toStdString());
        QTableView* lista = vista->gridWidget()->view();
        int colunas = 0;
        QStringList titulos;
        for (int c : vista->Level()->visibleColumns()) {
            colunas += vista->Level()->columns[c].width;
            titulos << vista->Level()->columns[c].caption;
        }
        EXPECT_GE(lista->viewport()->width(), colunas) << titulos.join(u',').toStdString();
        EXPECT_EQ(lista->horizontalScrollBar()->maximum(), 0);
    }
    QStringList editaveis;
    for (const ui::GridColumn& c : form->vwSelecionados->Level()->columns)
        if (c.visible && !c.readOnly)
            editaveis << c.caption;
    EXPECT_EQ(editaveis, (QStringList{QStringLiteral("Ordem"), QStringLiteral("Tamanho"), QStringLiteral("Decimal")}));
    delete form.data();
}

// A fixed-width file needs every chosen field at least one character wide,
// with no more decimals than its width: "&Gravar" says which field is wrong,
// stores nothing and keeps the screen open.
TEST_F(MntLayoutArquivo, GravarRefusesAWidthBelowOneAndDecimalsOutsideTheWidth)
{
    const QString campo = descricao(1);  // field 1: width 10, no decimals
    const QString tamanho = QStringLiteral("O Tamanho do campo %1 deve ser maior que zero.").arg(campo);
    const QString decimal = QStringLiteral("O Decimal do campo %1 deve estar entre 0 e o Tamanho (10).").arg(campo);
    // A width and a count of decimals take no sign: refused as it is typed.
    const QString semSinal =
        QStringLiteral("Valor não aceito: -. O campo não aceita números negativos: o sinal \"-\" não é aceito.");
    const struct {
        const char* coluna;
        const char* texto;
        const QString* recusa;
        const char* gravado;
        const QString* recusaAoDigitar = nullptr;
    } casos[] = {
        {"TAMANHO", "0", &tamanho, "S|1|10|0"},
        {"TAMANHO", "-", nullptr, "S|1|10|0", &semSinal},
        {"DECIMAIS", "-", nullptr, "S|1|10|0", &semSinal},
        {"DECIMAIS", "11", &decimal, "S|1|10|0"},
        {"DECIMAIS", "10", nullptr, "S|1|10|10"},
        {"TAMANHO", "1", nullptr, "S|1|1|0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.texto);
        Banco(QStringLiteral("update MCC_LAYOUT_ARQUIVO set TAMANHO = 10, DECIMAIS = 0 where COD_CAMPO = 1"));
        delete form.data();
        form = ui::createForm<TfrmMntLayoutArquivo>();
        form->show();
        if (c.recusaAoDigitar)
            dialogos.expectMessage(*c.recusaAoDigitar, mrOk);
        QLineEdit* editor = digita(1, c.coluna, QString::fromLatin1(c.texto));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(dialogos.pending(), 0);
        confirma(editor);
        if (c.recusa)
            dialogos.expectMessage(*c.recusa, mrOk);
        QTest::mouseClick(form->btnFecharCon, Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        if (c.recusa) {
            ASSERT_FALSE(form.isNull());
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        }
        EXPECT_EQ(gravado(1), QString::fromLatin1(c.gravado));
    }
}

// A layout stored with a width of 0 on a field it does not use still saves.
TEST_F(MntLayoutArquivo, AStoredUnusedFieldWithoutWidthDoesNotStopGravar)
{
    Banco(QStringLiteral("update MCC_LAYOUT_ARQUIVO set TAMANHO = 0 where COD_CAMPO = 7"));
    delete form.data();
    form = ui::createForm<TfrmMntLayoutArquivo>();
    form->show();
    QLineEdit* editor = digita(1, "TAMANHO", QStringLiteral("11"));
    ASSERT_NE(editor, nullptr);
    confirma(editor);
    QTest::mouseClick(form->btnFecharCon, Qt::LeftButton);
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|11|0"));
    EXPECT_EQ(gravado(7), QStringLiteral("N|7|0|0"));
}

}  // namespace

namespace {

// By keyboard alone: Tab from the upper list goes on through Selecionar,
// Remover, the lower list, Gravar and Cancelar and comes back, never round
// the cells of a list; each button answers Alt and its own letter.
TEST_F(MntLayoutArquivo, TabReachesEveryButtonAndEachHasItsAccelerator)
{
    QApplication::setActiveWindow(form->window());
    QTableView* acima = form->vwDisponiveis->gridWidget()->view();
    QTableView* abaixo = form->vwSelecionados->gridWidget()->view();
    acima->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), acima);
    QList<QWidget*> caminho;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* foco = QApplication::focusWidget();
        caminho << foco;
        if (foco == acima)
            break;
    }
    EXPECT_EQ(caminho, (QList<QWidget*>{form->btnSelecionar, form->btnRemover, abaixo, form->btnFecharCon, form->btnCancelar,
                                        acima}));
    const struct {
        QPushButton* botao;
        Qt::Key letra;
    } atalhos[] = {{form->btnSelecionar, Qt::Key_S},
                   {form->btnRemover, Qt::Key_R},
                   {form->btnFecharCon, Qt::Key_G},
                   {form->btnCancelar, Qt::Key_C}};
    for (const auto& a : atalhos) {
        SCOPED_TRACE(a.botao->objectName().toStdString());
        EXPECT_EQ(a.botao->shortcut(), QKeySequence(Qt::ALT | a.letra));
    }
    // A click on Cancelar still leaves the focus where it was.
    acima->setFocus();
    QTest::mousePress(form->btnCancelar, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), acima);
    QTest::mouseRelease(form->btnCancelar, Qt::LeftButton);
}

}  // namespace
