#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using ui::DialogRecord;

TEST(Dialogs, MessagesAreAnsweredFromTheScriptAndRecorded)
{
    testsupport::DialogScript dialogs;
    dialogs.expectMessage(QStringLiteral("Excluir este registro?"), mrYes)
        .expectMessage(QStringLiteral("Falha"), mrOk)
        .expectMessage(QString(), mrCancel);

    EXPECT_EQ(ui::messageDialog(QStringLiteral("Excluir este registro?"), mtConfirmation, {mbYes, mbNo}), mrYes);
    EXPECT_EQ(ui::messageDialog(QStringLiteral("Falha ao gravar"), mtError, {mbOK}), mrOk);
    EXPECT_EQ(ui::messageDialog(QStringLiteral("Deseja salvar ?"), mtWarning, {mbYes, mbNo, mbCancel}, mbNo), mrCancel);

    ASSERT_EQ(dialogs.asked().size(), 3);
    const DialogRecord& first = dialogs.asked()[0];
    EXPECT_EQ(first.title, QStringLiteral("Confirmação"));
    EXPECT_EQ(first.buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(first.defaultButton, mbYes);
    EXPECT_EQ(dialogs.asked()[1].title, QStringLiteral("Erro"));
    EXPECT_EQ(dialogs.asked()[2].title, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogs.asked()[2].defaultButton, mbNo);  // chosen default
    EXPECT_EQ(dialogs.pending(), 0);
}

// A failure no screen handled is shown by guarded(): the program's own text
// as it is, an engine's refusal that escaped its caller in the user's words.
TEST(Dialogs, AnUnhandledFailureIsShownInTheUsersWords)
{
    const struct {
        const char* lancado;
        const char* mostrado;
    } casos[] = {
        {"Informe o período.", "Informe o período."},
        {"NOT NULL constraint failed: MCC_REGRA.DES_REGRA", "Um campo obrigatório não foi informado."},
        {"UNIQUE constraint failed: MCC_PERIODO.COD_PERIODO", "Já existe um registro com esta chave."},
        {"database is locked", "O banco de dados está ocupado com outro processo. Tente novamente."},
        {"ORA-00942: a tabela ou view não existe", "O banco de dados recusou a operação."},
        {"Erro ao executar DML.\nno such column: VERBA_RH", "Erro ao executar DML.\nO banco de dados recusou a operação."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lancado);
        testsupport::DialogScript dialogs;
        dialogs.expectMessage(QString::fromUtf8(c.mostrado), mrOk);
        EXPECT_FALSE(ui::guarded([&] { throw EDatabaseError(QString::fromUtf8(c.lancado)); }));
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8(c.mostrado));
    }
}

TEST(Dialogs, DefaultAndCancelButtons)
{
    struct Case {
        TMsgDlgButtons buttons;
        int chosen;
        TMsgDlgBtn def;
        TMsgDlgBtn cancel;
    };
    const Case cases[] = {
        {{mbYes, mbNo}, -1, mbYes, mbNo},
        {{mbOK, mbCancel}, -1, mbOK, mbCancel},
        {{mbAbort, mbRetry, mbIgnore}, -1, mbRetry, mbIgnore},
        {{mbYes, mbNo, mbCancel}, mbCancel, mbCancel, mbCancel},
        {{mbYes, mbNo}, mbOK, mbYes, mbNo},  // a default that is not offered is ignored
    };
    for (const Case& c : cases) {
        ui::MessageRequest r;
        r.buttons = c.buttons;
        r.defaultButton = c.chosen;
        EXPECT_EQ(ui::defaultButtonOf(r), c.def);
        EXPECT_EQ(ui::cancelButtonOf(r), c.cancel);
    }
    EXPECT_EQ(ui::buttonCaption(mbYes), QStringLiteral("&Sim"));
    EXPECT_EQ(ui::buttonCaption(mbNo), QStringLiteral("&Não"));
    EXPECT_EQ(ui::buttonCaption(mbOK), QStringLiteral("OK"));
    EXPECT_EQ(ui::buttonCaption(mbAll), QStringLiteral("&Todos"));
}

