/*
 * Adapts the inherited export dialog with its own names, title and settings, and wraps it in a
 * function that returns the chosen path. FormShow applies the settings each time the dialog is
 * shown.
 */
#include "client/general/TfrmBuscaDiretorioExportacao.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "client/utils/uMensagem.h"

TfrmBuscaDiretorioExportacao::TfrmBuscaDiretorioExportacao(QWidget* parent) : TBuscaDirExp(parent)
{
    setObjectName(QStringLiteral("frmBuscaDiretorioExportacao"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(520, 115);
    BitBtn1 = btnOK;
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = btnCancelar;
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    setWindowTitle(QStringLiteral("Seleciona Diretório de exportação "));
}

void TfrmBuscaDiretorioExportacao::FormShow()
{
    // Both settings are assigned before the base FormShow so that they are in place when it runs;
    // the title follows it, so this text is the one that remains.
    iPbIdioma = 1;
    bPbForcarCSV = false;
    TBuscaDirExp::FormShow();
    const QString titulo = QStringLiteral("Seleciona Diretório de exportação ");
    setWindowTitle(titulo);
    if (window() != this)
        window()->setWindowTitle(titulo);
}

QString general::pedeArquivoExportacao(QWidget* dono)
{
    // The inner block destroys the dialog before the warning can appear.
    QString arquivo;
    {
        std::unique_ptr<TfrmBuscaDiretorioExportacao> dialogo(ui::createForm<TfrmBuscaDiretorioExportacao>(dono));
        if (dialogo->ShowModal() == mrOk)
            arquivo = dialogo->edtArquivo->text();
    }
    if (arquivo.isEmpty()) {
        // Qt stacks override cursors and each restore removes one, so the loop empties the stack
        // and the warning appears with a normal pointer.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        MensagemDlg(QStringLiteral("Campo requerido não informado. [%1]").arg(QStringLiteral("Diretorio/Nome do arquivo de exportação")),
                    mtWarning, {mbOK});
    }
    return arquivo;
}
