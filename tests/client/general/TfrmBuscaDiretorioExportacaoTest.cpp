// The export-file dialog and the callers' steps around it: a cancelled or
// empty name warns and gives nothing to write; a name is used as given.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "client/general/TfrmBuscaDiretorioExportacao.h"
#include "tests/support/DialogScript.h"

namespace {

// Compared in full with the recorded warning text, so any change to the wording the dialog's
// caller shows must be repeated here.
const QString kAviso = QStringLiteral("Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]");

// Plays the user on the scripted form: checks the title, types the text and closes with the given
// result. The lambda captures by value because it runs after this function has returned.
std::function<TModalResult(QDialog*)> Digita(const QString& texto, TModalResult resultado)
{
    return [texto, resultado](QDialog* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Seleciona Diretório de exportação "));
        f->findChild<QLineEdit*>(QStringLiteral("edtArquivo"))->setText(texto);
        return resultado;
    };
}

TEST(BuscaDiretorioExportacao, CancelOrAnEmptyNameWarnsAndGivesNothing)
{
    // The first case types a valid path and cancels, so the result alone must discard it; the
    // second accepts with nothing typed.
    struct Caso {
        const char* digitado;
        TModalResult resultado;
    } casos[] = {{"/tmp/saida.txt", mrCancel}, {"", mrOk}};
    for (const Caso& c : casos) {
        // A fresh script per case restarts the asked() record: entry 0 is the form, entry 1 the
        // warning.
        testsupport::DialogScript d;
        d.expectForm(QStringLiteral("frmBuscaDiretorioExportacao"), Digita(QString::fromUtf8(c.digitado), c.resultado));
        d.expectMessage(kAviso, mrOk);
        EXPECT_EQ(general::pedeArquivoExportacao(nullptr), QString());
        ASSERT_EQ(d.asked().size(), 2);
        EXPECT_EQ(d.asked()[1].text, kAviso);
        EXPECT_EQ(d.asked()[1].type, mtWarning);
    }
}

TEST(BuscaDiretorioExportacao, ATypedPathIsUsedAsTyped)
{
    testsupport::DialogScript d;
    d.expectForm(QStringLiteral("frmBuscaDiretorioExportacao"), Digita(QStringLiteral("C:\\Exporta\\pecas"), mrOk));
    EXPECT_EQ(general::pedeArquivoExportacao(nullptr), QStringLiteral("C:\\Exporta\\pecas"));
    // Only the form was asked, so no warning followed.
    EXPECT_EQ(d.asked().size(), 1);
}

TEST(BuscaDiretorioExportacao, TheSaveDialogFillsThePathAndCancelKeepsIt)
{
    testsupport::DialogScript d;
    TfrmBuscaDiretorioExportacao form;
    form.edtArquivo->setText(QStringLiteral("/tmp/antes"));
    // An empty optional plays a cancelled save dialog. Each answer is queued before its click,
    // since click() runs the handler at once.
    d.expectSaveFile(std::nullopt);
    form.btnExplora->click();
    EXPECT_EQ(form.edtArquivo->text(), QStringLiteral("/tmp/antes"));
    d.expectSaveFile(QStringLiteral("/tmp/pasta/saida"));
    form.btnExplora->click();
    EXPECT_EQ(form.edtArquivo->text(), QStringLiteral("/tmp/pasta/saida"));
    // Both clicks are recorded, the cancelled one too, so index 1 below is the second dialog.
    ASSERT_EQ(d.asked().size(), 2);
    EXPECT_EQ(d.asked()[1].title, QStringLiteral("Save"));
    EXPECT_EQ(d.asked()[1].filter, QStringLiteral("*.*"));
    // No extension is ever added by the dialog's default.
    EXPECT_EQ(ui::withDefaultExt(QStringLiteral("/tmp/pasta/saida"), QStringLiteral("*.*")), QStringLiteral("/tmp/pasta/saida"));
    EXPECT_EQ(form.BitBtn1->objectName(), QStringLiteral("BitBtn1"));
    EXPECT_EQ(form.BitBtn2->text(), QStringLiteral("Cancelar"));
}

}  // namespace