TEST(Dialogs, UnexpectedOrMismatchedDialogsFail)
{
    QStringList failures;
    {
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([&](const QString& m) { failures << m; });
        // Nothing scripted: the call throws instead of inventing an answer.
        EXPECT_THROW(ui::messageDialog(QStringLiteral("Surpresa"), mtInformation, {mbOK}), ui::EUnexpectedDialog);
        // A different text than expected.
        dialogs.expectMessage(QStringLiteral("Confirma?"), mrYes);
        EXPECT_THROW(ui::messageDialog(QStringLiteral("Outra"), mtConfirmation, {mbYes, mbNo}), ui::EUnexpectedDialog);
        // An answer that is not a button of the dialog.
        EXPECT_THROW(ui::messageDialog(QStringLiteral("Confirma?"), mtInformation, {mbOK}), ui::EUnexpectedDialog);
        // Left over when the script ends.
        dialogs.expectInput(QStringLiteral("Informe"), QStringLiteral("1"));
    }
    ASSERT_EQ(failures.size(), 4);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Surpresa")));
    EXPECT_TRUE(failures[3].contains(QStringLiteral("Informe")));
}

TEST(Dialogs, InputFileColourAndReconcile)
{
    testsupport::DialogScript dialogs;
    dialogs.expectInput(QStringLiteral("Informe o valor"), std::nullopt)
        .expectInput(QStringLiteral("Informe o valor"), QStringLiteral("25"))
        .expectSaveFile(QStringLiteral("/tmp/ArquivoExportação"))
        .expectOpenFile(std::nullopt)
        .expectColor(QColor(Qt::red))
        .expectReconcile(raMerge);

    // Cancelling an input box gives the default back.
    EXPECT_EQ(InputBox(QStringLiteral("Título"), QStringLiteral("Informe o valor"), QStringLiteral("10")), QStringLiteral("10"));
    EXPECT_EQ(InputBox(QStringLiteral("Título"), QStringLiteral("Informe o valor"), QStringLiteral("10")), QStringLiteral("25"));
    EXPECT_EQ(dialogs.asked()[0].title, QStringLiteral("Título"));
    EXPECT_EQ(dialogs.asked()[0].value, QStringLiteral("10"));

    ui::FileDialogRequest save;
    save.title = QStringLiteral("Exportação Arquivo XLS");
    save.filter = QStringLiteral("Arquivo XLS|*.xls|Otros|*.*");
    save.defaultExt = QStringLiteral("*.xls");
    EXPECT_EQ(ui::saveFileDialog(save), QStringLiteral("/tmp/ArquivoExportação.xls"));
    EXPECT_EQ(dialogs.asked()[2].filter, save.filter);
    EXPECT_EQ(ui::openFileDialog({}), QString());

    QColor c(Qt::white);
    EXPECT_TRUE(ui::dialogs().colorDialog(c));
    EXPECT_EQ(c, QColor(Qt::red));

    ui::ReconcileRequest rr;
    rr.message = QStringLiteral("ORA-00001: restrição exclusiva violada");
    rr.updateKind = QStringLiteral("Inserido");
    EXPECT_EQ(ui::dialogs().reconcileError(rr), raMerge);
    EXPECT_EQ(dialogs.asked()[5].text, rr.message);
}

TEST(Dialogs, FilterTextsBecomeQtFilters)
{
    EXPECT_EQ(ui::qtFilters(QStringLiteral("Arquivo XLS|*.xls|Otros|*.*")),
              (QStringList{QStringLiteral("Arquivo XLS (*.xls)"), QStringLiteral("Otros (*.*)")}));
    EXPECT_EQ(ui::qtFilters(QStringLiteral("Textos|*.txt;*.csv")), QStringList{QStringLiteral("Textos (*.txt *.csv)")});
    EXPECT_EQ(ui::withDefaultExt(QStringLiteral("a.csv"), QStringLiteral("xls")), QStringLiteral("a.csv"));
    EXPECT_EQ(ui::withDefaultExt(QStringLiteral("a"), QStringLiteral(".xls")), QStringLiteral("a.xls"));
}

