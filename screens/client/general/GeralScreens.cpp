// The general data module's dialogs: the error form with a long message, and
// the export-file dialog with a path typed in.
#include "client/general/TfrmBuscaDiretorioExportacao.h"
#include "client/general/TfrmMsgErro.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace {

QImage msgErro()
{
    // The form has no parent, so the unique_ptr deletes it once the picture has been taken.
    std::unique_ptr<TfrmMsgErro> frm(ui::createForm<TfrmMsgErro>());
    frm->labFormulario->setText(QStringLiteral("TfrmMntMovimento"));
    frm->labDataErro->setText(QStringLiteral("10/12/2026 14:25:30"));
    // The adjacent literals join into one text with only two line breaks: two short paragraphs and
    // a long third one that the memo has to wrap.
    frm->memoLog->setPlainText(
        QStringLiteral("Não foi possível gravar o movimento extra do vendedor 1027 no período 12/2026.\r\n"
                       "ORA-00001: restrição exclusiva (ZELT.MCC_MOVIMENTO_EXTRA_PK) violada.\r\n"
                       "O registro já existe para a empresa 1, revenda 2, vendedor 1027 e data 10/12/2026; "
                       "confira os lançamentos do período antes de gravar novamente. Caso o erro persista, "
                       "consulte o administrador do sistema informando a data e a hora acima."));
    return ui::grabWidget(frm.get());
}

QImage buscaDiretorioExportacao()
{
    std::unique_ptr<TfrmBuscaDiretorioExportacao> frm(ui::createForm<TfrmBuscaDiretorioExportacao>());
    frm->FormShow();
    // Typed in after FormShow, so nothing that handler does to the field can replace it. The
    // doubled backslashes are single ones in the path shown.
    frm->edtArquivo->setText(QStringLiteral("C:\\Zelt\\Exportacao\\pecas_122026.txt"));
    return ui::grabWidget(frm.get());
}

// The functions are only listed here; main calls them when it draws the screens.
const screens::Registration registered[] = {
    {"msg-erro", msgErro},
    {"busca-diretorio-exportacao", buscaDiretorioExportacao},
};

}  // namespace