namespace {
class AskName : public ui::Form {
public:
    AskName()
    {
        setObjectName(QStringLiteral("frmAskName"));
        edtNome = new QLineEdit(this);
        edtNome->setObjectName(QStringLiteral("edtNome"));
    }
    QLineEdit* edtNome;
};
}  // namespace

TEST(Dialogs, ModalFormsAreAnsweredByTheScript)
{
    testsupport::DialogScript dialogs;
    dialogs.expectForm(QStringLiteral("frmAskName"), [](QDialog* host) {
        auto* edit = host->findChild<QLineEdit*>(QStringLiteral("edtNome"));
        edit->setText(QStringLiteral("Maria"));
        return mrOk;
    });
    AskName* form = ui::createForm<AskName>();
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->edtNome->text(), QStringLiteral("Maria"));
    EXPECT_EQ(form->parentWidget(), nullptr);  // handed back after the modal show
    delete form;
}

TEST(Dialogs, HourglassNestsAndRestores)
{
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        ui::HourglassCursor outer;
        {
            ui::HourglassCursor inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// Looks at the modal dialog that the next exec() shows, then closes it when
// the look left it open: an assertion that fails inside `inspect` fails the
// test and still ends the exec() instead of leaving it waiting.
void inspectModal(const std::function<void(QWidget*)>& inspect)
{
    QTimer::singleShot(0, [inspect] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        inspect(modal.data());
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

// An input box whose look fails at once.
void failOnAnInputBox()
{
    inspectModal([](QWidget* modal) { ASSERT_EQ(modal, nullptr) << "the input box is open"; });
    ui::QtDialogService qt;
    QString value;
    qt.inputQuery(QStringLiteral("Informe o código"), QStringLiteral("Código:"), value);
}

}  // namespace

TEST(Dialogs, AFailedLookAtAnOpenDialogFailsTheTestAndClosesTheDialog)
{
    EXPECT_FATAL_FAILURE(failOnAnInputBox(), "the input box is open");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Every dialog opens at least as wide as its caption, however narrow its
// contents: an input box, a message box with a long title, a screen's
// fixed-size panel shown as a dialog; a dialog already wider keeps its width.
TEST(Dialogs, QtDialogsAreAtLeastAsWideAsTheirCaptions)
{
    const QString longo = QStringLiteral("Datas para Exportação Folha Online");
    ui::QtDialogService qt;
    const auto largura = [](const QString& titulo, const std::function<void()>& abre) {
        int visto = -1;
        inspectModal([&](QWidget* modal) {
            ASSERT_NE(modal, nullptr);
            EXPECT_EQ(modal->windowTitle(), titulo);
            visto = modal->width();
        });
        abre();
        return visto;
    };
    // A caption is wider than its text alone: the title bar's icon and buttons.
    EXPECT_GT(ui::captionWidth(longo), QFontMetrics(QApplication::font()).horizontalAdvance(longo));

    const QString codigo = QStringLiteral("Informe o código");
    EXPECT_GE(largura(codigo,
                      [&] {
                          QString valor;
                          qt.inputQuery(codigo, QStringLiteral("Código:"), valor);
                      }),
              ui::captionWidth(codigo));

    ui::MessageRequest r;
    r.title = longo;
    r.text = QStringLiteral("OK");
    EXPECT_GE(largura(longo, [&] { qt.messageDlg(r); }), ui::captionWidth(longo));

    QDialog painel;
    painel.setWindowTitle(longo);
    painel.setFixedSize(150, 80);
    EXPECT_GE(largura(longo, [&] { qt.showModal(&painel); }), ui::captionWidth(longo));

    QDialog largo;
    largo.setWindowTitle(codigo);
    largo.setFixedSize(900, 80);
    EXPECT_EQ(largura(codigo, [&] { qt.showModal(&largo); }), 900);
}

TEST(Dialogs, QtMessageBoxShowsPortugueseTitleButtonsAndDefault)
{
    QStringList captions;
    QString title;
    QString defaultCaption;
    inspectModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&Não"))
                b->click();
    });
    ui::QtDialogService qt;
    ui::MessageRequest r;
    r.text = QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?");
    r.type = mtConfirmation;
    r.buttons = {mbYes, mbNo, mbCancel};
    r.defaultButton = mbNo;
    EXPECT_EQ(qt.messageDlg(r), mrNo);
    EXPECT_EQ(title, QStringLiteral("Confirmação"));
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Cancelar"), QStringLiteral("&Não"), QStringLiteral("&Sim")}));
    EXPECT_EQ(defaultCaption, QStringLiteral("&Não"));
}

// The reconcile dialog opens with every column as wide as its texts and
// nothing to scroll sideways: the new, old and current values of a refused
// row are read side by side. The last column counts as wide as drawn, also
// when its texts are shorter than a column's default width. With nothing to
// scroll, the rows fill the table, no blank band kept below them.
TEST(Dialogs, QtReconcileDialogOpensWideEnoughToReadItsValues)
{
    const QList<ui::ReconcileRequest::FieldValues> alterada = {
        {QStringLiteral("COD_REGRA"), QStringLiteral("10"), QStringLiteral("10"), QString()},
        {QStringLiteral("DES_REGRA"), QStringLiteral("VEICULOS PERCENTUAL FIXO U2"), QStringLiteral("VEICULOS PERCENTUAL FIXO"),
         QStringLiteral("VEICULOS PERCENTUAL FIXO U1")},
        {QStringLiteral("DTA_ALTERACAO"), QStringLiteral("15/04/2026 10:00:00"), QStringLiteral("14/04/2026 09:30:00"), QString()},
    };
    const QList<ui::ReconcileRequest::FieldValues> excluida = {
        {QStringLiteral("Código"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("(excluído)")},
        {QStringLiteral("Descrição"), QStringLiteral("REGRA MINHA"), QStringLiteral("VEICULOS PERCENTUAL FIXO"),
         QStringLiteral("(excluído)")},
        {QStringLiteral("Verba p/ Exportar RH"), QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("(excluído)")},
    };
    for (const auto& campos : {alterada, excluida}) {
        SCOPED_TRACE(campos.first().field.toStdString());
        ui::ReconcileRequest rr;
        rr.message = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
        rr.updateKind = QStringLiteral("Modificado");
        rr.fields = campos;
        QStringList cortadas;
        int colunas = 0, visivel = 0, largura = 0, sobra = -1;
        inspectModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<QDialog*>(modal);
            ASSERT_NE(dlg, nullptr);
            auto* table = dlg->findChild<QTableWidget*>();
            ASSERT_NE(table, nullptr);
            for (int c = 0; c < table->columnCount(); ++c) {
                const QString titulo = table->horizontalHeaderItem(c)->text();
                int precisa = table->horizontalHeader()->fontMetrics().horizontalAdvance(titulo);
                for (int r = 0; r < table->rowCount(); ++r)
                    precisa = std::max(precisa, table->fontMetrics().horizontalAdvance(table->item(r, c)->text()));
                if (table->columnWidth(c) < precisa)
                    cortadas << titulo;
            }
            colunas = table->horizontalHeader()->length();
            visivel = table->viewport()->width();
            largura = dlg->width();
            sobra = table->viewport()->height() - table->verticalHeader()->length();
            dlg->reject();
        });
        ui::QtDialogService qt;
        EXPECT_EQ(qt.reconcileError(rr), raAbort);
        EXPECT_TRUE(cortadas.isEmpty()) << cortadas.join(QStringLiteral(", ")).toStdString();
        EXPECT_LE(colunas, visivel);
        EXPECT_LE(largura, QGuiApplication::primaryScreen()->availableGeometry().width());
        EXPECT_EQ(sobra, 0);
    }
}

namespace {

// What the reconcile dialog showed for a request, read while it was open
// (then closed without OK).
struct ReconcileSeen {
    QStringList offScreen;  // "window" for its frame, the caption of each button not wholly in sight
    bool scrolls = false;          // its rows scroll
    bool scrollsSideways = false;  // its values scroll sideways
    int below = -1;                // the table's height left below its rows
    QPoint centre;                 // its frame's centre
};

ReconcileSeen openReconcile(ui::ReconcileRequest& rr)
{
    ReconcileSeen seen;
    inspectModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dlg, nullptr);
        const QRect tela = dlg->screen()->availableGeometry();
        if (!tela.contains(dlg->frameGeometry()))
            seen.offScreen << QStringLiteral("window");
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
            if (!tela.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())) || b->visibleRegion().boundingRect() != b->rect())
                seen.offScreen << b->text();
        seen.centre = dlg->frameGeometry().center();
        auto* table = dlg->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        seen.scrolls = table->verticalScrollBar()->maximum() > 0;
        seen.scrollsSideways = table->horizontalScrollBar()->isVisible() && table->horizontalScrollBar()->maximum() > 0;
        seen.below = table->viewport()->height() - table->verticalHeader()->length();
    });
    ui::QtDialogService qt;
    EXPECT_EQ(qt.reconcileError(rr), raAbort);
    return seen;
}

}  // namespace

// A row of many fields (a rule's parameter row has over a hundred) on the
// screen the dialog opens on: the window lies whole on the screen, its rows
// scroll, and its message, action choices and OK stay in sight.
TEST(Dialogs, QtReconcileDialogOfManyFieldsFitsTheScreen)
{
    ui::ReconcileRequest rr;
    rr.message = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
    rr.updateKind = QStringLiteral("Modificado");
    for (int i = 1; i <= 150; ++i)
        rr.fields.append({QStringLiteral("Faixa %1 - Até").arg(i), QStringLiteral("10,00"), QStringLiteral("5,00"), QString()});
    const ReconcileSeen seen = openReconcile(rr);
    EXPECT_TRUE(seen.offScreen.isEmpty()) << seen.offScreen.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(seen.scrolls);
}

// A value wider than the screen (a long list of dealerships): the dialog
// keeps to the screen and its values scroll sideways, every row in sight
// above the scroll bar.
TEST(Dialogs, QtReconcileDialogOfAValueWiderThanTheScreenScrollsSideways)
{
    ui::ReconcileRequest rr;
    rr.message = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
    rr.updateKind = QStringLiteral("Modificado");
    QStringList revendas;
    for (int i = 1; i <= 150; ++i)
        revendas << QStringLiteral("1.%1").arg(i);
    rr.fields = {{QStringLiteral("Código"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")},
                 {QStringLiteral("Empresa/Revenda"), revendas.join(u','), QStringLiteral("1.1"), QStringLiteral("1.2")}};
    const ReconcileSeen seen = openReconcile(rr);
    EXPECT_TRUE(seen.offScreen.isEmpty()) << seen.offScreen.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(seen.scrollsSideways);
    EXPECT_GE(seen.below, 0);
}

// A short row's dialog opens over the window that asked, whatever that
// window's place and size: centred on it when the screen has room there,
// else moved in until its frame lies whole on the screen (a window wider or
// taller than the screen, one against an edge, one mostly off it).
TEST(Dialogs, QtReconcileDialogOverAnyWindowLiesOnTheScreen)
{
    ui::ReconcileRequest rr;
    rr.message = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
    rr.updateKind = QStringLiteral("Modificado");
    for (const char* campo : {"Código", "Descrição", "Tipo", "Ativa", "Verba p/ Exportar RH", "Tipo Regra"})
        rr.fields.append({QString::fromUtf8(campo), QStringLiteral("REGRA MINHA"), QStringLiteral("REGRA"), QStringLiteral("REGRA DO COLEGA")});
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    struct Caso {
        const char* nome;
        QRect janela;
        bool centrado;  // the dialog's centre is the window's
    };
    const Caso casos[] = {
        {"in the middle", QRect(tela.center() - QPoint(300, 250), QSize(600, 500)), true},
        {"wider than the screen", QRect(tela.topLeft() + QPoint(12, 12), QSize(tela.width() + 267, 700)), false},
        {"taller than the screen", QRect(tela.topLeft() + QPoint(12, 12), QSize(600, tela.height() + 200)), false},
        {"against the right edge", QRect(tela.right() - 300, tela.top() + 100, 300, 300), false},
        {"mostly below the screen", QRect(tela.left() + 100, tela.bottom() - 50, 400, 400), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget janela;
        janela.setGeometry(c.janela);
        janela.show();
        QApplication::setActiveWindow(&janela);
        ASSERT_EQ(QApplication::activeWindow(), &janela);
        const ReconcileSeen seen = openReconcile(rr);
        EXPECT_TRUE(seen.offScreen.isEmpty()) << seen.offScreen.join(QStringLiteral(", ")).toStdString();
        if (c.centrado) {
            EXPECT_LE((seen.centre - janela.frameGeometry().center()).manhattanLength(), 2);
        }
    }
}

// Under "Corrigir" only the "Valor Novo" of a correctable field opens for
// editing (F2 here); under any other action, and in the other columns, no
// cell does. A correction the request refuses is said and keeps the dialog
// open on it; OK then answers "Corrigir" with every correction typed.
TEST(Dialogs, QtReconcileDialogCorrectsTheNewValuesUnderCorrigir)
{
    testsupport::DialogScript script;
    script.expectMessage(QStringLiteral("'12x' não é um número"), mrOk);
    ui::ReconcileRequest rr;
    rr.message = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
    rr.updateKind = QStringLiteral("Modificado");
    rr.fields = {{QStringLiteral("Código"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), false},
                 {QStringLiteral("Descrição"), QStringLiteral("MINHA"), QStringLiteral("ANTES"), QStringLiteral("DO COLEGA"), true},
                 {QStringLiteral("Verba"), QStringLiteral("201"), QStringLiteral("201"), QStringLiteral("202"), true}};
    rr.checkCorrection = [](int field, const QString& value) {
        return field == 2 && value.toInt() == 0 ? QStringLiteral("'%1' não é um número").arg(value) : QString();
    };
    QStringList abertas;  // "row,column" of every cell F2 opened
    QString aindaAberto;
    inspectModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dlg, nullptr);
        auto* table = dlg->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        QAbstractButton *corrigir = nullptr, *ignorar = nullptr, *ok = nullptr;
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>()) {
            if (b->text() == QStringLiteral("Corrigir"))
                corrigir = b;
            else if (b->text() == QStringLiteral("Ignorar"))
                ignorar = b;
            else if (b->text() == QStringLiteral("OK"))
                ok = b;
        }
        ASSERT_TRUE(corrigir && ignorar && ok);
        const auto f2 = [&](int r, int c) {
            table->setCurrentCell(r, c);
            QTest::keyClick(table, Qt::Key_F2);
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    editor = e;
            if (!editor)
                return editor;
            abertas << QStringLiteral("%1,%2").arg(r).arg(c);
            return editor;
        };
        const auto digita = [&](int r, const QString& texto) {
            if (QLineEdit* editor = f2(r, 1)) {
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(editor, texto);
            }
        };
        for (int c = 0; c < 4; ++c)
            f2(1, c);
        QTest::mouseClick(corrigir, Qt::LeftButton, {}, QPoint(6, corrigir->height() / 2));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                if (QLineEdit* editor = f2(r, c))
                    QTest::keyClick(editor, Qt::Key_Escape);
        digita(1, QStringLiteral("CORRIGIDA"));
        digita(2, QStringLiteral("12x"));
        QTest::mouseClick(ok, Qt::LeftButton);
        if (dlg->isVisible())
            aindaAberto = table->currentItem() ? table->currentItem()->text() : QStringLiteral("?");
        digita(2, QStringLiteral("303"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ui::QtDialogService qt;
    EXPECT_EQ(qt.reconcileError(rr), raCorrect);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(aindaAberto, QStringLiteral("12x"));
    EXPECT_EQ(abertas, (QStringList{QStringLiteral("1,1"), QStringLiteral("2,1"), QStringLiteral("1,1"), QStringLiteral("2,1"),
                                    QStringLiteral("2,1")}));
    EXPECT_EQ(rr.fields[0].newValue, QStringLiteral("10"));
    EXPECT_EQ(rr.fields[1].newValue, QStringLiteral("CORRIGIDA"));
    EXPECT_EQ(rr.fields[2].newValue, QStringLiteral("303"));
    EXPECT_EQ(rr.fields[2].currentValue, QStringLiteral("202"));
}

// Saving over a file asks the program's question, about a file ("substituí-lo"),
// under the save dialog's whole title; "Não" goes back to the dialog and "Sim"
// takes the file. The save dialog's own file name carries the default extension.
TEST(Dialogs, SavingOverAFileAsksTheProgramsQuestionUnderTheWholeTitle)
{
    testsupport::TempDir pasta;
    const QString existente = pasta.file(QStringLiteral("over.xls"));
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui::FileDialogRequest save;
    save.title = QStringLiteral("Exportação Arquivo XLS");
    save.filter = QStringLiteral("Arquivo XLS|*.xls|Otros|*.*");
    save.defaultExt = QStringLiteral("*.xls");
    save.initialDir = pasta.path();
    save.save = true;

    struct Pergunta {
        QString titulo, texto;
        int largura = 0;
    };
    QList<Pergunta> perguntas;
    // Types "over" into the save dialog and presses its accept button; each
    // question that comes is read and answered in turn (first "Não", then "Sim").
    const std::function<void(QWidget*)> responde = [&](QWidget* modal) {
        auto* caixa = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(caixa, nullptr);
        perguntas << Pergunta{caixa->windowTitle(), caixa->text(), caixa->width()};
        const QString botao = perguntas.size() == 1 ? QStringLiteral("&Não") : QStringLiteral("&Sim");
        for (QAbstractButton* b : caixa->buttons())
            if (b->text() == botao)
                b->click();
    };
    const std::function<void()> digitaEAceita = [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nome, nullptr);
        nome->setText(QStringLiteral("over"));
        inspectModal(responde);
        static_cast<QDialog*>(dialogo)->accept();  // as the dialog's Save button does
        if (dialogo->isVisible()) {
            if (perguntas.size() < 2)
                QTimer::singleShot(0, digitaEAceita);
            else
                dialogo->reject();  // a question answered the wrong way never ends the test waiting
        }
    };
    QTimer::singleShot(0, digitaEAceita);
    ui::QtDialogService qt;
    QString escolhido;
    ASSERT_TRUE(qt.fileDialog(save, escolhido));

    EXPECT_EQ(QFileInfo(escolhido), QFileInfo(existente)) << escolhido.toStdString();
    ASSERT_EQ(perguntas.size(), 2);
    for (const Pergunta& p : perguntas) {
        EXPECT_EQ(p.titulo, save.title);
        EXPECT_EQ(p.texto, QStringLiteral("over.xls já existe.\nDeseja substituí-lo?"));
        EXPECT_GE(p.largura, ui::captionWidth(save.title));
    }
}
